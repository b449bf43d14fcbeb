// The DOS console of the program: plain text before the first write to video memory, the
// BIOS teletype on the PC's screen after it; line input from the test's queue, the terminal
// or the host's standard input.
#include "pc/host/machine/machine_core.h"

namespace pc::host {

namespace {
constexpr std::size_t CAPTURE_LIMIT = 4u << 20;
}

void Machine::console_out(const char* text, std::size_t length) {
    console_capture.append(text, length);
    if (console_capture.size() > CAPTURE_LIMIT)
        console_capture.erase(0, console_capture.size() - CAPTURE_LIMIT / 2);
    if (!video_written && video_changed_since_power_on()) note_video_write();
    if (!video_written) {
        console.write_plain(text, length);
        return;
    }
    console.echo(text, length);
    int page = memory.bda_byte(BDA_ACTIVE_PAGE);
    for (std::size_t i = 0; i < length; ++i) {
        uint8_t c = static_cast<uint8_t>(text[i]);
        if (c == '\n') teletype('\r', page);  // DOS writes a text-mode line end as CR LF
        teletype(c, page);
    }
}

bool Machine::console_line(std::string& line) {
    line.clear();
    if (!console_lines.empty()) {
        line = console_lines.front();
        console_lines.pop_front();
        return true;
    }
    if (console_input_ended) {
        if (console_partial.empty()) return false;
        line.swap(console_partial);
        console_partial.clear();
        return true;
    }
    if (!config.host_process) return false;  // a test that queued nothing: end of input
    if (!console.screen_active()) return console.read_line(line);

    // On the PC's screen, DOS reads a line from the keyboard and echoes it.
    int page = memory.bda_byte(BDA_ACTIVE_PAGE);
    for (;;) {
        while (keys.empty()) {
            if (!console.screen_active()) return console.read_line(line);
            wait_host(LONGEST_SLEEP_US, RELEASE_STEP_US);
            catch_up(Call::Look);
        }
        uint8_t c = static_cast<uint8_t>(keys.front());
        keys.pop_front();
        if (c == '\r') {
            teletype('\r', page);
            teletype('\n', page);
            return true;
        }
        if (c == 0x08) {
            if (!line.empty()) {
                line.pop_back();
                teletype(0x08, page);
                teletype(' ', page);
                teletype(0x08, page);
            }
            continue;
        }
        if (c == 0 || line.size() >= 255) continue;
        line.push_back(static_cast<char>(c));
        teletype(c, page);
    }
}

}  // namespace pc::host
