// A door that only takes a COM port, as the stand-in PC's Windows back end opens and carries
// it (asleep between the caller's bytes): says whether it sees carrier, then echoes one line
// in capitals and ends.
//
// Usage: com_probe \\.\COMn
#include <windows.h>

#include <cctype>
#include <string>
#include <vector>

#include "pc/host/os/host_os.h"
#include "pc/host/win32/line_channel.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    pc::host::os::Opened port = pc::host::os::open_serial_device(argv[1]);
    if (port.handle < 0) return port.not_a_device ? 3 : 4;
    auto channel = pc::host::win32::com_channel(port.handle);
    channel->set_dtr(true);
    channel->set_rts(true);
    const std::string hello =
        std::string("com probe: carrier ") + (channel->carrier() ? "on" : "off") + "\r\n";
    if (channel->write(reinterpret_cast<const uint8_t*>(hello.data()), hello.size()) !=
        static_cast<long>(hello.size()))
        return 5;
    std::string typed;
    while (typed.empty() || typed.back() != '\n') {
        std::vector<pc::host::os::Waitable> waits;
        channel->add_waits(waits);
        // The caller types within seconds: a wait that runs out never woke for him.
        if (pc::host::os::wait_for(waits, 10'000'000) == 0) return 8;
        uint8_t bytes[64];
        long n;
        while ((n = channel->read(bytes, sizeof bytes)) > 0)
            for (long i = 0; i < n; ++i) typed += static_cast<char>(std::toupper(bytes[i]));
        if (n < 0) return 6;
        // What was written goes before more is asked of the port.
        channel->write(nullptr, 0);
    }
    typed.pop_back();
    typed += "\r\n";
    if (channel->write(reinterpret_cast<const uint8_t*>(typed.data()), typed.size()) !=
        static_cast<long>(typed.size()))
        return 7;
    // Until the echo has left.
    for (int i = 0; i < 100; ++i) {
        std::vector<pc::host::os::Waitable> waits;
        channel->add_waits(waits);
        if (!channel->sending()) break;
        pc::host::os::wait_for(waits, 100'000);
    }
    return 0;
}
