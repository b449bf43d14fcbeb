// Taking the caller's terminal key sequences whole.
#include "door/kit/serial/key_sequences.h"

#include "door/kit/console/control_codes.h"
#include "door/kit/serial/door_time.h"
#include "door/kit/serial/millisecond_clock.h"

namespace {

bool is_parameter(int key) { return key >= 0x20 && key <= 0x3F; }
bool is_final(int key) { return key >= 0x40 && key <= 0x7E; }

constexpr uint32_t WAIT_COUNTS = KEY_SEQUENCE_WAIT_MS * counts_per_ms;
constexpr int32_t DOS_TIME_STEP_MS = 55;

}  // namespace

KeyPart KeySequenceFilter::take(int key) {
    switch (state_) {
        case State::Ground:
            if (key != ESCAPE) return KeyPart::Key;
            state_ = State::Escape;
            return KeyPart::Inside;
        case State::Escape:
            if (key == '[' || key == 'O') {
                state_ = State::Parameters;
                parameters_ = 0;
                return KeyPart::Inside;
            }
            if (key == ESCAPE) return KeyPart::Inside;   // the first ESC was alone; this one may begin one
            state_ = State::Ground;
            return KeyPart::Key;
        case State::Parameters:
            if (key == ESCAPE) {
                state_ = State::Escape;
                return KeyPart::Inside;
            }
            // ESC [ [ is the Linux console's F1-F5: one letter follows.
            if (key == '[' && parameters_ == 0) {
                state_ = State::ConsoleFunction;
                return KeyPart::Inside;
            }
            if (is_final(key)) {
                state_ = State::Ground;
                return KeyPart::End;
            }
            if (is_parameter(key)) {
                if (++parameters_ <= KEY_SEQUENCE_MAX_PARAMETERS) return KeyPart::Inside;
                state_ = State::Ground;
                return KeyPart::End;
            }
            state_ = State::Ground;   // cut short: the key is a key of its own
            return KeyPart::Key;
        case State::ConsoleFunction:
            if (key == ESCAPE) {
                state_ = State::Escape;
                return KeyPart::Inside;
            }
            state_ = State::Ground;
            if (is_parameter(key) || is_final(key)) return KeyPart::End;
            return KeyPart::Key;
    }
    return KeyPart::Key;
}

void KeySequenceWait::start() {
    last_count_ = read_timer_counter();
    counts_ = 0;
    start_ms_ = door_clock_ms();
}

bool KeySequenceWait::over() {
    const uint16_t now = read_timer_counter();
    counts_ += static_cast<uint16_t>(now - last_count_);
    last_count_ = now;
    if (counts_ >= WAIT_COUNTS) return true;
    return door_clock_ms() - start_ms_ >= KEY_SEQUENCE_WAIT_MS + DOS_TIME_STEP_MS;
}
