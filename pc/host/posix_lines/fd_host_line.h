// The host lines of a POSIX system: descriptors (standard streams, sockets) and serial
// devices through termios.
#pragma once
#include <termios.h>

#include <string>

#include "pc/host/lines/host_line.h"

namespace pc::host {

// A line on host descriptors: the program's standard input and output, or one inherited
// descriptor (usually a socket the board passes). Never blocks: sockets are read with
// MSG_DONTWAIT, anything else only after poll() said it is ready, so the descriptor's flags,
// which the board shares, are left alone.
class FdHostLine : public HostLine {
public:
    // A terminal on in_fd is put in raw mode for the run, unless keep_terminal is set.
    FdHostLine(int in_fd, int out_fd, bool standard_streams, bool keep_terminal = false);
    ~FdHostLine() override;
    bool service() override;
    void send_pending() override;
    void add_waits(std::vector<os::Waitable>& waits) const override;
    void host_hang_up() override { disconnect(); }
    void drain(int timeout_ms) override;
    void close() override;
    int in_fd() const { return in_fd_; }
    int out_fd() const { return out_fd_; }

protected:
    void on_dtr_dropped() override;
    // Whether pending output may leave now (a serial device's CTS).
    virtual bool may_send() const { return true; }
    void disconnect();
    bool gone() const { return gone_ || closed_; }

private:
    bool read_some(std::size_t& budget);
    void write_some();

    int in_fd_, out_fd_;
    bool standard_streams_;
    bool in_socket_ = false, out_socket_ = false;
    bool raw_tty_ = false;  // standard input was a terminal put into raw mode
    termios saved_tty_{};
    bool closed_ = false;
    bool gone_ = false;     // hung up, or the far end closed: never comes back
};

// A serial device (a real port, a USB adapter, a pseudo-terminal) through termios: raw, no
// echo, speed and framing as the program sets the UART. Carrier is DCD, DTR and RTS follow
// the UART's modem control, and output waits while the device drops CTS. A device without
// modem lines (a pseudo-terminal) counts as carrier present while it is open, and dropping
// DTR hangs it up as on a socket.
class SerialHostLine : public FdHostLine {
public:
    explicit SerialHostLine(int fd);
    ~SerialHostLine() override { SerialHostLine::close(); }
    bool cts() const override { return device_cts_ && HostLine::cts(); }
    bool service() override;
    void set_line_control(uint16_t divisor, uint8_t lcr) override;
    void close() override;
    bool has_modem_lines() const { return modem_lines_; }

protected:
    void on_dtr_dropped() override;
    void on_modem_outputs() override;
    bool may_send() const override { return device_cts_; }
    uint64_t look_again_us() const override;

private:
    bool read_modem_status();

    int fd_;
    bool modem_lines_ = false;
    bool device_cts_ = true;
    bool shown_dtr_ = false, shown_rts_ = false;  // as last set on the device
    bool outputs_known_ = false;
    uint16_t divisor_ = 0;
    int lcr_ = -1;          // as last applied; -1 = not yet
    termios saved_{};
    bool saved_valid_ = false;
};

// The standard termios speed nearest to what a 16550 divisor gives (115,200 bit/s / divisor),
// and the termios c_cflag bits for a line control register's word length, stop bits and
// parity.
speed_t termios_speed_for_divisor(uint16_t divisor);
unsigned termios_bits_per_second(speed_t speed);
tcflag_t termios_framing_for_lcr(uint8_t lcr);

}  // namespace pc::host
