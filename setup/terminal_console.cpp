#include "setup/terminal_console.h"

#ifndef _XOPEN_SOURCE_EXTENDED
#define _XOPEN_SOURCE_EXTENDED 1
#endif
#include <ncursesw/curses.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <langinfo.h>
#include <unistd.h>

#include "setup/cp437.h"


namespace {

// PC colour order (blue before green before cyan, red after) to curses'.
constexpr short CURSES_COLOUR[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN, COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool sixteen_colours = false;

void set_colour_pairs() {
    if (!has_colors()) return;
    start_color();
    sixteen_colours = COLORS >= 16 && COLOR_PAIRS >= 17;
    for (short colour = 0; colour < 16; ++colour) {
        if (!sixteen_colours && colour >= 8) break;
        short fg = static_cast<short>(CURSES_COLOUR[colour & 7] + (colour >= 8 ? 8 : 0));
        init_pair(static_cast<short>(colour + 1), fg, COLOR_BLACK);
    }
}

void cell_look(int colour, attr_t& attributes, short& pair) {
    attributes = A_NORMAL;
    pair = 0;
    if (!has_colors()) {
        if (colour >= 8) attributes = A_BOLD;
        return;
    }
    if (sixteen_colours) {
        pair = static_cast<short>(colour + 1);
    } else {
        pair = static_cast<short>((colour & 7) + 1);
        if (colour >= 8) attributes = A_BOLD;
    }
}

}  // namespace

std::unique_ptr<SystemConsole> make_system_console() { return std::make_unique<TerminalConsole>(); }

TerminalConsole::~TerminalConsole() {
    if (open_) endwin();
}

bool TerminalConsole::open() {
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
        error_ = "needs a terminal on standard input and output";
        return false;
    }
    std::setlocale(LC_ALL, "");
    // The glyphs are drawn as Unicode: without a UTF-8 locale they would come out as '?'.
    if (std::strcmp(nl_langinfo(CODESET), "UTF-8") != 0) std::setlocale(LC_CTYPE, "C.UTF-8");
    set_escdelay(25);
    if (newterm(nullptr, stdout, stdin) == nullptr) {
        const char* term = std::getenv("TERM");
        error_ = std::string("cannot drive the terminal \"") + (term ? term : "") + "\"";
        return false;
    }
    open_ = true;
    own_screen_ = tigetstr("smcup") != nullptr &&
                  tigetstr("smcup") != reinterpret_cast<char*>(-1);
    cbreak();
    noecho();
    nonl();
    keypad(stdscr, TRUE);
    set_colour_pairs();
    bkgdset(' ' | COLOR_PAIR(has_colors() ? 8 : 0));
    clear();
    return true;
}

void TerminalConsole::close(const ScreenModel& last_screen) {
    if (!open_) return;
    show(last_screen);
    endwin();
    open_ = false;
    if (!own_screen_) return;
    int last = last_screen.cursor_row();
    for (int row = ScreenModel::ROWS; row > last; --row) {
        if (!last_screen.row_text(row).empty()) {
            last = row;
            break;
        }
    }
    for (int row = 1; row <= last; ++row) std::printf("%s\n", last_screen.row_text(row).c_str());
    std::fflush(stdout);
}

void TerminalConsole::show(const ScreenModel& screen) {
    if (!open_) return;
    last_shown_ = &screen;
    for (int row = 1; row <= ScreenModel::ROWS; ++row) {
        for (int col = 1; col <= ScreenModel::COLS; ++col) {
            const ScreenCell& cell = screen.cell(row, col);
            wchar_t text[2] = {static_cast<wchar_t>(cp437_to_unicode(cell.glyph)), 0};
            attr_t attributes;
            short pair;
            cell_look(cell.colour, attributes, pair);
            cchar_t shown;
            setcchar(&shown, text, attributes, pair, nullptr);
            // The bottom right cell cannot move the cursor on: drawn all the same.
            mvadd_wch(row - 1, col - 1, &shown);
        }
    }
    curs_set(screen.cursor_visible() ? 1 : 0);
    move(screen.cursor_row() - 1, screen.cursor_col() - 1);
    refresh();
}

int TerminalConsole::read_key() {
    for (;;) {
        wint_t key = 0;
        int kind = get_wch(&key);
        if (kind == ERR) {
            if (errno == EINTR) continue;
            return NO_MORE_KEYS;
        }
        if (kind == KEY_CODE_YES) {
            switch (key) {
            case KEY_RESIZE:
                if (last_shown_ != nullptr) show(*last_shown_);
                continue;
            case KEY_ENTER:
                return 13;
            case KEY_BACKSPACE:
                return 8;
            default:
                continue;  // function and cursor keys mean nothing here
            }
        }
        if (key == '\r' || key == '\n') return 13;
        if (key == 127 || key == 8) return 8;
        if (key < 32) return static_cast<int>(key);
        int byte = unicode_to_cp437(static_cast<char32_t>(key));
        if (byte >= 0) return byte;
        beep();  // a character the PC's character set does not have
    }
}
