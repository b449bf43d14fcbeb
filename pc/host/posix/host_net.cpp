// The caller's connections and serial devices on a POSIX system.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "pc/host/os/host_os.h"

namespace pc::host::os {

namespace {

void set_no_delay(int fd) {
    // A caller's key and its echo are single bytes: they leave at once.
    int on = 1;
    // Without this, Nagle's algorithm could hold a small write back until earlier data is
    // acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

// On success the caller owns the list and must free it with freeaddrinfo; on failure the result is
// null and out already holds the error. AI_NUMERICSERV means port must be digits: "23" works,
// "telnet" fails.
addrinfo* resolve(const std::string& host, const std::string& port, bool passive, Opened& out) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
    addrinfo* found = nullptr;
    int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (rc != 0) {
        out.host_unknown = true;
        out.error = gai_strerror(rc);
        return nullptr;
    }
    return found;
}

}  // namespace

// Tries the resolved addresses in order and keeps the first that both binds and listens. If none
// does, the error told is that of the last one tried.
Opened listen_tcp(const std::string& host, const std::string& port) {
    Opened out;
    addrinfo* found = resolve(host, port, true, out);
    if (!found) return out;
    int error = 0;
    for (addrinfo* a = found; a; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        // The next run may listen again while this one's connection lingers in TIME_WAIT.
        int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        if (bind(fd, a->ai_addr, a->ai_addrlen) == 0 && listen(fd, 1) == 0) {
            freeaddrinfo(found);
            out.handle = fd;
            return out;
        }
        // Saved before close, which may change errno.
        error = errno;
        close(fd);
    }
    freeaddrinfo(found);
    out.error = std::strerror(error);
    return out;
}

// Tries each address in turn, and timeout_ms applies to each separately: two silent addresses at
// 5000 ms can take 10 seconds.
Opened connect_tcp(const std::string& host, const std::string& port, int timeout_ms) {
    Opened out;
    addrinfo* found = resolve(host, port, false, out);
    if (!found) return out;
    int error = ETIMEDOUT;
    for (addrinfo* a = found; a; a = a->ai_next) {
        int fd =
            socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        int rc = connect(fd, a->ai_addr, a->ai_addrlen);
        // A non-blocking connect normally ends here, still under way. poll reports the socket
        // writable once the attempt is over, whether it succeeded or not, so SO_ERROR has to tell
        // which; a refusal leaves ECONNREFUSED in error for the message below.
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int ready;
            do {
                ready = poll(&p, 1, timeout_ms);
            } while (ready < 0 && errno == EINTR);
            socklen_t size = sizeof error;
            if (ready > 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0)
                rc = 0;
            else if (ready == 0)
                error = ETIMEDOUT;
        } else if (rc != 0) {
            error = errno;
        }
        if (rc == 0) {
            // Blocking again: the line reads and writes with MSG_DONTWAIT.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            set_no_delay(fd);
            freeaddrinfo(found);
            out.handle = fd;
            return out;
        }
        close(fd);
    }
    freeaddrinfo(found);
    out.error = std::strerror(error);
    return out;
}

// Takes ownership of the listener and closes it even when accept fails, so it serves one caller
// and must not be used afterwards. Returns the caller's socket or -1.
int accept_one_caller(int listener) {
    int caller;
    do {
        caller = accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    } while (caller < 0 && errno == EINTR);
    close(listener);
    if (caller >= 0) set_no_delay(caller);
    return caller;
}

// F_GETFD only reads the descriptor's flags, so asking changes nothing.
bool handle_is_open(int handle) { return fcntl(handle, F_GETFD) >= 0; }

// A descriptor inherited from the parent process is usable under the same number, so no conversion
// is needed.
int adopt_handed_socket(int handle) { return handle; }

Opened open_serial_device(const std::string& path) {
    Opened out;
    // O_NONBLOCK keeps the open from waiting for a modem's carrier and stays set on the handle;
    // O_NOCTTY keeps the device from becoming the controlling terminal.
    int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        out.error = std::strerror(errno);
    } else if (!isatty(fd)) {
        // A path that opens but is no terminal device sets not_a_device and leaves the error text
        // alone, which sets it apart from a failed open.
        close(fd);
        out.not_a_device = true;
    } else {
        out.handle = fd;
    }
    return out;
}

}  // namespace pc::host::os
