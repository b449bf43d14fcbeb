// What tests look at and drive: video memory, the cursor, the keyboard, the console, the
// in-memory lines, the clock and the devices' registers.
#include <algorithm>

#include "pc/host/console/bios_keys.h"
#include "pc/host/machine/machine_core.h"

namespace pc::host {

namespace {
const uint8_t* cell(int row, int column) {
    Machine& m = machine();
    if (row < 1 || row > 25 || column < 1 || column > 80) return nullptr;
    return m.memory.at(MemoryImage::linear(m.video_segment(), 0)) + ((row - 1) * 80 + (column - 1)) * 2;
}

MemoryHostLine* memory_host_line(int com) {
    if (com < 1 || com > 4) return nullptr;
    return dynamic_cast<MemoryHostLine*>(machine().lines[com - 1].get());
}
}  // namespace

uint8_t video_char(int row, int column) {
    const uint8_t* c = cell(row, column);
    return c ? c[0] : 0;
}

uint8_t video_attribute(int row, int column) {
    const uint8_t* c = cell(row, column);
    return c ? c[1] : 0;
}

std::string video_row(int row) {
    std::string s;
    for (int column = 1; column <= 80; ++column) s.push_back(static_cast<char>(video_char(row, column)));
    return s;
}

int cursor_row() { return machine().memory.bda_byte(BDA_CURSOR_POS + 1) + 1; }
int cursor_column() { return machine().memory.bda_byte(BDA_CURSOR_POS) + 1; }
bool cursor_visible() { return (machine().memory.bda_byte(BDA_CURSOR_START) & 0x20) == 0; }

void press_key(uint16_t bios_code) { machine().keys.push_back(bios_code); }

void type_text(std::string_view text) {
    for (char c : text) {
        uint16_t code;
        if (c == '\r' || c == '\n') code = KEY_CODE_ENTER;
        else code = bios_code_for_char(static_cast<uint8_t>(c));
        if (code) press_key(code);
    }
}

void press_key_at_ms(uint64_t machine_ms, uint16_t bios_code) {
    Machine& m = machine();
    uint64_t at = machine_ms * 1000;
    auto later = std::find_if(m.timed_keys.begin(), m.timed_keys.end(),
                              [&](const auto& k) { return k.first > at; });
    m.timed_keys.insert(later, {at, bios_code});
    m.advance_devices();
}

std::size_t keys_queued() { return machine().keys.size(); }

std::string console_output() { return machine().console_capture; }
void clear_console_output() { machine().console_capture.clear(); }

void console_input(std::string_view text) {
    Machine& m = machine();
    for (char c : text) {
        if (c == '\n') {
            if (!m.console_partial.empty() && m.console_partial.back() == '\r') m.console_partial.pop_back();
            m.console_lines.push_back(m.console_partial);
            m.console_partial.clear();
        } else {
            m.console_partial.push_back(c);
        }
    }
}

void console_input_end() { machine().console_input_ended = true; }

void MemoryLine::send(std::string_view bytes) {
    if (auto* l = memory_host_line(com)) l->send(std::string(bytes));
}
void MemoryLine::send_at_ms(uint64_t machine_ms, std::string_view bytes) {
    Machine& m = machine();
    const uint64_t at = machine_ms * 1000;
    auto later = std::find_if(m.timed_sends.begin(), m.timed_sends.end(),
                              [&](const Machine::TimedSend& s) { return s.at_us > at; });
    m.timed_sends.insert(later, {at, com, std::string(bytes)});
    m.advance_devices();
}
std::string MemoryLine::take_received() {
    auto* l = memory_host_line(com);
    return l ? l->take_received() : std::string();
}
void MemoryLine::set_carrier(bool present) {
    if (auto* l = memory_host_line(com)) l->set_carrier(present);
}
void MemoryLine::set_cts(bool ready) {
    if (auto* l = memory_host_line(com)) l->set_cts(ready);
}
void MemoryLine::hang_up_on_dtr_drop(bool on) {
    if (auto* l = memory_host_line(com)) l->set_hang_up_on_dtr_drop(on);
}
bool MemoryLine::dtr() const {
    auto* l = memory_host_line(com);
    return l && l->dtr();
}
bool MemoryLine::rts() const {
    auto* l = memory_host_line(com);
    return l && l->rts();
}

MemoryLine memory_line(int com) {
    MemoryLine line;
    line.com = com;
    return line;
}

uint64_t clock_ms() { return machine().clock.now_us() / 1000; }
uint64_t clock_lead_us() { return machine().clock.lead_us(); }

void advance_clock_ms(uint64_t ms) {
    Machine& m = machine();
    m.clock.advance(ms * 1000);
    m.update_bios_clock();
    m.advance_devices();
}

uint8_t pic_mask(int controller) { return machine().pic[controller & 1].mask(); }
uint8_t pic_in_service(int controller) { return machine().pic[controller & 1].in_service(); }
uint8_t pic_requests(int controller) { return machine().pic[controller & 1].requests(); }

uint8_t uart_register(int com, int offset) {
    if (com < 1 || com > 4) return 0xFF;
    return machine().uart[com - 1].peek(offset);
}

uint8_t uart_fifo_control(int com) {
    if (com < 1 || com > 4) return 0;
    return machine().uart[com - 1].fifo_control();
}

uint16_t uart_divisor(int com) {
    if (com < 1 || com > 4) return 0;
    return machine().uart[com - 1].divisor();
}

bool interrupt_flag() { return machine().interrupt_flag; }

bool video_in_use() { return machine().video_written; }

uint64_t machine_calls() { return machine().calls; }
void terminate_at_call(uint64_t call) {
    machine().terminate_call = call;
    machine().calls_to_attention = 1;  // the next call counts down to it
}

}  // namespace pc::host
