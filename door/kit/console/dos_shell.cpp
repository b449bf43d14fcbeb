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

uint8_t shell_screen[80 * 25 * 2];

// Rows 1-23 again on both screens, with a colour sequence wherever the attribute changes.
// Row 23 stops at column 78 so that neither screen scrolls.
void repaint_door_window() {
    int previous = 0;
    char sequence[15];
    for (int row = 1; row <= 23; ++row) {
        const int last_column = row == 23 ? 78 : 80;
        for (int column = 1; column <= last_column; ++column) {
            const uint8_t* cell = &shell_screen[((row - 1) * 80 + (column - 1)) * 2];
            if (door_state.ansi_enabled && cell[1] != previous) {
                door_printf("%s", attribute_to_ansi(cell[1], sequence));
                previous = cell[1];
            }
            door_putc(cell[0]);
        }
    }
}

}  // namespace

void door_dos_shell() {
    const int foreground = door_state.current_foreground;
    const int background = door_state.current_background;
    const int column = cursor_column();
    const int row = cursor_row();
    screen_save(1, 1, 25, 80, shell_screen);

    door_set_colour(14, 0);
    door_printf("\nYour sysop has dropped to DOS.....\n");

    // Room for a whole host path, so that the way back is never a cut one.
    char directory[DOOR_PATH_SIZE];
    const int drive = pc::get_drive();
    pc::get_directory(directory, sizeof directory);

    screen_fill(1, 1, 25, 80, ' ', 0x07);
    cursor_goto(1, 1);
    pc::console_puts("Type EXIT to return to the door.....\n");
    pc::spawn("COMMAND.COM");   // a shell that cannot start simply returns

    pc::set_drive(drive);
    char absolute[DOOR_PATH_SIZE + 1];
    std::snprintf(absolute, sizeof absolute, "\\%s", directory);
    pc::change_directory(absolute);

    screen_restore(1, 1, 25, 80, shell_screen);
    cursor_goto(row, column);
    door_clear_screen();
    repaint_door_window();
    door_set_colour(foreground, background);
    door_printf(" \b");
    door_goto(column, row);
}
