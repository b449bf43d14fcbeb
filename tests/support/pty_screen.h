// Runs a whole program on a pseudo-terminal and reads its screen back through a real terminal
// emulator (libvterm), so that tests see what a person at the terminal would see.
//
//   PtyScreen screen({.program = path, .args = {"quillo.cfg"}, .cwd = dir});
//   ASSERT_TRUE(screen.wait_for_text("Choice"));
//   screen.send("s");
//   EXPECT_EQ(screen.wait_exit(), 0);
//
// Every wait has a timeout, so a hung child fails the test instead of hanging CTest; the child
// is killed when the PtyScreen goes away.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace test_support {

struct PtyOptions {
    std::string program;                                     // path of the program to run
    std::vector<std::string> args;                           // argv[1..]
    std::vector<std::pair<std::string, std::string>> env;    // set or replaced in the child
    std::string cwd;                                         // working directory; empty: ours
    int rows = 25;
    int cols = 80;
    std::string term = "xterm-256color";
};

class PtyScreen {
public:
    using Duration = std::chrono::milliseconds;
    // Generous: a loaded 2-core machine, or the aarch64 build under emulation, is slow.
    static constexpr Duration default_timeout{30000};

    explicit PtyScreen(const PtyOptions& options);
    ~PtyScreen();
    PtyScreen(const PtyScreen&) = delete;
    PtyScreen& operator=(const PtyScreen&) = delete;

    // False when the pty could not be made or the fork failed (see error()). A program that
    // cannot be executed still starts: its child ends with status 127.
    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string& error() const { return error_; }

    // Types bytes at the terminal, as they are (escape sequences included).
    void send(std::string_view bytes);

    // Feeds whatever output the child has written into the emulator, waiting up to `wait`
    // for the first byte. Returns false once the child's side of the terminal is closed.
    bool pump(Duration wait = Duration{0});

    // Pumps until `text` appears anywhere on the screen (or on the given row, from 1).
    bool wait_for_text(std::string_view text, Duration timeout = default_timeout);
    bool wait_for_row_text(int row, std::string_view text, Duration timeout = default_timeout);
    // Pumps until `done` holds (asked after every read), or the timeout passes.
    bool wait_until(const std::function<bool()>& done, Duration timeout = default_timeout);

    // Waits for the child to end, pumping its output; returns its exit status, 128 + signal
    // when a signal ended it, or -1 on timeout (the child is then left running).
    int wait_exit(Duration timeout = default_timeout);
    bool exited() const { return exit_status_ >= 0; }

    // The screen as UTF-8 text. Rows and columns count from 1; rows lose trailing blanks.
    std::string row(int row) const;
    std::string text() const;                 // all rows, each followed by '\n'
    std::string cell(int row, int col) const;  // one cell's character; " " when empty

    // A cell's foreground as a palette index 0-255, or -1 for the default colour or RGB.
    int foreground(int row, int col) const;

    // A cell's colours (palette indexes as foreground(), -1 for the default) and attributes.
    struct Look {
        int foreground = -1, background = -1;
        bool bold = false, blink = false, reverse = false;
    };
    Look look(int row, int col) const;

    // The terminal changes size, as when its window is resized: the child gets SIGWINCH.
    void resize(int rows, int cols);
    // Where the cursor is, from 1.
    std::pair<int, int> cursor() const;

    int rows() const { return rows_; }
    int cols() const { return cols_; }

private:
    void reap(bool block);
    static void write_back(const char* bytes, size_t length, void* self);

    int rows_;
    int cols_;
    int master_ = -1;
    pid_t pid_ = -1;
    int exit_status_ = -1;
    bool closed_ = false;
    std::string error_;
    VTerm* vterm_ = nullptr;
    VTermScreen* screen_ = nullptr;
};

}  // namespace test_support
