// Real-mode memory from protected mode: the first megabyte through DJGPP's selector for it,
// direct pointers into it for video memory, and the interrupt vectors, whose handlers the
// DPMI host calls in protected mode.
#include <dpmi.h>
#include <go32.h>
#include <sys/farptr.h>
#include <sys/nearptr.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "pc/dos/interrupt_bridge.h"
#include "pc/memory.h"

// The program's own image, from its first instruction to the end of its uninitialised data,
// as the linker names it. An interrupt may come while the DPMI host has paged any of it out.
extern char image_start[] asm("start");
extern char image_code_end[] asm("etext");
extern char image_end[] asm("end");

namespace pc {
namespace {

uint32_t linear(uint16_t segment, uint16_t offset) {
    return (static_cast<uint32_t>(segment) << 4) + offset;
}

}  // namespace

uint8_t peekb(uint16_t segment, uint16_t offset) {
    return _farpeekb(_dos_ds, linear(segment, offset));
}

uint16_t peekw(uint16_t segment, uint16_t offset) {
    return _farpeekw(_dos_ds, linear(segment, offset));
}

void pokeb(uint16_t segment, uint16_t offset, uint8_t value) {
    _farpokeb(_dos_ds, linear(segment, offset), value);
}

void pokew(uint16_t segment, uint16_t offset, uint16_t value) {
    _farpokew(_dos_ds, linear(segment, offset), value);
}

// A plain pointer into the first megabyte needs the data segment to reach it: the near pointer
// service widens its limit once, the first time one is asked for. The base is fixed for the
// program's life (its heap never moves the segment: see dos_main.cpp).
uint8_t* far_pointer(uint16_t segment, uint16_t offset) {
    static const bool near_pointers = __djgpp_nearptr_enable() != 0;
    if (!near_pointers) {
        std::fputs("This DPMI host refuses direct access to video memory\n", stderr);
        std::exit(1);
    }
    return reinterpret_cast<uint8_t*>(linear(segment, offset) + __djgpp_conventional_base);
}

// A vector the kit hooks keeps what the DPMI host and DOS had, both the protected-mode handler
// (which for a hardware interrupt reflects it to real mode) and the real-mode vector, so that
// putting back the saved vector puts back both.
namespace {

struct Hook {
    InterruptHandler handler = nullptr;  // the kit's, while installed
    _go32_dpmi_seginfo wrapper{};        // its DPMI entry: saves registers, calls it, IRET
    _go32_dpmi_seginfo original_pm{};
    FarAddress original_rm;
    bool saved = false;                  // original_* hold what was there first
};

std::array<Hook, 256> hooks;
bool image_locked = false;

// Handlers of the program have no real-mode address: each gets a far address of its own
// inside the vector table, where no real handler can be, so that getvect gives back a value
// that setvect recognises.
std::array<InterruptHandler, 64> known_handlers{};

FarAddress handler_address(InterruptHandler handler) {
    std::size_t slot = 0;
    while (slot < known_handlers.size() && known_handlers[slot] != nullptr &&
           known_handlers[slot] != handler)
        ++slot;
    if (slot == known_handlers.size()) return {0x0000, 0x0000};
    known_handlers[slot] = handler;
    return {0x0000, static_cast<uint16_t>((slot + 1) * 4)};
}

InterruptHandler handler_at(FarAddress address) {
    if (address.segment != 0x0000 || address.offset % 4 != 0 || address.offset == 0) return nullptr;
    const std::size_t slot = address.offset / 4 - 1;
    return slot < known_handlers.size() ? known_handlers[slot] : nullptr;
}

FarAddress real_mode_vector(uint8_t number) {
    __dpmi_raddr address{};
    __dpmi_get_real_mode_interrupt_vector(number, &address);
    return {address.segment, address.offset16};
}

// An interrupt handler, and everything it touches, must never be paged out: the whole image
// is locked, code and data with the uninitialised data.
void lock_image() {
    if (image_locked) return;
    _go32_dpmi_lock_code(image_start, static_cast<unsigned long>(image_code_end - image_start));
    _go32_dpmi_lock_data(image_code_end, static_cast<unsigned long>(image_end - image_code_end));
    image_locked = true;
}

void remove_handler(uint8_t number) {
    Hook& hook = hooks[number];
    if (hook.handler == nullptr) return;
    _go32_dpmi_set_protected_mode_interrupt_vector(number, &hook.original_pm);
    _go32_dpmi_free_iret_wrapper(&hook.wrapper);
    hook.handler = nullptr;
}

}  // namespace

FarAddress getvect(uint8_t number) {
    if (hooks[number].handler != nullptr) return handler_address(hooks[number].handler);
    return real_mode_vector(number);
}

void setvect(uint8_t number, InterruptHandler handler) {
    Hook& hook = hooks[number];
    if (hook.handler == handler) return;
    remove_handler(number);
    if (!hook.saved) {
        _go32_dpmi_get_protected_mode_interrupt_vector(number, &hook.original_pm);
        hook.original_rm = real_mode_vector(number);
        hook.saved = true;
    }
    lock_image();
    hook.wrapper = {};
    hook.wrapper.pm_offset = reinterpret_cast<unsigned long>(handler);
    hook.wrapper.pm_selector = static_cast<unsigned short>(_go32_my_cs());
    if (_go32_dpmi_allocate_iret_wrapper(&hook.wrapper) != 0) return;  // the vector stays
    _go32_dpmi_set_protected_mode_interrupt_vector(number, &hook.wrapper);
    hook.handler = handler;
}

void setvect(uint8_t number, FarAddress saved) {
    if (InterruptHandler handler = handler_at(saved)) {
        setvect(number, handler);
        return;
    }
    remove_handler(number);
    // The DPMI host's own handler reflects the interrupt to whatever real-mode vector is set.
    __dpmi_raddr address{};
    address.segment = saved.segment;
    address.offset16 = saved.offset;
    __dpmi_set_real_mode_interrupt_vector(number, &address);
}

namespace dos {

InterruptHandler handler_on(uint8_t number) { return hooks[number].handler; }

void restore_vectors() {
    for (int number = 0; number < 256; ++number) {
        Hook& hook = hooks[static_cast<std::size_t>(number)];
        if (!hook.saved) continue;
        remove_handler(static_cast<uint8_t>(number));
        setvect(static_cast<uint8_t>(number), hook.original_rm);
    }
}

}  // namespace dos
}  // namespace pc
