// The watch over the caller's limits: his carrier, his time and three idle minutes. Every wait
// of the kit keeps it: a key wait, a pause of the door's own, and a transmit that the line
// holds back. It sits below key input and the serial drivers, which both use it.
#pragma once
#include <cstdint>
#include <optional>

// Ends the program (exit code 0) when a remote caller's carrier is gone, as every key wait
// does; also for loops that show a file and wait for nobody.
void door_end_if_carrier_lost();

// The watch over the caller's limits while the door waits for a key: every key wait keeps one,
// and a wait of the door's own (a pause) too. Starting it starts the idle count and brings the
// status line up to date; check() ends the program (exit code 0) when a remote caller's carrier
// is gone, after three idle minutes, or when the caller's time is used up.
class CallerLimitsWatch {
public:
    CallerLimitsWatch();
    void check();
    // The same limits without ending anything: the message of the limit reached, or nullptr.
    const char* reached();

private:
    int32_t period_start_;
    int periods_ = 0;
};

// About 119 seconds, counted in changes of the BIOS tick count, so that a wait is bounded
// whatever the processor's speed.
inline constexpr int16_t TRANSMIT_ALLOWANCE_TICKS = 2160;
class TransmitAllowance {
public:
    TransmitAllowance();
    // False once the allowance is used up.
    bool left();

private:
    uint16_t last_;
    int16_t ticks_left_ = TRANSMIT_ALLOWANCE_TICKS;
};

// The wait of a transmit that the line holds back, for whatever reason: the caller's XOFF, CTS
// down (a caller who does not read), a FOSSIL with no room. The caller's limits hold as in
// every key wait, and reaching one ends the visit as there. keep_waiting() is one pass of the
// wait (the time slice is given back); false once the held output is to be given up: a limit
// has ended the visit, or was reached while the exit handler runs, or the exit handler has
// waited a transmit allowance in all, so that nobody's unread line keeps a node. The carrier
// is the transmit's own to watch.
//
// The idle count runs for as long as the door's output stands still: a byte given up at its
// own allowance hands it on to the next byte, and only a byte that leaves (sent()) ends it.
class HeldOutputWatch {
public:
    bool keep_waiting();
    void sent();
};
// The exit handler has begun: a limit reached from here on gives up held output instead of
// ending the program a second time.
void door_visit_closing();
void caller_limits_reset_for_tests();
