#include "tests/support/pty_screen.h"

#include "tests/support/built_program.h"

#include <vterm.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void append_utf8(std::string& out, uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The child's environment: ours, less the size variables that would override the pty's, with
// TERM and the test's additions put in.
std::vector<std::string> child_environment(const PtyOptions& options) {
    std::vector<std::pair<std::string, std::string>> set = options.env;
    set.insert(set.begin(), {"TERM", options.term});
    std::vector<std::string> env;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        std::string_view item(*entry);
        std::string_view name = item.substr(0, item.find('='));
        if (name == "LINES" || name == "COLUMNS") continue;
        bool replaced = false;
        for (const auto& [key, value] : set) replaced = replaced || name == key;
        if (!replaced) env.emplace_back(item);
    }
    for (const auto& [key, value] : set) env.push_back(key + "=" + value);
    return env;
}

}  // namespace

PtyScreen::PtyScreen(const PtyOptions& options) : rows_(options.rows), cols_(options.cols) {
    vterm_ = vterm_new(rows_, cols_);
    vterm_set_utf8(vterm_, 1);
    vterm_output_set_callback(vterm_, &PtyScreen::write_back, this);
    screen_ = vterm_obtain_screen(vterm_);
    vterm_screen_enable_altscreen(screen_, 1);
    vterm_screen_reset(screen_, 1);

    // Everything the child needs is built before the fork: after it, only async-signal-safe
    // calls are made.
    std::vector<std::string> env = child_environment(options);
    std::vector<char*> envp;
    for (auto& item : env) envp.push_back(item.data());
    envp.push_back(nullptr);
    std::vector<std::string> args = program_command(options.program, options.args);
    std::vector<char*> argv;
    for (auto& item : args) argv.push_back(item.data());
    argv.push_back(nullptr);

    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows_);
    size.ws_col = static_cast<unsigned short>(cols_);
    pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
    if (pid < 0) {
        error_ = std::string("forkpty: ") + std::strerror(errno);
        master_ = -1;
        return;
    }
    if (pid == 0) {
        if (!options.cwd.empty() && chdir(options.cwd.c_str()) != 0) _exit(126);
        execvpe(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    pid_ = pid;
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
}

PtyScreen::~PtyScreen() {
    if (pid_ > 0 && exit_status_ < 0) {
        // The child leads its own session: end its whole process group.
        kill(-pid_, SIGKILL);
        kill(pid_, SIGKILL);
        reap(true);
    }
    if (master_ >= 0) close(master_);
    if (vterm_ != nullptr) vterm_free(vterm_);
}

void PtyScreen::write_back(const char* bytes, size_t length, void* self) {
    // The emulator's answers to the program's queries (cursor position, device attributes).
    // Called from inside the emulator, so it must not feed the emulator again: write only.
    auto* screen = static_cast<PtyScreen*>(self);
    while (length > 0 && screen->master_ >= 0) {
        ssize_t written = write(screen->master_, bytes, length);
        if (written > 0) {
            bytes += written;
            length -= static_cast<size_t>(written);
        } else if (written < 0 && errno == EAGAIN) {
            pollfd fd{screen->master_, POLLOUT, 0};
            if (poll(&fd, 1, 1000) <= 0) return;
        } else if (written < 0 && errno != EINTR) {
            return;
        }
    }
}

void PtyScreen::send(std::string_view bytes) {
    auto deadline = Clock::now() + default_timeout;
    while (!bytes.empty() && master_ >= 0 && !closed_) {
        pollfd fd{master_, POLLOUT | POLLIN, 0};
        if (poll(&fd, 1, remaining_ms(deadline)) <= 0) return;
        // Read the child's output too, or a child blocked on writing never reads our keys.
        if (fd.revents & (POLLIN | POLLHUP | POLLERR)) pump();
        if (fd.revents & POLLOUT) {
            ssize_t written = write(master_, bytes.data(), bytes.size());
            if (written > 0) {
                bytes.remove_prefix(static_cast<size_t>(written));
            } else if (written < 0 && errno != EAGAIN && errno != EINTR) {
                return;
            }
        }
    }
}

bool PtyScreen::pump(Duration wait) {
    if (master_ < 0 || closed_) return false;
    pollfd fd{master_, POLLIN, 0};
    if (poll(&fd, 1, static_cast<int>(wait.count())) <= 0) return true;
    char buffer[4096];
    for (;;) {
        ssize_t got = read(master_, buffer, sizeof buffer);
        if (got > 0) {
            vterm_input_write(vterm_, buffer, static_cast<size_t>(got));
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        if (got < 0 && errno == EAGAIN) return true;
        // EIO (or end of file): every holder of the terminal's other side has closed it.
        closed_ = true;
        return false;
    }
}

bool PtyScreen::wait_for_text(std::string_view wanted, Duration timeout) {
    return wait_until([&] { return text().find(wanted) != std::string::npos; }, timeout);
}

bool PtyScreen::wait_for_row_text(int number, std::string_view wanted, Duration timeout) {
    return wait_until([&] { return row(number).find(wanted) != std::string::npos; }, timeout);
}

bool PtyScreen::wait_until(const std::function<bool()>& done, Duration timeout) {
    auto deadline = Clock::now() + timeout;
    for (;;) {
        if (done()) return true;
        if (Clock::now() >= deadline) return false;
        if (!pump(Duration{std::min(remaining_ms(deadline), 50)}) || exited()) {
            // Nothing more can come: what is on the screen now is the answer.
            pump();
            return done();
        }
        reap(false);
    }
}

int PtyScreen::wait_exit(Duration timeout) {
    auto deadline = Clock::now() + timeout;
    while (exit_status_ < 0 && pid_ > 0) {
        bool open = pump(Duration{std::min(remaining_ms(deadline), 20)});
        reap(false);
        if (exit_status_ >= 0) break;
        if (Clock::now() >= deadline) return -1;
        if (!open) {
            // The terminal is closed but the child lingers: wait without reading.
            usleep(10000);
        }
    }
    // Take in what the child wrote just before it ended.
    while (pump(Duration{0}) && !closed_) {
        pollfd fd{master_, POLLIN, 0};
        if (poll(&fd, 1, 0) <= 0) break;
    }
    return exit_status_;
}

void PtyScreen::reap(bool block) {
    if (pid_ <= 0 || exit_status_ >= 0) return;
    int status = 0;
    pid_t done;
    do {
        done = waitpid(pid_, &status, block ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done != pid_) return;
    if (WIFEXITED(status)) {
        exit_status_ = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        exit_status_ = 128 + WTERMSIG(status);
    }
}

std::string PtyScreen::cell(int row, int col) const {
    VTermScreenCell cell{};
    if (row < 1 || row > rows_ || col < 1 || col > cols_) return "";
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    std::string out;
    if (cell.chars[0] == 0) return " ";
    for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i) {
        append_utf8(out, cell.chars[i]);
    }
    return out;
}

std::string PtyScreen::row(int number) const {
    std::string out;
    for (int col = 1; col <= cols_; ++col) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(screen_, VTermPos{number - 1, col - 1}, &cell);
        out += this->cell(number, col);
        if (cell.width > 1) col += cell.width - 1;
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

std::string PtyScreen::text() const {
    std::string out;
    for (int number = 1; number <= rows_; ++number) out += row(number) + "\n";
    return out;
}

namespace {
int palette_index(VTerm* vterm, const VTermColor& colour, bool foreground) {
    if (foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour))
        return -1;
    if (VTERM_COLOR_IS_INDEXED(&colour)) return colour.indexed.idx;
    // Some builds hand back RGB: find the palette entry it came from.
    VTermState* state = vterm_obtain_state(vterm);
    for (int index = 0; index < 256; ++index) {
        VTermColor entry;
        vterm_state_get_palette_color(state, index, &entry);
        vterm_state_convert_color_to_rgb(state, &entry);
        if (entry.rgb.red == colour.rgb.red && entry.rgb.green == colour.rgb.green &&
            entry.rgb.blue == colour.rgb.blue) {
            return index;
        }
    }
    return -1;
}
}  // namespace

int PtyScreen::foreground(int row, int col) const { return look(row, col).foreground; }

PtyScreen::Look PtyScreen::look(int row, int col) const {
    Look out;
    if (row < 1 || row > rows_ || col < 1 || col > cols_) return out;
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
    out.foreground = palette_index(vterm_, cell.fg, true);
    out.background = palette_index(vterm_, cell.bg, false);
    out.bold = cell.attrs.bold != 0;
    out.blink = cell.attrs.blink != 0;
    out.reverse = cell.attrs.reverse != 0;
    return out;
}

void PtyScreen::resize(int rows, int cols) {
    rows_ = rows;
    cols_ = cols;
    vterm_set_size(vterm_, rows, cols);
    winsize size{};
    size.ws_row = static_cast<unsigned short>(rows);
    size.ws_col = static_cast<unsigned short>(cols);
    if (master_ >= 0) ioctl(master_, TIOCSWINSZ, &size);  // the kernel signals the child
}

std::pair<int, int> PtyScreen::cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &pos);
    return {pos.row + 1, pos.col + 1};
}

}  // namespace test_support
