// An ncurses key as a BIOS key code.
#pragma once

#include <cstdint>

namespace pc::host {

// An ncurses key (a KEY_* value from wget_wch's KEY_CODE_YES result), or 0 when the key has
// no BIOS code.
uint16_t bios_code_for_curses_key(int curses_key);

}  // namespace pc::host
