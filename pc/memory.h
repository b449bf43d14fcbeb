// Real-mode memory: the first megabyte with its vector table, BIOS data area and video memory.
#pragma once
#include <cstdint>

namespace pc {

struct FarAddress {
    uint16_t segment = 0;
    uint16_t offset = 0;
    friend bool operator==(const FarAddress&, const FarAddress&) = default;
};

uint8_t peekb(uint16_t segment, uint16_t offset);
uint16_t peekw(uint16_t segment, uint16_t offset);  // low byte first
void pokeb(uint16_t segment, uint16_t offset, uint8_t value);
void pokew(uint16_t segment, uint16_t offset, uint16_t value);

// Direct access to a segment's bytes (video memory): 64 KiB from segment:offset are
// addressable. Writes through it are seen by the machine at its next call.
uint8_t* far_pointer(uint16_t segment, uint16_t offset);

// Interrupt handlers of the program are plain functions; the machine gives each one a far
// address of its own when it is installed, so a saved vector can be put back unchanged.
using InterruptHandler = void (*)();

FarAddress getvect(uint8_t number);
void setvect(uint8_t number, InterruptHandler handler);
void setvect(uint8_t number, FarAddress saved);

// BIOS data area, segment 0040h.
inline constexpr uint16_t BIOS_DATA_SEGMENT = 0x0040;
inline constexpr uint16_t BDA_CRT_MODE_CONTROL = 0x0065;  // last value written to 3D8h
inline constexpr uint16_t BDA_TICK_COUNT = 0x006C;        // 32-bit, 18.2 per second

}  // namespace pc
