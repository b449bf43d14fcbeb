#include "pc/host/settings/line_setup.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "pc/host/settings/setting_echo.h"

namespace pc::host {

namespace {

constexpr const char* LOOPBACK = "127.0.0.1";
constexpr int CONNECT_TIMEOUT_MS = 10000;
constexpr long MOST_COLUMNS = 999;

WrapRule wrap_rule(LineWrap wrap) {
    switch (wrap) {
    case LineWrap::AtOnce: return WrapRule::AtOnce;
    case LineWrap::Deferred: return WrapRule::Deferred;
    case LineWrap::None: return WrapRule::None;
    default: return WrapRule::Unknown;
    }
}

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool parse_number(const std::string& text, long low, long high, long& out) {
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    out = std::strtol(text.c_str(), nullptr, 10);
    return out >= low && out <= high;
}

// "[ADDR:]PORT" or "HOST:PORT"; an IPv6 address stands in brackets.
bool split_address(const std::string& text, bool host_needed, std::string& host, std::string& port,
                   std::string& why) {
    std::size_t colon = text.rfind(':');
    host = colon == std::string::npos ? "" : text.substr(0, colon);
    port = colon == std::string::npos ? text : text.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    long number;
    if (!parse_number(port, 1, 65535, number)) {
        why = "needs a port number 1-65535";
        return false;
    }
    if (host_needed && host.empty()) {
        why = "needs HOST:PORT";
        return false;
    }
    return true;
}

std::string shown(const std::string& host, const std::string& port) {
    bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + echoed(host) + "]" : echoed(host)) + ":" + echoed(port);
}

void set_no_delay(int fd) {
    // A caller's key and its echo are single bytes: they leave at once.
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

addrinfo* resolve(const std::string& host, const std::string& port, bool passive, std::string& why) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
    addrinfo* found = nullptr;
    int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (rc != 0) {
        why = std::string("cannot find ") + echoed(host) + ": " + gai_strerror(rc);
        return nullptr;
    }
    return found;
}

bool listen_on(LineConfig& line, std::string& why) {
    std::string host = line.host.empty() ? LOOPBACK : line.host;
    addrinfo* found = resolve(host, line.port, true, why);
    if (!found) return false;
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
            line.descriptor = fd;
            return true;
        }
        error = errno;
        close(fd);
    }
    freeaddrinfo(found);
    why = "cannot listen on " + shown(host, line.port) + ": " + std::strerror(error);
    return false;
}

bool connect_to(LineConfig& line, std::string& why) {
    addrinfo* found = resolve(line.host, line.port, false, why);
    if (!found) return false;
    int error = ETIMEDOUT;
    for (addrinfo* a = found; a; a = a->ai_next) {
        int fd = socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) {
            error = errno;
            continue;
        }
        int rc = connect(fd, a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd p{fd, POLLOUT, 0};
            int ready;
            do {
                ready = poll(&p, 1, CONNECT_TIMEOUT_MS);
            } while (ready < 0 && errno == EINTR);
            socklen_t size = sizeof error;
            if (ready > 0 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) rc = 0;
            else if (ready == 0) error = ETIMEDOUT;
        } else if (rc != 0) {
            error = errno;
        }
        if (rc == 0) {
            // Blocking again: the line reads and writes with MSG_DONTWAIT.
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            set_no_delay(fd);
            freeaddrinfo(found);
            line.descriptor = fd;
            return true;
        }
        close(fd);
    }
    freeaddrinfo(found);
    why = "cannot connect to " + shown(line.host, line.port) + ": " + std::strerror(error);
    return false;
}

bool open_device(LineConfig& line, std::string& why) {
    int fd = open(line.device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot open " + echoed(line.device) + ": " + std::strerror(errno);
        return false;
    }
    if (!isatty(fd)) {
        close(fd);
        why = echoed(line.device) + " is not a terminal device";
        return false;
    }
    line.descriptor = fd;
    return true;
}

}  // namespace

bool parse_line_setting(const std::string& value, LineConfig& out, std::string& why) {
    std::string head = value.substr(0, value.find(','));
    std::string options = head.size() < value.size() ? value.substr(head.size() + 1) : "";
    std::string kind = lower(head.substr(0, head.find(':')));
    std::string rest = head.find(':') == std::string::npos ? "" : head.substr(head.find(':') + 1);
    LineConfig c;
    if (head.empty() || lower(head) == "none") {
        c.kind = LineKind::None;
    } else if (lower(head) == "stdio") {
        c.kind = LineKind::Stdio;
    } else if (kind == "fd") {
        long fd;
        if (!parse_number(rest, 0, INT_MAX, fd)) {
            why = "fd: needs a descriptor number";
            return false;
        }
        if (fcntl(static_cast<int>(fd), F_GETFD) < 0) {
            why = "descriptor " + std::to_string(fd) + " is not open";
            return false;
        }
        c.kind = LineKind::Descriptor;
        c.descriptor = static_cast<int>(fd);
    } else if (kind == "tcp-listen" || kind == "tcp-connect") {
        bool connect = kind == "tcp-connect";
        if (!split_address(rest, connect, c.host, c.port, why)) {
            why = kind + ": " + why;
            return false;
        }
        c.kind = connect ? LineKind::TcpConnect : LineKind::TcpListen;
        c.telnet = true;
    } else if (kind == "serial") {
        if (rest.empty()) {
            why = "serial: needs a device, such as serial:/dev/ttyS0";
            return false;
        }
        c.kind = LineKind::Serial;
        c.device = rest;
    } else {
        why = "expected stdio, fd:N, tcp-listen:[ADDR:]PORT, tcp-connect:HOST:PORT, serial:DEVICE or none";
        return false;
    }
    while (!options.empty()) {
        std::string option = lower(options.substr(0, options.find(',')));
        options = option.size() < options.size() ? options.substr(option.size() + 1) : "";
        long irq;
        if (option.rfind("irq=", 0) == 0 && parse_number(option.substr(4), 1, 15, irq)) {
            c.irq = static_cast<int>(irq);
        } else if (option == "telnet") {
            c.telnet = true;
        } else if (option == "raw") {
            c.telnet = false;
        } else if (option == "utf8") {
            c.utf8 = true;
            c.utf8_auto = false;
        } else if (option == "utf8=auto") {
            c.utf8 = false;
            c.utf8_auto = true;
        } else if (option.rfind("wrap=", 0) == 0) {
            const std::string rule = option.substr(5);
            if (rule == "auto") c.wrap = LineWrap::Ask;
            else if (rule == "at-once") c.wrap = LineWrap::AtOnce;
            else if (rule == "deferred") c.wrap = LineWrap::Deferred;
            else if (rule == "none") c.wrap = LineWrap::None;
            else {
                why = "wrap= takes auto, at-once, deferred or none, not \"" + echoed(rule) + "\"";
                return false;
            }
        } else if (option.rfind("cols=", 0) == 0) {
            long columns;
            if (!parse_number(option.substr(5), 0, MOST_COLUMNS, columns)) {
                why = "cols= takes a width of 0 (asked) to " + std::to_string(MOST_COLUMNS) + " columns";
                return false;
            }
            c.columns = static_cast<int>(columns);
        } else {
            why = "unknown option \"" + echoed(option) +
                  "\" (telnet, raw, utf8, utf8=auto, wrap=, cols= and irq=1..15 are known)";
            return false;
        }
    }
    if (c.kind == LineKind::None && (c.telnet || c.utf8 || c.utf8_auto)) {
        why = "no line to speak telnet or UTF-8 on";
        return false;
    }
    out = c;
    return true;
}

bool open_line_endpoint(LineConfig& line, std::string& why) {
    switch (line.kind) {
    case LineKind::TcpListen: return listen_on(line, why);
    case LineKind::TcpConnect: return connect_to(line, why);
    case LineKind::Serial: return open_device(line, why);
    default: return true;
    }
}

std::unique_ptr<HostLine> make_host_line(const LineConfig& c, const std::string& name, bool announce) {
    std::unique_ptr<HostLine> line;
    switch (c.kind) {
    case LineKind::Stdio: line = std::make_unique<FdHostLine>(0, 1, true); break;
    case LineKind::Descriptor:
    case LineKind::TcpConnect:
        line = std::make_unique<FdHostLine>(c.descriptor, c.descriptor, false);
        break;
    case LineKind::TcpListen: {
        if (announce) {
            std::string where = shown(c.host.empty() ? LOOPBACK : c.host, c.port);
            std::fprintf(stderr, "%s: waiting for a caller on %s\n", name.c_str(), where.c_str());
        }
        int caller;
        do {
            caller = accept4(c.descriptor, nullptr, nullptr, SOCK_CLOEXEC);
        } while (caller < 0 && errno == EINTR);
        // One caller: nobody else may connect, and the port is free again for the next run.
        close(c.descriptor);
        if (caller < 0) return nullptr;  // no caller: a port with nobody on it
        set_no_delay(caller);
        line = std::make_unique<FdHostLine>(caller, caller, false);
        break;
    }
    case LineKind::Serial: line = std::make_unique<SerialHostLine>(c.descriptor); break;
    case LineKind::Memory: line = std::make_unique<MemoryHostLine>(); break;
    default: return nullptr;
    }
    if (c.telnet || c.utf8) line->set_translation(c.telnet, c.utf8);
    // A set width other than 80 settles the screen without the terminal's rule.
    const bool width_settles = c.columns > 0 && c.columns != ColumnTracker::COLUMNS;
    const bool ask = c.wrap == LineWrap::Ask && !width_settles && c.kind != LineKind::Memory;
    line->set_screen(wrap_rule(c.wrap), c.columns, ask);
    if (c.utf8_auto) line->detect_code_page();
    return line;
}

}  // namespace pc::host
