#include "setup/windows_console.h"

#include "setup/cp437.h"
#include "setup/screen_model.h"

std::unique_ptr<SystemConsole> make_system_console() { return std::make_unique<WindowsConsole>(); }

WindowsConsole::~WindowsConsole() { restore(); }

bool WindowsConsole::open() {
    in_ = GetStdHandle(STD_INPUT_HANDLE);
    out_ = GetStdHandle(STD_OUTPUT_HANDLE);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleMode(in_, &saved_in_mode_) || !GetConsoleScreenBufferInfo(out_, &info)) {
        error_ = "needs a console window on standard input and output";
        return false;
    }
    // The whole screen must fit into the buffer, which may be narrower or shorter than it.
    COORD size = info.dwSize;
    if (size.X < ScreenModel::COLS) size.X = ScreenModel::COLS;
    if (size.Y < ScreenModel::ROWS) size.Y = ScreenModel::ROWS;
    if (size.X != info.dwSize.X || size.Y != info.dwSize.Y) {
        SetConsoleScreenBufferSize(out_, size);
        GetConsoleScreenBufferInfo(out_, &info);
    }
    origin_ = {info.srWindow.Left, info.srWindow.Top};
    if (origin_.Y + ScreenModel::ROWS > info.dwSize.Y) {
        origin_.Y = static_cast<SHORT>(info.dwSize.Y - ScreenModel::ROWS);
    }
    GetConsoleCursorInfo(out_, &saved_cursor_);
    // Keys one at a time, unechoed; Ctrl-C a key like the others, as in the terminal's raw mode.
    SetConsoleMode(in_, saved_in_mode_ & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT |
                                                             ENABLE_PROCESSED_INPUT));
    open_ = true;
    return true;
}

void WindowsConsole::restore() {
    if (!open_) return;
    SetConsoleMode(in_, saved_in_mode_);
    CONSOLE_CURSOR_INFO cursor = saved_cursor_;
    if (cursor.dwSize == 0) cursor.dwSize = 25;
    cursor.bVisible = TRUE;
    SetConsoleCursorInfo(out_, &cursor);
    open_ = false;
}

void WindowsConsole::close(const ScreenModel& last_screen) {
    if (!open_) return;
    show(last_screen);
    int last = last_screen.cursor_row();
    for (int row = ScreenModel::ROWS; row > last; --row) {
        if (!last_screen.row_text(row).empty()) {
            last = row;
            break;
        }
    }
    restore();
    if (last < ScreenModel::ROWS) {
        SetConsoleCursorPosition(out_, {origin_.X, static_cast<SHORT>(origin_.Y + last)});
    } else {
        // The bottom row is taken: a line end from there scrolls one line up, as a program's
        // last line end would.
        SetConsoleCursorPosition(out_, {origin_.X, static_cast<SHORT>(origin_.Y + last - 1)});
        DWORD written = 0;
        WriteConsoleW(out_, L"\r\n", 2, &written, nullptr);
    }
}

void WindowsConsole::show(const ScreenModel& screen) {
    if (!open_) return;
    CHAR_INFO cells[ScreenModel::ROWS * ScreenModel::COLS];
    CHAR_INFO* at = cells;
    for (int row = 1; row <= ScreenModel::ROWS; ++row) {
        for (int col = 1; col <= ScreenModel::COLS; ++col) {
            const ScreenCell& cell = screen.cell(row, col);
            at->Char.UnicodeChar = static_cast<WCHAR>(cp437_to_unicode(cell.glyph));
            at->Attributes = static_cast<WORD>(cell.colour & 15);  // on black
            ++at;
        }
    }
    SMALL_RECT area{origin_.X, origin_.Y, static_cast<SHORT>(origin_.X + ScreenModel::COLS - 1),
                    static_cast<SHORT>(origin_.Y + ScreenModel::ROWS - 1)};
    WriteConsoleOutputW(out_, cells, {ScreenModel::COLS, ScreenModel::ROWS}, {0, 0}, &area);
    CONSOLE_CURSOR_INFO cursor = saved_cursor_;
    if (cursor.dwSize == 0) cursor.dwSize = 25;
    cursor.bVisible = screen.cursor_visible() ? TRUE : FALSE;
    SetConsoleCursorInfo(out_, &cursor);
    SetConsoleCursorPosition(out_, {static_cast<SHORT>(origin_.X + screen.cursor_col() - 1),
                                    static_cast<SHORT>(origin_.Y + screen.cursor_row() - 1)});
}

int WindowsConsole::read_key() {
    for (;;) {
        INPUT_RECORD record{};
        DWORD got = 0;
        // A blocking wait: the console wakes the program for each event.
        if (!ReadConsoleInputW(in_, &record, 1, &got)) return NO_MORE_KEYS;
        if (got == 0 || record.EventType != KEY_EVENT) continue;
        const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
        if (!key.bKeyDown) continue;
        // Alt with a letter is a sysop's command elsewhere, never text (AltGr, which is Alt
        // with Ctrl, still types).
        if ((key.dwControlKeyState & LEFT_ALT_PRESSED) &&
            !(key.dwControlKeyState & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED))) {
            continue;
        }
        wchar_t code = key.uChar.UnicodeChar;
        // 0: a function, cursor or shift key, which means nothing here.
        if (code == 0) continue;
        if (code == L'\r' || code == L'\n') return 13;
        if (code == 127 || code == 8) return 8;
        if (code < 32) return code;
        int cp437_byte = unicode_to_cp437(code);
        if (cp437_byte >= 0) return cp437_byte;
    }
}
