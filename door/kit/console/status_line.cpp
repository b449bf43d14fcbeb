// The status line on rows 24-25: the caller's data, or the sysop-key help.
#include "door/kit/console/status_line.h"

#include <cstdio>
#include <cstring>

#include "door/kit/console/screen.h"
#include "door/kit/serial/door_time.h"
#include "door/kit/startup/door_state.h"

namespace {

constexpr int STATUS_ATTRIBUTE = 0x70;

void put_centred(int row, int centre, const char* text) {
    screen_put_text(row, centre - static_cast<int>(std::strlen(text) / 2), text);
}

void caller_view() {
    char* buffer = door_state.line_buffer;
    const int size = sizeof door_state.line_buffer;
    screen_put_text(STATUS_FIRST_ROW, 2, door_state.user_name);
    put_centred(STATUS_FIRST_ROW, 40, door_state.program_name);
    std::snprintf(buffer, size, "Time On  : %3d", door_minutes_used());
    screen_put_text(STATUS_FIRST_ROW, 66, buffer);
    std::snprintf(buffer, size, "Security Level: %d", door_state.security_level);
    screen_put_text(STATUS_LAST_ROW, 2, buffer);
    screen_put_text(STATUS_LAST_ROW, 33, "[HOME] For Help");
    if (door_state.connect_speed == 0)
        std::snprintf(buffer, size, "(LOCAL)");
    else
        std::snprintf(buffer, size, "(%ld%s)", static_cast<long>(door_state.connect_speed),
                      door_state.fossil_present ? "F" : "");
    put_centred(STATUS_LAST_ROW, 55, buffer);
    std::snprintf(buffer, size, "Time Left: %3d", door_minutes_left());
    screen_put_text(STATUS_LAST_ROW, 66, buffer);
}

void help_view() {
    screen_put_text(STATUS_FIRST_ROW, 2, "[F6] Take 5 Minutes");
    screen_put_text(STATUS_FIRST_ROW, 30, "[ALT]+[D] Drop To DOS");
    screen_put_text(STATUS_FIRST_ROW, 65, "[F9] Quit Door");
    screen_put_text(STATUS_LAST_ROW, 2, "[F7] Give 5 Minutes");
    screen_put_text(STATUS_LAST_ROW, 30, "[F10] Chat Mode");
}

}  // namespace

void door_status_line() {
    cursor_hide();
    const int row = cursor_row();
    const int column = cursor_column();
    screen_fill(STATUS_FIRST_ROW, 1, STATUS_LAST_ROW, SCREEN_COLUMNS, ' ', STATUS_ATTRIBUTE);
    if (door_state.status_help_shown)
        help_view();
    else
        caller_view();
    cursor_goto(row, column);
    cursor_show();
}
