// A caller's line as Windows carries it, for the Windows lines: a connected socket or an open
// COM port, read and written without blocking, with an event the host's sleep waits on
// (os::wait_for) that is signalled when bytes arrive, the far end goes, room to write comes
// back, or a modem line changes. No polling: between those the sleep lasts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "pc/host/os/host_os.h"

namespace pc::host::win32 {

class LineChannel {
public:
    virtual ~LineChannel() = default;
    // Bytes that have arrived, at most size: the count, 0 for none now, -1 once the far end
    // has gone (and ever after).
    virtual long read(uint8_t* bytes, std::size_t size) = 0;
    // As many as go without waiting: the count (0: none go now), -1 once the far end has gone.
    virtual long write(const uint8_t* bytes, std::size_t size) = 0;
    // Whether written bytes are still on their way out (a COM port's overlapped write).
    virtual bool sending() const { return false; }
    // What the sleep waits on for this channel; reading, and writing until it says 0, re-arm it.
    virtual void add_waits(std::vector<os::Waitable>& waits) = 0;
    // The modem's lines: a socket's carrier is its connection, and it never holds CTS back.
    virtual bool carrier() { return true; }
    virtual bool cts() { return true; }
    virtual void set_dtr(bool /*on*/) {}
    virtual void set_rts(bool /*on*/) {}
    // A COM port's speed (bit/s) and framing as a 16550's line control register gives it.
    virtual void set_line(unsigned /*bits_per_second*/, uint8_t /*lcr*/) {}
    // Ends the connection for the far end too (a socket); a COM port is left as it is.
    virtual void hang_up() {}
};

// The channel of a connected socket, as os::adopt_handed_socket or accept_one_caller gave
// it; closed with the channel when `owned`.
std::unique_ptr<LineChannel> socket_channel(int socket, bool owned);
// The channel of a COM port opened by os::open_serial_device; closed with the channel.
std::unique_ptr<LineChannel> com_channel(int port);

}  // namespace pc::host::win32
