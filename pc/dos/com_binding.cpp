// On a PC a COM port is the card at its address: what it carries is the hardware's business,
// never a handle's, so a drop file's socket leaves it as it is.
#include "pc/com_binding.h"

namespace pc {

ComBinding bind_com_to_telnet_handle(int com, int32_t) {
    if (com < 1 || com > 4) return ComBinding::NoSuchPort;
    return ComBinding::KeptSetting;
}

}  // namespace pc
