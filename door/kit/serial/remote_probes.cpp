// The probes, modem strings and hang-up. The waits run on the millisecond clock in whole
// seconds; the pauses between modem characters on the interval timer.
#include "door/kit/serial/remote_probes.h"

#include <cstdlib>
#include <string_view>

#include "door/kit/console/control_codes.h"
#include "door/kit/serial/door_time.h"
#include "door/kit/serial/millisecond_clock.h"
#include "door/kit/serial/serial_port.h"
#include "door/kit/startup/door_state.h"

namespace {

constexpr uint16_t TILDE_PAUSE_MS = 500;
constexpr uint16_t CHARACTER_PAUSE_MS = 50;
constexpr int16_t HANG_UP_STAGE_SECONDS = 10;
constexpr int32_t FAST_LINE_SPEED = 2400;
constexpr int16_t FAST_REPLY_SECONDS = 3;
constexpr int16_t SLOW_REPLY_SECONDS = 6;
constexpr int16_t REPLY_GAP_SECONDS = 1;

// The query, then backspace-blank-backspace over what a plain terminal would have printed.
constexpr std::string_view ANSI_PROBE =
    "\x1b[6n"
    "\b \b\b \b\b \b\b \b";
constexpr std::string_view RIP_PROBE =
    "\x1b[!"
    "\b \b\b \b\b \b";
constexpr uint8_t ANSI_REPLY_START = ESCAPE;  // of the cursor-position report
constexpr uint8_t RIP_REPLY_START = 'R';    // of "RIPSCRIP..."
constexpr const char* HANG_UP_COMMAND = "~~~+++~~~ATH0^M";

bool local_mode() { return door_state.connect_speed == 0; }

// Until that many seconds have passed or the carrier is gone.
void wait_for_carrier_loss(int16_t seconds) {
    int32_t start = door_clock_ms();
    while (com_carrier() && door_seconds_since(start) < seconds) {
    }
}

// The byte that comes within ms milliseconds from start, or -1; the carrier's loss ends the
// program, as in every wait for the caller.
int16_t wait_byte_ms(int32_t start, int32_t ms) {
    for (;;) {
        if (!com_carrier()) std::exit(0);
        if (com_byte_waiting()) return com_read_byte();
        if (door_milliseconds_since(start) >= ms) return -1;
    }
}

int16_t probe(std::string_view query, uint8_t reply_start) {
    while (com_carrier() && com_byte_waiting()) com_read_byte();
    for (char c : query) com_write_byte(static_cast<uint8_t>(c));
    const int16_t seconds =
        door_state.connect_speed >= FAST_LINE_SPEED ? FAST_REPLY_SECONDS : SLOW_REPLY_SECONDS;
    int32_t start = door_clock_ms();
    if (wait_byte_ms(start, seconds * 1000) != reply_start) return 0;
    // The rest of the answer: everything up to a second's silence, but no longer than a reply
    // that began at the last moment could take, so that a line that never stops sending
    // cannot keep the probe for ever.
    const int32_t whole_ms = (seconds + REPLY_GAP_SECONDS) * 1000;
    while (com_carrier()) {
        const int32_t left = whole_ms - door_milliseconds_since(start);
        if (left <= 0) break;
        const int32_t gap = left < REPLY_GAP_SECONDS * 1000 ? left : REPLY_GAP_SECONDS * 1000;
        if (wait_byte_ms(door_clock_ms(), gap) == -1) break;
    }
    return 1;
}

}  // namespace

void com_send_modem_string(const char* text) {
    if (local_mode() || text == nullptr) return;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p == '~') {
            door_delay_ms(TILDE_PAUSE_MS);
            continue;
        }
        if (*p == '^') {
            // A caret with nothing after it sends nothing but still takes its pause.
            if (p[1] != '\0') {
                ++p;
                com_write_byte(static_cast<uint8_t>(*p - 64));
            }
        } else {
            com_write_byte(static_cast<uint8_t>(*p));
        }
        door_delay_ms(CHARACTER_PAUSE_MS);
    }
}

// No byte ever arrives in local mode, so there is nothing to wait for.
int16_t com_wait_byte(int16_t seconds) {
    if (local_mode()) return -1;
    return wait_byte_ms(door_clock_ms(), seconds * 1000);
}

int16_t com_probe_ansi() {
    if (local_mode()) return 1;
    return probe(ANSI_PROBE, ANSI_REPLY_START);
}

int16_t com_probe_rip() {
    if (local_mode()) return 0;
    return probe(RIP_PROBE, RIP_REPLY_START);
}

void door_remote_bell() {
    if (local_mode()) return;
    com_write_byte(BELL);
}

void com_hang_up() {
    if (local_mode() || !com_carrier()) return;
    com_set_dtr(0);
    wait_for_carrier_loss(HANG_UP_STAGE_SECONDS);
    com_set_dtr(1);
    if (!com_carrier()) return;
    com_send_modem_string(HANG_UP_COMMAND);
    wait_for_carrier_loss(HANG_UP_STAGE_SECONDS);
}
