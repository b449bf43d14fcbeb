// A COM port bound at run time to a socket the board handed down and named in its drop file.
// The line is built from the setting a sysop would write for it, so it is the very line
// QUILLO_COMn=fd:N,telnet gives.
#include "pc/com_binding.h"

#include <string>

#include "pc/host/settings/line_setup.h"
#include "pc/host/machine/machine_core.h"

namespace pc {

ComBinding bind_com_to_telnet_handle(int com, int32_t handle) {
    host::Machine& m = host::machine();
    m.catch_up(host::Call::Act);
    if (com < 1 || com > 4) return ComBinding::NoSuchPort;
    const int i = com - 1;
    // What the sysop set wins over what the board wrote, "none" included.
    if (m.config.com_setting[i] || m.config.com[i].kind != host::LineKind::None)
        return ComBinding::KeptSetting;
    if (handle < 0) return ComBinding::NotOpen;

    host::LineConfig line;
    std::string why;
    if (!host::parse_line_setting("fd:" + std::to_string(handle) + ",telnet", line, why))
        return ComBinding::NotOpen;  // the only way a descriptor number can be bad
    const std::string name = "QUILLO_COM" + std::to_string(com);
    m.config.com[i] = line;
    m.lines[i] = host::make_host_line(line, name, false);
    m.uart[i].attach(m.lines[i].get());
    m.uart[i].reset();
    m.console.add_line_fd(line.descriptor);
    return ComBinding::Bound;
}

}  // namespace pc
