// The sysop's console on the host: a terminal or console window, or nothing (headless). Before
// the program first writes video memory it is plain text; from then on the PC's screen is drawn
// on it and its keys come back as BIOS key codes. Each system's back end defines it: ncursesw on
// a terminal (pc/host/posix/), the Windows console (pc/host/win32/).
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace pc::host {

struct ConsoleSetup {
    bool want_terminal = false;  // ConsoleKind::Terminal
    bool host_process = false;   // a real run (not an in-process test)
    std::vector<int> line_fds;   // descriptors that carry a caller's line: never ours
};

// The PC's text screen.
inline constexpr int SCREEN_ROWS = 25, SCREEN_COLUMNS = 80;

// One picture of the PC's screen.
struct ScreenFrame {
    const uint8_t* cells = nullptr;  // SCREEN_COLUMNS x SCREEN_ROWS cells, character then attribute
    int cursor_row = 0, cursor_column = 0;  // from 0
    bool cursor_visible = true;
    bool block_cursor = false;
    bool blink = true;        // attribute bit 7 blinks (else: bright background)
    bool monochrome = false;  // monochrome adapter attributes
};

class SysopConsole {
public:
    SysopConsole();
    ~SysopConsole();
    SysopConsole(const SysopConsole&) = delete;
    SysopConsole& operator=(const SysopConsole&) = delete;

    void start(const ConsoleSetup& setup);
    // Gives the terminal back. In a forked child (a death test) the parent's terminal is left
    // alone.
    void stop();
    // A descriptor that carries a caller's line from now on (a port bound after power-on):
    // plain output and console input keep off it.
    void add_line_fd(int fd);

    bool has_terminal() const;
    bool screen_active() const;

    // Plain text before the switch: on the terminal, or (headless real run) on the echo
    // descriptor. Code page 437 is shown as Unicode on a UTF-8 locale.
    void write_plain(const char* text, std::size_t length);
    // Headless real run: console output after the switch is echoed as plain text too.
    void echo(const char* text, std::size_t length);
    bool echoing() const;

    // Starts drawing the PC's screen. False when there is no usable terminal.
    bool enter_screen();
    void draw(const ScreenFrame& frame);
    // The whole screen is to be drawn again: after a hand-over, or the terminal was resized.
    bool needs_full_redraw() const;

    // Keys waiting on the terminal, as BIOS codes, until the queue holds limit keys.
    // Returns true when a key was added. A lone ESC is held back until it is clear that no
    // sequence follows it, so it is worth calling again shortly even when nothing arrives.
    bool read_keys(std::deque<uint16_t>& queue, std::size_t limit);
    // A lone ESC is held back: read_keys is worth calling again shortly.
    bool key_pending() const;
    int key_fd() const;
    // Where the system has no descriptor for them, what a wait for the keys watches (the
    // console input's handle on Windows); null otherwise.
    void* key_wait_object() const;

    // Around a child program: the terminal is the child's meanwhile. It gets the terminal in
    // its normal mode showing the screen down to the cursor row as plain text, with the cursor
    // where the PC's is, as a DOS shell would find the screen.
    void suspend(const ScreenFrame& frame);
    void resume();
    int child_terminal_fd() const;

    // A line of standard input for the program (without its line end), from the terminal
    // before the switch, or from the host's standard input on a headless real run when that
    // is not a caller's line. False at the end of input.
    bool read_line(std::string& line);
    void beep();

    // The system's console behind this: each back end has its own (pc/host/posix/,
    // pc/host/win32/).
    struct Backend;

private:
    std::unique_ptr<Backend> backend_;
};

}  // namespace pc::host
