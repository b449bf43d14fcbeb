// The stand-in PC's state and its heartbeat. Every machine call starts with catch_up(): the
// clock moves on (real clock), waiting host input is pulled without blocking, device lines are
// raised, and an interrupt the 8259s let through runs its handler right there.
#pragma once
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "pc/cpu.h"
#include "pc/host/dos_paths.h"
#include "pc/host/host_line.h"
#include "pc/host/machine.h"
#include "pc/host/machine_clock.h"
#include "pc/host/memory_image.h"
#include "pc/host/pic8259.h"
#include "pc/host/pit8253.h"
#include "pc/host/sysop_console.h"
#include "pc/host/uart16550.h"

namespace pc::host {

// How far the virtual clock moves. A release of the time slice stands for one sleep of the
// real machine; a read of a clock source for the time a busy-wait pass takes.
inline constexpr uint64_t RELEASE_STEP_US = 10000;
inline constexpr uint64_t CLOCK_READ_STEP_US = 100;
inline constexpr uint64_t RETRACE_READ_STEP_US = 10;
// Real clock: how long a release sleeps at most (input wakes it at once), how often host
// input is looked for between releases, and after how many clock reads
// and nothing else (a busy-wait) the machine starts sleeping 1 ms at a time between them.
inline constexpr int RELEASE_SLEEP_MS = 10;
inline constexpr uint64_t HOST_POLL_INTERVAL_US = 1000;
inline constexpr uint64_t DRAW_INTERVAL_US = 10000;
inline constexpr int BUSY_WAIT_CALLS = 1000;
inline constexpr std::size_t BIOS_KEY_BUFFER = 15;

// What a machine call does, for the busy-wait detection: a long run of clock reads with
// nothing done in between is a program waiting for time to pass.
enum class Call {
    Look,    // reads state (status ports, peeks): neither a wait nor work
    Clock,   // reads a clock source or the keyboard status: what a waiting loop does
    Act,     // changes something, or is plain work
};

struct FossilPort {
    bool active = false;
    bool xon_xoff_transmit = false;
    bool tx_paused = false;
};

struct Machine {
    Config config;
    bool powered = false;
    int owner_pid = 0;

    MachineClock clock;
    MemoryImage memory;
    Pic8259 pic[2];
    Pit8253 pit;
    Uart16550 uart[4];
    std::unique_ptr<HostLine> lines[4];
    FossilPort fossil[4];
    uint8_t crt_mode_control = 0x29;
    int uart_irq[4] = {4, 3, 4, 3};

    bool interrupt_flag = true;
    int interrupt_depth = 0;

    std::deque<uint16_t> keys;
    SysopConsole console;
    bool video_written = false;   // the program has written video memory: console is the screen
    std::string console_capture;
    std::deque<std::string> console_lines;  // console_input(), split into lines
    std::string console_partial;
    bool console_input_ended = false;

    DosDrives drives;

    // Heartbeat bookkeeping.
    uint64_t calls = 0;
    uint64_t last_host_poll_us = 0;
    uint64_t last_draw_us = 0;
    uint64_t last_busy_sleep_us = 0;
    int busy_calls = 0;
    uint32_t shown_ticks = 0xFFFFFFFF;
    int64_t shown_day = 0;
    int64_t tick_from_us = 0, tick_until_us = 0;  // local time for which shown_ticks holds
    bool in_catch_up = false;
    uint64_t terminate_call = 0;  // a test's SIGTERM at that call; 0 = none

    void catch_up(Call kind);
    // An interrupt the call itself let through (an unmask, an EOI) arrives right after it.
    void after_call() {
        if (interrupt_flag && pic[0].output()) deliver_interrupts();
    }
    void after_clock_read(uint64_t step) {
        if (clock.is_virtual()) clock.advance(step);
    }
    // Host input and output, without blocking; drawing when due. Returns true when input came.
    bool service_host(bool draw_now);
    // Sleeps until host input arrives or timeout_ms pass (real clock); the virtual clock
    // instead moves on by step_us. Used by releases and waits.
    void wait_host(int timeout_ms, uint64_t step_us);
    void release_time_slice() { wait_host(RELEASE_SLEEP_MS, RELEASE_STEP_US); }
    void update_bios_clock() {
        int64_t local = clock.local_us();
        if (local < tick_from_us || local >= tick_until_us) refresh_bios_clock();
    }
    void refresh_bios_clock();
    void invalidate_bios_clock() { tick_until_us = tick_from_us = 0; }
    // After the clock is set (power-on, DOS set date or time): the BIOS tick count and the
    // midnight flag are worked out afresh from the new time.
    void clock_was_set() {
        shown_ticks = 0xFFFFFFFF;
        invalidate_bios_clock();
        shown_day = clock.day_number();
    }
    void update_irq_lines();
    void pump_uarts();
    void deliver_interrupts();
    void run_vector(uint8_t vector, Regs* regs);
    void builtin_service(int number, Regs* regs);
    void hardware_default(int vector);

    // Video.
    uint16_t video_segment() const;
    uint8_t* video_page(int page);
    bool video_changed_since_power_on();
    void note_video_write();
    void draw_screen(bool force);
    ScreenFrame screen_frame();  // the active page as the console shows it
    void teletype(uint8_t c, int page);
    void scroll_up(int page, int top, int left, int bottom, int right, int count, uint8_t attr);
    void scroll_down(int page, int top, int left, int bottom, int right, int count, uint8_t attr);
    void set_video_mode(uint8_t mode);

    // Console.
    void console_out(const char* text, std::size_t length);
    bool console_line(std::string& line);

    // Services behind int86.
    void int10(Regs& r);
    void int14_bios(Regs& r);
    void int14_fossil(Regs& r);
    void int15(Regs& r);
    void int16(Regs& r);
    void int1a(Regs& r);
    void int21(Regs& r);
    void int2f(Regs& r);

    // Ports.
    uint8_t port_in(uint16_t port);
    void port_out(uint16_t port, uint8_t value);
    int uart_at(uint16_t port, int* offset) const;
    uint8_t crt_status();
};

Machine& machine();

// Power-on pieces that other files share.
void reset_bios_data_area(Machine& m);
std::string dos_read_string(Machine& m, uint16_t segment, uint16_t offset, std::size_t max);

}  // namespace pc::host
