// The heartbeat of every machine call: the clock and the devices catch up, host input is
// looked for, and a program that waits sleeps until what it waits for could change.
#include "pc/host/machine/machine_core.h"

#include <algorithm>
#include <ctime>

namespace pc::host {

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

void Machine::deliver_timed_input() {
    while (!timed_keys.empty() && timed_keys.front().first <= clock.now_us()) {
        if (keys.size() < BIOS_KEY_BUFFER) keys.push_back(timed_keys.front().second);
        timed_keys.pop_front();
    }
    while (!timed_sends.empty() && timed_sends.front().at_us <= clock.now_us()) {
        const TimedSend send = std::move(timed_sends.front());
        timed_sends.pop_front();
        memory_line(send.com).send(send.bytes);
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
    waits.clear();
    for (auto& line : lines)
        if (line) line->add_waits(waits);
    int key_fd = console.key_fd() >= 0 && keys.size() < BIOS_KEY_BUFFER ? console.key_fd() : -1;
    if (key_fd >= 0) waits.push_back({key_fd, true, false});
    ++sleeps;
    int ready = os::wait_for(waits, deadline_us - now);
    clock.sync_after_sleep();
    update_bios_clock();
    advance_devices();
    last_host_poll_us = clock.host_us();
    if (ready <= 0) return false;
    bool keys_ready = key_fd >= 0 && waits.back().ready;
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

}  // namespace pc::host
