#include "door/kit/startup/config_file.h"

#include <cstring>

#include "door/kit/startup/door_state.h"
#include "door/kit/startup/drop_files.h"
#include "door/kit/startup/startup_error.h"
#include "door/kit/startup/text_conversion.h"
#include "pc/dos.h"

namespace {

struct BbsType {
    const char* keyword;
    DoorDropFileReader reader;
};

// Compared in this order, each as a whole string.
constexpr BbsType BBS_TYPES[] = {
    {"GAP", door_read_door_sys},       {"PCB", door_read_pcboard_sys},
    {"SF", door_read_sfdoors_dat},     {"RBBS", door_read_dorinfo_def},
    {"WC", door_read_callinfo_bbs},    {"TRIBBS", door_read_tribbs_sys},
    {"WWIV", door_read_chain_txt},     {"DOOR32", door_read_door32_sys},
};

}  // namespace

char* door_get_line(std::FILE* file, char* buffer, int size) {
    if (std::feof(file) || std::fgets(buffer, size, file) == nullptr) return nullptr;
    // A NUL inside the line hides the rest of it, line feed included, as it does for every
    // later use of the text.
    std::size_t length = std::strlen(buffer);
    if (length > 0 && buffer[length - 1] == '\n') buffer[length - 1] = '\0';
    return buffer;
}

char* door_try_next_line() {
    return door_get_line(door_state.current_file, door_state.line_buffer, DOOR_PATH_SIZE);
}

char* door_next_line() {
    if (door_try_next_line() == nullptr) door_reading_failure();
    return door_state.line_buffer;
}

bool door_read_config_lines(char (&type)[DOOR_TYPE_SIZE], DoorLineSource next_line) {
    DoorState& s = door_state;
    const char* line;
    if ((line = next_line()) == nullptr) return false;
    door_store_text(type, line);
    if ((line = next_line()) == nullptr) return false;
    door_store_text(s.drop_file_dir, line);
    if ((line = next_line()) == nullptr) return false;
    door_store_text(s.bbs_name, line);
    if ((line = next_line()) == nullptr) return false;
    door_store_text(s.sysop_name, line);
    if ((line = next_line()) == nullptr) return false;
    s.locked_speed = door_decimal32(line);
    return true;
}

void door_finish_drop_file_dir() {
    char* dir = door_state.drop_file_dir;
    std::size_t length = std::strlen(dir);
    if (length == 0 || dir[length - 1] != '\\') {
        if (length + 1 < sizeof door_state.drop_file_dir) {
            dir[length] = '\\';
            dir[length + 1] = '\0';
        } else {
            // No DOS directory is this long, so the text was cut already: the backslash
            // takes the last place.
            dir[length - 1] = '\\';
        }
    }
    door_upper_case(dir);
}

DoorDropFileReader door_bbs_type_reader(const char* type) {
    for (const BbsType& entry : BBS_TYPES)
        if (std::strcmp(type, entry.keyword) == 0) return entry.reader;
    return nullptr;
}

void door_read_config() {
    DoorState& s = door_state;
    if (s.arg_count < 2)
        door_startup_failure("ERROR: Config file name not specified on command line!", "");

    door_upper_case(s.arg_vector[1]);
    door_store_text(s.file_path, s.arg_vector[1]);
    s.current_file = pc::fopen(s.arg_vector[1], "r");
    if (s.current_file == nullptr)
        door_startup_failure("ERROR: Unable to open file: %s!", s.arg_vector[1]);

    char type[DOOR_TYPE_SIZE];
    door_read_config_lines(type, door_next_line);
    std::fclose(s.current_file);
    s.current_file = nullptr;

    // A local logon reads no drop file, so the board type is not looked at.
    if (s.arg_count > 2) door_upper_case(s.arg_vector[2]);
    if (door_local_logon_chosen()) {
        door_local_logon();
        return;
    }

    door_finish_drop_file_dir();
    door_upper_case(type);
    DoorDropFileReader reader = door_bbs_type_reader(type);
    if (reader == nullptr) door_startup_failure("Invalid BBS type %s!", type);
    reader();
}

bool door_local_logon_chosen() {
    return door_state.arg_count > 2 && std::strcmp(door_state.arg_vector[2], "LOCAL") == 0;
}

void door_local_logon() {
    DoorState& s = door_state;
    pc::console_puts("\xFE Local Logon\n");
    char typed[DOOR_PATH_SIZE];
    do {
        pc::console_puts("\xFE Please enter your name: ");
        if (pc::console_read_line(typed, sizeof typed) == nullptr) {
            // Nobody is there to type a name: asking again would never end.
            pc::console_puts("\n");
            door_startup_failure("ERROR: Input ended before a name was entered!", "");
        }
    } while (typed[0] == '\0');
    door_store_text(s.user_name, typed);
    door_store_text(s.user_alias, s.user_name);
}
