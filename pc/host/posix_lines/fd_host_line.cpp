#include "pc/host/posix_lines/fd_host_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/host/clock/machine_clock.h"
#include "pc/host/lines/os_lines.h"

namespace pc::host {

namespace {
bool is_socket(int fd) {
    struct stat st{};
    return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}
}  // namespace

FdHostLine::FdHostLine(int in_fd, int out_fd, bool standard_streams, bool keep_terminal)
    : in_fd_(in_fd), out_fd_(out_fd), standard_streams_(standard_streams) {
    in_socket_ = is_socket(in_fd_);
    out_socket_ = is_socket(out_fd_);
    // A caller typing on a terminal: bytes one by one, no echo; the door echoes.
    if (!keep_terminal && isatty(in_fd_) && tcgetattr(in_fd_, &saved_tty_) == 0) {
        termios raw = saved_tty_;
        cfmakeraw(&raw);
        raw.c_oflag |= OPOST;  // keep the door's own CR LF as it is, but let ONLCR be
        raw.c_oflag &= static_cast<tcflag_t>(~ONLCR);
        if (tcsetattr(in_fd_, TCSANOW, &raw) == 0) raw_tty_ = true;
    }
}

FdHostLine::~FdHostLine() { FdHostLine::close(); }

bool FdHostLine::read_some(std::size_t& budget) {
    if (!reading_caller() || budget == 0) return false;
    uint8_t buffer[4096];
    std::size_t want = std::min({RX_LIMIT - rx_.size(), sizeof buffer, budget});
    ssize_t n;
    if (in_socket_) {
        n = recv(in_fd_, buffer, want, MSG_DONTWAIT);
    } else {
        pollfd p{in_fd_, POLLIN, 0};
        if (::poll(&p, 1, 0) <= 0) return false;
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) return false;
        n = read(in_fd_, buffer, want);
    }
    if (n > 0) {
        budget -= static_cast<std::size_t>(n);
        arrived(buffer, static_cast<std::size_t>(n));
        return true;
    }
    if (n == 0) {
        disconnect();
        return true;
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return false;
    disconnect();
    return true;
}

void FdHostLine::write_some() {
    while (carrier_ && !tx_.empty() && may_send()) {
        std::size_t chunk = tx_.size() < 4096 ? tx_.size() : 4096;
        ssize_t n;
        if (out_socket_) {
            n = send(out_fd_, tx_.data(), chunk, MSG_DONTWAIT | MSG_NOSIGNAL);
        } else {
            pollfd p{out_fd_, POLLOUT, 0};
            if (::poll(&p, 1, 0) <= 0) return;
            if (p.revents & (POLLERR | POLLHUP | POLLNVAL)) {
                disconnect();
                return;
            }
            if (!(p.revents & POLLOUT)) return;
            n = write(out_fd_, tx_.data(), chunk);
        }
        if (n > 0) {
            tx_.erase(0, static_cast<std::size_t>(n));
            notify_port();
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        disconnect();
        return;
    }
}

bool FdHostLine::service() {
    if (gone() || !carrier_) return false;
    bool changed = false;
    // Read before concluding anything from a hang-up, so the last bytes are not lost. However
    // fast the caller sends (bytes that never reach rx_, such as telnet negotiation), the
    // program gets its turn after a receive buffer's worth.
    std::size_t budget = RX_LIMIT;
    while (read_some(budget)) changed = true;
    if (carrier_) write_some();
    return changed;
}

void FdHostLine::send_pending() {
    if (!gone() && carrier_) write_some();
}

void FdHostLine::add_waits(std::vector<os::Waitable>& waits) const {
    if (gone() || !carrier_) return;
    const bool in = reading_caller();
    const bool out = !tx_.empty() && may_send();
    if (in_fd_ == out_fd_) {
        if (in || out) waits.push_back({in_fd_, in, out});
        return;
    }
    if (in) waits.push_back({in_fd_, true, false});
    if (out) waits.push_back({out_fd_, false, true});
}

void FdHostLine::drain(int timeout_ms) {
    uint64_t end = host_monotonic_us() + static_cast<uint64_t>(timeout_ms) * 1000;
    while (carrier_ && !tx_.empty() && !gone()) {
        uint64_t now = host_monotonic_us();
        if (now >= end) break;
        // Held by the device's CTS: look again each millisecond.
        bool can_send = may_send();
        pollfd p{out_fd_, POLLOUT, 0};
        ::poll(&p, can_send ? 1 : 0, can_send ? static_cast<int>((end - now) / 1000) + 1 : 1);
        service();
    }
}

void FdHostLine::disconnect() {
    gone_ = true;
    lose_carrier();
}

void FdHostLine::on_dtr_dropped() {
    // The modem hangs up: a socket is shut down, other descriptors are let go.
    if (gone() || !carrier_) return;
    if (out_socket_) shutdown(out_fd_, SHUT_RDWR);
    if (in_socket_ && in_fd_ != out_fd_) shutdown(in_fd_, SHUT_RDWR);
    if (standard_streams_ && !in_socket_) {
        // Point the standard streams at /dev/null so that nothing reaches the caller
        // any more and descriptors 0 and 1 stay taken.
        int null = open("/dev/null", O_RDWR | O_CLOEXEC);
        if (null >= 0) {
            if (raw_tty_) {
                tcsetattr(in_fd_, TCSANOW, &saved_tty_);
                raw_tty_ = false;
            }
            dup2(null, in_fd_);
            dup2(null, out_fd_);
            ::close(null);
        }
    }
    disconnect();
}

void FdHostLine::close() {
    if (closed_) return;
    closed_ = true;
    if (raw_tty_) {
        tcsetattr(in_fd_, TCSANOW, &saved_tty_);
        raw_tty_ = false;
    }
    // The standard streams stay open for the rest of the process; an inherited descriptor
    // is ours to close.
    if (!standard_streams_) {
        ::close(in_fd_);
        if (out_fd_ != in_fd_) ::close(out_fd_);
    }
}

// ---- Serial devices ----

namespace {

struct Speed {
    unsigned bits_per_second;
    speed_t code;
};
constexpr Speed SPEEDS[] = {
    {50, B50},       {75, B75},       {110, B110},     {134, B134},     {150, B150},
    {200, B200},     {300, B300},     {600, B600},     {1200, B1200},   {1800, B1800},
    {2400, B2400},   {4800, B4800},   {9600, B9600},   {19200, B19200}, {38400, B38400},
    {57600, B57600}, {115200, B115200},
};
constexpr unsigned UART_CLOCK_HZ = 115200;  // 1.8432 MHz / 16
constexpr uint64_t CTS_LOOK_US = 5000;

}  // namespace

speed_t termios_speed_for_divisor(uint16_t divisor) {
    // Divisor 0 is not a speed the chip can run at; the slowest it can is the nearest.
    unsigned wanted = divisor ? UART_CLOCK_HZ / divisor : 0;
    const Speed* best = &SPEEDS[0];
    for (const Speed& s : SPEEDS) {
        unsigned a = s.bits_per_second > wanted ? s.bits_per_second - wanted : wanted - s.bits_per_second;
        unsigned b = best->bits_per_second > wanted ? best->bits_per_second - wanted : wanted - best->bits_per_second;
        if (a < b) best = &s;
    }
    return best->code;
}

unsigned termios_bits_per_second(speed_t speed) {
    for (const Speed& s : SPEEDS)
        if (s.code == speed) return s.bits_per_second;
    return 0;
}

tcflag_t termios_framing_for_lcr(uint8_t lcr) {
    static constexpr tcflag_t SIZES[4] = {CS5, CS6, CS7, CS8};
    tcflag_t bits = SIZES[lcr & 0x03];
    if (lcr & 0x04) bits |= CSTOPB;     // two stop bits (one and a half with five data bits)
    if (lcr & 0x08) {
        bits |= PARENB;
        bool even = lcr & 0x10;
        if (lcr & 0x20) bits |= CMSPAR | (even ? 0 : PARODD);  // stick parity: space or mark
        else if (!even) bits |= PARODD;
    }
    return bits;
}

SerialHostLine::SerialHostLine(int fd) : FdHostLine(fd, fd, false, true), fd_(fd) {
    termios t{};
    if (tcgetattr(fd_, &t) == 0) {
        saved_ = t;
        saved_valid_ = true;
        cfmakeraw(&t);
        // Modem lines are ours to read: no hang-up on close, no kernel flow control.
        t.c_cflag |= CLOCAL | CREAD;
        t.c_cflag &= static_cast<tcflag_t>(~(HUPCL | CRTSCTS));
        t.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | IXANY));
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        tcsetattr(fd_, TCSANOW, &t);
    }
    int bits = 0;
    modem_lines_ = ioctl(fd_, TIOCMGET, &bits) == 0;
    read_modem_status();
}

bool SerialHostLine::read_modem_status() {
    if (!modem_lines_ || gone()) return false;
    int bits = 0;
    if (ioctl(fd_, TIOCMGET, &bits) != 0) {
        disconnect();  // the device went away (a USB adapter pulled out)
        return true;
    }
    bool dcd = bits & TIOCM_CD, cts = bits & TIOCM_CTS;
    bool changed = dcd != carrier_ || cts != device_cts_;
    if (dcd != carrier_) {
        carrier_ = dcd;
        if (!dcd) tx_.clear();
    }
    device_cts_ = cts;
    if (changed) notify_port();
    return changed;
}

uint64_t SerialHostLine::look_again_us() const {
    // Output held by CTS resumes soon after CTS rises; DCD is watched by the machine's
    // longest sleep.
    return modem_lines_ && !gone() && !device_cts_ && !tx_.empty() ? CTS_LOOK_US : 0;
}

bool SerialHostLine::service() {
    bool changed = read_modem_status();
    if (FdHostLine::service()) changed = true;
    return changed;
}

void SerialHostLine::on_modem_outputs() {
    if (!modem_lines_ || gone()) return;
    if (outputs_known_ && dtr() == shown_dtr_ && rts() == shown_rts_) return;
    int raise = (dtr() ? TIOCM_DTR : 0) | (rts() ? TIOCM_RTS : 0);
    int drop = (dtr() ? 0 : TIOCM_DTR) | (rts() ? 0 : TIOCM_RTS);
    if (raise) ioctl(fd_, TIOCMBIS, &raise);
    if (drop) ioctl(fd_, TIOCMBIC, &drop);
    shown_dtr_ = dtr();
    shown_rts_ = rts();
    outputs_known_ = true;
}

void SerialHostLine::on_dtr_dropped() {
    // A modem hangs up on DTR and its DCD follows; a device with no modem lines is hung up
    // here, as a socket would be.
    if (!modem_lines_) FdHostLine::on_dtr_dropped();
}

void SerialHostLine::set_line_control(uint16_t divisor, uint8_t lcr) {
    if (gone() || !saved_valid_) return;
    bool framing = lcr_ < 0 || divisor != divisor_ || (lcr & 0x3F) != (lcr_ & 0x3F);
    bool brk = lcr_ < 0 ? (lcr & 0x40) != 0 : ((lcr ^ lcr_) & 0x40) != 0;
    if (framing) {
        termios t{};
        if (tcgetattr(fd_, &t) == 0) {
            t.c_cflag &= static_cast<tcflag_t>(~(CSIZE | CSTOPB | PARENB | PARODD | CMSPAR));
            t.c_cflag |= termios_framing_for_lcr(lcr);
            speed_t speed = termios_speed_for_divisor(divisor);
            cfsetispeed(&t, speed);
            cfsetospeed(&t, speed);
            // What is still queued leaves at the old speed first.
            tcsetattr(fd_, TCSADRAIN, &t);
        }
    }
    if (brk) ioctl(fd_, (lcr & 0x40) ? TIOCSBRK : TIOCCBRK);
    divisor_ = divisor;
    lcr_ = lcr;
}

void SerialHostLine::close() {
    if (saved_valid_) {
        // The device as it was, except that closing it must not hang up the caller: the board
        // keeps the line after the door.
        termios t = saved_;
        t.c_cflag &= static_cast<tcflag_t>(~HUPCL);
        tcsetattr(fd_, TCSANOW, &t);
    }
    saved_valid_ = false;
    FdHostLine::close();
}

std::unique_ptr<HostLine> standard_streams_line() { return std::make_unique<FdHostLine>(0, 1, true); }

std::unique_ptr<HostLine> socket_line(int handle) {
    return std::make_unique<FdHostLine>(handle, handle, false);
}

std::unique_ptr<HostLine> serial_line(int handle) { return std::make_unique<SerialHostLine>(handle); }

}  // namespace pc::host
