// Keys from the sysop and the caller, and the watch over the caller's limits while the door
// waits for them.
#include "door/kit/serial/key_input.h"

#include <cstdlib>
#include <cstring>

#include "door/kit/console/control_codes.h"
#include "door/kit/console/door_output.h"
#include "door/kit/console/status_line.h"
#include "door/kit/serial/door_time.h"
#include "door/kit/serial/key_sequences.h"
#include "door/kit/serial/millisecond_clock.h"
#include "door/kit/serial/multitasker.h"
#include "door/kit/serial/serial_port.h"
#include "door/kit/startup/door_state.h"
#include "pc/cpu.h"

namespace {

bool remote() { return door_state.connect_speed != 0; }

// The caller's byte stream as keys. Enter arrives as CR, CR LF or CR NUL depending on the
// terminal; the LF or NUL after a CR is part of the same Enter and never a key of its own. A
// byte read to see whether it was one is held for the next read.
int16_t held_caller_byte = -1;
bool after_caller_cr = false;

// Waits until a local key or a remote byte is there, watching the carrier and both limits.
void wait_for_key() {
    CallerLimitsWatch limits;
    door_end_if_carrier_lost();
    for (;;) {
        if (local_key_waiting()) return;
        if (remote() && caller_key_waiting()) return;
        limits.check();
        release_time_slice();
    }
}

}  // namespace

namespace {

struct Key {
    int16_t code;
    bool from_caller;
};

// The next key and the side it came from.
Key next_key() {
    for (;;) {
        wait_for_key();
        // A local key wins over a waiting remote byte.
        if (local_key_waiting()) {
            const int key = door_sysop_key();
            if (key != 0) return {static_cast<int16_t>(key), false};
            continue;   // a sysop command: the wait and its limits start afresh
        }
        const int16_t byte = caller_key();
        if (byte >= 0) return {byte, true};
    }
}

}  // namespace

int16_t door_get_key() { return next_key().code; }

void key_input_reset_for_tests() {
    held_caller_byte = -1;
    after_caller_cr = false;
}

int16_t caller_key_waiting() {
    if (!remote()) return 0;
    if (held_caller_byte >= 0) return 1;
    if (!com_byte_waiting()) return 0;
    if (!after_caller_cr) return 1;
    after_caller_cr = false;
    const int16_t byte = com_read_byte();
    if (byte != LINE_FEED && byte != 0) {
        held_caller_byte = byte;
        return 1;
    }
    return com_byte_waiting();
}

int16_t caller_key() {
    if (!caller_key_waiting()) return -1;
    int16_t byte = held_caller_byte;
    held_caller_byte = -1;
    if (byte < 0) byte = com_read_byte();
    if (byte >= 0) after_caller_cr = byte == CARRIAGE_RETURN;
    return byte;
}

int16_t local_key_waiting() {
    pc::Regs regs;
    regs.ax = 0x0100;
    pc::int86(0x16, regs);
    return regs.zero() ? 0 : 1;
}

int16_t door_key_waiting() {
    if (local_key_waiting()) return 1;
    return caller_key_waiting();
}

namespace {

// Whether a key comes within ms, on the kit's clock.
bool key_comes_within(int32_t ms) {
    const int32_t start = door_clock_ms();
    for (;;) {
        if (door_key_waiting()) return true;
        door_end_if_carrier_lost();
        if (door_clock_ms() - start >= ms) return false;
        release_time_slice();
    }
}

}  // namespace

char* door_input_line(char* buffer, int16_t size) {
    if (buffer == nullptr || size < 1) return buffer;
    buffer[0] = '\0';
    KeySequenceFilter sequences;
    for (;;) {
        // A terminal sends a key's sequence at once: one that stops is over, a lone ESC too.
        if (sequences.pending() && !key_comes_within(KEY_SEQUENCE_WAIT_MS)) sequences.reset();
        const Key next = next_key();
        // The sysop's terminal keys come decoded already; only the caller's need this.
        if (next.from_caller && !sequences.take(next.code)) continue;
        const int key = next.code;
        // Nor do the sysop's arrows and function keys: the line has no cursor to move, and
        // their scan codes are no text.
        if (key >= FIRST_EXTENDED_KEY) continue;
        const std::size_t length = std::strlen(buffer);
        if (key == BACKSPACE || key == DELETE) {
            if (length > 0) {
                buffer[length - 1] = '\0';
                door_printf("\b \b");
            }
        } else if (key == CARRIAGE_RETURN || key == LINE_FEED) {
            door_putc(LINE_FEED);
            return buffer;
        } else if (length < static_cast<std::size_t>(size - 1)) {
            // A received 0 leaves the text as it is.
            buffer[length] = static_cast<char>(key & 0xFF);
            buffer[length + 1] = '\0';
            door_putc(key);
        }
    }
}
