// The escape sequences a caller's terminal sends for its own keys (arrows, Home, F1, PgUp...),
// kept out of a typed line: the line editor has no cursor to move, so a whole sequence is
// dropped, neither echoed nor stored.
#pragma once
#include <cstdint>

// Fed one key at a time. A sequence is ESC, then [ or O, parameter and intermediate bytes
// (20h-3Fh) and a final byte (40h-7Eh). ESC followed by anything else drops the ESC alone.
// A control key inside a sequence cuts it short and is a key of its own; a sequence with more
// parameter bytes than any key sends is over, and what follows is typed text. Nothing is
// stored, so no input can make it grow.
class KeySequenceFilter {
public:
    // Whether the key is for the line (false: it belongs to a sequence and is dropped).
    bool take(int key);
    // Inside a sequence: the caller's terminal sends a key's sequence at once, so the next
    // key is awaited only briefly (KEY_SEQUENCE_WAIT_MS) before the sequence counts as over.
    bool pending() const { return state_ != State::Ground; }
    void reset() { state_ = State::Ground; }

private:
    enum class State : uint8_t { Ground, Escape, Parameters };
    State state_ = State::Ground;
    uint8_t parameters_ = 0;
};

inline constexpr int KEY_SEQUENCE_WAIT_MS = 100;
// More than the longest key's sequence (ESC [ 2 4 ; 8 ~ and the like).
inline constexpr int KEY_SEQUENCE_MAX_PARAMETERS = 16;
