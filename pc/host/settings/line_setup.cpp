#include "pc/host/settings/line_setup.h"

#include <cctype>
#include <climits>
#include <cstdio>

#include "pc/host/lines/os_lines.h"
#include "pc/host/os/host_os.h"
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

// The line's handle, or false with why: the operating system's words after what failed.
bool opened(const os::Opened& o, const std::string& host, const std::string& failed, int& handle,
            std::string& why) {
    if (o.handle >= 0) {
        handle = o.handle;
        return true;
    }
    why = o.host_unknown ? "cannot find " + echoed(host) + ": " + o.error : failed + ": " + o.error;
    return false;
}

bool listen_on(LineConfig& line, std::string& why) {
    std::string host = line.host.empty() ? LOOPBACK : line.host;
    return opened(os::listen_tcp(host, line.port), host,
                  "cannot listen on " + shown(host, line.port), line.descriptor, why);
}

bool connect_to(LineConfig& line, std::string& why) {
    return opened(os::connect_tcp(line.host, line.port, CONNECT_TIMEOUT_MS), line.host,
                  "cannot connect to " + shown(line.host, line.port), line.descriptor, why);
}

bool open_device(LineConfig& line, std::string& why) {
    os::Opened o = os::open_serial_device(line.device);
    if (o.not_a_device) {
        why = echoed(line.device) + " is not a terminal device";
        return false;
    }
    return opened(o, line.device, "cannot open " + echoed(line.device), line.descriptor, why);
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
        if (!os::handle_is_open(static_cast<int>(fd))) {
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
    case LineKind::Stdio: line = standard_streams_line(); break;
    case LineKind::Descriptor: {
        line = socket_line(os::adopt_handed_socket(c.descriptor));
        break;
    }
    case LineKind::TcpConnect: line = socket_line(c.descriptor); break;
    case LineKind::TcpListen: {
        if (announce) {
            std::string where = shown(c.host.empty() ? LOOPBACK : c.host, c.port);
            std::fprintf(stderr, "%s: waiting for a caller on %s\n", name.c_str(), where.c_str());
        }
        int caller = os::accept_one_caller(c.descriptor);
        if (caller < 0) return nullptr;  // no caller: a port with nobody on it
        line = socket_line(caller);
        break;
    }
    case LineKind::Serial: line = serial_line(c.descriptor); break;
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
