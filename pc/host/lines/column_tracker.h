// The caller's cursor column, followed from the door's bytes on their way to the caller, so
// that the caller's screen is what an 80-column terminal that wraps at once shows.
//
// The door's screens fill whole rows and count on the terminal moving to the next row the
// moment column 80 is drawn, as a board's DOS terminal does. That terminal needs nothing
// added; the others do (the line learns which one the caller has, see terminal_probe.h): one
// whose wrap waits for the next character would put a line end or a move that follows on the
// full row, a wider one goes on in the same row, and one with auto-wrap off overwrites column
// 80. For those, wrapping is on: CR LF goes out right after column 80 is drawn, which puts the
// cursor where the wrap would; and where cursor forward, a tab or a position would go past
// column 80, the cursor is put back on column 80 after it (CR, forward 79: column 80 on a
// terminal of any width), where an 80-column terminal stops. Nothing is ever held back.
//
// The column is followed whether or not wrapping is on, so that it can be turned on later (a
// telnet client's window grows). Works on the door's code page 437 bytes, before telnet
// framing and UTF-8: every byte from 20h up but DEL is one column.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace pc::host {

class ColumnTracker {
public:
    static constexpr int COLUMNS = 80;

    // On: the bytes an 80-column screen needs are added (see above). Off: the door's bytes
    // pass as they are.
    void set_wrapping(bool on) { wrapping_ = on; }
    bool wrapping() const { return wrapping_; }

    // The common case: a character drawn before the last column passes unchanged. True when
    // the byte was taken so; otherwise nothing changed and put() must have it.
    bool put_plain(uint8_t byte) {
        if (parse_ != Parse::Text || column_ >= COLUMNS - 1 || byte < 0x20 || byte == DEL) return false;
        ++column_;
        return true;
    }
    // Any byte: appends the byte and whatever goes to the caller after it.
    void put(uint8_t byte, std::string& out);

    // The cursor's column from 0, as an 80-column terminal that wraps at once has it.
    int column() const { return column_; }

private:
    static constexpr uint8_t DEL = 0x7F;
    static constexpr int PARAMETERS = 2;
    static constexpr int PARAMETER_LIMIT = 9999;

    enum class Parse : uint8_t { Text, Escape, Csi };

    void put_text(uint8_t byte, std::string& out);
    void put_escape(uint8_t byte, std::string& out);
    void put_csi(uint8_t byte, std::string& out);
    // A control byte, in text or inside a sequence (terminals carry it out in both places).
    void control(uint8_t byte, std::string& out);
    void dispatch(uint8_t final, std::string& out);
    // Moves to a column; one past the last stops on the last, which a wider terminal needs
    // told.
    void move_to(int column, std::string& out);
    int parameter(int index, int fallback) const {
        return parameters_[index] > 0 ? parameters_[index] : fallback;
    }

    bool wrapping_ = false;
    int column_ = 0;
    int saved_column_ = 0;
    Parse parse_ = Parse::Text;
    bool plain_csi_ = true;   // no private marker nor intermediate byte
    int parameter_count_ = 0;
    int parameters_[PARAMETERS] = {};
};

}  // namespace pc::host
