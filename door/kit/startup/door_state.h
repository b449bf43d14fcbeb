// The kit's single record of the caller, the board, the line, the program and the console.
#pragma once
#include <cstdint>
#include <cstdio>

inline constexpr int DOOR_TEXT_SIZE = 82;   // 81 characters and the terminating zero
inline constexpr int DOOR_PATH_SIZE = 256;

struct DoorState {
    // Caller
    char user_name[DOOR_TEXT_SIZE] = "";
    char user_first_name[DOOR_TEXT_SIZE] = "";
    char user_alias[DOOR_TEXT_SIZE] = "";
    char user_location[DOOR_TEXT_SIZE] = "";
    char user_phone[DOOR_TEXT_SIZE] = "";
    int16_t security_level = 0;
    int16_t time_left = 60;
    int16_t node_number = 1;
    int16_t ansi_enabled = 1;
    int16_t error_correcting = 0;

    // Board
    char bbs_name[DOOR_TEXT_SIZE] = "";
    char sysop_name[DOOR_TEXT_SIZE] = "";
    char drop_file_dir[DOOR_TEXT_SIZE] = "";
    int32_t locked_speed = 0;

    // Line
    int16_t com_port = 0;
    int32_t connect_speed = 0;   // 0 = local mode
    int16_t comm_type = 0;       // DOOR32.SYS: COMM_LOCAL, COMM_SERIAL or COMM_TELNET
    int32_t comm_handle = 0;     // DOOR32.SYS: the telnet socket's handle
    int16_t irq_override = 0;
    int16_t port_open = 0;
    int16_t fossil_present = 0;

    // Program
    char program_name[DOOR_TEXT_SIZE] = "";
    int16_t arg_count = 0;
    char** arg_vector = nullptr;
    int16_t entry_hour = 0;
    int16_t entry_minute = 0;
    int16_t entry_second = 0;

    // Console
    int16_t current_foreground = 7;
    int16_t current_background = 0;
    int16_t status_help_shown = 0;
    int16_t chat_active = 0;

    // File reading
    char file_path[DOOR_PATH_SIZE] = "";
    char line_buffer[DOOR_PATH_SIZE] = "";
    std::FILE* current_file = nullptr;
};

// The line kinds of a DOOR32.SYS file.
inline constexpr int16_t COMM_LOCAL = 0;
inline constexpr int16_t COMM_SERIAL = 1;
inline constexpr int16_t COMM_TELNET = 2;

extern DoorState door_state;

// Stores text into a fixed field, cut so that it never overruns; no text stores an empty one.
template <int N>
void door_store_text(char (&field)[N], const char* text) {
    if (text == nullptr) text = "";
    int i = 0;
    for (; i < N - 1 && text[i] != '\0'; ++i) field[i] = text[i];
    field[i] = '\0';
}
