// The chat loops with both sides typing: the first byte picks the chat (bit 0: split screen)
// and, with the rest, the old window's cells; the rest is what happens in turn (a caller's
// byte, a sysop's key, a pause). The sysop's ESC comes last. Chat must end at that ESC (never
// lost, never taken for the caller's) and put the old window back as it was.
#include <string>
#include <vector>

#include "door/kit/console/chat_mode.h"
#include "door/kit/console/screen.h"
#include "door/kit/startup/door_state.h"
#include "tests/door/kit/fuzz/fuzz_machine.h"

namespace {

constexpr std::size_t MAX_INPUT = 2048;
constexpr uint16_t ESC_KEY = 0x011B;
constexpr uint16_t F9 = 0x4300, ALT_D = 0x2000;   // the end of the visit and the DOS shell
constexpr int OLD_ROW = 12, OLD_COLUMN = 40;
constexpr uint64_t MAX_ECHO_MS = 150;   // 500 bytes at the visit's 38400 bit/s
constexpr uint64_t BIOS_KEY_BUFFER = 16;

// A key the sysop may press here: his ESC comes only at the end, and the keys that leave the
// door (F9, the shell) are other tests' business.
bool allowed(uint16_t key) {
    if ((key & 0xFF) == 0x1B) return false;
    if ((key & 0xFF) == 0 && (key == F9 || key == ALT_D)) return false;
    return key != 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1 || size > MAX_INPUT) return -1;
    pc::host::MemoryLine line = fuzz::start_visit(fuzz::Caller::Remote);
    door_state.ansi_enabled = static_cast<int16_t>(data[0] & 1);

    // The old window: the input's bytes as its cells, controls and all.
    for (std::size_t i = 0; i < size && i < 23 * 80; ++i)
        screen_put_cell(static_cast<int>(i / 80) + 1, static_cast<int>(i % 80) + 1, data[i],
                        data[(i * 7) % size]);
    cursor_goto(OLD_ROW, OLD_COLUMN);
    uint8_t before[SCREEN_SAVE_SIZE];
    screen_save(1, 1, SCREEN_ROWS, SCREEN_COLUMNS, before);

    uint64_t at = pc::host::clock_ms() + 1;
    for (std::size_t i = 1; i < size;) {
        const uint8_t tag = data[i++];
        switch (tag % 4) {
            case 0:
            case 1:
                if (i < size) line.send_at_ms(at, std::string(1, static_cast<char>(data[i++])));
                break;
            case 2:
                if (i + 1 < size) {
                    const auto key = static_cast<uint16_t>(data[i] << 8 | data[i + 1]);
                    i += 2;
                    if (allowed(key)) pc::host::press_key_at_ms(at, key);
                }
                break;
            default:
                at += tag / 4;
                break;
        }
    }
    // A caller's XOFF holds the door's output, in chat too, until he lets it go (or his idle
    // minutes end the visit): this caller lets it go after his last byte, as the driver takes
    // XON, never as a key.
    line.send_at_ms(at, "\x11");
    // The ESC once chat has surely taken every key the BIOS buffer can hold (the sysop's keys
    // come first, at most one caller's byte between two of them, an echo of a few hundred
    // bytes at most, a scrolled half): pressed sooner, it could find that buffer still full.
    const uint64_t end = at + 100 + 2 * MAX_ECHO_MS * BIOS_KEY_BUFFER;
    const uint64_t spare = end + 60'000;
    pc::host::press_key_at_ms(end, ESC_KEY);
    pc::host::press_key_at_ms(spare, ESC_KEY);   // pressed only if the first was lost

    door_chat();

    if (pc::host::clock_ms() >= spare) std::abort();   // the sysop's ESC was lost
    if (door_state.chat_active != 0) std::abort();
    const int row = pc::host::cursor_row(), column = pc::host::cursor_column();
    if (row < 1 || row > SCREEN_ROWS || column < 1 || column > SCREEN_COLUMNS) std::abort();
    if (door_state.current_foreground < 0 || door_state.current_foreground > 15 ||
        door_state.current_background < 0 || door_state.current_background > 15)
        std::abort();
    // The old window is back: every cell (the split screen) or every character up to the
    // old cursor (the line chat), whatever it held.
    for (int cell = 0; cell < 23 * 80; ++cell) {
        const int r = cell / 80 + 1, c = cell % 80 + 1;
        if (door_state.ansi_enabled) {
            if (r == 23 && c > 78) continue;
            if (pc::host::video_char(r, c) != before[cell * 2] ||
                pc::host::video_attribute(r, c) != before[cell * 2 + 1])
                std::abort();
        } else if (cell < (OLD_ROW - 1) * 80 + OLD_COLUMN - 1) {
            if (pc::host::video_char(r, c) != before[cell * 2]) std::abort();
        }
    }
    return 0;   // the spare ESC is left; the next input powers the machine on afresh
}
