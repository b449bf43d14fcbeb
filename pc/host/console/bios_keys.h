// BIOS key codes (scan code << 8 | character), as INT 16h function 00h returns them, and how
// the sysop's keys become them.
#pragma once
#include <cstdint>

namespace pc::host {

inline constexpr uint16_t KEY_CODE_ENTER = 0x1C0D, KEY_CODE_BACKSPACE = 0x0E08,
                          KEY_CODE_ESCAPE = 0x011B, KEY_CODE_TAB = 0x0F09;

// The code of a key that types this ASCII character on a US keyboard (Ctrl combinations for
// the control characters), 0 when no key types it. Characters 80h-FFh come as Alt+keypad
// entries do: scan code 0.
uint16_t bios_code_for_char(uint8_t c);

// Alt plus a letter or digit key; 0 when there is no such combination.
uint16_t bios_code_for_alt(char c);

// Keys that are not characters, by name.
enum class NamedKey {
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    ShiftF1,
    ShiftF2,
    ShiftF3,
    ShiftF4,
    ShiftF5,
    ShiftF6,
    ShiftF7,
    ShiftF8,
    ShiftF9,
    ShiftF10,
    ShiftF11,
    ShiftF12,
    Up,
    Down,
    Left,
    Right,
    Home,
    End,
    PageUp,
    PageDown,
    Insert,
    Delete,
    ShiftTab,
    Enter,
    Backspace,
};
uint16_t bios_code_for(NamedKey key);

// A character from the terminal (wget_wch's OK result), with Alt when it came after ESC.
// Unicode characters are typed in code page 437 when they have a place there.
uint16_t bios_code_for_terminal_char(uint32_t wide, bool alt);

}  // namespace pc::host
