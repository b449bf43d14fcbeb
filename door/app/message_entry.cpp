#include "door/app/message_entry.h"

#include <cstdio>
#include <cstring>

#include "door/app/message_file.h"
#include "door/app/message_save.h"
#include "door/app/pipe_print.h"
#include "door/app/temp_file.h"
#include "door/kit/console/door_output.h"
#include "door/kit/serial/key_input.h"
#include "door/kit/startup/door_state.h"

namespace {

#define HORIZONTAL_16 "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
#define HORIZONTAL_80 HORIZONTAL_16 HORIZONTAL_16 HORIZONTAL_16 HORIZONTAL_16 HORIZONTAL_16

// The rules and colour rows are exactly 80 columns and carry no line end: the screen's wrap at
// column 80 starts the next row.
constexpr const char* HELP_BEFORE_EXAMPLE[] = {
    "|CL|B0|03Enter a Pipe(|15|||03) and one of the following numbers to change the foreground\n"
    "color of the message.\n",
    "|11" HORIZONTAL_80,
    "|0101. Blue        |0202. Green      |0303. Cyan         |0404. Red         |0505. Magenta     ",
    "|0606. Brown       |0707. Light-Gray |0808. Dark-Gray    |0909. Light-Blue  |1010. Light-Green ",
    "|1111. Light-Cyan  |1212. Light-Red  |1313. Light-Magenta|1414. Yellow      |1515. Bright-White",
    "|11" HORIZONTAL_80,
    "|03Enter a Pipe(|15|||03), then a |15B|03.  Then enter a number |150 |03- |157 |03to change "
    "the background\ncolor of the message.\n",
    "|11" HORIZONTAL_80,
    "|15|B0    |B0B0. Black         |B1B1. Blue          |B2B2. Green         |B3B3. Cyan          |B0    ",
    "|B0    |B4B4. Red           |B5B5. Magenta       |B6B6. Brown         |01|B7B7. White         |B0    ",
    "|B0|11" HORIZONTAL_80,
    "|03Example:         |15|B0",
};

// Written as it stands, so that the caller sees the codes themselves.
constexpr char EXAMPLE_CODES[] = "|06This |14i|B2|12s a |B0|03test.";

constexpr const char* HELP_AFTER_EXAMPLE[] = {
    "\n|03Looks like:      |06This |14i|B2|12s a |B0|03test.",
    "|11\n" HORIZONTAL_80,
    "|03Type \"|15/S|03\" to Save and \"|15/A|03\" to Abort your message.",
    "|11\n" HORIZONTAL_80 "|15",
};

void show_help_screen() {
    for (const char* item : HELP_BEFORE_EXAMPLE) pipe_print(item);
    door_printf("%s", EXAMPLE_CODES);
    for (const char* item : HELP_AFTER_EXAMPLE) pipe_print(item);
}

void tell_caller(const char* text) {
    pipe_print(text);
    pipe_print("|03Press any key to go on.|15");
    door_get_key();
}

}  // namespace

void enter_message() {
    show_help_screen();

    char temp_path[256];
    std::FILE* temp = create_temp_file(temp_path, sizeof temp_path);
    if (temp == nullptr) {
        tell_caller("\n|12No room for a new message just now, sorry.\n");
        return;
    }

    char author[AUTHOR_LENGTH + 1];
    door_store_text(author, door_state.user_alias);
    drop_controls(author);
    std::fprintf(temp, "%s\n", author);

    char line[TYPED_LINE_SIZE];
    for (;;) {
        door_input_line(line, TYPED_LINE_SIZE);
        // Controls a caller typed (a Ctrl key, a stray ESC) before "/S" is looked for.
        drop_controls(line);
        std::fprintf(temp, "%s\n", line);
        if (is_save_command(line) || is_abort_command(line)) break;
    }

    // A write that failed (disk full) must not become a shorter message.
    bool written = !std::ferror(temp);
    if (close_temp_file(temp) != 0) written = false;
    if (is_save_command(line)) {
        if (!written || save_message(temp_path) != 0)
            tell_caller("\n|12Your message could not be saved; the old one stays.\n");
    }
    remove_temp_file(temp_path);
}
