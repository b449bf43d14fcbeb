#include "setup/setup_print.h"

#include "setup/console.h"

int setup_colour_code(char code) {
    if (code == '0') return 10;
    if (code >= '1' && code <= '9') return code - '0';
    if (code >= 'a' && code <= 'e') code = static_cast<char>(code - 'a' + 'A');
    if (code >= 'A' && code <= 'E') return code - 'A' + 11;
    return -1;
}

void setup_print(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i] == '|' && i + 1 < text.size() && setup_colour_code(text[i + 1]) >= 0) {
            console_set_colour(setup_colour_code(text[i + 1]));
            i += 2;
            // The character right after a code is always text, even another bar.
            if (i >= text.size()) break;
        }
        if (text[i] == '\n') {
            console_write_text(text.substr(i, 1));
        } else {
            console_write_chars(&text[i], 1);
        }
        ++i;
    }
}
