// The key test of a pause. A pause waits for the caller like any key wait of the door, so it
// keeps the kit's watch over the caller's limits: it ends the visit the same way, on a lost
// carrier, when the caller's time is used up, and after three idle minutes.
#pragma once

#include "door/app/pause_animations.h"
#include "door/kit/serial/key_input.h"

class PauseWatch : public PauseKeyTest {
public:
    // True when a key is waiting; may end the program instead.
    bool key_waiting() override;

private:
    CallerLimitsWatch limits_;  // starts the idle count and brings the status line up to date
};
