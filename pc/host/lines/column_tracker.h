// The caller's cursor column, followed from the door's bytes on their way to the caller, so
// that the caller's screen is 80 columns wide on any terminal.
//
// The door's screens fill whole rows and count on the terminal wrapping after column 80. A
// wider terminal goes on in the same row, and one with auto-wrap off (minicom by default)
// overwrites column 80. So where the output has filled column 80 and goes on with a character
// to draw, CR LF goes first, which is where an 80-column terminal's wrap puts the cursor; on
// such a terminal nothing the caller sees changes.
//
// Past column 80 the terminals part ways: an 80-column one holds its cursor on column 80 with
// the wrap pending, a wider one stands on column 81. Before anything there that moves or
// erases relative to the cursor (BS, TAB, cursor forward and back, erase), the cursor is put
// on column 80 by CR and forward 79, alike on every terminal; so a sequence that starts out
// there is held until its final byte says what it does. Where cursor forward or a position
// would go past column 80, the cursor is put back on column 80 after it, where an 80-column
// terminal stops.
//
// Works on the door's code page 437 bytes, before telnet framing and UTF-8: every byte from
// 20h up but DEL is one column.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace pc::host {

class ColumnTracker {
public:
    static constexpr int COLUMNS = 80;

    // The common case: a character drawn before the last column passes unchanged. True when
    // the byte was taken so; otherwise nothing changed and put() must have it.
    bool put_plain(uint8_t byte) {
        if (parse_ != Parse::Text || column_ >= COLUMNS || byte < 0x20 || byte == DEL) return false;
        ++column_;
        return true;
    }
    // Any byte: appends what goes to the caller in its place (nothing while a sequence is held).
    void put(uint8_t byte, std::string& out);

    // The cursor's column from 0; COLUMNS: column 80 is drawn and the wrap pending;
    // BEYOND: moved off that row by a line feed or cursor up or down, not yet back.
    int column() const { return column_; }
    static constexpr int BEYOND = COLUMNS + 1;

private:
    static constexpr uint8_t DEL = 0x7F;
    static constexpr std::size_t HELD_LIMIT = 32;  // longer than any sequence the kit sends
    static constexpr int PARAMETERS = 2;
    static constexpr int PARAMETER_LIMIT = 9999;

    enum class Parse : uint8_t { Text, Escape, Csi };

    void put_text(uint8_t byte, std::string& out);
    void put_csi(uint8_t byte, std::string& out);
    void dispatch(uint8_t final, std::string& out);
    // Puts the cursor on column 80 where it is past it.
    void to_last_column(std::string& out);
    void release_held(std::string& out);
    int parameter(int index, int fallback) const {
        return parameters_[index] > 0 ? parameters_[index] : fallback;
    }

    int column_ = 0;
    int saved_column_ = 0;
    Parse parse_ = Parse::Text;
    bool holding_ = false;    // the sequence began past column 80
    bool plain_csi_ = true;   // no private marker nor intermediate byte
    int parameter_count_ = 0;
    int parameters_[PARAMETERS] = {};
    std::string held_;
};

}  // namespace pc::host
