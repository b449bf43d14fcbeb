// The key test of a pause. A pause waits for the caller like any key wait of the door, so it
// also ends the visit the same way: on a lost carrier, when the caller's time is used up, and
// after three idle minutes.
#pragma once
#include <cstdint>

#include "door/app/pause_animations.h"

class PauseWatch : public PauseKeyTest {
public:
    // Starts the idle count and brings the status line up to date.
    PauseWatch();
    // True when a key is waiting; may end the program instead.
    bool key_waiting() override;

private:
    int32_t period_start_;
    int periods_ = 0;
};
