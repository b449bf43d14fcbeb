// Binding a COM port to the caller's line at run time. A board that hands the door a connected
// socket may say so in its drop file rather than in the machine's settings; the program then
// asks the machine to carry a COM port on that handle.
#pragma once
#include <cstdint>

namespace pc {

enum class ComBinding {
    Bound,        // the port now carries the inherited handle, speaking telnet
    KeptSetting,  // the machine's settings already say what the port carries: left as it is
    NotOpen,      // the handle is no open handle of this program: nothing changed
    NoSuchPort,   // com is not 1-4: nothing changed
};

// Binds COM port com (1-4) to an inherited socket handle on which the caller's telnet client
// is, unless the machine's settings name the port's line. Call before the port is opened.
ComBinding bind_com_to_telnet_handle(int com, int32_t handle);

}  // namespace pc
