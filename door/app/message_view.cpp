#include "door/app/message_view.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "door/app/message_file.h"
#include "door/app/pipe_print.h"
#include "pc/dos.h"

namespace {

// The rule: 80 horizontal lines fill the row, so the cursor wraps to the next one by itself.
void write_rule() {
    char rule[] = "|B0|11" "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
                  "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
                  "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
                  "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4"
                  "\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4" "|15";
    pipe_print(rule);
}

bool is_save_line(const char* line) {
    char bare[4] = "";
    std::size_t length = std::strlen(line);
    if (length != 3 || line[2] != '\n') return false;
    bare[0] = line[0];
    bare[1] = line[1];
    return is_save_command(bare);
}

}  // namespace

void show_current_message() {
    errno = 0;
    std::FILE* file = pc::fopen(MESSAGE_FILE, "r");
    if (file == nullptr) {
        if (errno == ENOENT)
            pipe_print("|B0|15There is no current message!\n");
        else
            pipe_print("|B0|12The current message cannot be read just now.\n");
        return;
    }

    // Text in the file is shown with its escapes dropped: whoever wrote it, no escape sequence
    // reaches a caller's terminal from here.
    char line[SHOWN_LINE_SIZE];
    pipe_print("|B0|03Written by: |15");
    if (std::fgets(line, sizeof line, file) != nullptr) {
        drop_escapes(line);
        pipe_print(line);
    }
    write_rule();
    while (std::fgets(line, sizeof line, file) != nullptr) {
        drop_escapes(line);
        if (!is_save_line(line)) pipe_print(line);
    }
    write_rule();
    std::fclose(file);
}
