#include "door/kit/console/paged_display.h"

#include <cstdio>

#include "door/kit/console/control_codes.h"
#include "door/kit/console/door_output.h"
#include "door/kit/serial/key_input.h"
#include "pc/dos.h"

namespace {

constexpr int PAGE_LINES = 22;
struct MorePrompt {
    const char* prompt;
    const char* eraser;   // back to column 1 over a blanked prompt
    bool stoppable;
};

constexpr MorePrompt MORE = {
    "<N>onstop or <ENTER> for more? ",
    "\r                               \r",
    false,
};
constexpr MorePrompt STOPPABLE_MORE = {
    "<S>top, <N>onstop or <ENTER> for more? ",
    "\r                                       \r",
    true,
};

int fold(int key) { return key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key; }

enum class Answer { More, Nonstop, Stop };

// Keys other than the prompt's answers are ignored and not echoed. Enter is CR or a lone LF.
Answer ask_for_more(const MorePrompt& more) {
    door_puts(more.prompt);
    for (;;) {
        const int key = fold(door_get_key());
        if (key == CARRIAGE_RETURN || key == LINE_FEED) return Answer::More;
        if (key == 'N') return Answer::Nonstop;
        if (key == 'S' && more.stoppable) return Answer::Stop;
    }
}

// True when the caller stopped the display with a space; other keys typed are thrown away.
bool stopped_by_space() {
    if (!door_key_waiting()) return false;
    if (door_get_key() != ' ') return false;
    door_putc('\n');
    door_set_colour(7, 0);
    return true;
}

// The prompt after a full page waits for the page's next character, so a file that ends with
// its page asks for nothing more.
void display(const char* name, const MorePrompt& more) {
    std::FILE* file = name != nullptr ? pc::fopen(name, "r") : nullptr;
    if (file == nullptr) return;
    int lines = 0;
    bool nonstop = false;
    bool page_full = false;
    for (int ch = std::fgetc(file); ch != EOF; ch = std::fgetc(file)) {
        if (page_full) {
            page_full = false;
            const Answer answer = ask_for_more(more);
            door_puts(more.eraser);
            if (answer == Answer::Stop) break;
            nonstop = answer == Answer::Nonstop;
        }
        door_putc(ch);
        door_end_if_carrier_lost();
        if (more.stoppable && stopped_by_space()) break;
        if (ch == '\n' && !nonstop && ++lines == PAGE_LINES) {
            lines = 0;
            page_full = true;
        }
    }
    std::fclose(file);
}

}  // namespace

void door_display_file(const char* name) { display(name, MORE); }

void door_display_file_stoppable(const char* name) { display(name, STOPPABLE_MORE); }
