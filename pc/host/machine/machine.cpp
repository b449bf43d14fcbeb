// Power on and off, step by step, and the program's end.
#include "pc/host/machine/machine_core.h"

#include <csignal>
#include <cstdlib>

#include "pc/host/os/host_os.h"
#include "pc/host/util/host_signals.h"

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
    if (m.config.host_process || m.owner_pid == 0 || m.owner_pid == os::process_id()) return;
    os::write_standard_error(m.console_capture);
}

// A line whose host side is a terminal (the caller on a pty or a serial device), where the
// terminal's keys could raise signals.
bool any_terminal_line(const Config& config) {
    for (const LineConfig& line : config.com) {
        if (line.kind == LineKind::Stdio && (os::is_terminal(0) || os::is_terminal(1))) return true;
        if ((line.kind == LineKind::Descriptor || line.kind == LineKind::Serial) &&
            os::is_terminal(line.descriptor))
            return true;
    }
    return false;
}

void start_clock(Machine& m, const Config& config) {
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
        // Sleeps end when they should: a delay's end or a FIFO time-out is a deadline.
        os::sleep_precisely();
    }
}

// The machine's own state, as it is before the program's first call.
void reset_machine_state(Machine& m) {
    const Config& config = m.config;
    m.interrupt_flag = true;
    m.interrupt_depth = 0;
    m.keys.clear();
    m.timed_keys.clear();
    m.timed_sends.clear();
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
}

void start_console(Machine& m, const std::vector<int>& line_fds) {
    const Config& config = m.config;
    ConsoleSetup setup;
    setup.want_terminal = config.console == ConsoleKind::Terminal;
    setup.host_process = config.host_process;
    setup.line_fds = line_fds;
    m.console.start(setup);
}

void take_over_signals(const Config& config) {
    if (config.host_process) {
        install_signal_handlers();
    } else {
        // Writing to a pipe whose reader has gone must not kill a test process.
        os::survive_lost_readers();
    }
    if (!dump_hook_registered) {
        dump_hook_registered = true;
        std::atexit(dump_console_in_forked_child);
    }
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
    m.owner_pid = os::process_id();
    exiting = false;
    (void)&end_of_program;   // constructed now, so that it is destroyed when exit() begins

    start_clock(m, config);
    // Before any line is made or read: a terminal line's bytes are the caller's from the start.
    if (config.host_process && any_terminal_line(config)) ignore_terminal_signals();
    lay_out_memory(m);
    reset_chips(m);
    std::vector<int> line_fds = connect_lines(m);
    m.wire_interrupts();
    reset_machine_state(m);
    start_console(m, line_fds);
    take_over_signals(config);
    m.powered = true;
}

void power_off() {
    Machine& m = machine();
    if (!m.powered) return;
    m.powered = false;
    bool owner = m.owner_pid == os::process_id();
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

Machine& make_machine() {
    the_machine = new Machine;
    return *the_machine;
}

// With the program's end, whose state it shares.
void Machine::take_signals() {
    if (calls == terminate_call && !exiting) {
        exiting = true;
        std::exit(128 + SIGTERM);
    }
    if (!signal_arrived()) return;
    if (termination_requested() && !exiting && owner_pid == os::process_id()) {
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
        if (!caller_watched && !exiting && owner_pid == os::process_id()) {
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
