// The stand-in PC's own controls: power-on from settings, and what tests look at and drive.
// Only pc/host, the program start-up and tests use this header; the door kit never does.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace pc::host {

enum class LineKind { None, Stdio, Descriptor, TcpListen, TcpConnect, Serial, Memory };
// What the caller's terminal does when column 80 is drawn: asked of it, or as the sysop says.
enum class LineWrap { Ask, AtOnce, Deferred, None };
enum class ConsoleKind { Terminal, None };
enum class ClockKind { Real, Virtual };
enum class Adapter { Vga, Ega, Cga, Mono };
// Which multitasking host the machine claims to be.
enum class Multitasker { Windows, None, DesqView, Os2Box20, Os2Box30 };

struct LineConfig {
    LineKind kind = LineKind::None;
    // Descriptor: the inherited one. TcpListen, TcpConnect, Serial: the listening socket, the
    // connected socket, the open device, once open_line_endpoint has made it. The machine
    // closes it at power_off.
    int descriptor = -1;
    int irq = 0;          // interrupt line the UART is wired to, 1-15; 0 = the port's standard
    bool telnet = false;  // telnet framing on the line (TcpListen and TcpConnect by default)
    bool utf8 = false;    // the caller's terminal speaks UTF-8, the door code page 437
    bool utf8_auto = false;  // the caller's terminal is asked which, when the line opens
    // The caller's screen: its wrap rule, and its width in columns (0: asked, or told by telnet).
    // A memory line's terminal is never asked: it is one that answers nothing.
    LineWrap wrap = LineWrap::Ask;
    int columns = 0;
    std::string host;     // TcpListen: the address to listen on ("" = loopback); TcpConnect: whom
    std::string port;     // TcpListen, TcpConnect: the port number
    std::string device;   // Serial: the tty device's path
};

struct Config {
    LineConfig com[4];                 // COM1..COM4
    bool com_setting[4] = {};          // a QUILLO_COMn setting was given ("none" included)
    bool fossil = false;               // FOSSIL on INT 14h over the same lines
    std::string drive_root[26];        // host directory of each drive letter; "" = no drive
    int current_drive = 2;             // C:
    std::string current_directory;     // DOS form without drive ("" = root); see parse_config
    ConsoleKind console = ConsoleKind::Terminal;
    ClockKind clock = ClockKind::Real;
    // Virtual clock start, local date and time.
    int year = 2026, month = 12, day = 22, hour = 12, minute = 0, second = 0;
    Adapter adapter = Adapter::Vga;
    Multitasker multitasker = Multitasker::Windows;
    std::string command_interpreter;   // host program run for COMMAND.COM ("" = $SHELL or /bin/sh)
    // A real run (parse_config sets it): the console uses the host's terminal and standard
    // streams, SIGTERM and SIGHUP are handled. Tests leave it false: console output is only
    // captured and console input only comes from console_input().
    bool host_process = false;
};

// A config for tests: headless console, virtual clock, C: at host_root (current directory its
// root), nothing bound to the COM ports.
Config test_config(const std::string& host_root);

// Reads the QUILLO_* variables of the environment over the defaults (C: = "/", current
// directory = the host's working directory). On a bad value returns false and sets error to
// one line naming the variable and what is wrong.
bool parse_config(char** environment, Config& config, std::string& error);

// Resets and starts the whole machine: memory, vector table, BIOS data area, devices, clock,
// keyboard, lines, files, console. May be called again to start afresh (tests do).
void power_on(const Config& config);
// Gives the terminal back and closes host lines. Safe to call more than once.
void power_off();

// The program's start notes the handles it inherited, before anything is opened: those that no
// line takes are closed once the program has settled its lines (pc::release_unused_handles).
void note_inherited_handles();

// ---- Inspection and driving, for tests ----

// Video memory of page 0, rows and columns from 1.
uint8_t video_char(int row, int column);
uint8_t video_attribute(int row, int column);
std::string video_row(int row);    // the 80 characters of a row, code page 437 bytes
int cursor_row();                  // BIOS cursor of page 0, from 1
int cursor_column();
bool cursor_visible();

// Keyboard: a BIOS key code (scan code << 8 | character), as INT 16h function 00h returns it.
void press_key(uint16_t bios_code);
void type_text(std::string_view text);   // printable ASCII, Enter for '\r' or '\n', Backspace for '\b'
// The same key, pressed when the machine clock reaches machine_ms (a key during a wait).
void press_key_at_ms(uint64_t machine_ms, uint16_t bios_code);
std::size_t keys_queued();

// What the program wrote to its console (standard output) while headless, and its input.
// In a forked child (a GoogleTest death test) that ends with std::exit, the console output is
// also copied to standard error, so the death test's pattern can match it.
std::string console_output();            // everything written since power-on
void clear_console_output();
void console_input(std::string_view text);  // queued for console_read_line
void console_input_end();                // standard input ends after what is queued

// An in-memory line bound to a COM port (LineKind::Memory): the caller's end of it.
struct MemoryLine {
    int com = 1;                         // 1..4
    void send(std::string_view bytes);   // from the caller to the door
    // The same bytes, sent when the machine clock reaches machine_ms (a caller typing during a wait).
    void send_at_ms(uint64_t machine_ms, std::string_view bytes);
    std::string take_received();          // what the door sent since the last call
    void set_carrier(bool present);
    void set_cts(bool ready);
    // A modem that drops the carrier when the door lowers DTR (off unless asked for; the
    // carrier then stays until set_carrier).
    void hang_up_on_dtr_drop(bool on);
    bool dtr() const;
    bool rts() const;
};
MemoryLine memory_line(int com);         // 1..4

// The machine clock. The virtual clock also moves by itself while the program waits: 10 ms for
// each release of the time slice, 100 us for each read of a clock source (DOS date and time,
// the counter 0 latch, the tick count, INT 16h/01h finding no key), 10 us per CRT status read
// or UART line or modem status read; a release less when a device's next event comes sooner.
uint64_t clock_ms();                     // milliseconds since power-on
// Real clock: how far the machine's time runs ahead of the host's after a busy-wait jumped it
// on (slept off before the program's next real work).
uint64_t clock_lead_us();
void advance_clock_ms(uint64_t ms);      // virtual clock only

// Machine calls since power-on, and an end of the program as SIGTERM brings it (exit list, code
// 128 + 15) at the start of the given call, so that a test can stop a piece of the program at
// each of its steps in turn. 0 = never.
uint64_t machine_calls();
void terminate_at_call(uint64_t call);

// Device registers, read without side effects.
uint8_t pic_mask(int controller);        // 0 master, 1 slave
uint8_t pic_in_service(int controller);
uint8_t uart_register(int com, int offset);  // as the program would read it, side-effect free
uint8_t pic_requests(int controller);    // the interrupt request register
uint8_t uart_fifo_control(int com);      // the last FIFO control written (FCR is write-only)
uint16_t uart_divisor(int com);
bool interrupt_flag();                   // the CPU's interrupt flag
// True once the program has written video memory: console output then goes to the screen.
bool video_in_use();

}  // namespace pc::host
