#define NCURSES_WIDECHAR 1
// The sysop's console on a POSIX terminal, with ncursesw.
#include "pc/host/console/sysop_console.h"

#include <cerrno>
#include <climits>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <curses.h>
#include <cwchar>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termcap.h>
#include <termios.h>
#include <unistd.h>

#include "pc/host/clock/machine_clock.h"
#include "pc/host/console/bios_keys.h"
#include "pc/host/console/terminal_keys.h"
#include "pc/host/posix/curses_keys.h"
#include "pc/host/util/cp437.h"
#include "pc/host/util/host_signals.h"

namespace pc::host {

namespace {

bool same_file(int a, int b) {
    struct stat sa {
    }, sb{};
    if (fstat(a, &sa) != 0 || fstat(b, &sb) != 0) return false;
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino && sa.st_rdev == sb.st_rdev;
}

bool is_line(int fd, const std::vector<int>& line_fds) {
    for (int l : line_fds)
        if (l == fd || same_file(fd, l)) return true;
    return false;
}

void write_all(int fd, const char* data, std::size_t length) {
    while (length > 0) {
        ssize_t n = write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        length -= static_cast<std::size_t>(n);
    }
}

// Restores the terminal when the program dies of a fault while the screen is up.
termios saved_tty_modes;
int saved_tty_fd = -1;
char restore_sequence[128];
std::size_t restore_length = 0;

void fatal_signal(int sig) {
    if (saved_tty_fd >= 0) {
        tcsetattr(saved_tty_fd, TCSANOW, &saved_tty_modes);
        ssize_t ignored = write(saved_tty_fd, restore_sequence, restore_length);
        (void)ignored;
    }
    signal(sig, SIG_DFL);
    raise(sig);
}

// A capability of the current terminal, or null when it has none.
const char* capability_text(const char* name) {
    char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1) || *s == 0) return nullptr;
    return s;
}

// A capability as the terminal gets it: its delays ("$<5>") worked out, never written as text.
std::string* padded_target = nullptr;
int add_padded_char(int c) {
    padded_target->push_back(static_cast<char>(c));
    return c;
}
void add_padded(std::string& out, const char* capability) {
    if (!capability) return;
    padded_target = &out;
    tputs(capability, 1, add_padded_char);
    padded_target = nullptr;
}

void add_capability(const char* name) {
    std::string text;
    add_padded(text, capability_text(name));
    if (restore_length + text.size() >= sizeof restore_sequence) return;
    std::memcpy(restore_sequence + restore_length, text.data(), text.size());
    restore_length += text.size();
}

// Set by SIGWINCH: the terminal changed size, the next draw takes the new one.
volatile std::sig_atomic_t terminal_resized = 0;
void note_resize(int) { terminal_resized = 1; }

// The longest wording of the too-small note that fits the terminal's width whole, so that it is
// never cut mid-word (80 x 24, the common default, is four columns short of the longest).
void size_note(char* note, std::size_t size, int columns, int rows) {
    static constexpr const char* WORDINGS[] = {
        "Terminal %d x %d is smaller than the PC's %d x %d screen: its top-left part is shown",
        "Terminal %d x %d is smaller than the PC's %d x %d screen: top-left part shown",
        "Terminal %d x %d < PC's %d x %d: top-left part shown",
        "%d x %d < %d x %d",
    };
    for (const char* wording : WORDINGS) {
        int length = std::snprintf(note, size, wording, columns, rows, SCREEN_COLUMNS, SCREEN_ROWS);
        if (length <= columns) return;
    }
    std::snprintf(note, size, "%s", "Too small");  // cut to the width if even this is too long
}

// PC colour numbers to curses colour numbers.
constexpr short CURSES_COLOUR[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                    COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

}  // namespace

// The console on a terminal: ncursesw draws the screen, its keys and the terminal's own
// sequences become BIOS codes. The calls are SysopConsole's own (see its header).
struct SysopConsole::Backend {
    void start(const ConsoleSetup& setup);
    void stop();
    void add_line_fd(int fd);
    bool has_terminal() const { return tty_fd_ >= 0; }
    bool screen_active() const { return screen_ != nullptr; }
    void write_plain(const char* text, std::size_t length);
    void echo(const char* text, std::size_t length);
    bool echoing() const { return echo_fd_ >= 0 && tty_fd_ < 0; }
    bool enter_screen();
    void draw(const ScreenFrame& frame);
    bool needs_full_redraw() const;
    bool read_keys(std::deque<uint16_t>& queue, std::size_t limit);
    bool key_pending() const { return key_decoder_.pending(); }
    int key_fd() const { return screen_ ? tty_fd_ : -1; }
    void suspend(const ScreenFrame& frame);
    void resume();
    int child_terminal_fd() const { return tty_fd_; }
    bool read_line(std::string& line);
    void beep();

    void choose_plain_fds();
    void lose_terminal();
    void show_for_child(const ScreenFrame& frame);
    void setup_colours();
    void follow_resize();
    int colour_pair(int fg, int bg) const;

    int tty_fd_ = -1;  // the terminal: its descriptor (ours), or -1
    int echo_fd_ = -1;
    int input_fd_ = -1;  // headless real run: where console lines come from
    std::vector<int> line_fds_;
    bool utf8_ = false;
    void* screen_ = nullptr;    // SCREEN*
    void* out_file_ = nullptr;  // FILE*
    void* in_file_ = nullptr;
    int owner_pid_ = 0;
    int colour_mode_ = 0;  // 0 none, 1 eight colours, 2 sixteen
    bool full_redraw_ = true;
    std::vector<uint8_t> shown_;  // what the terminal shows
    int shown_cursor_mode_ = -1;
    std::string pending_line_;        // read_line's buffered input
    TerminalKeyDecoder key_decoder_;  // sequences the terminal's description did not name
    bool keys_buffered_ = false;      // the last read stopped at the limit: curses may hold more
};

// Plain output of a headless run goes where it cannot reach the caller: standard output, else
// standard error, else nowhere.
void SysopConsole::Backend::choose_plain_fds() {
    echo_fd_ = !is_line(1, line_fds_) ? 1 : !is_line(2, line_fds_) ? 2 : -1;
    input_fd_ = !is_line(0, line_fds_) ? 0 : -1;
}

void SysopConsole::Backend::add_line_fd(int fd) {
    if (owner_pid_ == 0 || is_line(fd, line_fds_)) return;
    line_fds_.push_back(fd);
    if (echo_fd_ >= 0 || input_fd_ >= 0) choose_plain_fds();
}

void SysopConsole::Backend::start(const ConsoleSetup& setup) {
    if (screen_) stop();
    *this = Backend{};
    owner_pid_ = getpid();
    shown_.assign(4000, 0);
    if (!setup.host_process) return;  // in-process tests: capture only

    // The terminal's character set decides how code page 437 is shown.
    std::setlocale(LC_CTYPE, "");
    const char* codeset = nl_langinfo(CODESET);
    utf8_ = codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);

    line_fds_ = setup.line_fds;
    choose_plain_fds();

    if (!setup.want_terminal) return;
    bool stdio_free = !is_line(0, setup.line_fds) && !is_line(1, setup.line_fds);
    if (stdio_free) {
        if (isatty(0) && isatty(1)) {
            tty_fd_ = fcntl(1, F_DUPFD_CLOEXEC, 3);
        }
        return;  // standard output redirected: headless, the output goes there
    }
    // The standard streams carry the caller: the sysop's terminal is the controlling one,
    // unless that is the very terminal the caller is on (/dev/tty has an identity of its own,
    // so ask whether a line is the controlling terminal).
    for (int l : setup.line_fds)
        if (isatty(l) && tcgetpgrp(l) >= 0) return;
    int fd = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return;
    if (is_line(fd, setup.line_fds)) {
        close(fd);
        return;
    }
    tty_fd_ = fd;
}

void SysopConsole::Backend::stop() {
    if (owner_pid_ != getpid()) {
        // A forked child: the terminal belongs to the parent.
        screen_ = nullptr;
        tty_fd_ = -1;
        return;
    }
    if (screen_) {
        set_term(static_cast<SCREEN*>(screen_));
        endwin();
        delscreen(static_cast<SCREEN*>(screen_));
        screen_ = nullptr;
        saved_tty_fd = -1;
    }
    if (out_file_) std::fclose(static_cast<FILE*>(out_file_));
    if (in_file_) std::fclose(static_cast<FILE*>(in_file_));
    out_file_ = in_file_ = nullptr;
    if (tty_fd_ >= 0) close(tty_fd_);
    tty_fd_ = -1;
    echo_fd_ = -1;
    input_fd_ = -1;
}

void SysopConsole::Backend::write_plain(const char* text, std::size_t length) {
    int fd = tty_fd_ >= 0 ? tty_fd_ : echo_fd_;
    if (fd < 0 || screen_) return;
    if (!utf8_) {
        write_all(fd, text, length);
        return;
    }
    std::string out;
    for (std::size_t i = 0; i < length; ++i) append_utf8_text(out, static_cast<uint8_t>(text[i]));
    write_all(fd, out.data(), out.size());
}

void SysopConsole::Backend::echo(const char* text, std::size_t length) {
    if (echoing()) write_plain(text, length);
}

bool SysopConsole::Backend::enter_screen() {
    if (screen_) return true;
    if (tty_fd_ < 0) return false;
    int in = fcntl(tty_fd_, F_DUPFD_CLOEXEC, 3);
    int out = fcntl(tty_fd_, F_DUPFD_CLOEXEC, 3);
    FILE* in_file = in >= 0 ? fdopen(in, "r") : nullptr;
    FILE* out_file = out >= 0 ? fdopen(out, "w") : nullptr;
    termios modes{};
    bool have_modes = tcgetattr(tty_fd_, &modes) == 0;
    SCREEN* s = (in_file && out_file) ? newterm(nullptr, out_file, in_file) : nullptr;
    if (!s) {
        if (in_file)
            std::fclose(in_file);
        else if (in >= 0)
            close(in);
        if (out_file)
            std::fclose(out_file);
        else if (out >= 0)
            close(out);
        lose_terminal();
        return false;
    }
    screen_ = s;
    in_file_ = in_file;
    out_file_ = out_file;
    set_term(s);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, TRUE);
    nodelay(stdscr, TRUE);
    set_escdelay(25);
    leaveok(stdscr, FALSE);
    setup_colours();
    // Our own resize handler instead of curses': the size is taken at the next draw, whether or
    // not the program reads keys meanwhile.
    struct sigaction resize {};
    resize.sa_handler = note_resize;
    sigemptyset(&resize.sa_mask);
    sigaction(SIGWINCH, &resize, nullptr);
    terminal_resized = 0;
    if (have_modes) {
        saved_tty_modes = modes;
        saved_tty_fd = tty_fd_;
        restore_length = 0;
        add_capability("sgr0");
        add_capability("cnorm");
        add_capability("rmcup");
        for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) {
            struct sigaction old {};
            sigaction(sig, nullptr, &old);
            if (old.sa_handler == SIG_DFL) signal(sig, fatal_signal);
        }
    }
    full_redraw_ = true;
    return true;
}

void SysopConsole::Backend::setup_colours() {
    colour_mode_ = 0;
    if (!has_colors()) return;
    start_color();
    // Pair 0 is curses' own: it becomes the PC's grey on black, so that the 8 x 8 combinations
    // fit the 64 pairs of an 8-colour terminal (the Linux console, xterm, screen, tmux) and the
    // 16 x 16 the 256 pairs of a 16-colour one.
    if (COLORS >= 16 && COLOR_PAIRS >= 256)
        colour_mode_ = 2;
    else if (COLORS >= 8 && COLOR_PAIRS >= 64)
        colour_mode_ = 1;
    else
        return;
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
    int count = colour_mode_ == 2 ? 16 : 8;
    for (int bg = 0; bg < count; ++bg)
        for (int fg = 0; fg < count; ++fg) {
            int pair = colour_pair(fg, bg);
            if (pair == 0) continue;
            init_pair(static_cast<short>(pair),
                      static_cast<short>(CURSES_COLOUR[fg & 7] + (fg & 8)),
                      static_cast<short>(CURSES_COLOUR[bg & 7] + (bg & 8)));
        }
}

int SysopConsole::Backend::colour_pair(int fg, int bg) const {
    if (colour_mode_ == 0) return 0;
    int count = colour_mode_ == 2 ? 16 : 8;
    int combination = (fg & (count - 1)) + count * (bg & (count - 1));
    // Grey on black and black on black trade places: grey on black is pair 0.
    constexpr int GREY_ON_BLACK = 7;
    if (combination == GREY_ON_BLACK) return 0;
    if (combination == 0) return GREY_ON_BLACK;
    return combination;
}

bool SysopConsole::Backend::needs_full_redraw() const {
    return full_redraw_ || terminal_resized != 0;
}

void SysopConsole::Backend::follow_resize() {
    terminal_resized = 0;
    winsize size{};
    if (ioctl(tty_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
        resize_term(size.ws_row, size.ws_col);
    full_redraw_ = true;
}

void SysopConsole::Backend::draw(const ScreenFrame& frame) {
    if (!screen_) return;
    set_term(static_cast<SCREEN*>(screen_));
    if (terminal_resized) follow_resize();
    bool full = full_redraw_;
    if (full) {
        clearok(curscr, TRUE);
        full_redraw_ = false;
    }
    // A terminal smaller than the PC's screen shows its top-left part, with one line that
    // says so in its last row, rather than a screen torn by wrapped rows.
    bool too_small = LINES < SCREEN_ROWS || COLS < SCREEN_COLUMNS;
    int rows = too_small ? LINES - 1 : SCREEN_ROWS;
    int columns = COLS < SCREEN_COLUMNS ? COLS : SCREEN_COLUMNS;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            int i = (r * SCREEN_COLUMNS + c) * 2;
            uint8_t ch = frame.cells[i], attr = frame.cells[i + 1];
            if (!full && shown_[i] == ch && shown_[i + 1] == attr) continue;
            shown_[i] = ch;
            shown_[i + 1] = attr;
            int fg = attr & 0x0F, bg = (attr >> 4) & 0x0F;
            attr_t a = A_NORMAL;
            if (frame.blink) {
                if (bg & 8) a |= A_BLINK;
                bg &= 7;
            }
            if (frame.monochrome) {
                // Monochrome adapter: underline, intensity, reverse; no colours.
                int base = attr & 0x77;
                if (base == 0x00)
                    ch = ' ';
                else if (base == 0x70)
                    a |= A_REVERSE;
                else if ((attr & 0x07) == 0x01)
                    a |= A_UNDERLINE;
                if (attr & 0x08) a |= A_BOLD;
                fg = 7;
                bg = 0;
            } else if (colour_mode_ < 2) {
                if (fg & 8) a |= A_BOLD;
                if (colour_mode_ == 0 && bg != 0) a |= A_REVERSE;
            }
            wchar_t text[2] = {static_cast<wchar_t>(cp437_glyph(ch)), 0};
            cchar_t cell;
            setcchar(&cell, text, a, static_cast<short>(colour_pair(fg, bg)), nullptr);
            mvwadd_wch(stdscr, r, c, &cell);
        }
    }
    if (too_small && LINES > 0) {
        char note[128];
        size_note(note, sizeof note, COLS, LINES);
        wattr_set(stdscr, A_REVERSE, static_cast<short>(colour_pair(7, 0)), nullptr);
        mvwaddnstr(stdscr, LINES - 1, 0, note, COLS);
        wclrtoeol(stdscr);
        wattr_set(stdscr, A_NORMAL, 0, nullptr);
    }
    if (rows < 1) rows = 1;
    int mode = frame.cursor_visible ? (frame.block_cursor ? 2 : 1) : 0;
    if (mode != shown_cursor_mode_) {
        curs_set(mode);
        shown_cursor_mode_ = mode;
    }
    int row = frame.cursor_row < rows ? frame.cursor_row : rows - 1;
    int column = frame.cursor_column < columns ? frame.cursor_column : columns - 1;
    wmove(stdscr, row < 0 ? 0 : row, column < 0 ? 0 : column);
    wnoutrefresh(stdscr);
    doupdate();
}

bool SysopConsole::Backend::read_keys(std::deque<uint16_t>& queue, std::size_t limit) {
    if (!screen_) return false;
    pollfd p{tty_fd_, POLLIN, 0};
    int ready = ::poll(&p, 1, 0);
    if (ready > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
        lose_terminal();
        return false;
    }
    // Curses is asked only when there is something to read: each ask costs signal calls.
    if (ready <= 0 && !keys_buffered_ && !key_decoder_.pending()) return false;
    set_term(static_cast<SCREEN*>(screen_));
    std::size_t before = queue.size();
    while (queue.size() < limit) {
        wint_t wc = 0;
        int kind = wget_wch(stdscr, &wc);
        if (kind == ERR) break;
        if (kind == KEY_CODE_YES) {
            if (wc == KEY_RESIZE) {
                full_redraw_ = true;
                continue;
            }
            key_decoder_.put_key(bios_code_for_curses_key(static_cast<int>(wc)),
                                 host_monotonic_us(), queue);
        } else {
            key_decoder_.put_char(static_cast<char32_t>(wc), host_monotonic_us(), queue);
        }
    }
    keys_buffered_ = queue.size() >= limit;
    // Only once all that waited is read: what arrived in time belongs to the sequence even
    // when the program came late to read it.
    key_decoder_.settle(host_monotonic_us(), queue);
    return queue.size() > before;
}

void SysopConsole::Backend::suspend(const ScreenFrame& frame) {
    if (!screen_) return;
    set_term(static_cast<SCREEN*>(screen_));
    def_prog_mode();
    endwin();
    key_decoder_.reset();
    show_for_child(frame);
}

void SysopConsole::Backend::show_for_child(const ScreenFrame& frame) {
    // The terminal's own screen (not the one ncurses drew on) gets the PC's, plainly: the
    // child writes under what the program left there, as it would on DOS.
    int rows = LINES < 25 ? LINES : 25, columns = COLS < 80 ? COLS : 80;
    if (rows < 1 || columns < 1 || !frame.cells) return;
    int cursor_row = frame.cursor_row < 0 ? 0 : frame.cursor_row > 24 ? 24 : frame.cursor_row;
    int cursor_column = frame.cursor_column < 0 ? 0 : frame.cursor_column;
    if (cursor_column >= columns) cursor_column = columns - 1;
    int first = cursor_row >= rows ? cursor_row - rows + 1 : 0;  // the rows the terminal holds
    const char* cup = capability_text("cup");
    std::string out;
    if (const char* clear = capability_text("clear"))
        add_padded(out, clear);
    else
        out += "\r\n";
    auto add_cell = [&](uint8_t ch) {
        if (ch >= 0x20 && ch < 0x7F) {
            out.push_back(static_cast<char>(ch));
        } else if (ch == 0) {
            out.push_back(' ');
        } else if (utf8_) {
            append_utf8(out, cp437_glyph(ch));
        } else {
            char bytes[MB_LEN_MAX];
            std::mbstate_t state{};
            std::size_t n = std::wcrtomb(bytes, static_cast<wchar_t>(cp437_glyph(ch)), &state);
            if (n == static_cast<std::size_t>(-1))
                out.push_back('?');
            else
                out.append(bytes, n);
        }
    };
    for (int r = first; r <= cursor_row; ++r) {
        const uint8_t* cells = frame.cells + r * 160;
        int n = columns;
        while (n > 0 && (cells[(n - 1) * 2] == 0x20 || cells[(n - 1) * 2] == 0)) --n;
        // The terminal's last cell would scroll it on terminals that wrap at once.
        if (r - first == LINES - 1 && n == COLS) --n;
        if (cup)
            add_padded(out, tiparm(cup, r - first, 0));
        else if (r > first)
            out += "\r\n";
        for (int c = 0; c < n; ++c) add_cell(cells[c * 2]);
    }
    if (cup) {
        add_padded(out, tiparm(cup, cursor_row - first, cursor_column));
    } else {
        out.push_back('\r');
        for (int c = 0; c < cursor_column; ++c) add_cell(frame.cells[cursor_row * 160 + c * 2]);
    }
    if (out_file_) std::fflush(static_cast<FILE*>(out_file_));
    write_all(tty_fd_, out.data(), out.size());
}

void SysopConsole::Backend::resume() {
    if (!screen_) return;
    set_term(static_cast<SCREEN*>(screen_));
    reset_prog_mode();
    key_decoder_.reset();
    full_redraw_ = true;
    shown_cursor_mode_ = -1;
}

void SysopConsole::Backend::lose_terminal() {
    // The terminal hung up: from here on the console is headless.
    if (screen_) {
        delscreen(static_cast<SCREEN*>(screen_));
        screen_ = nullptr;
    }
    saved_tty_fd = -1;
    if (tty_fd_ >= 0) close(tty_fd_);
    tty_fd_ = -1;
}

bool SysopConsole::Backend::read_line(std::string& line) {
    int fd = tty_fd_ >= 0 ? tty_fd_ : input_fd_;
    if (fd < 0 || screen_) return false;
    line.clear();
    for (;;) {
        std::size_t nl = pending_line_.find('\n');
        if (nl != std::string::npos) {
            line = pending_line_.substr(0, nl);
            pending_line_.erase(0, nl + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return true;
        }
        char buffer[512];
        ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            if (termination_requested()) return false;
            continue;
        }
        if (n <= 0) {
            if (pending_line_.empty()) return false;
            line.swap(pending_line_);
            pending_line_.clear();
            return true;
        }
        pending_line_.append(buffer, static_cast<std::size_t>(n));
    }
}

void SysopConsole::Backend::beep() {
    if (screen_) {
        set_term(static_cast<SCREEN*>(screen_));
        ::beep();
    }
}

SysopConsole::SysopConsole() : backend_(std::make_unique<Backend>()) {}
SysopConsole::~SysopConsole() = default;
void SysopConsole::start(const ConsoleSetup& setup) { backend_->start(setup); }
void SysopConsole::stop() { backend_->stop(); }
void SysopConsole::add_line_fd(int fd) { backend_->add_line_fd(fd); }
bool SysopConsole::has_terminal() const { return backend_->has_terminal(); }
bool SysopConsole::screen_active() const { return backend_->screen_active(); }
void SysopConsole::write_plain(const char* text, std::size_t length) {
    backend_->write_plain(text, length);
}
void SysopConsole::echo(const char* text, std::size_t length) { backend_->echo(text, length); }
bool SysopConsole::echoing() const { return backend_->echoing(); }
bool SysopConsole::enter_screen() { return backend_->enter_screen(); }
void SysopConsole::draw(const ScreenFrame& frame) { backend_->draw(frame); }
bool SysopConsole::needs_full_redraw() const { return backend_->needs_full_redraw(); }
bool SysopConsole::read_keys(std::deque<uint16_t>& queue, std::size_t limit) {
    return backend_->read_keys(queue, limit);
}
bool SysopConsole::key_pending() const { return backend_->key_pending(); }
int SysopConsole::key_fd() const { return backend_->key_fd(); }
// A terminal's keys are waited for on key_fd().
void* SysopConsole::key_wait_object() const { return nullptr; }
void SysopConsole::suspend(const ScreenFrame& frame) { backend_->suspend(frame); }
void SysopConsole::resume() { backend_->resume(); }
int SysopConsole::child_terminal_fd() const { return backend_->child_terminal_fd(); }
bool SysopConsole::read_line(std::string& line) { return backend_->read_line(line); }
void SysopConsole::beep() { backend_->beep(); }

}  // namespace pc::host
