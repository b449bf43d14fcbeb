#include "door/app/message_file.h"

namespace {

bool is_command(const char* line, char letter) {
    return line[0] == '/' && (line[1] == letter || line[1] == letter - 'A' + 'a') && line[2] == '\0';
}

}  // namespace

void drop_controls(char* text) {
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in)
        if (!is_message_control(static_cast<unsigned char>(*in))) *out++ = *in;
    *out = '\0';
}

bool is_save_command(const char* line) { return is_command(line, 'S'); }
bool is_abort_command(const char* line) { return is_command(line, 'A'); }
