// The QUILLO_* settings from any text: each line (or zero-terminated piece) is one variable,
// "QUILLO_" put before it. Every line setting is read by itself as well. A setting that would
// listen, connect or open a device on the host is read but the whole environment then is not
// (the fuzzer makes no sockets and opens no devices). A bad value gives one line that names
// a QUILLO_ variable and stays readable however long the value; good settings give a machine
// with a current drive that is mapped, two ports never on one host line, and interrupt lines
// 1-15 or the port's own.
#include <cstdlib>
#include <string>
#include <vector>

#include "pc/host/settings/line_setup.h"
#include "pc/host/machine/machine.h"

namespace {

using pc::host::LineKind;

// The error quotes only the start of a long name or value: one readable line, however long.
constexpr std::size_t MAX_ERROR_LENGTH = 512;

bool opens_something(LineKind kind) {
    return kind == LineKind::TcpListen || kind == LineKind::TcpConnect || kind == LineKind::Serial;
}

bool good_line(const pc::host::LineConfig& line) {
    if (line.irq < 0 || line.irq > 15) return false;
    if (line.kind == LineKind::Descriptor && line.descriptor < 0) return false;
    if (line.kind == LineKind::None && (line.telnet || line.utf8)) return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::vector<std::string> variables;
    std::string piece;
    for (std::size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == '\n' || data[i] == '\0') {
            variables.push_back("QUILLO_" + piece);
            piece.clear();
        } else {
            piece.push_back(static_cast<char>(data[i]));
        }
    }

    bool endpoint = false;
    for (const std::string& variable : variables) {
        const std::size_t eq = variable.find('=');
        if (eq == std::string::npos) continue;
        const std::string name = variable.substr(0, eq);
        if (name.size() != 11 || name.rfind("QUILLO_COM", 0) != 0 || name[10] < '1' || name[10] > '4')
            continue;
        pc::host::LineConfig line;
        std::string why;
        if (pc::host::parse_line_setting(variable.substr(eq + 1), line, why)) {
            if (!good_line(line)) std::abort();
            if (opens_something(line.kind)) endpoint = true;
        } else if (why.empty()) {
            std::abort();
        }
    }
    if (endpoint) return 0;

    std::vector<char*> environment;
    for (std::string& variable : variables) environment.push_back(variable.data());
    environment.push_back(nullptr);
    pc::host::Config config;
    std::string error;
    if (!pc::host::parse_config(environment.data(), config, error)) {
        if (error.rfind("QUILLO_", 0) != 0 || error.find('\n') != std::string::npos ||
            error.size() > MAX_ERROR_LENGTH)
            std::abort();
        return 0;
    }
    if (!error.empty()) std::abort();
    if (config.current_drive < 0 || config.current_drive > 25 ||
        config.drive_root[config.current_drive].empty())
        std::abort();
    for (int i = 0; i < 4; ++i) {
        if (!good_line(config.com[i]) || opens_something(config.com[i].kind)) std::abort();
        for (int j = i + 1; j < 4; ++j) {
            const auto &a = config.com[i], &b = config.com[j];
            if (a.kind == LineKind::Stdio && b.kind == LineKind::Stdio) std::abort();
            if (a.kind == LineKind::Descriptor && b.kind == LineKind::Descriptor &&
                a.descriptor == b.descriptor)
                std::abort();
        }
    }
    return 0;
}
