#include "door/app/pause_and_banner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "door/app/pause_timing.h"
#include "door/app/pause_animations.h"
#include "door/app/pause_watch.h"
#include "door/app/pipe_print.h"
#include "door/kit/console/door_output.h"
#include "door/kit/serial/key_input.h"
#include "door/kit/serial/millisecond_clock.h"

namespace {

constexpr int BANNER_ROWS = 15;
constexpr int BANNER_CELLS = 24;
constexpr int BANNER_INDENT = 28;
constexpr char BULLET = '\xF9';
constexpr char MAKER[] = "Norvale";
constexpr int MAKER_FIRST_ROW = 1;
constexpr int MAKER_FIRST_CELL = 15;

// The bands run diagonally: dark grey, light grey, white, light grey, eight cells each.
int band_colour(int row, int cell) {
    const int k = (row + cell) % 32;
    if (k < 8) return 8;
    if (k < 16 || k >= 24) return 7;
    return 15;
}

// The maker's name, one letter a row, down and to the right.
char banner_cell(int row, int cell) {
    const int letter = row - MAKER_FIRST_ROW;
    if (letter >= 0 && letter < static_cast<int>(sizeof MAKER - 1) &&
        cell == MAKER_FIRST_CELL + letter)
        return MAKER[letter];
    return BULLET;
}

// A colour code at the start of the row and wherever the band changes along it.
void write_banner_row(int row) {
    char text[BANNER_INDENT + BANNER_CELLS * 4 + 8];
    std::size_t at = 0;
    int colour = band_colour(row, 0);
    at += static_cast<std::size_t>(std::snprintf(text + at, sizeof text - at, "|%02d", colour));
    std::memset(text + at, ' ', BANNER_INDENT);
    at += BANNER_INDENT;
    for (int cell = 0; cell < BANNER_CELLS; ++cell) {
        if (band_colour(row, cell) != colour) {
            colour = band_colour(row, cell);
            at += static_cast<std::size_t>(std::snprintf(text + at, sizeof text - at, "|%02d", colour));
        }
        text[at++] = banner_cell(row, cell);
    }
    text[at++] = '\n';
    text[at] = '\0';
    pipe_print(text);
}

}  // namespace

int16_t random_choice(int16_t n) {
    if (n < 2) return 1;   // no range to choose from; never a division by zero
    return static_cast<int16_t>(std::rand() % (n - 1) + 1);
}

void pause_for_key() {
    PauseWatch watch;
    pause_for_key(watch);
}

void pause_for_key(PauseKeyTest& keys) {
    std::srand(door_seconds_since_1970() & 0xFFFF);
    const int choice = random_choice(PAUSE_ANIMATION_COUNT + 1);
    const int foreground = door_current_foreground();
    const int background = door_current_background();
    play_pause_animation(choice, keys);
    door_get_key();
    door_set_colour(foreground, background);
}

void closing_banner() {
    door_clear_screen();
    pipe_print("\n\n\n\n|B0");
    for (int row = 0; row < BANNER_ROWS; ++row) write_banner_row(row);
    pipe_print("                        |15Quality Software for the future!\n\n\n\n\n");
    pipe_print("|07P|15r|07e|15s|07s |15a|07n|15y |07k|15e|07y |15t|07o |15c|07o|15n|07t|15i"
               "|07n|15u|07e|15.|07.|15.");
    door_get_key();
}
