// The sysop's console on Windows: the console window's cells written whole (code page 437's
// glyphs, the PC's attributes being the console's own), its key events as BIOS codes. Without
// a console, or with QUILLO_CONSOLE=none, headless as on a terminal: plain output goes to
// standard output (else standard error) unless that carries the caller.
#include <windows.h>

#include <cstring>
#include <vector>

#include "pc/host/console/bios_keys.h"
#include "pc/host/console/sysop_console.h"
#include "pc/host/util/cp437.h"
#include "pc/host/util/host_signals.h"

namespace pc::host {

namespace {

bool is_line(int fd, const std::vector<int>& line_fds) {
    for (int l : line_fds)
        if (l == fd) return true;
    return false;
}

// The mode query fails for a file or a pipe, which is what tells a console apart from a redirected
// stream.
bool is_console(HANDLE h) {
    DWORD mode = 0;
    return h != nullptr && h != INVALID_HANDLE_VALUE && GetConsoleMode(h, &mode);
}

// WriteFile may take fewer bytes than it was given, so each turn goes on from where the last one
// stopped. An error or a count of zero drops the rest instead of looping for ever.
void write_all(HANDLE h, const char* data, std::size_t length) {
    while (length > 0) {
        DWORD n = 0;
        DWORD part = length > 65536 ? 65536 : static_cast<DWORD>(length);
        if (!WriteFile(h, data, part, &n, nullptr) || n == 0) return;
        data += n;
        length -= n;
    }
}

// A key event as the BIOS codes it, 0 for none (a Shift or Ctrl alone, a key the PC has not).
uint16_t bios_code_for_event(const KEY_EVENT_RECORD& key) {
    DWORD state = key.dwControlKeyState;
    bool shift = state & SHIFT_PRESSED;
    bool ctrl = state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED);
    // AltGr is Ctrl and Alt together: its character is typed, not an Alt combination.
    bool alt = (state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) && !ctrl;
    WORD vk = key.wVirtualKeyCode;
    if (vk >= VK_F1 && vk <= VK_F12) {
        // Counts on the enumerators from F1 and from ShiftF1 running in key order: Shift-F3 gives
        // n = 2, so ShiftF1 + 2.
        int n = vk - VK_F1;
        NamedKey base = shift ? NamedKey::ShiftF1 : NamedKey::F1;
        return bios_code_for(static_cast<NamedKey>(static_cast<int>(base) + n));
    }
    wchar_t wc = key.uChar.UnicodeChar;
    // These keys go by virtual key before the character is looked at: an arrow carries character 0
    // and would otherwise end below as no key.
    switch (vk) {
    case VK_UP: return bios_code_for(NamedKey::Up);
    case VK_DOWN: return bios_code_for(NamedKey::Down);
    case VK_LEFT: return bios_code_for(NamedKey::Left);
    case VK_RIGHT: return bios_code_for(NamedKey::Right);
    case VK_HOME: return bios_code_for(NamedKey::Home);
    case VK_END: return bios_code_for(NamedKey::End);
    case VK_PRIOR: return bios_code_for(NamedKey::PageUp);
    case VK_NEXT: return bios_code_for(NamedKey::PageDown);
    case VK_INSERT: return bios_code_for(NamedKey::Insert);
    case VK_DELETE: return bios_code_for(NamedKey::Delete);
    // A plain Tab leaves the switch and goes on as the character it carries.
    case VK_TAB:
        if (shift) return bios_code_for(NamedKey::ShiftTab);
        break;
    default: break;
    }
    if (alt) {
        // Virtual keys for letters are the capitals' ASCII codes, so Alt-Q passes 'q' whatever
        // Shift or Caps Lock says.
        if (vk >= 'A' && vk <= 'Z') return bios_code_for_alt(static_cast<char>(vk - 'A' + 'a'));
        if (vk >= '0' && vk <= '9') return bios_code_for_alt(static_cast<char>(vk));
        if (wc != 0 && wc < 0x80) return bios_code_for_alt(static_cast<char>(wc));
        return 0;
    }
    // Shift or Ctrl pressed alone arrives here with no character.
    if (wc == 0) return 0;
    return bios_code_for_terminal_char(static_cast<uint32_t>(wc), false);
}

}  // namespace

// Has three states: headless (out invalid, plain text through echo_to and input), a console held
// but not drawn on (plain text and whole lines), and the screen active (cells and single keys).
// start picks one of the first two; enter_screen and leave_screen move between the last two.
struct SysopConsole::Backend {
    HANDLE out = INVALID_HANDLE_VALUE;  // the console's screen buffer, when there is a console
    HANDLE in = INVALID_HANDLE_VALUE;
    HANDLE echo_to = INVALID_HANDLE_VALUE;  // headless: plain output
    HANDLE input = INVALID_HANDLE_VALUE;    // headless: console lines
    bool screen = false;
    // Set when the window may no longer match shown; the next draw then writes the cells even if
    // they compare equal.
    bool full_redraw = true;
    DWORD saved_in_mode = 0;
    CONSOLE_CURSOR_INFO saved_cursor{};
    COORD origin{0, 0};
    // The cells last drawn, a character byte and an attribute byte for each; its size is also the
    // length draw compares and copies.
    std::vector<uint8_t> shown;
    // The mode place_cursor last set (0 hidden, 1 line, 2 block); -1 equals none of them and
    // forces the next one to be set.
    int shown_cursor_mode = -1;
    std::vector<int> line_fds;
    // Bytes read after the last line handed out, kept for the next read_line.
    std::string pending_line;

    bool has_console() const { return out != INVALID_HANDLE_VALUE; }

    // Takes the first stream that is not a caller's line: with 0 and 1 in line_fds, output goes to
    // standard error and there is no input. It depends on line_fds and must run again whenever
    // that list grows.
    void choose_plain() {
        echo_to = !is_line(1, line_fds)   ? GetStdHandle(STD_OUTPUT_HANDLE)
                  : !is_line(2, line_fds) ? GetStdHandle(STD_ERROR_HANDLE)
                                          : INVALID_HANDLE_VALUE;
        input = !is_line(0, line_fds) ? GetStdHandle(STD_INPUT_HANDLE) : INVALID_HANDLE_VALUE;
        // GetStdHandle gives null when the process has no such stream; folding it into the invalid
        // value leaves one test for the other methods.
        if (echo_to == nullptr) echo_to = INVALID_HANDLE_VALUE;
        if (input == nullptr) input = INVALID_HANDLE_VALUE;
    }

    void start(const ConsoleSetup& setup) {
        stop();  // a second start lets go of the first one's console handles
        *this = Backend{};
        shown.assign(SCREEN_ROWS * SCREEN_COLUMNS * 2, 0);
        // Returning here leaves all handles invalid, so plain output is dropped and read_line
        // answers false.
        if (!setup.host_process) return;
        line_fds = setup.line_fds;
        choose_plain();
        if (!setup.want_terminal) return;
        // These names reach the attached console even when the standard streams are redirected.
        // The handles are the backend's own and stop closes them, unlike those from GetStdHandle.
        HANDLE o =
            CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        HANDLE i =
            CreateFileW(L"CONIN$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
        if (!is_console(o) || !is_console(i)) {
            if (o != INVALID_HANDLE_VALUE) CloseHandle(o);
            if (i != INVALID_HANDLE_VALUE) CloseHandle(i);
            return;
        }
        // Standard output redirected with the standard streams free: headless, as on a
        // terminal, the output goes there.
        if (!is_line(1, line_fds) && !is_console(GetStdHandle(STD_OUTPUT_HANDLE))) {
            CloseHandle(o);
            CloseHandle(i);
            return;
        }
        // Both handles are kept together or not at all, which is why has_console need test only
        // out.
        out = o;
        in = i;
    }

    void stop() {
        // The mode and cursor are put back first, as that needs both handles still open. A second
        // stop finds nothing left to do.
        if (screen) leave_screen();
        if (out != INVALID_HANDLE_VALUE) CloseHandle(out);
        if (in != INVALID_HANDLE_VALUE) CloseHandle(in);
        out = in = echo_to = input = INVALID_HANDLE_VALUE;
    }

    void leave_screen() {
        SetConsoleMode(in, saved_in_mode);
        CONSOLE_CURSOR_INFO cursor = saved_cursor;
        // The size is 0 if the cursor could not be read on entry, and the console refuses a size
        // outside 1 to 100.
        if (cursor.dwSize == 0) cursor.dwSize = 25;
        cursor.bVisible = TRUE;
        SetConsoleCursorInfo(out, &cursor);
        screen = false;
    }

    void write_plain(const char* text, std::size_t length) {
        // Text written now would land in the middle of the drawn cells.
        if (screen) return;
        if (has_console()) {
            std::wstring wide;
            // One glyph for each code page 437 byte, control codes included as far as cp437_glyph
            // maps them.
            for (std::size_t k = 0; k < length; ++k)
                wide.push_back(static_cast<wchar_t>(cp437_glyph(static_cast<uint8_t>(text[k]))));
            DWORD written = 0;
            WriteConsoleW(out, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
            return;
        }
        if (echo_to == INVALID_HANDLE_VALUE) return;
        // A log or a pipe gets the text as UTF-8, as a terminal in a UTF-8 locale does on Linux.
        std::string utf8;
        for (std::size_t k = 0; k < length; ++k)
            append_utf8_text(utf8, static_cast<uint8_t>(text[k]));
        write_all(echo_to, utf8.data(), utf8.size());
    }

    // True only when headless, so echo leaves the console window alone even though write_plain
    // would write there.
    bool echoing() const { return echo_to != INVALID_HANDLE_VALUE && !has_console(); }

    bool enter_screen() {
        if (!has_console()) return false;
        // Going on would save the screen's own key mode over the one leave_screen has to restore.
        if (screen) return true;
        CONSOLE_SCREEN_BUFFER_INFO info{};
        // Both queries come before any change, so a failure leaves the console as it was.
        if (!GetConsoleMode(in, &saved_in_mode) || !GetConsoleScreenBufferInfo(out, &info))
            return false;
        GetConsoleCursorInfo(out, &saved_cursor);
        // The PC's screen at the window's top-left, within the buffer.
        origin = {info.srWindow.Left, info.srWindow.Top};
        // With 25 rows, a buffer 30 high and the window's top at 10, the last row would fall
        // outside (35 > 30), so the origin moves up to 5. A buffer shorter than the screen keeps
        // the window's top.
        if (origin.Y + SCREEN_ROWS > info.dwSize.Y && info.dwSize.Y >= SCREEN_ROWS)
            origin.Y = static_cast<SHORT>(info.dwSize.Y - SCREEN_ROWS);
        // Keys one at a time, unechoed, Ctrl-C a key like the others (a terminal's raw mode);
        // a change of the window's size comes as an event.
        SetConsoleMode(in, ENABLE_WINDOW_INPUT | ENABLE_EXTENDED_FLAGS);
        screen = true;
        // The window still shows other text, so shown says nothing about it yet.
        full_redraw = true;
        shown_cursor_mode = -1;
        return true;
    }

    void draw(const ScreenFrame& frame) {
        if (!screen) return;
        bool full = full_redraw;
        full_redraw = false;
        // Unchanged cells cost no console write, but the cursor may have moved and is still
        // placed.
        if (!full && std::memcmp(shown.data(), frame.cells, shown.size()) == 0) {
            place_cursor(frame);
            return;
        }
        std::memcpy(shown.data(), frame.cells, shown.size());
        CHAR_INFO cells[SCREEN_ROWS * SCREEN_COLUMNS];
        for (int k = 0; k < SCREEN_ROWS * SCREEN_COLUMNS; ++k) {
            uint8_t ch = frame.cells[2 * k], attr = frame.cells[2 * k + 1];
            WORD a = attr;
            // The console does not blink: the blink bit shows the plain background.
            if (frame.blink) a &= 0x7F;
            if (frame.monochrome) {
                // Monochrome adapter: underline, intensity, reverse; no colours.
                int base = attr & 0x77;
                // Base leaves out the intensity and blink bits, so 0x08 and 0x80 are blank too.
                // Attribute 0x09 has base 0x01 and becomes bright underlined text; 0x1F has base
                // 0x17, neither reverse nor underline, and becomes plain 0x07 made bright, 0x0F.
                WORD m = 0x07;
                if (base == 0x00)
                    ch = ' ';
                else if (base == 0x70)
                    m = 0x70;
                else if ((attr & 0x07) == 0x01)
                    m = 0x07 | COMMON_LVB_UNDERSCORE;
                if (attr & 0x08) m |= FOREGROUND_INTENSITY;
                a = m;
            }
            cells[k].Char.UnicodeChar = static_cast<WCHAR>(cp437_glyph(ch));
            cells[k].Attributes = a;
        }
        // The rectangle's right and bottom edges are inclusive, hence the -1.
        SMALL_RECT area{origin.X, origin.Y, static_cast<SHORT>(origin.X + SCREEN_COLUMNS - 1),
                        static_cast<SHORT>(origin.Y + SCREEN_ROWS - 1)};
        WriteConsoleOutputW(out, cells, {SCREEN_COLUMNS, SCREEN_ROWS}, {0, 0}, &area);
        place_cursor(frame);
    }

    void place_cursor(const ScreenFrame& frame) {
        int mode = frame.cursor_visible ? (frame.block_cursor ? 2 : 1) : 0;
        // Shape and visibility are sent only when they change; the position is sent every time. A
        // hidden cursor still gets size 25, since 0 would be refused.
        if (mode != shown_cursor_mode) {
            CONSOLE_CURSOR_INFO cursor{};
            cursor.dwSize = mode == 2 ? 100 : 25;
            cursor.bVisible = mode != 0;
            SetConsoleCursorInfo(out, &cursor);
            shown_cursor_mode = mode;
        }
        SetConsoleCursorPosition(out, {static_cast<SHORT>(origin.X + frame.cursor_column),
                                       static_cast<SHORT>(origin.Y + frame.cursor_row)});
    }

    bool read_keys(std::deque<uint16_t>& queue, std::size_t limit) {
        if (!screen) return false;
        bool added = false;
        while (queue.size() < limit) {
            DWORD waiting = 0;
            // ReadConsoleInputW blocks when no event is waiting, so the count is asked first and
            // the call never sleeps.
            if (!GetNumberOfConsoleInputEvents(in, &waiting) || waiting == 0) break;
            INPUT_RECORD record{};
            DWORD got = 0;
            // Taken one at a time, so events beyond the limit stay in the console for a later
            // call.
            if (!ReadConsoleInputW(in, &record, 1, &got) || got == 0) break;
            if (record.EventType == WINDOW_BUFFER_SIZE_EVENT) {
                // Resizing can disturb what the window shows; needs_full_redraw reports this flag
                // to the caller.
                full_redraw = true;
                continue;
            }
            // Key releases and other events are taken out and dropped; left unread they would keep
            // the input handle signalled and end every wait at once.
            if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
            uint16_t code = bios_code_for_event(record.Event.KeyEvent);
            if (code == 0) continue;
            WORD repeat =
                record.Event.KeyEvent.wRepeatCount ? record.Event.KeyEvent.wRepeatCount : 1;
            // A held key may come as one event with a count. With 14 codes queued and a limit of
            // 16, a repeat of 5 adds two and loses three.
            for (WORD r = 0; r < repeat && queue.size() < limit; ++r) queue.push_back(code);
            added = true;
        }
        return added;
    }

    // The console is the child's meanwhile, in its own modes, the cursor where the PC's is.
    void suspend(const ScreenFrame& frame) {
        if (!screen) return;
        // Must come before leave_screen, after which draw does nothing.
        draw(frame);
        leave_screen();
    }
    void resume() {
        // enter_screen saves the console's mode and window position afresh, as the child may have
        // changed both. The flag is set here as well for the case where the screen was already
        // active.
        if (has_console() && enter_screen()) full_redraw = true;
    }

    // Blocks until a line, the end of input or an error. Refused while the screen is active, when
    // keys go through read_keys.
    bool read_line(std::string& line) {
        HANDLE from = has_console() ? in : input;
        if (from == INVALID_HANDLE_VALUE || screen) return false;
        line.clear();
        for (;;) {
            // One read may bring several lines: from "ab\r\ncd" this call returns "ab" and "cd"
            // waits in pending_line for its line end.
            std::size_t nl = pending_line.find('\n');
            if (nl != std::string::npos) {
                line = pending_line.substr(0, nl);
                pending_line.erase(0, nl + 1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
            char buffer[512];
            DWORD n = 0;
            if (!ReadFile(from, buffer, sizeof buffer, &n, nullptr) || n == 0) {
                // At the end of input an unfinished last line still counts as a line, and the next
                // call answers false. If the program has been asked to end, the fragment is not
                // handed out.
                if (termination_requested() || pending_line.empty()) return false;
                line.swap(pending_line);
                pending_line.clear();
                return true;
            }
            pending_line.append(buffer, n);
        }
    }

    void beep() {
        if (!screen) return;
        DWORD written = 0;
        WriteConsoleW(out, L"\a", 1, &written, nullptr);
    }
};

SysopConsole::SysopConsole() : backend_(std::make_unique<Backend>()) {}
// Defined here, where Backend is a complete type, as the unique_ptr must be able to delete it.
SysopConsole::~SysopConsole() = default;
void SysopConsole::start(const ConsoleSetup& setup) { backend_->start(setup); }
void SysopConsole::stop() { backend_->stop(); }
void SysopConsole::add_line_fd(int fd) {
    if (is_line(fd, backend_->line_fds)) return;
    backend_->line_fds.push_back(fd);
    // The new line may be the very stream plain output was using, so the streams are chosen again.
    backend_->choose_plain();
}
bool SysopConsole::has_terminal() const { return backend_->has_console(); }
bool SysopConsole::screen_active() const { return backend_->screen; }
void SysopConsole::write_plain(const char* text, std::size_t length) {
    backend_->write_plain(text, length);
}
void SysopConsole::echo(const char* text, std::size_t length) {
    if (backend_->echoing()) backend_->write_plain(text, length);
}
bool SysopConsole::echoing() const { return backend_->echoing(); }
bool SysopConsole::enter_screen() { return backend_->enter_screen(); }
void SysopConsole::draw(const ScreenFrame& frame) { backend_->draw(frame); }
// Draw clears this flag, so ask before drawing.
bool SysopConsole::needs_full_redraw() const { return backend_->full_redraw; }
bool SysopConsole::read_keys(std::deque<uint16_t>& queue, std::size_t limit) {
    return backend_->read_keys(queue, limit);
}
// Console key events are whole keys: nothing is ever held back.
bool SysopConsole::key_pending() const { return false; }
// The console's input is no descriptor: a wait watches key_wait_object() instead.
int SysopConsole::key_fd() const { return -1; }
// The input handle stays signalled while events are unread, so a wait on it should be followed by
// read_keys. Outside the screen there is nothing to wait on, as read_line does its own blocking.
void* SysopConsole::key_wait_object() const { return backend_->screen ? backend_->in : nullptr; }
void SysopConsole::suspend(const ScreenFrame& frame) { backend_->suspend(frame); }
void SysopConsole::resume() { backend_->resume(); }
int SysopConsole::child_terminal_fd() const { return -1; }
bool SysopConsole::read_line(std::string& line) { return backend_->read_line(line); }
void SysopConsole::beep() { backend_->beep(); }

}  // namespace pc::host
