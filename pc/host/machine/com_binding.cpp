// A COM port bound at run time to a socket the board handed down and named in its drop file,
// and what the program may ask about the machine's lines and console at start-up. The line is
// built from the setting a sysop would write for it, so it is the very line
// QUILLO_COMn=fd:N,telnet gives.
#include "pc/com_binding.h"

#include <string>
#include <vector>

#include "pc/host/machine/machine_core.h"
#include "pc/host/os/host_os.h"
#include "pc/host/settings/line_setup.h"

namespace pc {

namespace {

constexpr const char* SETTING_NAMES[4] = {"QUILLO_COM1", "QUILLO_COM2", "QUILLO_COM3", "QUILLO_COM4"};

// Handles open when the program started, above the standard three; noted once by the program's
// start, before the machine opens anything of its own. Tests never note any.
std::vector<int>& inherited_handles() {
    static std::vector<int> handles;
    return handles;
}

bool port_setting_uses(const host::LineConfig& line, int32_t handle) {
    if (line.kind == host::LineKind::Stdio) return handle == 0 || handle == 1;
    return line.kind == host::LineKind::Descriptor && line.descriptor == handle;
}

bool named_by_setting(const host::Machine& m, int i) {
    return m.config.com_setting[i] && m.config.com[i].kind != host::LineKind::None;
}

}  // namespace

ComBinding bind_com_to_telnet_handle(int com, int32_t handle, int* other_com) {
    host::Machine& m = host::machine();
    m.catch_up(host::Call::Act);
    if (com < 1 || com > 4) return ComBinding::NoSuchPort;
    const int i = com - 1;
    // What the sysop set wins over what the board wrote, "none" included.
    if (m.config.com_setting[i] || m.config.com[i].kind != host::LineKind::None)
        return ComBinding::KeptSetting;
    if (handle < 0) return ComBinding::NotOpen;
    // Two ports on one socket would each take the other's bytes.
    for (int j = 0; j < 4; ++j) {
        if (j == i || !port_setting_uses(m.config.com[j], handle)) continue;
        if (other_com) *other_com = j + 1;
        return ComBinding::Taken;
    }

    host::LineConfig line;
    std::string why;
    if (!host::parse_line_setting("fd:" + std::to_string(handle) + ",telnet", line, why))
        return ComBinding::NotOpen;  // the only way a descriptor number can be bad
    m.config.com[i] = line;
    m.lines[i] = host::make_host_line(line, SETTING_NAMES[i], false);
    m.uart[i].attach(m.lines[i].get());
    m.uart[i].reset();
    m.console.add_line_fd(line.descriptor);
    return ComBinding::Bound;
}

bool com_has_line(int com) {
    host::Machine& m = host::machine();
    m.catch_up(host::Call::Act);
    return com >= 1 && com <= 4 && m.lines[com - 1] != nullptr;
}

int com_port_of_setting() {
    host::Machine& m = host::machine();
    m.catch_up(host::Call::Act);
    for (int i = 0; i < 4; ++i)
        if (named_by_setting(m, i)) return i + 1;
    return 0;
}

const char* com_setting_name(int com) { return com >= 1 && com <= 4 ? SETTING_NAMES[com - 1] : "QUILLO_COMn"; }

bool sysop_console_present() {
    host::Machine& m = host::machine();
    m.catch_up(host::Call::Act);
    // Under test the test's own keys and screen reads are the sysop.
    return !m.config.host_process || m.config.console != host::ConsoleKind::None;
}

void release_unused_handles() {
    host::Machine& m = host::machine();
    m.catch_up(host::Call::Act);
    std::vector<int>& handles = inherited_handles();
    for (int fd : handles) {
        bool used = false;
        for (const host::LineConfig& line : m.config.com) used = used || port_setting_uses(line, fd);
        if (!used) host::os::close_handle(fd);
    }
    handles.clear();
}

}  // namespace pc

namespace pc::host {

void note_inherited_handles() { inherited_handles() = os::open_handles_above_standard(); }

}  // namespace pc::host
