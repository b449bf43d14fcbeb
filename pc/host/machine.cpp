// Power, the heartbeat of every machine call, waiting, and interrupt delivery.
#include "pc/host/machine_core.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "pc/fossil.h"
#include "pc/host/host_signals.h"
#include "pc/host/line_setup.h"

namespace pc::host {

namespace {

bool exiting = false;
bool dump_hook_registered = false;

// Its destructor runs as soon as exit() begins, before any function of the exit list: from then
// on the program is ending, and a SIGTERM has nothing left to end (a second exit from inside an
// exit handler would cut that handler off, the door's closing steps with it).
struct EndOfProgram {
    ~EndOfProgram() { exiting = true; }
};
thread_local EndOfProgram end_of_program;

// A death test's child ends with std::exit; what its program wrote to the console is copied
// to standard error so the test can match it.
void dump_console_in_forked_child() {
    Machine& m = machine();
    if (m.config.host_process || m.owner_pid == 0 || m.owner_pid == getpid()) return;
    const std::string& text = m.console_capture;
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(2, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

// A line whose host side is a terminal (the caller on a pty or a serial device), where the
// terminal's keys could raise signals.
bool any_terminal_line(const Config& config) {
    for (const LineConfig& line : config.com) {
        if (line.kind == LineKind::Stdio && (isatty(0) || isatty(1))) return true;
        if ((line.kind == LineKind::Descriptor || line.kind == LineKind::Serial) &&
            line.descriptor >= 0 && isatty(line.descriptor))
            return true;
    }
    return false;
}

}  // namespace

Config test_config(const std::string& host_root) {
    Config c;
    for (std::string& root : c.drive_root) root.clear();
    c.drive_root[2] = host_root;
    c.current_drive = 2;
    c.current_directory = "";
    c.console = ConsoleKind::None;
    c.clock = ClockKind::Virtual;
    return c;
}

void power_on(const Config& config) {
    Machine& m = machine();
    if (m.powered) power_off();
    m.config = config;
    m.owner_pid = getpid();
    exiting = false;
    (void)&end_of_program;   // constructed now, so that it is destroyed when exit() begins

    if (config.clock == ClockKind::Virtual) {
        CivilTime t;
        t.year = config.year;
        t.month = config.month;
        t.day = config.day;
        t.hour = config.hour;
        t.minute = config.minute;
        t.second = config.second;
        m.clock.start_virtual(t);
    } else {
        m.clock.start_real();
        // Sleeps end when they should: a delay's end or a FIFO time-out is a deadline, and
        // the kernel's default slack of 50 us is a good part of a key's way back.
        prctl(PR_SET_TIMERSLACK, 1000UL);
    }

    // Before any line is made or read: a terminal line's bytes are the caller's from the start.
    if (config.host_process && any_terminal_line(config)) ignore_terminal_signals();

    m.memory.clear();
    reset_bios_data_area(m);
    for (int n = 0; n < 256; ++n)
        m.memory.set_vector(static_cast<uint8_t>(n), MemoryImage::builtin_address(static_cast<uint8_t>(n)));
    // Every built-in entry is an IRET in ROM. The FOSSIL's entry carries its signature.
    for (int n = 0; n < 256; ++n) {
        FarAddress a = MemoryImage::builtin_address(static_cast<uint8_t>(n));
        m.memory.set_byte(MemoryImage::linear(a.segment, a.offset), 0xCF);
    }
    uint32_t fossil = MemoryImage::linear(ROM_SEGMENT, FOSSIL_ENTRY);
    m.memory.set_byte(fossil, 0xEB);      // JMP SHORT over the header
    m.memory.set_byte(fossil + 1, 0x08);
    m.memory.set_word(fossil + FOSSIL_SIGNATURE_OFFSET, FOSSIL_SIGNATURE);
    m.memory.set_byte(fossil + 8, FOSSIL_HIGHEST_FUNCTION);
    m.memory.set_byte(fossil + 10, 0xCF);
    if (config.fossil) m.memory.set_vector(SERIAL_INTERRUPT, {ROM_SEGMENT, FOSSIL_ENTRY});

    m.pic[0].reset(0x08);
    m.pic[1].reset(0x70);
    m.pic[0].write(1, 0xB8);  // as the BIOS leaves it: timer, keyboard, cascade, floppy
    m.pic[1].write(1, 0xFF);
    m.pit.reset();

    std::vector<int> line_fds;
    for (int i = 0; i < 4; ++i) {
        m.lines[i] = make_host_line(config.com[i], "QUILLO_COM" + std::to_string(i + 1), config.host_process);
        m.uart[i].attach(m.lines[i].get());
        m.uart[i].reset();
        m.fossil[i] = FossilPort{};
        static constexpr int STANDARD_IRQ[4] = {4, 3, 4, 3};
        m.uart_irq[i] = config.com[i].irq > 0 && config.com[i].irq < 16 ? config.com[i].irq : STANDARD_IRQ[i];
        if (config.com[i].kind == LineKind::Stdio) {
            line_fds.push_back(0);
            line_fds.push_back(1);
        } else if (config.com[i].kind == LineKind::Descriptor || config.com[i].kind == LineKind::Serial) {
            line_fds.push_back(config.com[i].descriptor);
        }
    }

    m.wire_interrupts();

    m.interrupt_flag = true;
    m.interrupt_depth = 0;
    m.keys.clear();
    m.timed_keys.clear();
    m.video_written = false;
    m.drawn.reset();
    m.console_capture.clear();
    m.console_lines.clear();
    m.console_partial.clear();
    m.console_input_ended = false;
    m.drives.reset(config.drive_root, config.current_drive, config.current_directory);
    m.calls = 0;
    m.last_host_poll_us = 0;
    m.last_draw_us = 0;
    m.last_act_us = 0;
    m.end_wait_state();
    for (uint64_t& at : m.source_change_us) at = NEVER_US;
    m.sleeps = 0;
    m.devices_at_us = NEVER_US;
    m.in_catch_up = false;
    m.terminate_call = 0;
    m.calls_to_attention = 1;
    m.next_virtual_poll_call = VIRTUAL_POLL_CALLS;
    m.clock_was_set();
    m.update_bios_clock();

    ConsoleSetup setup;
    setup.want_terminal = config.console == ConsoleKind::Terminal;
    setup.host_process = config.host_process;
    setup.line_fds = line_fds;
    m.console.start(setup);

    if (config.host_process) {
        install_signal_handlers();
    } else {
        // Writing to a pipe whose reader has gone must not kill a test process.
        struct sigaction old{};
        sigaction(SIGPIPE, nullptr, &old);
        if (old.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
    }
    if (!dump_hook_registered) {
        dump_hook_registered = true;
        std::atexit(dump_console_in_forked_child);
    }
    m.powered = true;
}

void power_off() {
    Machine& m = machine();
    if (!m.powered) return;
    m.powered = false;
    bool owner = m.owner_pid == getpid();
    for (int i = 0; i < 4; ++i) {
        if (!m.lines[i]) continue;
        if (owner) {
            m.lines[i]->service();
            m.lines[i]->drain(1000);
            m.lines[i]->close();
        }
        m.uart[i].attach(nullptr);
        if (!owner) m.lines[i].release();  // a forked child leaves the parent's line alone
        m.lines[i].reset();
    }
    m.console.stop();
    if (m.config.host_process && owner) restore_signal_handlers();
}

// ---- The heartbeat ----

void Machine::refresh_bios_clock() {
    uint32_t ticks = clock.ticks_since_midnight();
    // The local time span this tick covers, so that the next calls need not divide again.
    int64_t day_start = clock.day_number() * US_PER_DAY;
    auto edge = [](uint64_t t) { return static_cast<int64_t>(tick_start_us(t)); };
    tick_from_us = day_start + edge(ticks);
    tick_until_us = ticks + 1 >= TICKS_PER_DAY ? day_start + US_PER_DAY : day_start + edge(ticks + 1);
    if (tick_from_us > clock.local_us()) tick_from_us = clock.local_us();
    if (ticks != shown_ticks) {
        memory.set_bda_word(0x6C, static_cast<uint16_t>(ticks));
        memory.set_bda_word(0x6E, static_cast<uint16_t>(ticks >> 16));
        shown_ticks = ticks;
        int64_t day = clock.day_number();
        if (day != shown_day) {
            if (day > shown_day) memory.set_bda_byte(BDA_MIDNIGHT, 1);
            shown_day = day;
        }
    }
}

void Machine::set_irq_source(int irq, int source, bool level) {
    uint8_t bit = static_cast<uint8_t>(1u << source);
    uint8_t was = irq_sources[irq];
    irq_sources[irq] = level ? static_cast<uint8_t>(was | bit) : static_cast<uint8_t>(was & ~bit);
    bool high = irq_sources[irq] != 0;
    if (high != (was != 0)) pic[irq / 8].set_input(irq % 8, high);
}

namespace {
constexpr int SLAVE_SOURCE = 4;
void uart_irq_changed(void* board, int com, bool level) {
    auto* m = static_cast<Machine*>(board);
    m->set_irq_source(m->uart_irq[com], com, level);
}
void slave_int_changed(void* board, int, bool level) {
    static_cast<Machine*>(board)->set_irq_source(2, SLAVE_SOURCE, level);
}
}  // namespace

// The board's wiring: each UART's output to its interrupt line, the slave's INT to the
// master's IR2. From here on every chip raises and lowers its own line.
void Machine::wire_interrupts() {
    for (uint8_t& sources : irq_sources) sources = 0;
    pic[1].int_pin().connect(slave_int_changed, this, 0);
    for (int i = 0; i < 4; ++i) uart[i].irq().connect(uart_irq_changed, this, i);
}

void Machine::press_timed_keys() {
    while (!timed_keys.empty() && timed_keys.front().first <= clock.now_us()) {
        if (keys.size() < BIOS_KEY_BUFFER) keys.push_back(timed_keys.front().second);
        timed_keys.pop_front();
    }
}

void Machine::after_clock_read(uint64_t step, ClockSource source) {
    in_wait_state = true;
    if (clock.is_virtual()) {
        clock.advance(step);
        return;
    }
    uint64_t now = clock.now_us();
    int64_t local = clock.local_us();
    // DOS's clock moves on at its ticks: a unit of its time (a second, a day) changes at the
    // first tick at or after the local time reaches the unit's end.
    auto dos_unit_change = [&](int64_t unit) {
        int64_t dos = clock.dos_local_us();
        int64_t into = dos % unit;
        if (into < 0) into += unit;
        int64_t to_end = dos - into + unit - local;  // 0 or less: the end is passed, the next tick
        return clock.dos_tick_from_us(now + static_cast<uint64_t>(std::max<int64_t>(to_end, 1)));
    };
    // When the value just read next differs; DOS time at its next tick and by the second.
    uint64_t at = NEVER_US, second = NEVER_US;
    switch (source) {
    case ClockSource::Keyboard: return;  // input wakes the machine
    case ClockSource::Tick: at = now + static_cast<uint64_t>(tick_until_us - local); break;
    case ClockSource::DosTime:
        at = clock.next_dos_tick_us();
        second = dos_unit_change(1'000'000);
        break;
    case ClockSource::DosDate: at = dos_unit_change(US_PER_DAY); break;
    case ClockSource::Counter:
    case ClockSource::Retrace: at = now + COUNTER_WATCH_US; break;
    }
    auto bit = static_cast<uint8_t>(1u << static_cast<int>(source));
    uint64_t& last_change = source_change_us[static_cast<std::size_t>(source)];
    bool changed = now >= last_change;
    last_change = at;
    if (source == ClockSource::DosTime) {
        watch_time_second_us = std::min(watch_time_second_us, second);
        watch_time_fine_us = std::min(watch_time_fine_us, at);
    } else {
        watch_us = std::min(watch_us, at);
    }
    busy_sources |= bit;
    // A busy-wait that reads a source again has gone round its loop once. It can see
    // nothing new before the earliest change of what it read in this pass and the one
    // before (a pass may have begun in the middle of the loop).
    if (!(pass_sources & bit)) {
        pass_sources |= bit;
        pass_saw_change |= changed;
        return;
    }
    quiet_passes = pass_saw_change || changed ? 0 : quiet_passes + 1;
    pass_saw_change = false;
    uint64_t until = std::min({watch_us, watch_time_fine_us, previous_pass_until});
    previous_pass_until = std::min(watch_us, watch_time_fine_us);
    previous_pass_second_us = std::min(watch_us, watch_time_second_us);
    // This read begins the next pass.
    pass_sources = bit;
    watch_us = source == ClockSource::DosTime ? NEVER_US : at;
    watch_time_fine_us = source == ClockSource::DosTime ? at : NEVER_US;
    watch_time_second_us = second;
    // The jump comes with the loop's next clock read, and only once two passes in a row saw
    // nothing change: a loop that has just seen its change may be ending, and the reads
    // after it are then the program's own (a pause's key check after a frame's delay, a
    // read or two of the time of day), whose time must not jump.
    if (busy_calls > BUSY_WAIT_CALLS && quiet_passes >= QUIET_PASSES_BEFORE_A_JUMP)
        pending_jump_us = until;
}

Machine& make_machine() {
    the_machine = new Machine;
    return *the_machine;
}

void Machine::attention() {
    if (calls_to_attention <= 0) {
        uint64_t next = CALLS_PER_CLOCK_READ;
        if (terminate_call > calls && terminate_call - calls < next) next = terminate_call - calls;
        calls_to_attention = static_cast<int>(next);
        clock.sync();
        if (clock.is_virtual() && calls >= next_virtual_poll_call) {
            next_virtual_poll_call = calls + VIRTUAL_POLL_CALLS;
            poll_host();
        }
    }
    take_signals();
}

void Machine::take_signals() {
    if (calls == terminate_call && !exiting) {
        exiting = true;
        std::exit(128 + SIGTERM);
    }
    if (!signal_arrived()) return;
    if (termination_requested() && !exiting && owner_pid == getpid()) {
        exiting = true;
        std::exit(128 + SIGTERM);
    }
    if (take_hang_up()) {
        // A program that watches a line with a caller on it sees the carrier go; for one that
        // watches none (a local visit), the hang-up is the end of the visit all the same.
        bool caller_watched = false;
        for (int i = 0; i < 4; ++i) {
            if (!lines[i]) continue;
            if (lines[i]->carrier() && port_in_use(i)) caller_watched = true;
            lines[i]->host_hang_up();
        }
        // A wait that sleeps until something changes has just seen a change.
        busy_calls = 0;
        if (!caller_watched && !exiting && owner_pid == getpid()) {
            exiting = true;
            std::exit(0);
        }
    }
}

bool Machine::port_in_use(int com) const {
    if (fossil[com].active) return true;
    // The UART's interrupt gated onto the bus, or any of its interrupts enabled.
    return (uart[com].peek(UART_MCR) & UART_MCR_OUT2) != 0 || uart[com].peek(UART_IER) != 0;
}

void Machine::time_moved() {
    update_bios_clock();
    advance_devices();
    // The virtual clock's calls look for host input by their count (attention()).
    if (!clock.is_virtual() && clock.host_us() - last_host_poll_us >= HOST_POLL_INTERVAL_US) poll_host();
}

void Machine::poll_host() {
    if (in_catch_up) return;
    in_catch_up = true;
    service_host(false);
    in_catch_up = false;
}

void Machine::end_wait_state() {
    busy_calls = 0;
    pending_jump_us = NEVER_US;
    pass_sources = busy_sources = 0;
    pass_saw_change = false;
    quiet_passes = 0;
    previous_pass_until = previous_pass_second_us = NEVER_US;
    watch_us = watch_time_fine_us = watch_time_second_us = NEVER_US;
    in_wait_state = false;
}

void Machine::wait_call(Call kind) {
    if (kind == Call::Release) {
        in_wait_state = true;
        busy_calls = 0;
        pending_jump_us = NEVER_US;
        busy_sources = 0;  // the watches are the release's to use
        return;
    }
    if (kind == Call::Clock && pending_jump_us != NEVER_US) {
        uint64_t until = pending_jump_us;
        pending_jump_us = NEVER_US;
        jump_to(until);
    }
    count_wait();
}

void Machine::jump_to(uint64_t until) {
    // The program's time jumps to the change at once; the host sleeps the lead off in steps
    // of LEAD_LIMIT_US (at once for input), and whole before the program next does anything.
    until = std::min(until, next_device_event_us());
    uint64_t now = clock.now_us();
    if (until <= now || until == NEVER_US) return;
    clock.lead_by(until - now);
    update_bios_clock();
    advance_devices();
    if (clock.lead_us() >= LEAD_LIMIT_US) host_sleep(clock.now_us());
}

void Machine::settle_lead() {
    for (int i = 0; i < 1000 && clock.lead_us() > 0; ++i) host_sleep(clock.now_us());
}

bool Machine::service_host(bool draw_now) {
    bool input = false;
    last_host_poll_us = clock.host_us();
    for (auto& line : lines)
        if (line && line->service()) input = true;
    if (console.screen_active() && keys.size() < BIOS_KEY_BUFFER &&
        console.read_keys(keys, BIOS_KEY_BUFFER))
        input = true;
    if (!video_written && video_changed_since_power_on()) note_video_write();
    if (console.screen_active()) {
        uint64_t now = clock.is_virtual() ? host_monotonic_us() : clock.host_us();
        if (draw_now || console.needs_full_redraw() || now - last_draw_us >= DRAW_INTERVAL_US) {
            draw_screen(false);
            last_draw_us = now;
        }
    }
    if (input) busy_calls = 0;
    return input;
}

void Machine::draw_before_sleep(uint64_t& deadline_us) {
    // A program that drew its first screen just before it waits: the terminal becomes the
    // PC's screen now, not at the end of the wait.
    if (!video_written && video_changed_since_power_on()) note_video_write();
    if (!console.screen_active()) return;
    uint64_t now = clock.is_virtual() ? host_monotonic_us() : clock.host_us();
    if (now - last_draw_us >= DRAW_INTERVAL_US || console.needs_full_redraw()) {
        draw_screen(false);
        last_draw_us = now;
    } else if (!clock.is_virtual() && screen_changed()) {
        deadline_us = std::min(deadline_us, last_draw_us + DRAW_INTERVAL_US);
    }
}

bool Machine::host_sleep(uint64_t deadline_us) {
    // Until the host's time reaches the deadline: a lead the machine's time has is slept off.
    if (!clock.is_virtual()) {
        // The host's time since the clock was last read counts: a sleep measured from a time
        // some calls old would be too long, and a lead the host has caught up with is gone
        // (else a wait for it to go would find its deadline passed and the lead still there).
        clock.sync_after_sleep();
        update_bios_clock();
        advance_devices();
    }
    deadline_us = std::min(deadline_us, next_device_event_us());
    if (console.key_pending()) deadline_us = std::min(deadline_us, clock.now_us() + 10'000);
    uint64_t now = clock.host_us();
    for (auto& line : lines)
        if (line && line->look_again_us()) deadline_us = std::min(deadline_us, now + line->look_again_us());
    if (deadline_us <= now) return false;
    draw_before_sleep(deadline_us);
    // What the program sent leaves first, so that the sleep need not wake to send it.
    for (auto& line : lines)
        if (line && line->tx_pending() > 0) line->send_pending();
    poll_fds.clear();
    for (auto& line : lines)
        if (line) line->add_poll_fds(poll_fds);
    int key_fd = console.key_fd() >= 0 && keys.size() < BIOS_KEY_BUFFER ? console.key_fd() : -1;
    if (key_fd >= 0) poll_fds.push_back({key_fd, POLLIN, 0});
    uint64_t wait = deadline_us - now;
    timespec ts{static_cast<time_t>(wait / 1'000'000), static_cast<long>(wait % 1'000'000) * 1000};
    ++sleeps;
    int ready = ppoll(poll_fds.data(), poll_fds.size(), &ts, nullptr);
    clock.sync_after_sleep();
    update_bios_clock();
    advance_devices();
    last_host_poll_us = clock.host_us();
    if (ready <= 0) return false;
    bool keys_ready = key_fd >= 0 && poll_fds.back().revents != 0;
    bool input = false;
    for (auto& line : lines)
        if (line && line->service()) input = true;
    if (keys_ready && console.read_keys(keys, BIOS_KEY_BUFFER)) input = true;
    if (input) busy_calls = 0;
    return true;
}

void Machine::wait_host(uint64_t longest_us, uint64_t step_us) {
    busy_calls = 0;
    if (clock.is_virtual()) {
        uint64_t now = clock.now_us(), next = next_device_event_us();
        if (next > now && next - now < step_us) step_us = next - now;
        clock.advance(step_us ? step_us : 1);
        update_bios_clock();
        advance_devices();
        service_host(true);
        return;
    }
    if (service_host(true)) return;
    host_sleep(clock.now_us() + longest_us);
}

void Machine::release_time_slice() {
    // Until the program could next see something change: input, a device's event, or a
    // clock it read since its last sleep, the DOS time by the second once it has been waiting
    // for a while with nothing done.
    uint64_t now = clock.now_us();
    bool waiting_long = now - last_act_us >= IDLE_WATCH_US;
    uint64_t until = waiting_long
                         ? std::min({watch_us, watch_time_second_us, previous_pass_second_us})
                         : std::min({watch_us, watch_time_fine_us, previous_pass_until});
    watch_us = watch_time_fine_us = watch_time_second_us = NEVER_US;
    previous_pass_until = previous_pass_second_us = NEVER_US;
    pass_sources = 0;
    pass_saw_change = false;
    quiet_passes = 0;
    uint64_t longest = until == NEVER_US || until <= now ? LONGEST_SLEEP_US : until - now;
    if (until != NEVER_US && until <= now) longest = 0;
    wait_host(std::min(longest, LONGEST_SLEEP_US), RELEASE_STEP_US);
}

// ---- Interrupts ----

void Machine::deliver_interrupts() {
    if (interrupt_depth >= 8) return;  // a handler that re-enables and never ends its pass
    while (interrupt_flag && pic[0].output()) {
        int line = pic[0].acknowledge();
        int vector;
        if (line == 2) {
            int slave_line = pic[1].acknowledge();
            vector = pic[1].vector_base() + slave_line;
        } else {
            vector = pic[0].vector_base() + line;
        }
        bool saved = interrupt_flag;
        interrupt_flag = false;  // INTA, then the CPU clears IF as for any interrupt
        ++interrupt_depth;
        run_vector(static_cast<uint8_t>(vector), nullptr);
        --interrupt_depth;
        interrupt_flag = saved;  // IRET
        if (interrupt_depth >= 8) break;
    }
}

void Machine::hardware_default(int vector) {
    // The BIOS's handler for an interrupt nobody claimed: mask the line, end the interrupt.
    int controller, line;
    if (vector >= 0x08 && vector < 0x10) {
        controller = 0;
        line = vector - 0x08;
    } else if (vector >= 0x70 && vector < 0x78) {
        controller = 1;
        line = vector - 0x70;
    } else {
        return;
    }
    if (!(pic[controller].in_service() & (1u << line))) return;  // a software INT
    pic[controller].write(1, static_cast<uint8_t>(pic[controller].mask() | (1u << line)));
    if (controller == 1) {
        pic[1].write(0, static_cast<uint8_t>(0x60 | line));
        pic[0].write(0, 0x62);
    } else {
        pic[0].write(0, static_cast<uint8_t>(0x60 | line));
    }
}

void Machine::builtin_service(int number, Regs* regs) {
    if (!regs) {
        hardware_default(number);
        return;
    }
    Regs& r = *regs;
    switch (number) {
    case 0x10: int10(r); break;
    case 0x14: int14_bios(r); break;
    case 0x15: int15(r); break;
    case 0x16: int16(r); break;
    case 0x1A: int1a(r); break;
    case 0x21: int21(r); break;
    case 0x2F: int2f(r); break;
    default: hardware_default(number); break;
    }
}

void reset_bios_data_area(Machine& m) {
    MemoryImage& mem = m.memory;
    for (int i = 0; i < 4; ++i)
        mem.set_bda_word(static_cast<uint16_t>(BDA_COM_BASES + 2 * i), COM_PORT_BASES[i]);
    bool mono = m.config.adapter == Adapter::Mono;
    // Equipment: four serial ports, initial video 80x25 colour or monochrome.
    mem.set_bda_word(BDA_EQUIPMENT, static_cast<uint16_t>((4 << 9) | (mono ? 0x30 : 0x20)));
    mem.set_bda_word(BDA_MEMORY_KB, 640);
    mem.set_bda_word(0x1A, 0x1E);  // keyboard buffer head and tail
    mem.set_bda_word(0x1C, 0x1E);
    mem.set_bda_word(0x80, 0x1E);
    mem.set_bda_word(0x82, 0x3E);
    m.set_video_mode(mono ? 7 : 3);
}

std::string dos_read_string(Machine& m, uint16_t segment, uint16_t offset, std::size_t max) {
    std::string s;
    uint32_t at = MemoryImage::linear(segment, offset);
    while (s.size() < max && at < MEMORY_SIZE) {
        uint8_t c = m.memory.byte(at++);
        if (c == 0) break;
        s.push_back(static_cast<char>(c));
    }
    return s;
}

}  // namespace pc::host
