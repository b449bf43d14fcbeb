// The frame every drop-file reader runs in, and the conversions of the text formats.
#include <cstring>

#include "door/kit/startup/drop_files.h"
#include "door/kit/startup/drop_files_reading.h"
#include "door/kit/startup/startup_error.h"
#include "door/kit/startup/text_conversion.h"
#include "pc/com_binding.h"
#include "pc/dos.h"

namespace {

template <int N>
void append_text(char (&field)[N], const char* text) {
    std::size_t used = std::strlen(field);
    for (; used < std::size_t(N - 1) && *text != '\0'; ++used, ++text) field[used] = *text;
    field[used] = '\0';
}

int32_t saturating_decimal(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        if (value <= INT32_MAX) value = value * 10 + (*text - '0');
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

int32_t speed_of_code(int16_t code, int32_t unchanged) {
    switch (code) {
    case 0: return 2400;
    case 1: return 300;
    case 2: return 1200;
    case 3: return 9600;
    case 4: return 19200;
    case 5: return 0;  // local
    default: return unchanged;
    }
}

void close_current_file() {
    std::fclose(door_state.current_file);
    door_state.current_file = nullptr;
}

}  // namespace

// DOS's existence test: anything of that name is there. A directory or a FIFO at the name is
// then a file that cannot be opened, not one that is missing.
int door_file_exists(const char* path) { return pc::path_exists(path) ? 1 : 0; }

void door_set_drop_file_path(const char* name) {
    door_store_text(door_state.file_path, door_state.drop_file_dir);
    append_text(door_state.file_path, name);
}

void door_apply_line(const LineRule& rule, const char* line) {
    DoorState& s = door_state;
    switch (rule.conversion) {
    case Conversion::Text:
        door_store_text(s.*rule.text, line);
        break;
    case Conversion::AppendAfterSpace:
        append_text(s.*rule.text, " ");
        append_text(s.*rule.text, line);
        break;
    case Conversion::Int16:
        s.*rule.int16 = door_decimal16(line);
        break;
    case Conversion::Int32:
        s.*rule.int32 = door_decimal32(line);
        break;
    case Conversion::Int32IfPort:
        s.*rule.int32 = s.com_port != 0 ? door_decimal32(line) : 0;
        break;
    case Conversion::PortAfter3:
        // Too short to hold a "COM" prefix and a digit: no port.
        s.*rule.int16 = std::strlen(line) < 3 ? 0 : door_decimal16(line + 3);
        break;
    case Conversion::Flag:
        s.*rule.int16 = std::strcmp(line, rule.word) == 0 ? 1 : 0;
        break;
    case Conversion::SetIf:
        if (std::strcmp(line, rule.word) == 0) s.*rule.int16 = 1;
        break;
    case Conversion::SpeedCode:
        s.*rule.int32 = speed_of_code(door_decimal16(line), s.*rule.int32);
        break;
    case Conversion::CommType: {
        const int16_t type = door_decimal16(line);
        s.*rule.int16 = type;
        // Anything but serial or telnet is taken as the local visit type 0 names, unless the
        // sysop's settings name the caller's line: a board that runs its doors on a pty writes
        // type 0 whatever the line is.
        s.com_port = static_cast<int16_t>(type == COMM_SERIAL || type == COMM_TELNET
                                              ? 1
                                              : pc::com_port_of_setting());
        break;
    }
    case Conversion::Handle:
        s.*rule.int32 = saturating_decimal(line);
        break;
    case Conversion::RemoteSpeed: {
        const int32_t speed = door_decimal32(line);
        s.*rule.int32 = s.com_port == 0 ? 0 : speed > 0 ? speed : SOCKET_LINE_SPEED;
        break;
    }
    case Conversion::Emulation: {
        const int16_t kind = door_decimal16(line);
        s.*rule.int16 = kind >= 1 && kind <= 4 ? 1 : 0;  // ANSI, AVATAR, RIP, MAX all speak ANSI
        break;
    }
    case Conversion::SecondsToMinutes: {
        // Wider than 16 bits, so that a day's allowance of seconds survives.
        int32_t minutes = door_decimal32(line) / 60;
        if (minutes > INT16_MAX) minutes = INT16_MAX;
        if (minutes < INT16_MIN) minutes = INT16_MIN;
        s.*rule.int16 = static_cast<int16_t>(minutes);
        break;
    }
    }
}

DropFileResult door_read_text_drop_file(const TextDropFile& format, DoorLineSource next_line) {
    DoorState& s = door_state;
    door_set_drop_file_path(format.name);
    if (!door_file_exists(s.file_path)) return DropFileResult::NotFound;
    s.current_file = pc::fopen(s.file_path, "r");
    if (s.current_file == nullptr) return DropFileResult::CannotOpen;

    int16_t line_number = 0;
    for (const LineRule& rule : format.rules) {
        const char* line;
        do {  // lines without a rule are read and dropped
            line = next_line();
            if (line == nullptr) {
                close_current_file();
                return DropFileResult::TooShort;
            }
        } while (++line_number < rule.line);
        door_apply_line(rule, line);
    }
    if (format.alias_is_name) door_store_text(s.user_alias, s.user_name);
    close_current_file();
    return DropFileResult::Read;
}

void door_require_read(DropFileResult result) {
    switch (result) {
    case DropFileResult::Read:
        return;
    case DropFileResult::NotFound:
        door_startup_failure("ERROR: %s not found!", door_state.file_path);
    case DropFileResult::CannotOpen:
        door_startup_failure("ERROR opening file: %s!", door_state.file_path);
    case DropFileResult::TooShort:
        door_reading_failure();
    case DropFileResult::NodeUnknown:
        door_startup_failure("ERROR: %s not found, and more than one node's DORINFOn.DEF is there: "
                             "set NODE to this node's number!",
                             door_state.file_path);
    }
}
