// Far memory and the interrupt vectors, as the program reaches them.
#include "pc/memory.h"

#include "pc/host/machine/machine_core.h"

namespace pc {

using host::Call;
using host::machine;
using host::MemoryImage;

namespace {
// The tick count and the midnight flag: reading them is reading a clock.
bool is_tick_area(uint32_t at) { return at >= 0x46C && at <= 0x470; }
bool is_video(uint32_t at) { return at >= 0xB0000 && at < 0xC0000; }
}  // namespace

uint8_t peekb(uint16_t segment, uint16_t offset) {
    auto& m = machine();
    uint32_t at = MemoryImage::linear(segment, offset);
    m.catch_up(is_tick_area(at) ? Call::Clock : Call::Look);
    uint8_t v = m.memory.byte(at);
    if (is_tick_area(at)) m.after_clock_read(host::CLOCK_READ_STEP_US, host::ClockSource::Tick);
    return v;
}

uint16_t peekw(uint16_t segment, uint16_t offset) {
    auto& m = machine();
    uint32_t at = MemoryImage::linear(segment, offset);
    m.catch_up(is_tick_area(at) || is_tick_area(at + 1) ? Call::Clock : Call::Look);
    uint16_t v = m.memory.word(at);
    if (is_tick_area(at) || is_tick_area(at + 1)) m.after_clock_read(host::CLOCK_READ_STEP_US, host::ClockSource::Tick);
    return v;
}

void pokeb(uint16_t segment, uint16_t offset, uint8_t value) {
    auto& m = machine();
    m.catch_up(Call::Act);
    uint32_t at = MemoryImage::linear(segment, offset);
    m.memory.set_byte(at, value);
    if (is_video(at)) m.note_video_write();
}

void pokew(uint16_t segment, uint16_t offset, uint16_t value) {
    auto& m = machine();
    m.catch_up(Call::Act);
    uint32_t at = MemoryImage::linear(segment, offset);
    m.memory.set_word(at, value);
    if (is_video(at)) m.note_video_write();
}

uint8_t* far_pointer(uint16_t segment, uint16_t offset) {
    auto& m = machine();
    m.catch_up(Call::Act);
    return m.memory.at(MemoryImage::linear(segment, offset));
}

FarAddress getvect(uint8_t number) {
    auto& m = machine();
    m.catch_up(Call::Look);
    return m.memory.vector(number);
}

void setvect(uint8_t number, InterruptHandler handler) {
    auto& m = machine();
    m.catch_up(Call::Act);
    m.memory.set_vector(number, m.memory.handler_address(handler));
}

void setvect(uint8_t number, FarAddress saved) {
    auto& m = machine();
    m.catch_up(Call::Act);
    m.memory.set_vector(number, saved);
}

}  // namespace pc
