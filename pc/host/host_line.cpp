#include "pc/host/host_line.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include "pc/host/machine_clock.h"

namespace pc::host {

int HostLine::take() {
    if (rx_.empty()) return -1;
    int c = rx_.front();
    rx_.pop_front();
    ++generation_;
    return c;
}

void HostLine::transmit(uint8_t byte) {
    if (carrier_) tx_.push_back(static_cast<char>(byte));
    ++generation_;
}

void HostLine::set_dtr(bool on) {
    bool was = dtr_;
    dtr_ = on;
    ++generation_;
    if (was && !on) on_dtr_dropped();
}

namespace {
bool is_socket(int fd) {
    struct stat st{};
    return fstat(fd, &st) == 0 && S_ISSOCK(st.st_mode);
}
}  // namespace

FdHostLine::FdHostLine(int in_fd, int out_fd, bool standard_streams)
    : in_fd_(in_fd), out_fd_(out_fd), standard_streams_(standard_streams) {
    in_socket_ = is_socket(in_fd_);
    out_socket_ = is_socket(out_fd_);
    // A caller typing on a terminal: bytes one by one, no echo; the door echoes.
    if (isatty(in_fd_) && tcgetattr(in_fd_, &saved_tty_) == 0) {
        termios raw = saved_tty_;
        cfmakeraw(&raw);
        raw.c_oflag |= OPOST;  // keep the door's own CR LF as it is, but let ONLCR be
        raw.c_oflag &= static_cast<tcflag_t>(~ONLCR);
        if (tcsetattr(in_fd_, TCSANOW, &raw) == 0) raw_tty_ = true;
    }
}

FdHostLine::~FdHostLine() { close(); }

bool FdHostLine::read_some() {
    if (!carrier_ || rx_.size() >= RX_LIMIT) return false;
    uint8_t buffer[4096];
    std::size_t room = RX_LIMIT - rx_.size();
    std::size_t want = room < sizeof buffer ? room : sizeof buffer;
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
        rx_.insert(rx_.end(), buffer, buffer + n);
        ++generation_;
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
    while (carrier_ && !tx_.empty()) {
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
            ++generation_;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        disconnect();
        return;
    }
}

bool FdHostLine::service() {
    if (closed_ || !carrier_) return false;
    bool changed = false;
    // Read before concluding anything from a hang-up, so the last bytes are not lost.
    while (read_some()) changed = true;
    if (carrier_) write_some();
    return changed;
}

void FdHostLine::add_poll_fds(std::vector<pollfd>& fds) const {
    if (closed_ || !carrier_) return;
    short in_events = rx_.size() < RX_LIMIT ? POLLIN : 0;
    if (in_fd_ == out_fd_) {
        short events = static_cast<short>(in_events | (tx_.empty() ? 0 : POLLOUT));
        if (events) fds.push_back({in_fd_, events, 0});
        return;
    }
    if (in_events) fds.push_back({in_fd_, in_events, 0});
    if (!tx_.empty()) fds.push_back({out_fd_, POLLOUT, 0});
}

void FdHostLine::drain(int timeout_ms) {
    uint64_t end = host_monotonic_us() + static_cast<uint64_t>(timeout_ms) * 1000;
    while (carrier_ && !tx_.empty()) {
        uint64_t now = host_monotonic_us();
        if (now >= end) break;
        pollfd p{out_fd_, POLLOUT, 0};
        ::poll(&p, 1, static_cast<int>((end - now) / 1000) + 1);
        write_some();
    }
}

void FdHostLine::disconnect() {
    lose_carrier();
}

void FdHostLine::on_dtr_dropped() {
    // The modem hangs up: a socket is shut down, other descriptors are let go.
    if (closed_ || !carrier_) return;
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

}  // namespace pc::host
