// The stand-in PC's state and its heartbeat. Every machine call starts with catch_up(): the
// clock moves on (real clock), waiting host input is pulled without blocking, device lines are
// raised, and an interrupt the 8259s let through runs its handler right there.
#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <tuple>
#include <vector>


#include "pc/cpu.h"
#include "pc/host/dos/dos_paths.h"
#include "pc/host/util/host_signals.h"
#include "pc/host/lines/host_line.h"
#include "pc/host/machine/machine.h"
#include "pc/host/clock/machine_clock.h"
#include "pc/host/memory/memory_image.h"
#include "pc/host/devices/pic8259.h"
#include "pc/host/devices/pit8253.h"
#include "pc/host/console/sysop_console.h"
#include "pc/host/devices/uart16550.h"

namespace pc::host {

// How far the virtual clock moves. A release of the time slice stands for one sleep of the
// real machine (cut short when a device's next event comes sooner); a read of a clock source
// for the time a busy-wait pass takes.
inline constexpr uint64_t RELEASE_STEP_US = 10000;
inline constexpr uint64_t CLOCK_READ_STEP_US = 100;
inline constexpr uint64_t RETRACE_READ_STEP_US = 10;
inline constexpr uint64_t LINE_STATUS_READ_STEP_US = 10;  // a UART's line or modem status
// Real clock. A release sleeps until input, a device's next event or the next change the
// program could see of a clock it read, and at most this long (so that a program watching
// something outside the machine, a file, still looks now and then).
inline constexpr uint64_t LONGEST_SLEEP_US = 1'000'000;
// A waiting program (only releases and reads since its last real work) that let this long go by
// is taken to watch the DOS time by the second: that is all its waits then need.
inline constexpr uint64_t IDLE_WATCH_US = 1'000'000;
// How often host input is looked for while the program runs without waiting.
inline constexpr uint64_t HOST_POLL_INTERVAL_US = 1000;
inline constexpr uint64_t VIRTUAL_POLL_CALLS = 1024;  // the same, on the virtual clock
inline constexpr uint64_t DRAW_INTERVAL_US = 10000;
// After how many clock reads with nothing else done (a busy-wait) the machine lets the
// program's time jump to when the value read could next differ, and the host sleeps once the
// machine is LEAD_LIMIT_US ahead; counter 0 differs at every read, so it jumps in steps short
// enough for a delay to end on time and for each wrap of the counter to be seen.
inline constexpr int BUSY_WAIT_CALLS = 16;
inline constexpr int QUIET_PASSES_BEFORE_A_JUMP = 2;
inline constexpr uint64_t COUNTER_WATCH_US = 500;
inline constexpr uint64_t LEAD_LIMIT_US = 100'000;
inline constexpr uint64_t NEVER_US = ~0ULL;
inline constexpr std::size_t BIOS_KEY_BUFFER = 15;

// The clock sources a program reads, for what it could next see change.
enum class ClockSource { Keyboard, Tick, DosTime, DosDate, Counter, Retrace };
inline constexpr int CLOCK_SOURCE_COUNT = static_cast<int>(ClockSource::Retrace) + 1;

// What a machine call does, for the busy-wait detection: a long run of clock reads with
// nothing done in between is a program waiting for time to pass.
enum class Call {
    Look,    // reads state (status ports, peeks): neither a wait nor work
    Clock,   // reads a clock source: what a waiting loop does
    Status,  // reads the keyboard's or a UART's status: what a waiting loop polls, no clock
    Release, // gives the time slice back
    Inside,  // work that only the machine sees (a byte taken from a UART, an interrupt ended)
    Act,     // changes something, or is plain work
};

// What the sysop's terminal was last given to show.
struct DrawnScreen {
    std::array<uint8_t, 4000> cells{};
    std::tuple<int, int, bool, bool, bool, bool> cursor{};
    bool operator==(const DrawnScreen&) const = default;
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
    std::deque<std::pair<uint64_t, uint16_t>> timed_keys;  // tests: (machine us, key), in order
    struct TimedSend {
        uint64_t at_us;
        int com;   // 1..4
        std::string bytes;
    };
    std::deque<TimedSend> timed_sends;  // tests: a caller's bytes on a memory line, in order
    void deliver_timed_input();
    SysopConsole console;
    bool video_written = false;   // the program has written video memory: console is the screen
    std::unique_ptr<DrawnScreen> drawn;
    std::string console_capture;
    std::deque<std::string> console_lines;  // console_input(), split into lines
    std::string console_partial;
    bool console_input_ended = false;

    DosDrives drives;

    // Interrupt request lines on the board: which sources (UART n is bit n, the slave
    // controller bit 4) hold each of the 16 high.
    uint8_t irq_sources[16] = {};
    void set_irq_source(int irq, int source, bool level);

    // Heartbeat bookkeeping.
    uint64_t calls = 0;
    uint64_t last_host_poll_us = 0;
    uint64_t last_draw_us = 0;
    uint64_t last_act_us = 0;      // the program's last real work
    int busy_calls = 0;
    // The earliest machine time at which a clock value the program read since the machine
    // last slept would read differently; DOS time separately, by its tick and by the second.
    uint64_t watch_us = NEVER_US, watch_time_fine_us = NEVER_US, watch_time_second_us = NEVER_US;
    std::vector<os::Waitable> waits;  // kept from one sleep to the next
    uint64_t sleeps = 0;           // host sleeps, for the wake-up figures
    uint32_t shown_ticks = 0xFFFFFFFF;
    int64_t shown_day = 0;
    int64_t tick_from_us = 0, tick_until_us = 0;  // local time for which shown_ticks holds
    bool in_catch_up = false;
    uint64_t terminate_call = 0;  // a test's SIGTERM at that call; 0 = none
    // Calls until the next read of the host clock (the virtual clock: a look for host input
    // every VIRTUAL_POLL_CALLS), or a test's SIGTERM if that comes sooner.
    int calls_to_attention = 1;
    uint64_t next_virtual_poll_call = 0;

    void catch_up(Call kind);
    void attention();     // the host clock read when due, then signals
    void take_signals();  // a test's SIGTERM at this call, the board's SIGTERM or SIGHUP
    bool port_in_use(int com) const;  // the program drives COM com+1 (UART or FOSSIL)
    void time_moved();    // the devices and the BIOS clock catch up; host input when due
    void poll_host();
    void wait_call(Call kind);  // a clock read or a release: the busy-wait's count
    // Every wait call counts. A spin on status alone (the keyboard, a UART's line) can see a
    // change only with input or a device's event, so a long one sleeps until then.
    void count_wait() {
        in_wait_state = true;
        if (!clock.is_virtual() && ++busy_calls > BUSY_WAIT_CALLS && busy_sources == 0) [[unlikely]]
            host_sleep(clock.now_us() + LONGEST_SLEEP_US);
    }
    void end_wait_state();      // real work: a busy-wait, if any, is over
    bool in_wait_state = false; // a wait call since the last real work
    // An interrupt the call itself let through (an unmask, an EOI) arrives right after it.
    void after_call() {
        if (interrupt_flag && pic[0].output()) deliver_interrupts();
    }
    // A clock source was read: the virtual clock moves on by step, and the machine notes when
    // the value read could next differ.
    void after_clock_read(uint64_t step, ClockSource source);
    // Host input and output, without blocking; drawing when due. Returns true when input came.
    bool service_host(bool draw_now);
    // Waits for the host: the real clock sleeps until input arrives, a device's next event
    // or longest_us pass; the virtual clock moves on by step_us (or less, to a device's next
    // event). Used by releases and the services' own waits.
    void wait_host(uint64_t longest_us, uint64_t step_us);
    void release_time_slice();
    // Real clock: sleeps until host input or the machine time deadline_us (sooner for a
    // device's event). Returns true when a descriptor woke it.
    bool host_sleep(uint64_t deadline_us);
    // The clock moved: the devices catch up with it.
    void advance_devices() {
        uint64_t now = clock.now_us();
        devices_at_us = now;
        for (Uart16550& u : uart) u.advance_to(now);
        if (!timed_keys.empty() || !timed_sends.empty()) [[unlikely]] deliver_timed_input();
    }
    // The time the devices last caught up with (a chip plans its next event after every
    // change, so a call at the same time has nothing to advance).
    uint64_t devices_at_us = NEVER_US;
    uint64_t next_device_event_us() const {
        uint64_t next = timed_keys.empty() ? NEVER_US : timed_keys.front().first;
        if (!timed_sends.empty() && timed_sends.front().at_us < next) next = timed_sends.front().at_us;
        for (const Uart16550& u : uart)
            if (u.next_event_us() < next) next = u.next_event_us();
        return next;
    }
    // A busy-wait's time jumps to until (or a device's event before it).
    void jump_to(uint64_t until);
    uint8_t pass_sources = 0;   // clock sources read in this pass of a busy-wait's loop
    // When each clock source read last could next read differently, and whether a read in
    // this pass saw such a change: a loop that just saw what it waited for may be ending.
    std::array<uint64_t, CLOCK_SOURCE_COUNT> source_change_us{};  // NEVER_US from power-on
    bool pass_saw_change = false;
    int quiet_passes = 0;       // passes in a row that saw no change
    uint64_t pending_jump_us = NEVER_US;  // where the busy-wait's next clock read jumps to
    uint8_t busy_sources = 0;   // and since the busy-wait began
    // The earliest change the pass before could see (DOS time by its tick, by the second).
    uint64_t previous_pass_until = NEVER_US, previous_pass_second_us = NEVER_US;
    void settle_lead();  // sleeps until the host's time has caught up with the machine's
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
        devices_at_us = NEVER_US;  // the next call works the BIOS clock out afresh
    }
    void wire_interrupts();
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
    bool screen_changed();  // the picture differs from what the console was last given
    // Before a host sleep: the sysop sees what the program drew before its wait. A changed
    // screen is drawn now, or when DRAW_INTERVAL_US since the last draw are up (the sleep
    // ends by then), so a wait draws at most as often as any running program does.
    void draw_before_sleep(uint64_t& deadline_us);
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

    // Ports: the UARTs' through uart_at(), every other port through port_in and port_out.
    uint8_t port_in(uint16_t port);
    void port_out(uint16_t port, uint8_t value);
    // Which UART a port belongs to (-1: none), and the register's offset in it.
    static int uart_at(uint16_t port, int* offset) {
        static_assert(UART_PORT_COUNT == 8, "each UART's ports start at a multiple of eight");
        *offset = port & (UART_PORT_COUNT - 1);
        switch (port & ~(UART_PORT_COUNT - 1)) {
        case COM_PORT_BASES[0]: return 0;
        case COM_PORT_BASES[1]: return 1;
        case COM_PORT_BASES[2]: return 2;
        case COM_PORT_BASES[3]: return 3;
        default: return -1;
        }
    }
    uint8_t uart_in(int com, int offset) {
        uint8_t v = uart[com].read(offset);
        // Polling the line's status is waiting for the line (the call counted as a wait): its
        // time goes on meanwhile. There is no change to watch for: input and the devices'
        // events wake the machine.
        if (offset == UART_LSR || offset == UART_MSR) clock.advance(LINE_STATUS_READ_STEP_US);
        return v;
    }
    uint8_t crt_status();
};

// The heartbeat is inline: a machine call's kind is mostly known where it is made, and
// most calls find nothing to do but count.
[[gnu::always_inline]] inline void Machine::catch_up(Call kind) {
    ++calls;
    if (--calls_to_attention == 0 || signal_arrived()) [[unlikely]] attention();
    if (kind == Call::Release) clock.sync();
    // Most calls come within the same host clock read: nothing has moved for the devices, and
    // host input is looked for only as time goes by.
    if (clock.now_us() != devices_at_us) time_moved();
    if (kind == Call::Look) {
        // neither a wait nor work
    } else if (kind == Call::Act) {
        if (in_wait_state) end_wait_state();
        if (clock.lead_us() > 0) [[unlikely]] settle_lead();
        last_act_us = clock.now_us();
    } else if (kind == Call::Inside) {
        // Not a wait, but nothing leaves the machine: a lead may stay.
        if (in_wait_state) end_wait_state();
    } else if (kind == Call::Status) {
        count_wait();
    } else {
        wait_call(kind);
    }
    after_call();
}

// A service call runs what its vector points at; most often one of the machine's own.
inline void Machine::run_vector(uint8_t vector, Regs* regs) {
    int index = 0;
    InterruptHandler handler = nullptr;
    switch (memory.resolve_vector(vector, &index, &handler)) {
    case VectorTarget::Program: {
        bool saved = interrupt_flag;
        interrupt_flag = false;
        handler();
        interrupt_flag = saved;
        break;
    }
    case VectorTarget::Builtin:
        builtin_service(index, regs);
        break;
    case VectorTarget::Fossil:
        if (regs) int14_fossil(*regs);
        break;
    case VectorTarget::Unknown:
        break;  // whatever is there, it returns at once
    }
}

// The one machine, made at its first use and never destroyed (the exit list may still use it).
inline Machine* the_machine = nullptr;
Machine& make_machine();
inline Machine& machine() {
    if (the_machine == nullptr) [[unlikely]] return make_machine();
    return *the_machine;
}

// Power-on, step by step: power_on() runs them in this order, each on the settings in m.config.
void lay_out_memory(Machine& m);             // the BIOS data area, the vectors, the ROM stubs
void reset_bios_data_area(Machine& m);       // part of the memory's layout
void reset_chips(Machine& m);                // the 8259s and the 8253 as the BIOS leaves them
std::vector<int> connect_lines(Machine& m);  // each port's line on its UART; the host's descriptors

// Shared by the services.
std::string dos_read_string(Machine& m, uint16_t segment, uint16_t offset, std::size_t max);

}  // namespace pc::host
