// The seven line-oriented drop files, each as the table of the lines this door takes from it.
// Lines without a row are read and dropped; lines after the last row are never read.
#include "door/kit/startup/drop_files.h"

#include <cstdio>
#include <cstring>

#include "door/kit/startup/drop_files_reading.h"
#include "door/kit/startup/startup_error.h"
#include "door/kit/startup/text_conversion.h"
#include "pc/com_binding.h"
#include "pc/dos.h"

namespace {

using S = DoorState;

constexpr bool in_line_order(std::span<const LineRule> rules) {
    for (std::size_t i = 1; i < rules.size(); ++i)
        if (rules[i].line <= rules[i - 1].line) return false;
    return !rules.empty() && rules[0].line >= 1;
}

constexpr int last_line(std::span<const LineRule> rules) { return rules.back().line; }

constexpr LineRule DOOR_SYS_LINES[] = {
    port_after_3(1, &S::com_port),
    int32_if_port(2, &S::connect_speed),  // after line 1: COM0 means local whatever the speed
    int16_line(4, &S::node_number),
    text_line(10, &S::user_name),
    text_line(11, &S::user_location),
    text_line(12, &S::user_phone),
    int16_line(15, &S::security_level),
    int16_line(19, &S::time_left),
    flag_line(20, &S::ansi_enabled, "GR"),
    text_line(36, &S::user_alias),
};

constexpr LineRule DORINFO_DEF_LINES[] = {
    port_after_3(4, &S::com_port),
    int32_line(5, &S::connect_speed),  // "38400 BAUD,N,8,1": the leading number
    text_line(7, &S::user_name),       // first name
    append_after_space(8, &S::user_name),  // last name
    text_line(9, &S::user_location),
    flag_line(10, &S::ansi_enabled, "1"),
    int16_line(11, &S::security_level),
    int16_line(12, &S::time_left),
};

constexpr LineRule CHAIN_TXT_LINES[] = {
    text_line(2, &S::user_alias),
    text_line(3, &S::user_name),
    int16_line(11, &S::security_level),
    flag_line(14, &S::ansi_enabled, "1"),
    seconds_to_minutes(16, &S::time_left),
    int32_line(20, &S::connect_speed),
    int16_line(21, &S::com_port),
};

constexpr LineRule TRIBBS_SYS_LINES[] = {
    text_line(2, &S::user_name),
    int16_line(4, &S::security_level),
    flag_line(6, &S::ansi_enabled, "Y"),
    int16_line(7, &S::time_left),
    text_line(8, &S::user_phone),
    int16_line(11, &S::node_number),
    int16_line(12, &S::com_port),
    int32_line(13, &S::connect_speed),
    set_if_line(16, &S::error_correcting, "Y"),
    text_line(19, &S::user_alias),
};

constexpr LineRule CALLINFO_BBS_LINES[] = {
    text_line(1, &S::user_name),
    speed_code(2, &S::connect_speed),
    text_line(3, &S::user_location),
    int16_line(4, &S::security_level),
    int16_line(5, &S::time_left),
    flag_line(6, &S::ansi_enabled, "COLOR"),
    text_line(17, &S::user_phone),
    port_after_3(29, &S::com_port),
    set_if_line(33, &S::error_correcting, "MNP/ARQ Connection"),
    int16_line(35, &S::node_number),
};

constexpr LineRule SFDOORS_DAT_LINES[] = {
    text_line(2, &S::user_name),
    int32_line(5, &S::connect_speed),
    int16_line(6, &S::com_port),
    int16_line(7, &S::time_left),
    flag_line(10, &S::ansi_enabled, "TRUE"),
    int16_line(11, &S::security_level),
    set_if_line(21, &S::error_correcting, "TRUE"),
    int16_line(24, &S::node_number),
};

// The common 11-line DOOR32.SYS; lines 4 (board software) and 5 (user record) are not taken.
constexpr LineRule DOOR32_SYS_LINES[] = {
    comm_type(1, &S::comm_type),
    handle_line(2, &S::comm_handle),
    remote_speed(3, &S::connect_speed),  // after line 1: a local visit has no speed
    text_line(6, &S::user_name),
    text_line(7, &S::user_alias),
    int16_line(8, &S::security_level),
    int16_line(9, &S::time_left),
    emulation(10, &S::ansi_enabled),
    int16_line(11, &S::node_number),
};

static_assert(in_line_order(DOOR_SYS_LINES) && last_line(DOOR_SYS_LINES) == 36);
static_assert(in_line_order(DORINFO_DEF_LINES) && last_line(DORINFO_DEF_LINES) == 12);
static_assert(in_line_order(CHAIN_TXT_LINES) && last_line(CHAIN_TXT_LINES) == 21);
static_assert(in_line_order(TRIBBS_SYS_LINES) && last_line(TRIBBS_SYS_LINES) == 19);
static_assert(in_line_order(CALLINFO_BBS_LINES) && last_line(CALLINFO_BBS_LINES) == 35);
static_assert(in_line_order(SFDOORS_DAT_LINES) && last_line(SFDOORS_DAT_LINES) == 24);
static_assert(in_line_order(DOOR32_SYS_LINES) && last_line(DOOR32_SYS_LINES) == 11);

}  // namespace

const TextDropFile DOOR_SYS_FORMAT{"DOOR.SYS", DOOR_SYS_LINES, false};
const TextDropFile DORINFO_DEF_FORMAT{"DORINFO1.DEF", DORINFO_DEF_LINES, true};
const TextDropFile CHAIN_TXT_FORMAT{"CHAIN.TXT", CHAIN_TXT_LINES, false};
const TextDropFile TRIBBS_SYS_FORMAT{"TRIBBS.SYS", TRIBBS_SYS_LINES, false};
const TextDropFile CALLINFO_BBS_FORMAT{"CALLINFO.BBS", CALLINFO_BBS_LINES, true};
const TextDropFile SFDOORS_DAT_FORMAT{"SFDOORS.DAT", SFDOORS_DAT_LINES, true};
const TextDropFile DOOR32_SYS_FORMAT{"DOOR32.SYS", DOOR32_SYS_LINES, false};

void door_read_door_sys() {
    door_require_read(door_read_text_drop_file(DOOR_SYS_FORMAT, door_next_line));
}
void door_read_dorinfo_def() { door_require_read(door_read_dorinfo_files(door_next_line)); }
void door_read_chain_txt() {
    door_require_read(door_read_text_drop_file(CHAIN_TXT_FORMAT, door_next_line));
}
void door_read_tribbs_sys() {
    door_require_read(door_read_text_drop_file(TRIBBS_SYS_FORMAT, door_next_line));
}
void door_read_callinfo_bbs() {
    door_require_read(door_read_text_drop_file(CALLINFO_BBS_FORMAT, door_next_line));
}
void door_read_sfdoors_dat() {
    door_require_read(door_read_text_drop_file(SFDOORS_DAT_FORMAT, door_next_line));
}

namespace {

// "DORINFOn.DEF"; DORINFO1.DEF for node 1.
struct DorinfoName {
    explicit DorinfoName(int node) { std::snprintf(text, sizeof text, "DORINFO%d.DEF", node); }
    char text[24];
};

bool dorinfo_exists(int node) {
    door_set_drop_file_path(DorinfoName(node).text);
    return door_file_exists(door_state.file_path) != 0;
}

// The node a sysop's NODE names; 0 when it is unset or holds no node number.
int node_of_environment() {
    const char* text = pc::getenv("NODE");
    const int16_t node = text != nullptr ? door_decimal16(text) : int16_t{0};
    return node > 0 ? node : 0;
}

}  // namespace

// Boards of one node write DORINFO1.DEF; RBBS-style boards with more number the file by node.
// Another node's file is never taken for this one's: a node number that is known is the file
// read, and without one a lone DORINFOn.DEF is this node's only when it is the only one.
DropFileResult door_read_dorinfo_files(DoorLineSource next_line) {
    int node = 1;
    if (!dorinfo_exists(1)) {
        node = node_of_environment();
        for (int other = 2; node == 0 && other <= DORINFO_LAST_NODE; ++other) {
            if (!dorinfo_exists(other)) continue;
            for (int more = other + 1; more <= DORINFO_LAST_NODE; ++more) {
                if (dorinfo_exists(more)) {
                    door_set_drop_file_path(DorinfoName(1).text);
                    return DropFileResult::NodeUnknown;
                }
            }
            node = other;
        }
        if (node == 0) node = 1;  // none there: the message names the usual file
    }
    const DorinfoName name(node);
    TextDropFile format = DORINFO_DEF_FORMAT;
    format.name = name.text;
    return door_read_text_drop_file(format, next_line);
}

// A telnet line carries the socket the board handed down, unless the machine's settings say
// what COM1 is.
void door_read_door32_sys() {
    door_require_read(door_read_text_drop_file(DOOR32_SYS_FORMAT, door_next_line));
    if (door_state.comm_type != COMM_TELNET) return;
    int other_com = 0;
    const pc::ComBinding binding = pc::bind_com_to_telnet_handle(1, door_state.comm_handle, &other_com);
    char handle[64];
    std::snprintf(handle, sizeof handle, "%ld", static_cast<long>(door_state.comm_handle));
    if (binding == pc::ComBinding::NotOpen)
        door_startup_failure("ERROR: The drop file names socket handle %s, which is not open!", handle);
    if (binding == pc::ComBinding::Taken) {
        // The sysop gave the board's socket to another port as well: both would read it.
        std::snprintf(handle + std::strlen(handle), sizeof handle - std::strlen(handle), ", which %s",
                      pc::com_setting_name(other_com));
        door_startup_failure("ERROR: The drop file names socket handle %s already carries!", handle);
    }
}
