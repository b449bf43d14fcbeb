// The escape sequences a caller's terminal sends for its own keys (arrows, Home, F1, PgUp...).
// Each is one key wherever the kit reads the caller: a single-key wait takes it once, as ESC,
// and a typed line or chat drops it whole, neither echoed nor stored.
#pragma once
#include <cstdint>

// What a byte of the caller's is, fed one at a time.
enum class KeyPart : uint8_t {
    Key,     // a key of its own
    Inside,  // part of a sequence that goes on
    End,     // the end of a sequence: the whole of it is one key
};

// A sequence is ESC, then [ or O, parameter and intermediate bytes (20h-3Fh) and a final byte
// (40h-7Eh); the Linux console's F1-F5 are ESC [ [ and a letter. ESC followed by anything else
// drops the ESC alone (ESC ESC [ D, Alt and an arrow, is one key). A control key inside a
// sequence cuts it short and is a key of its own; a sequence with more parameter bytes than any
// key sends is over, and what follows is typed text. Nothing is stored, so no input can make it
// grow.
class KeySequenceFilter {
public:
    KeyPart take(int key);
    // Inside a sequence: the caller's terminal sends a key's sequence at once, so the next
    // byte is awaited only briefly (KEY_SEQUENCE_WAIT_MS) before the sequence counts as over.
    bool pending() const { return state_ != State::Ground; }
    void reset() { state_ = State::Ground; }

private:
    enum class State : uint8_t { Ground, Escape, Parameters, ConsoleFunction };
    State state_ = State::Ground;
    uint8_t parameters_ = 0;
};

inline constexpr int KEY_SEQUENCE_WAIT_MS = 100;
// More than the longest key's sequence (ESC [ 2 4 ; 8 ~ and the like).
inline constexpr int KEY_SEQUENCE_MAX_PARAMETERS = 16;

// The wait for a sequence's next byte. DOS time moves in 55 ms steps, which would end a 100 ms
// wait anywhere from 55 to 110 ms after the byte, so it is measured on timer counter 0. The
// counter wraps every 27 ms; should the wait be asked less often than that, DOS time still
// bounds it (one step more than the wait, so that it is never shorter).
class KeySequenceWait {
public:
    void start();  // a byte of the sequence has just come
    bool over();   // KEY_SEQUENCE_WAIT_MS have passed since

private:
    uint16_t last_count_ = 0;
    uint32_t counts_ = 0;
    int32_t start_ms_ = 0;
};
