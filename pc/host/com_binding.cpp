// A COM port bound at run time to a socket the board handed down and named in its drop file.
#include "pc/com_binding.h"

#include <fcntl.h>

#include <memory>

#include "pc/host/machine_core.h"

namespace pc {

ComBinding bind_com_to_telnet_handle(int com, int32_t handle) {
    host::Machine& m = host::machine();
    m.catch_up(host::Call::Act);
    if (com < 1 || com > 4) return ComBinding::NoSuchPort;
    const int i = com - 1;
    // What the sysop set wins over what the board wrote, "none" included.
    if (m.config.com_setting[i] || m.config.com[i].kind != host::LineKind::None)
        return ComBinding::KeptSetting;
    if (handle < 0 || fcntl(handle, F_GETFD) < 0) return ComBinding::NotOpen;

    host::LineConfig line;
    line.kind = host::LineKind::Descriptor;
    line.descriptor = handle;
    m.config.com[i] = line;
    m.lines[i] = std::make_unique<host::FdHostLine>(handle, handle, false);
    m.uart[i].attach(m.lines[i].get());
    m.uart[i].reset();
    m.console.add_line_fd(handle);
    return ComBinding::Bound;
}

}  // namespace pc
