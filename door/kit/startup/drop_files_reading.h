// The reading core of the drop-file readers. It never ends the program: it says what went
// wrong, and each door_read_* reader turns that into its start-up message. Tests and the fuzz
// targets run this same core on any input.
#pragma once
#include <cstdint>
#include <span>

#include "door/kit/startup/config_file.h"
#include "door/kit/startup/door_state.h"

enum class DropFileResult {
    Read,
    NotFound,
    CannotOpen,
    TooShort,
    NodeUnknown,  // DORINFO1.DEF missing, no node number, and several nodes' DORINFOn.DEF there
};

// How one line of a text drop file becomes a field.
enum class Conversion : uint8_t {
    Text,              // the whole line, cut to the field
    AppendAfterSpace,  // one space and the whole line appended to the field
    Int16,
    Int32,
    Int32IfPort,       // int32, but 0 whatever the line holds when com_port is 0
    PortAfter3,        // int16 of the line from its fourth character; a shorter line is 0
    Flag,              // 1 when the line is exactly word, else 0
    SetIf,             // 1 when the line is exactly word, else left as it is
    SpeedCode,         // the small speed code of CALLINFO.BBS
    SecondsToMinutes,  // seconds converted 32 bits wide, then whole minutes
    CommType,          // DOOR32.SYS line kind; COM1 for serial and telnet, else no port
    Handle,            // int32 that saturates instead of wrapping onto some other handle
    RemoteSpeed,       // int32 when com_port is set (0 or less: SOCKET_LINE_SPEED), else 0
    Emulation,         // DOOR32.SYS emulation: 1 for the ANSI-capable ones (1-4), else 0
};

// A board that hands over a socket may write 0 for its speed; the caller is there all the
// same, so the line runs at the UART's fastest instead of turning into a local visit.
inline constexpr int32_t SOCKET_LINE_SPEED = 115200;

using DoorTextField = char (DoorState::*)[DOOR_TEXT_SIZE];
using DoorInt16Field = int16_t DoorState::*;
using DoorInt32Field = int32_t DoorState::*;

// One row of a format's table: which line, which conversion, which field.
struct LineRule {
    int16_t line;
    Conversion conversion;
    DoorTextField text = nullptr;
    DoorInt16Field int16 = nullptr;
    DoorInt32Field int32 = nullptr;
    const char* word = nullptr;
};

constexpr LineRule text_line(int16_t line, DoorTextField field) {
    return {line, Conversion::Text, field};
}
constexpr LineRule append_after_space(int16_t line, DoorTextField field) {
    return {line, Conversion::AppendAfterSpace, field};
}
constexpr LineRule int16_line(int16_t line, DoorInt16Field field) {
    return {line, Conversion::Int16, nullptr, field};
}
constexpr LineRule int32_line(int16_t line, DoorInt32Field field) {
    return {line, Conversion::Int32, nullptr, nullptr, field};
}
constexpr LineRule int32_if_port(int16_t line, DoorInt32Field field) {
    return {line, Conversion::Int32IfPort, nullptr, nullptr, field};
}
constexpr LineRule port_after_3(int16_t line, DoorInt16Field field) {
    return {line, Conversion::PortAfter3, nullptr, field};
}
constexpr LineRule flag_line(int16_t line, DoorInt16Field field, const char* word) {
    return {line, Conversion::Flag, nullptr, field, nullptr, word};
}
constexpr LineRule set_if_line(int16_t line, DoorInt16Field field, const char* word) {
    return {line, Conversion::SetIf, nullptr, field, nullptr, word};
}
constexpr LineRule speed_code(int16_t line, DoorInt32Field field) {
    return {line, Conversion::SpeedCode, nullptr, nullptr, field};
}
constexpr LineRule seconds_to_minutes(int16_t line, DoorInt16Field field) {
    return {line, Conversion::SecondsToMinutes, nullptr, field};
}
constexpr LineRule comm_type(int16_t line, DoorInt16Field field) {
    return {line, Conversion::CommType, nullptr, field};
}
constexpr LineRule handle_line(int16_t line, DoorInt32Field field) {
    return {line, Conversion::Handle, nullptr, nullptr, field};
}
constexpr LineRule remote_speed(int16_t line, DoorInt32Field field) {
    return {line, Conversion::RemoteSpeed, nullptr, nullptr, field};
}
constexpr LineRule emulation(int16_t line, DoorInt16Field field) {
    return {line, Conversion::Emulation, nullptr, field};
}

struct TextDropFile {
    const char* name;                 // the fixed file name, upper case
    std::span<const LineRule> rules;  // by line; the last rule's line is the last line read
    bool alias_is_name;               // the format has no alias line: user_alias = user_name
};

extern const TextDropFile DOOR_SYS_FORMAT;      // GAP
extern const TextDropFile DORINFO_DEF_FORMAT;   // RBBS
extern const TextDropFile CHAIN_TXT_FORMAT;     // WWIV
extern const TextDropFile TRIBBS_SYS_FORMAT;    // TRIBBS
extern const TextDropFile CALLINFO_BBS_FORMAT;  // WC
extern const TextDropFile SFDOORS_DAT_FORMAT;   // SF
extern const TextDropFile DOOR32_SYS_FORMAT;    // DOOR32

// file_path = drop_file_dir followed by name.
void door_set_drop_file_path(const char* name);

// One line through one rule, into door_state.
void door_apply_line(const LineRule& rule, const char* line);

// file_path = drop_file_dir and the format's name; the existence test; the file opened in text
// mode as current_file; its lines taken in order from next_line and applied; closed again.
DropFileResult door_read_text_drop_file(const TextDropFile& format, DoorLineSource next_line);

// DORINFO1.DEF, or where it is not there the node's own DORINFOn.DEF: the node number from the
// environment's NODE, or else the one such file in drop_file_dir (nodes 2 to DORINFO_LAST_NODE).
inline constexpr int DORINFO_LAST_NODE = 255;
DropFileResult door_read_dorinfo_files(DoorLineSource next_line);

// PCBOARD.SYS, then USERS, both from drop_file_dir. No field is set unless both blocks were
// read whole.
DropFileResult door_read_pcboard_files();

// Returns on Read; otherwise ends the program with the message for the result, naming
// file_path.
void door_require_read(DropFileResult result);
