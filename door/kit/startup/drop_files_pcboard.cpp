// PCBOARD.SYS and the first record of USERS: fixed blocks, fields at fixed byte offsets.
#include <cstring>

#include "door/kit/startup/drop_files.h"
#include "door/kit/startup/drop_files_reading.h"
#include "door/kit/startup/text_conversion.h"
#include "pc/dos.h"

namespace {

// The offsets are those of the board's own published layout, counted from 0.
constexpr std::size_t SYS_BLOCK = 130;
constexpr std::size_t SYS_GRAPHICS = 11;       // 'Y' for ANSI
constexpr std::size_t SYS_CONNECT_SPEED = 18;  // 5 characters, or a word for a local caller
constexpr std::size_t SYS_CONNECT_SPEED_LENGTH = 5;
constexpr std::size_t SYS_NAME = 84;
constexpr std::size_t SYS_NAME_LENGTH = 25;
constexpr std::size_t SYS_MINUTES_LEFT = 109;  // 16 bits, low byte first
constexpr std::size_t SYS_NODE = 111;
constexpr std::size_t SYS_COM_PORT = 125;      // the digit of the port

constexpr std::size_t USERS_BLOCK = 400;
constexpr std::size_t USERS_CITY = 25;
constexpr std::size_t USERS_CITY_LENGTH = 24;
constexpr std::size_t USERS_PHONE = 61;
constexpr std::size_t USERS_PHONE_LENGTH = 13;
constexpr std::size_t USERS_SECURITY = 107;

static_assert(SYS_NAME + SYS_NAME_LENGTH == SYS_MINUTES_LEFT && SYS_COM_PORT < SYS_BLOCK);
static_assert(USERS_PHONE + USERS_PHONE_LENGTH < USERS_BLOCK && USERS_SECURITY < USERS_BLOCK);

DropFileResult read_block(const char* name, uint8_t* block, std::size_t size) {
    DoorState& s = door_state;
    door_set_drop_file_path(name);
    if (!door_file_exists(s.file_path)) return DropFileResult::NotFound;
    s.current_file = pc::fopen(s.file_path, "rb");
    if (s.current_file == nullptr) return DropFileResult::CannotOpen;
    std::size_t got = std::fread(block, 1, size, s.current_file);
    std::fclose(s.current_file);
    s.current_file = nullptr;
    return got == size ? DropFileResult::Read : DropFileResult::TooShort;
}

// The field's bytes in order, a NUL adding nothing, then the spaces trimmed off both ends.
template <int N>
void take_text(char (&field)[N], const uint8_t* bytes, std::size_t length) {
    std::size_t used = 0;
    for (std::size_t i = 0; i < length && used < std::size_t(N - 1); ++i)
        if (bytes[i] != 0) field[used++] = static_cast<char>(bytes[i]);
    field[used] = '\0';
    door_trim(field);
}

}  // namespace

void door_trim(char* text) {
    std::size_t start = 0;
    while (text[start] == ' ') ++start;
    std::size_t end = std::strlen(text);
    while (end > start && text[end - 1] == ' ') --end;
    std::memmove(text, text + start, end - start);
    text[end - start] = '\0';
}

DropFileResult door_read_pcboard_files() {
    uint8_t sys[SYS_BLOCK];
    uint8_t users[USERS_BLOCK];
    // USERS is looked for only once PCBOARD.SYS has been read whole.
    DropFileResult result = read_block("PCBOARD.SYS", sys, sizeof sys);
    if (result != DropFileResult::Read) return result;
    result = read_block("USERS", users, sizeof users);
    if (result != DropFileResult::Read) return result;

    DoorState& s = door_state;
    s.com_port = static_cast<int16_t>(static_cast<int8_t>(sys[SYS_COM_PORT]) - '0');
    take_text(s.line_buffer, sys + SYS_CONNECT_SPEED, SYS_CONNECT_SPEED_LENGTH);
    s.connect_speed = door_decimal32(s.line_buffer);
    take_text(s.user_name, sys + SYS_NAME, SYS_NAME_LENGTH);
    take_text(s.user_location, users + USERS_CITY, USERS_CITY_LENGTH);
    s.ansi_enabled = sys[SYS_GRAPHICS] == 'Y' ? 1 : 0;
    s.security_level = users[USERS_SECURITY];
    s.time_left = static_cast<int16_t>(sys[SYS_MINUTES_LEFT] | sys[SYS_MINUTES_LEFT + 1] << 8);
    take_text(s.user_phone, users + USERS_PHONE, USERS_PHONE_LENGTH);
    s.node_number = static_cast<int8_t>(sys[SYS_NODE]);
    door_store_text(s.user_alias, s.user_name);
    return DropFileResult::Read;
}

void door_read_pcboard_sys() { door_require_read(door_read_pcboard_files()); }
