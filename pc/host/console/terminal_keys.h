// The escape sequences that VT and xterm terminals send for their keys, decoded into BIOS key
// codes. ncurses translates the sequences the terminal's description names; this decoder takes
// what is left (a TERM that does not match the terminal) so that Home, F6 or an arrow still
// arrive as keys and never as Escape followed by the sequence's tail.
#pragma once
#include <cstdint>
#include <deque>
#include <string>

namespace pc::host {

class TerminalKeyDecoder {
public:
    // How long a lone ESC waits for the rest of a sequence (or the key that makes it Alt).
    static constexpr uint64_t ESCAPE_WAIT_US = 50000;

    // A character from the terminal (ncurses' OK result), read at now_us (any steady clock).
    void put_char(char32_t c, uint64_t now_us, std::deque<uint16_t>& out);
    // A key ncurses knew itself, as its BIOS code (0: a key without one). A sequence begun
    // before it is settled first.
    void put_key(uint16_t code, uint64_t now_us, std::deque<uint16_t>& out);
    // Once ESCAPE_WAIT_US passed since the last character: a lone ESC becomes Escape, ESC and
    // one character become Alt and that key, a sequence cut short is dropped.
    void settle(uint64_t now_us, std::deque<uint16_t>& out);

    bool pending() const { return escape_; }
    void reset() {
        escape_ = false;
        sequence_.clear();
    }

private:
    void finish(std::deque<uint16_t>& out);
    void give_up(std::deque<uint16_t>& out);

    bool escape_ = false;      // an ESC was read: what follows it is being collected
    std::string sequence_;     // the characters after the ESC
    uint64_t last_us_ = 0;     // when the last of them came
};

}  // namespace pc::host
