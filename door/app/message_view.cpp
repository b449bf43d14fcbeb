#include "door/app/message_view.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "door/app/message_file.h"
#include "door/app/pipe_print.h"
#include "door/kit/serial/key_input.h"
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

// The next line of the file as fgets reads it (at most size - 1 bytes, the line end included),
// with the controls left out as they come, NUL among them; the line end stays. nullptr at the
// end of the file. Whoever wrote the file, no control reaches a viewer's terminal from here.
char* read_shown_line(std::FILE* file, char* line, std::size_t size) {
    std::size_t read = 0, kept = 0;
    int c = EOF;
    while (read + 1 < size && (c = std::fgetc(file)) != EOF) {
        ++read;
        if (c == '\n' || !is_message_control(static_cast<unsigned char>(c)))
            line[kept++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    line[kept] = '\0';
    return read == 0 ? nullptr : line;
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

    char line[SHOWN_LINE_SIZE];
    pipe_print("|B0|03Written by: |15");
    if (read_shown_line(file, line, sizeof line) != nullptr) pipe_print(line);
    write_rule();
    // A caller who hangs up during a long message ends the visit here, as at a key wait.
    while (read_shown_line(file, line, sizeof line) != nullptr) {
        if (!is_save_line(line)) pipe_print(line);
        door_end_if_carrier_lost();
    }
    write_rule();
    std::fclose(file);
}
