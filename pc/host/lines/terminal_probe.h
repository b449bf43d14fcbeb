// What the caller's terminal is, asked of the terminal itself: how wide it is and what it does
// when its last column is drawn (see column_tracker.h), and, where the line is told to find
// out, whether it shows UTF-8 or code page 437 (DOOR32.SYS and a board's socket carry no code
// page).
//
// One question, in one piece: a position report request (where the cursor is), the cursor on
// the top row; with the code page, a request, é (two bytes in UTF-8, one column wide), a
// second request, and two blanks over it; then the cursor as far right as it goes, a request
// (the width), a blank drawn in the last column and a request, a second blank and a request.
// One column between the code page's reports is a UTF-8 terminal, two an 8-bit one that shows
// each byte. After the first blank, a terminal that wraps at once is on the next row; one whose
// wrap waits still stands in the last column, and the second blank tells it from one that does
// not wrap at all. Once the first report is in, the line puts the cursor back there (not every
// terminal can save it); the blanks leave at most four cells of the top two rows blank.
//
// Answers are taken out of the caller's bytes, everything else is kept as keys in order. A
// sequence that may still become an answer is held, a dozen bytes at most, and given back as
// keys the moment it cannot. After the decision only answers that come whole within one piece
// of input are taken out, so a late answer does not reach the door as keys and a caller's ESC
// is never held.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc::host {

// What a terminal does when its last column is drawn.
enum class WrapRule : uint8_t { Unknown, AtOnce, Deferred, None };

class TerminalProbe {
public:
    enum class Asks : uint8_t { CodePageAndScreen, Screen };

    static constexpr std::string_view CODE_PAGE_AND_SCREEN =
        "\x1b[6n\x1b[H\x1b[6n\xC3\xA9\x1b[6n\r  \x1b[999C\x1b[6n \x1b[6n \x1b[6n";
    static constexpr std::string_view SCREEN = "\x1b[6n\x1b[H\x1b[999C\x1b[6n \x1b[6n \x1b[6n";
    // How long the terminal has to answer: with the code page, a second, as the line opens;
    // the screen alone is asked as the door's first screen is drawn, which waits meanwhile.
    static constexpr uint64_t CODE_PAGE_WAIT_US = 1'000'000;
    static constexpr uint64_t SCREEN_WAIT_US = 300'000;
    // How long a telnet client has to take up the door's offers first (until it has, some
    // clients still read their keyboard line by line and would echo the answers on the
    // caller's screen); within the wait above.
    static constexpr uint64_t NEGOTIATION_WAIT_US = 300'000;
    // Late answers are still taken out this long after the question.
    static constexpr uint64_t LATE_ANSWER_US = 5'000'000;

    explicit TerminalProbe(Asks asks) : asks_(asks) {}
    std::string_view question() const { return asks_ == Asks::Screen ? SCREEN : CODE_PAGE_AND_SCREEN; }
    uint64_t answer_wait_us() const { return asks_ == Asks::Screen ? SCREEN_WAIT_US : CODE_PAGE_WAIT_US; }

    // The caller's bytes, telnet already taken off; keys are appended to keys.
    void from_caller(const uint8_t* bytes, std::size_t size, std::string& keys);
    // Gives a held part of an answer back as keys; from now on nothing is held.
    void decide(std::string& keys);

    int answers() const { return answers_; }
    bool answered() const { return answers_ >= expected(); }
    bool utf8() const;
    // The terminal's width in columns; 0 when it did not say.
    int width() const;
    WrapRule wrap() const;
    // Puts the cursor back where the first report had it: nothing when there was none.
    std::string cursor_back() const;

private:
    static constexpr std::size_t ANSWER_LIMIT = 12;  // ESC [ 4 digits ; 4 digits R
    static constexpr int DIGITS = 4;
    static constexpr int MOST_ANSWERS = 6;

    struct Position {
        int row = 0, column = 0;
        bool operator==(const Position&) const = default;
    };

    int expected() const { return asks_ == Asks::Screen ? 4 : MOST_ANSWERS; }
    // Where the screen's three answers begin.
    int screen_first() const { return expected() - 3; }
    enum class Step : uint8_t { Escape, Bracket, Row, Column };
    // False when the byte cannot go on the answer held so far.
    bool match(uint8_t byte);
    void restart() {
        step_ = Step::Escape;
        held_size_ = 0;
        digits_ = 0;
        row_ = column_ = 0;
    }

    Asks asks_;
    Step step_ = Step::Escape;
    char held_[ANSWER_LIMIT] = {};
    std::size_t held_size_ = 0;
    int digits_ = 0;
    int row_ = 0, column_ = 0;
    int answers_ = 0;
    Position reports_[MOST_ANSWERS] = {};
    bool decided_ = false;
};

}  // namespace pc::host
