// Whether the caller's terminal shows UTF-8 or code page 437, asked of the terminal itself
// when the line opens (DOOR32.SYS and a board's socket carry no code page).
//
// The question: CR, a cursor position report request, é (two bytes in UTF-8, one column
// wide), a second request, then CR, two blanks and CR over it. One column between the two
// reports is a UTF-8 terminal; two are an 8-bit one, which shows each byte; no answer is
// taken as code page 437. Answers are taken out of the caller's bytes, everything else is
// kept as keys in order. A sequence that may still become an answer is held, a dozen bytes
// at most, and given back as keys the moment it cannot.
//
// After the decision only answers that come whole within one piece of input are taken out, so
// a late answer does not reach the door as keys and a caller's ESC is never held.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc::host {

class CodePageProbe {
public:
    static constexpr std::string_view QUESTION = "\r\x1b[6n\xC3\xA9\x1b[6n\r  \r";
    // How long the terminal has to answer, and how long a telnet client has to take up the
    // door's offers first (until it has, some clients still read their keyboard line by line
    // and would echo the answers on the caller's screen).
    static constexpr uint64_t ANSWER_WAIT_US = 1'000'000;
    static constexpr uint64_t NEGOTIATION_WAIT_US = 300'000;
    // Late answers are still taken out this long after the question.
    static constexpr uint64_t LATE_ANSWER_US = 5'000'000;

    // The caller's bytes, telnet already taken off; keys are appended to keys.
    void from_caller(const uint8_t* bytes, std::size_t size, std::string& keys);
    // Gives a held part of an answer back as keys; from now on nothing is held.
    void decide(std::string& keys);

    int answers() const { return answers_; }
    bool answered() const { return answers_ >= 2; }
    bool utf8() const {
        return answered() && rows_[0] == rows_[1] && columns_[1] == columns_[0] + 1;
    }

private:
    static constexpr std::size_t ANSWER_LIMIT = 12;  // ESC [ 4 digits ; 4 digits R
    static constexpr int DIGITS = 4;

    enum class Step : uint8_t { Escape, Bracket, Row, Column };
    // False when the byte cannot go on the answer held so far.
    bool match(uint8_t byte);
    void restart() {
        step_ = Step::Escape;
        held_size_ = 0;
        digits_ = 0;
        row_ = column_ = 0;
    }

    Step step_ = Step::Escape;
    char held_[ANSWER_LIMIT] = {};
    std::size_t held_size_ = 0;
    int digits_ = 0;
    int row_ = 0, column_ = 0;
    int answers_ = 0;
    int rows_[2] = {}, columns_[2] = {};
    bool decided_ = false;
};

}  // namespace pc::host
