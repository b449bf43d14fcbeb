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
#include "door/kit/serial/multitasker.h"
#include "door/kit/serial/serial_port.h"
#include "door/kit/startup/door_state.h"
#include "pc/cpu.h"

namespace {

bool remote() { return door_state.connect_speed != 0; }

// The caller's byte stream as keys. Enter arrives as CR, CR LF or CR NUL depending on the
// terminal; the LF or NUL after a CR is part of the same Enter and never a key of its own. A
// byte read to see whether it was one is held for the next read. This is the one place that
// folds them, for every kind of line (a telnet line hands both bytes on).
int16_t held_caller_byte = -1;
bool after_caller_cr = false;
// A terminal key's sequence, as far as it has come; it lasts across reads, since its bytes
// may come in pieces.
KeySequenceFilter caller_sequences;
KeySequenceWait caller_sequence_wait;

}  // namespace

// One watch over the caller's limits for the whole wait, the bytes of a terminal key's
// sequence included; a sysop command starts it afresh.
int16_t door_get_key() {
    for (;;) {
        CallerLimitsWatch limits;
        door_end_if_carrier_lost();
        for (;;) {
            // A local key wins over a waiting remote byte.
            if (local_key_waiting()) break;
            if (remote() && caller_key_waiting()) {
                const int16_t key = caller_key();
                if (key >= 0) return key;
                continue;  // inside a sequence: its rest comes at once, or it is over soon
            }
            limits.check();
            release_time_slice();
        }
        const int key = door_sysop_key();
        if (key != 0) return static_cast<int16_t>(key);
    }
}

void key_input_reset_for_tests() {
    held_caller_byte = -1;
    after_caller_cr = false;
    caller_sequences.reset();
}

namespace {

// The caller's bytes with each Enter's LF or NUL taken out.
int16_t caller_byte_waiting() {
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

int16_t caller_byte() {
    if (!caller_byte_waiting()) return -1;
    int16_t byte = held_caller_byte;
    held_caller_byte = -1;
    if (byte < 0) byte = com_read_byte();
    if (byte >= 0) after_caller_cr = byte == CARRIAGE_RETURN;
    return byte;
}

}  // namespace

int16_t caller_key_waiting() {
    if (!remote()) return 0;
    if (caller_byte_waiting()) return 1;
    return caller_sequences.pending() && caller_sequence_wait.over() ? 1 : 0;
}

int16_t caller_key() {
    if (!remote()) return -1;
    for (;;) {
        const int16_t byte = caller_byte();
        if (byte < 0) {
            // A terminal sends a key's sequence at once: one that stops is over, a lone ESC too.
            if (caller_sequences.pending() && caller_sequence_wait.over()) {
                caller_sequences.reset();
                return ESCAPE;
            }
            return -1;
        }
        switch (caller_sequences.take(byte)) {
        case KeyPart::Key: return byte;
        case KeyPart::End: return ESCAPE;
        case KeyPart::Inside: caller_sequence_wait.start(); break;
        }
    }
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

char* door_input_line(char* buffer, int16_t size) {
    if (buffer == nullptr || size < 1) return buffer;
    buffer[0] = '\0';
    for (;;) {
        const int key = door_get_key();
        // The sysop's arrows and function keys: the line has no cursor to move, and their
        // scan codes are no text.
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
        } else if (key < ' ') {
            // Any other control key, and the ESC a caller's terminal key reads as: echoed, it
            // would move one screen's cursor (TAB, Ctrl-L) or show a glyph on the sysop's
            // alone, and the save drops it; so both screens show the line that is kept.
        } else if (length < static_cast<std::size_t>(size - 1)) {
            buffer[length] = static_cast<char>(key & 0xFF);
            buffer[length + 1] = '\0';
            door_putc(key);
        }
    }
}
