#include "door/app/pipe_print.h"

#include "door/app/pause_and_banner.h"
#include "door/kit/console/door_output.h"

namespace {

char fold(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

void write_char(char c) { door_putc(static_cast<unsigned char>(c)); }

// Acts on the code that starts with the bar at text[0] and returns how many characters it
// used. A code that is not one (its bar is then written or dropped) uses only the bar, so what
// follows is shown as text. text[2] is looked at only when text[1] is not the string's end.
int act_on_code(const char* text) {
    const char c1 = fold(text[1]);
    if (c1 == '|') {
        write_char('|');
        return 2;
    }
    if (c1 == '\0') {
        write_char('|');
        return 1;
    }
    const char c2 = fold(text[2]);
    switch (c1) {
        case '0':
        case '1':
            // Only a digit completes a foreground code; |1 before a line end or at the very end
            // of the text is shown as it stands rather than swallowing what follows.
            if (!is_digit(c2)) break;
            if (c1 == '0')
                door_set_colour(c2 == '0' ? 15 : c2 - '0', door_current_background());
            else
                door_set_colour(c2 - '0' + 10, door_current_background());
            return 3;
        case 'B':
            if (c2 >= '0' && c2 <= '7') {
                door_set_colour(door_current_foreground(), c2 - '0');
                return 3;
            }
            return 1;   // the bar is dropped
        case 'C':
            if (c2 != 'L') return 1;
            door_clear_screen();
            return 3;
        case 'P':
            if (c2 != 'A') return 1;
            pause_for_key();
            return 3;
        default:
            break;
    }
    write_char('|');
    return 1;
}

}  // namespace

void pipe_print(const char* text) {
    int i = 0;
    while (text[i] != '\0') {
        if (text[i] == '|')
            i += act_on_code(text + i);
        else
            write_char(text[i++]);
    }
}
