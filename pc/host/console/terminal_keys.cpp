#include "pc/host/console/terminal_keys.h"

#include <string_view>

#include "pc/host/console/bios_keys.h"

namespace pc::host {

namespace {

// What follows the ESC, for the keys of VT100/VT220, xterm (both cursor-key modes) and the
// Linux console.
struct Sequence {
    std::string_view bytes;
    NamedKey key;
};
constexpr Sequence SEQUENCES[] = {
    {"[A", NamedKey::Up},       {"[B", NamedKey::Down},     {"[C", NamedKey::Right},
    {"[D", NamedKey::Left},     {"OA", NamedKey::Up},       {"OB", NamedKey::Down},
    {"OC", NamedKey::Right},    {"OD", NamedKey::Left},     {"[H", NamedKey::Home},
    {"[F", NamedKey::End},      {"OH", NamedKey::Home},     {"OF", NamedKey::End},
    {"[1~", NamedKey::Home},    {"[7~", NamedKey::Home},    {"[4~", NamedKey::End},
    {"[8~", NamedKey::End},     {"[2~", NamedKey::Insert},  {"[3~", NamedKey::Delete},
    {"[5~", NamedKey::PageUp},  {"[6~", NamedKey::PageDown}, {"[Z", NamedKey::ShiftTab},
    {"OP", NamedKey::F1},       {"OQ", NamedKey::F2},       {"OR", NamedKey::F3},
    {"OS", NamedKey::F4},       {"[11~", NamedKey::F1},     {"[12~", NamedKey::F2},
    {"[13~", NamedKey::F3},     {"[14~", NamedKey::F4},     {"[15~", NamedKey::F5},
    {"[17~", NamedKey::F6},     {"[18~", NamedKey::F7},     {"[19~", NamedKey::F8},
    {"[20~", NamedKey::F9},     {"[21~", NamedKey::F10},    {"[23~", NamedKey::F11},
    {"[24~", NamedKey::F12},    {"[[A", NamedKey::F1},      {"[[B", NamedKey::F2},
    {"[[C", NamedKey::F3},      {"[[D", NamedKey::F4},      {"[[E", NamedKey::F5},
};

// Longer than any key's sequence: the rest is still swallowed up to its final byte.
constexpr std::size_t LONGEST_KEPT = 16;

bool final_byte(char32_t c) { return c >= 0x40 && c <= 0x7E; }

// Whether the characters after ESC make a whole control sequence: CSI (ESC [) and SS3 (ESC O)
// take parameter bytes up to one final byte; the Linux console's F1-F5 are ESC [ [ and one
// letter.
bool complete(const std::string& s) {
    if (s.size() < 2) return false;
    if (s[0] == '[' && s[1] == '[') return s.size() >= 3;
    return final_byte(static_cast<unsigned char>(s.back()));
}

}  // namespace

void TerminalKeyDecoder::put_char(char32_t c, uint64_t now_us, std::deque<uint16_t>& out) {
    if (!escape_) {
        if (c == 0x1B) {
            escape_ = true;
            sequence_.clear();
            last_us_ = now_us;
            return;
        }
        if (uint16_t code = bios_code_for_terminal_char(c, false)) out.push_back(code);
        return;
    }
    if (sequence_.empty()) {
        if (c == 0x1B) {  // Escape pressed twice
            out.push_back(KEY_CODE_ESCAPE);
            last_us_ = now_us;
            return;
        }
        if (c == '[' || c == 'O') {
            sequence_.push_back(static_cast<char>(c));
            last_us_ = now_us;
            return;
        }
        reset();  // ESC and a key right behind it: Alt and that key
        if (uint16_t code = bios_code_for_terminal_char(c, true)) out.push_back(code);
        return;
    }
    if (c < 0x20 || c > 0x7E) {
        // Not part of a sequence: what came before is given up, this starts afresh.
        give_up(out);
        put_char(c, now_us, out);
        return;
    }
    if (sequence_.size() < LONGEST_KEPT) sequence_.push_back(static_cast<char>(c));
    last_us_ = now_us;
    if (complete(sequence_) || (sequence_.size() >= LONGEST_KEPT && final_byte(c))) finish(out);
}

void TerminalKeyDecoder::put_key(uint16_t code, uint64_t, std::deque<uint16_t>& out) {
    // ESC right before a key ncurses knew is Alt and that key; the BIOS has no such codes
    // for most keys, so the key alone counts.
    if (escape_ && !sequence_.empty()) give_up(out);
    reset();
    if (code) out.push_back(code);
}

void TerminalKeyDecoder::settle(uint64_t now_us, std::deque<uint16_t>& out) {
    if (!escape_ || now_us - last_us_ < ESCAPE_WAIT_US) return;
    if (sequence_.empty()) {
        out.push_back(KEY_CODE_ESCAPE);
        reset();
        return;
    }
    give_up(out);
}

void TerminalKeyDecoder::finish(std::deque<uint16_t>& out) {
    for (const Sequence& s : SEQUENCES)
        if (s.bytes == sequence_) {
            out.push_back(bios_code_for(s.key));
            break;
        }
    reset();  // a sequence of a key the PC does not have goes whole
}

void TerminalKeyDecoder::give_up(std::deque<uint16_t>& out) {
    // ESC [ or ESC O with nothing after it was Alt and that key; a longer beginning is dropped.
    if (sequence_.size() == 1) {
        uint16_t code = bios_code_for_terminal_char(static_cast<unsigned char>(sequence_[0]), true);
        if (code) out.push_back(code);
    }
    reset();
}

}  // namespace pc::host
