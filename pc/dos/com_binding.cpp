// On a PC a COM port is the card at its address: what it carries is the hardware's business,
// never a handle's, so a drop file's socket leaves it as it is. There are no machine settings
// to name a port's line, and the sysop's screen and keyboard are always there.
#include "pc/com_binding.h"

namespace pc {

ComBinding bind_com_to_telnet_handle(int com, int32_t, int*) {
    if (com < 1 || com > 4) return ComBinding::NoSuchPort;
    return ComBinding::KeptSetting;
}

// Whether a modem sits behind the card only the carrier tells, once the port is open.
bool com_has_line(int com) { return com >= 1 && com <= 4; }

int com_port_of_setting() { return 0; }

const char* com_setting_name(int) { return "the port's card"; }

bool sysop_console_present() { return true; }

// A DOS program inherits no sockets; its open files are the C library's own.
void release_unused_handles() {}

}  // namespace pc
