// Dropping the caller's terminal key sequences from a typed line.
#include "door/kit/serial/key_sequences.h"

#include "door/kit/console/control_codes.h"

namespace {

bool is_parameter(int key) { return key >= 0x20 && key <= 0x3F; }
bool is_final(int key) { return key >= 0x40 && key <= 0x7E; }

}  // namespace

bool KeySequenceFilter::take(int key) {
    switch (state_) {
        case State::Ground:
            if (key != ESCAPE) return true;
            state_ = State::Escape;
            return false;
        case State::Escape:
            if (key == '[' || key == 'O') {
                state_ = State::Parameters;
                parameters_ = 0;
                return false;
            }
            if (key == ESCAPE) return false;   // the first ESC was alone; this one may begin one
            state_ = State::Ground;
            return true;
        case State::Parameters:
            if (key == ESCAPE) {
                state_ = State::Escape;
                return false;
            }
            if (is_final(key)) {
                state_ = State::Ground;
                return false;
            }
            if (is_parameter(key)) {
                if (++parameters_ > KEY_SEQUENCE_MAX_PARAMETERS) state_ = State::Ground;
                return false;
            }
            state_ = State::Ground;   // cut short: the key is a key of its own
            return true;
    }
    return true;
}
