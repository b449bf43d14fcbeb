// The sysop's drop to DOS: the caller is told, the sysop gets a command interpreter, and
// both screens come back as they were.
#include <cstdint>
#include <cstdio>

#include "door/kit/console/door_output.h"
#include "door/kit/console/screen.h"
#include "door/kit/console/status_line.h"
#include "door/kit/startup/door_state.h"
#include "pc/dos.h"

namespace {

uint8_t shell_screen[SCREEN_SAVE_SIZE];

}  // namespace

void door_dos_shell() {
    const int foreground = door_state.current_foreground;
    const int background = door_state.current_background;
    const int column = cursor_column();
    const int row = cursor_row();
    screen_save(1, 1, SCREEN_ROWS, SCREEN_COLUMNS, shell_screen);

    door_set_colour(14, 0);
    door_printf("\nYour sysop has dropped to DOS.....\n");

    // Room for a whole host path, so that the way back is never a cut one.
    char directory[DOOR_PATH_SIZE];
    const int drive = pc::get_drive();
    pc::get_directory(directory, sizeof directory);

    screen_fill(1, 1, SCREEN_ROWS, SCREEN_COLUMNS, ' ', 0x07);
    cursor_goto(1, 1);
    pc::console_puts("Type EXIT to return to the door.....\n");
    pc::spawn("COMMAND.COM");   // a shell that cannot start simply returns

    pc::set_drive(drive);
    char absolute[DOOR_PATH_SIZE + 1];
    std::snprintf(absolute, sizeof absolute, "\\%s", directory);
    pc::change_directory(absolute);

    screen_restore(1, 1, SCREEN_ROWS, SCREEN_COLUMNS, shell_screen);
    cursor_goto(row, column);
    door_clear_screen();
    door_repaint_window(shell_screen, door_state.ansi_enabled != 0);
    door_set_colour(foreground, background);
    door_printf(" \b");
    door_goto(column, row);
}
