#include "pc/host/console/bios_keys.h"

#include "pc/host/util/cp437.h"

namespace pc::host {

namespace {

// Scan codes of the US layout, by the character a key types without and with Shift.
struct KeyPlace {
    char plain, shifted;
    uint8_t scan;
};
constexpr KeyPlace US_LAYOUT[] = {
    {'1', '!', 0x02}, {'2', '@', 0x03},  {'3', '#', 0x04}, {'4', '$', 0x05}, {'5', '%', 0x06},
    {'6', '^', 0x07}, {'7', '&', 0x08},  {'8', '*', 0x09}, {'9', '(', 0x0A}, {'0', ')', 0x0B},
    {'-', '_', 0x0C}, {'=', '+', 0x0D},  {'q', 'Q', 0x10}, {'w', 'W', 0x11}, {'e', 'E', 0x12},
    {'r', 'R', 0x13}, {'t', 'T', 0x14},  {'y', 'Y', 0x15}, {'u', 'U', 0x16}, {'i', 'I', 0x17},
    {'o', 'O', 0x18}, {'p', 'P', 0x19},  {'[', '{', 0x1A}, {']', '}', 0x1B}, {'a', 'A', 0x1E},
    {'s', 'S', 0x1F}, {'d', 'D', 0x20},  {'f', 'F', 0x21}, {'g', 'G', 0x22}, {'h', 'H', 0x23},
    {'j', 'J', 0x24}, {'k', 'K', 0x25},  {'l', 'L', 0x26}, {';', ':', 0x27}, {'\'', '"', 0x28},
    {'`', '~', 0x29}, {'\\', '|', 0x2B}, {'z', 'Z', 0x2C}, {'x', 'X', 0x2D}, {'c', 'C', 0x2E},
    {'v', 'V', 0x2F}, {'b', 'B', 0x30},  {'n', 'N', 0x31}, {'m', 'M', 0x32}, {',', '<', 0x33},
    {'.', '>', 0x34}, {'/', '?', 0x35},  {' ', ' ', 0x39},
};

uint8_t scan_of(char c) {
    for (const KeyPlace& k : US_LAYOUT)
        if (k.plain == c || k.shifted == c) return k.scan;
    return 0;
}

uint16_t code(uint8_t scan, uint8_t character) {
    return static_cast<uint16_t>((scan << 8) | character);
}

}  // namespace

uint16_t bios_code_for_char(uint8_t c) {
    switch (c) {
    case 0x00: return code(0x03, 0x00);  // Ctrl-2
    case 0x08: return KEY_CODE_BACKSPACE;
    case 0x09: return KEY_CODE_TAB;
    case 0x0A: return code(0x24, 0x0A);  // Ctrl-J
    case 0x0D: return KEY_CODE_ENTER;
    case 0x1B: return KEY_CODE_ESCAPE;
    case 0x1C: return code(0x2B, 0x1C);
    case 0x1D: return code(0x1B, 0x1D);
    case 0x1E: return code(0x07, 0x1E);
    case 0x1F: return code(0x0C, 0x1F);
    case 0x7F: return code(0x0E, 0x7F);  // Ctrl-Backspace
    default: break;
    }
    if (c >= 0x01 && c <= 0x1A) return code(scan_of(static_cast<char>('a' + c - 1)), c);
    if (c >= 0x80) return code(0, c);
    uint8_t scan = scan_of(static_cast<char>(c));
    return scan ? code(scan, c) : 0;
}

uint16_t bios_code_for_alt(char c) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c >= 'a' && c <= 'z') return code(scan_of(c), 0);
    if (c >= '1' && c <= '9') return code(static_cast<uint8_t>(0x78 + (c - '1')), 0);
    if (c == '0') return code(0x81, 0);
    if (c == '-') return code(0x82, 0);
    if (c == '=') return code(0x83, 0);
    return 0;
}

uint16_t bios_code_for(NamedKey key) {
    int k = static_cast<int>(key);
    if (key <= NamedKey::F10) return code(static_cast<uint8_t>(0x3B + k), 0);
    if (key == NamedKey::F11) return code(0x85, 0);
    if (key == NamedKey::F12) return code(0x86, 0);
    if (key >= NamedKey::ShiftF1 && key <= NamedKey::ShiftF10)
        return code(static_cast<uint8_t>(0x54 + (k - static_cast<int>(NamedKey::ShiftF1))), 0);
    switch (key) {
    case NamedKey::ShiftF11: return code(0x87, 0);
    case NamedKey::ShiftF12: return code(0x88, 0);
    case NamedKey::Up: return code(0x48, 0);
    case NamedKey::Down: return code(0x50, 0);
    case NamedKey::Left: return code(0x4B, 0);
    case NamedKey::Right: return code(0x4D, 0);
    case NamedKey::Home: return code(0x47, 0);
    case NamedKey::End: return code(0x4F, 0);
    case NamedKey::PageUp: return code(0x49, 0);
    case NamedKey::PageDown: return code(0x51, 0);
    case NamedKey::Insert: return code(0x52, 0);
    case NamedKey::Delete: return code(0x53, 0);
    case NamedKey::ShiftTab: return code(0x0F, 0);
    case NamedKey::Enter: return KEY_CODE_ENTER;
    case NamedKey::Backspace: return KEY_CODE_BACKSPACE;
    default: return 0;
    }
}

uint16_t bios_code_for_terminal_char(uint32_t wide, bool alt) {
    if (alt) {
        if (wide < 0x80) return bios_code_for_alt(static_cast<char>(wide));
        return 0;
    }
    // Terminals send DEL for the Backspace key; Ctrl-H comes as BS.
    if (wide == 0x7F) return KEY_CODE_BACKSPACE;
    if (wide < 0x80) return bios_code_for_char(static_cast<uint8_t>(wide));
    int cp = cp437_from_unicode(static_cast<char32_t>(wide));
    return cp >= 0x80 ? code(0, static_cast<uint8_t>(cp)) : 0;
}

}  // namespace pc::host
