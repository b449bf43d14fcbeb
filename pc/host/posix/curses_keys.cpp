/*
 * Turns an ncurses key number into a BIOS key code in two steps: it finds the matching NamedKey,
 * by arithmetic for function keys and by a switch for the rest, and lets bios_code_for supply the
 * code.
 */
#include "pc/host/posix/curses_keys.h"

#include <curses.h>

#include "pc/host/console/bios_keys.h"

namespace pc::host {

uint16_t bios_code_for_curses_key(int k) {
    // The distance from KEY_F(1) is added to NamedKey::F1, so the enumerators must stay
    // consecutive, as must those from ShiftF1: KEY_F(3) gives F1 + 2.
    if (k >= KEY_F(1) && k <= KEY_F(12))
        return bios_code_for(
            static_cast<NamedKey>(static_cast<int>(NamedKey::F1) + (k - KEY_F(1))));
    // Terminals of the xterm family send Shift+F1..F12 as F13..F24.
    if (k >= KEY_F(13) && k <= KEY_F(24))
        return bios_code_for(
            static_cast<NamedKey>(static_cast<int>(NamedKey::ShiftF1) + (k - KEY_F(13))));
    switch (k) {
    case KEY_UP: return bios_code_for(NamedKey::Up);
    case KEY_DOWN: return bios_code_for(NamedKey::Down);
    case KEY_LEFT: return bios_code_for(NamedKey::Left);
    case KEY_RIGHT: return bios_code_for(NamedKey::Right);
    // Some terminals report Home and End as Find and Select; A1, A3, C1 and C3 are the keypad's
    // corners.
    case KEY_HOME:
    case KEY_FIND:
    case KEY_A1: return bios_code_for(NamedKey::Home);
    case KEY_END:
    case KEY_SELECT:
    case KEY_C1: return bios_code_for(NamedKey::End);
    case KEY_PPAGE:
    case KEY_A3: return bios_code_for(NamedKey::PageUp);
    case KEY_NPAGE:
    case KEY_C3: return bios_code_for(NamedKey::PageDown);
    case KEY_IC: return bios_code_for(NamedKey::Insert);
    case KEY_DC: return bios_code_for(NamedKey::Delete);
    case KEY_BTAB: return bios_code_for(NamedKey::ShiftTab);
    case KEY_ENTER: return bios_code_for(NamedKey::Enter);
    case KEY_BACKSPACE: return bios_code_for(NamedKey::Backspace);
    default: return 0;
    }
}

}  // namespace pc::host
