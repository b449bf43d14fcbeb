// The seven "Press A Key" animations of a pause, and the player that runs one of them.
#pragma once

inline constexpr int PAUSE_ANIMATION_COUNT = 7;

// What the player asks before every step: is there a key to stop for?
class PauseKeyTest {
public:
    virtual bool key_waiting() = 0;

protected:
    ~PauseKeyTest() = default;
};

// Plays animation `number` (1 to 7) from where the cursor stands, pass after pass, until
// keys.key_waiting() reports a key. It is asked before every step (a frame, a run of carriage
// returns, a delay), so a key stops the animation within one step; the key is left where it
// is. Any other number plays nothing.
void play_pause_animation(int number, PauseKeyTest& keys);
