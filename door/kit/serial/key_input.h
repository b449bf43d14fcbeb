// Keys from the sysop's keyboard and the caller, within the caller's limits.
#pragma once
#include <cstdint>
#include <optional>

// 0-255 for a received byte or an ordinary local key (a caller's terminal key, its whole
// sequence, is one ESC); 256 + scan code for an extended local key that the sysop keys did not
// take. May end the program (carrier, inactivity, time).
inline constexpr int FIRST_EXTENDED_KEY = 256;
int16_t door_get_key();
int16_t door_key_waiting();
// A line of text: Backspace or DEL erases, Enter (CR or LF) ends it; terminal keys and other
// control keys are dropped, neither echoed nor stored.
char* door_input_line(char* buffer, int16_t size);
int16_t local_key_waiting();
// The caller's side alone, for a loop that must know which side a key came from (chat): the
// caller's next key, or -1 while none is there whole, and whether one is. Here and everywhere
// the kit reads the caller, a CR LF or CR NUL is the CR alone, and the sequence his terminal
// sends for one of its keys (an arrow, F1) is one ESC, given once the sequence is over.
int16_t caller_key();
int16_t caller_key_waiting();
void key_input_reset_for_tests();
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

// The wait of a transmit that the caller's XOFF holds (or a FOSSIL with no room): the caller's
// limits hold as in every key wait, and reaching one ends the visit as there. keep_waiting()
// is one pass of the wait (the time slice is given back); false once the held output is to be
// given up: a limit has ended the visit, or was reached while the exit handler runs, so that
// nobody's XOFF keeps a node. The carrier is the transmit's own to watch.
class HeldOutputWatch {
public:
    bool keep_waiting();

private:
    std::optional<CallerLimitsWatch> limits_;  // from the first pass: a byte that leaves at once starts none
};
// The exit handler has begun: a limit reached from here on gives up held output instead of
// ending the program a second time.
void door_visit_closing();
void key_input_reset_for_tests();
