// The machine's settings from QUILLO_* environment variables. A bad value is reported as one
// line naming the variable; nothing falls back to a default silently.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "pc/host/clock/civil_time.h"
#include "pc/host/machine/machine.h"
#include "pc/host/os/host_os.h"
#include "pc/host/settings/line_setup.h"
#include "pc/host/settings/setting_echo.h"

namespace pc::host {

namespace {

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string normalise_directory(const std::string& path) {
    std::string p = path;
    if (p.empty() || p[0] != '/') {
        std::string cwd = os::current_directory();
        if (!cwd.empty()) p = cwd + "/" + p;
    }
    while (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

class Parser {
public:
    Parser(Config& c, std::string& e) : config(c), error(e) {}

    bool fail(const std::string& name, const std::string& value, const std::string& why) {
        error = echoed(name) + "=\"" + echoed(value) + "\": " + why;
        return false;
    }

    bool line(const std::string& name, const std::string& value, LineConfig& out) {
        std::string why;
        if (!parse_line_setting(value, out, why)) return fail(name, value, why);
        return true;
    }

    bool flag(const std::string& name, const std::string& value, bool& out) {
        std::string v = lower(value);
        if (v == "1" || v == "yes" || v == "on" || v == "true") out = true;
        else if (v == "0" || v == "no" || v == "off" || v == "false") out = false;
        else return fail(name, value, "expected 1 or 0");
        return true;
    }

    bool clock(const std::string& name, const std::string& value) {
        std::string v = lower(value);
        if (v == "real") {
            config.clock = ClockKind::Real;
            return true;
        }
        if (v == "virtual") {
            config.clock = ClockKind::Virtual;
            return true;
        }
        int y, mo, d, h, mi, s;
        char tail;
        if (v.rfind("virtual:", 0) == 0 && v.size() == 27 &&
            std::sscanf(v.c_str() + 8, "%4d-%2d-%2dt%2d:%2d:%2d%c", &y, &mo, &d, &h, &mi, &s, &tail) == 6 &&
            valid_date(y, mo, d) && y >= 1980 && y <= 2099 && h < 24 && mi < 60 && s < 60 && h >= 0 &&
            mi >= 0 && s >= 0) {
            config.clock = ClockKind::Virtual;
            config.year = y;
            config.month = mo;
            config.day = d;
            config.hour = h;
            config.minute = mi;
            config.second = s;
            return true;
        }
        return fail(name, value, "expected real, virtual or virtual:YYYY-MM-DDTHH:MM:SS (years 1980-2099)");
    }

    Config& config;
    std::string& error;
};

}  // namespace

bool parse_config(char** environment, Config& config, std::string& error) {
    Config c;
    c.host_process = true;
    for (std::string& root : c.drive_root) root.clear();
    c.drive_root[2] = "/";
    Parser p(c, error);

    std::map<std::string, std::string> settings;
    for (char** e = environment; e && *e; ++e) {
        if (std::strncmp(*e, "QUILLO_", 7) != 0) continue;
        const char* eq = std::strchr(*e, '=');
        if (!eq) continue;
        settings[std::string(*e, static_cast<std::size_t>(eq - *e))] = eq + 1;
    }

    for (const auto& [name, value] : settings) {
        std::string key = name.substr(7);
        if (key.size() == 4 && key.rfind("COM", 0) == 0 && key[3] >= '1' && key[3] <= '4') {
            if (!p.line(name, value, c.com[key[3] - '1'])) return false;
            c.com_setting[key[3] - '1'] = true;
        } else if (key == "FOSSIL") {
            if (!p.flag(name, value, c.fossil)) return false;
        } else if (key.size() == 7 && key.rfind("DRIVE_", 0) == 0 && key[6] >= 'A' && key[6] <= 'Z') {
            std::string v = value;
            if (v.empty() || lower(v) == "none") {
                c.drive_root[key[6] - 'A'].clear();
                continue;
            }
            std::string dir = normalise_directory(v);
            if (!os::is_directory(dir)) return p.fail(name, value, "no such directory");
            c.drive_root[key[6] - 'A'] = dir;
        } else if (key == "CONSOLE") {
            std::string v = lower(value);
            if (v == "terminal") c.console = ConsoleKind::Terminal;
            else if (v == "none") c.console = ConsoleKind::None;
            else return p.fail(name, value, "expected terminal or none");
        } else if (key == "CLOCK") {
            if (!p.clock(name, value)) return false;
        } else if (key == "ADAPTER") {
            std::string v = lower(value);
            if (v == "vga") c.adapter = Adapter::Vga;
            else if (v == "ega") c.adapter = Adapter::Ega;
            else if (v == "cga") c.adapter = Adapter::Cga;
            else if (v == "mono") c.adapter = Adapter::Mono;
            else return p.fail(name, value, "expected vga, ega, cga or mono");
        } else if (key == "MULTITASKER") {
            std::string v = lower(value);
            if (v == "windows") c.multitasker = Multitasker::Windows;
            else if (v == "none") c.multitasker = Multitasker::None;
            else if (v == "desqview") c.multitasker = Multitasker::DesqView;
            else if (v == "os2-2.0") c.multitasker = Multitasker::Os2Box20;
            else if (v == "os2-3.0") c.multitasker = Multitasker::Os2Box30;
            else return p.fail(name, value, "expected windows, none, desqview, os2-2.0 or os2-3.0");
        } else if (key == "SHELL") {
            if (value.empty() || !os::is_executable(value))
                return p.fail(name, value, "not an executable program");
            c.command_interpreter = value;
        } else {
            error = echoed(name) + ": unknown setting";
            return false;
        }
    }

    // Two ports on one host line would fight over it.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j) {
            const LineConfig &a = c.com[i], &b = c.com[j];
            bool clash = (a.kind == LineKind::Stdio && b.kind == LineKind::Stdio) ||
                         (a.kind == LineKind::Descriptor && b.kind == LineKind::Descriptor &&
                          a.descriptor == b.descriptor) ||
                         (a.kind == LineKind::Serial && b.kind == LineKind::Serial && a.device == b.device);
            if (clash) {
                error = "QUILLO_COM" + std::to_string(j + 1) + ": the same host line as QUILLO_COM" +
                        std::to_string(i + 1);
                return false;
            }
        }

    // The current drive and directory: where the host's working directory lies.
    int best = -1;
    std::size_t best_length = 0;
    std::string cwd = os::current_directory();
    if (cwd.empty()) cwd = "/";
    for (int d = 0; d < 26; ++d) {
        const std::string& root = c.drive_root[d];
        if (root.empty()) continue;
        bool inside = root == "/" || cwd == root || (cwd.rfind(root, 0) == 0 && cwd[root.size()] == '/');
        if (inside && (best < 0 || root.size() > best_length)) {
            best = d;
            best_length = root.size();
        }
    }
    if (best >= 0) {
        c.current_drive = best;
        std::string rest = cwd.substr(c.drive_root[best] == "/" ? 1 : best_length);
        while (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
        for (char& ch : rest)
            if (ch == '/') ch = '\\';
        c.current_directory = rest;
    } else {
        // Outside every drive: the root of C:, or of the first drive there is.
        c.current_drive = -1;
        if (!c.drive_root[2].empty()) c.current_drive = 2;
        for (int d = 0; d < 26 && c.current_drive < 0; ++d)
            if (!c.drive_root[d].empty()) c.current_drive = d;
        c.current_directory.clear();
        if (c.current_drive < 0) {
            error = "QUILLO_DRIVE_C: no drive is mapped to a host directory";
            return false;
        }
    }
    // Last, once every setting is good: listen, connect, open the devices.
    for (int i = 0; i < 4; ++i) {
        std::string why;
        if (open_line_endpoint(c.com[i], why)) continue;
        std::string name = "QUILLO_COM" + std::to_string(i + 1);
        error = name + "=\"" + echoed(settings[name]) + "\": " + why;
        for (int j = 0; j < i; ++j)
            if (c.com[j].kind == LineKind::TcpListen || c.com[j].kind == LineKind::TcpConnect ||
                c.com[j].kind == LineKind::Serial)
                os::close_handle(c.com[j].descriptor);
        return false;
    }
    config = c;
    return true;
}

}  // namespace pc::host
