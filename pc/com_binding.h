// Binding a COM port to the caller's line at run time, and what the machine's settings say
// about its lines and its console. A board that hands the door a connected socket may say so
// in its drop file rather than in the machine's settings; the program then asks the machine to
// carry a COM port on that handle. Once the program knows which lines it uses, the machine lets
// go of every other handle it inherited.
#pragma once
#include <cstdint>

namespace pc {

enum class ComBinding {
    Bound,        // the port now carries the inherited handle, speaking telnet
    KeptSetting,  // the machine's settings already say what the port carries: left as it is
    NotOpen,      // the handle is no open handle of this program: nothing changed
    NoSuchPort,   // com is not 1-4: nothing changed
    Taken,        // another port's setting already carries the handle: nothing changed
};

// Binds COM port com (1-4) to an inherited socket handle on which the caller's telnet client
// is, unless the machine's settings name the port's line. Call before the port is opened.
// For Taken, *other_com (when given) is the port that carries the handle.
ComBinding bind_com_to_telnet_handle(int com, int32_t handle, int* other_com = nullptr);

// True when COM port com (1-4) carries a line to somebody (a setting, or a handle bound above);
// an unbound port is a UART with nobody behind it.
bool com_has_line(int com);

// The first COM port whose line the machine's own settings name, 0 when none does.
int com_port_of_setting();

// The name of the machine setting that binds COM port com, for messages ("QUILLO_COM2").
const char* com_setting_name(int com);

// False when the machine's settings say nobody sits at the sysop's screen and keyboard.
bool sysop_console_present();

// The lines are settled: handles the program inherited that no port carries (a board's own
// sockets and files) are closed, so that nobody's connection is held open behind the board's
// back. The standard handles stay.
void release_unused_handles();

}  // namespace pc
