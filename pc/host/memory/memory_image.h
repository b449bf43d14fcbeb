// The first megabyte (and the 64 KiB above it that segment:offset can reach) with the
// vector table, the BIOS data area, the ROM stubs the vectors point at, and video memory.
#pragma once
#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "pc/memory.h"

namespace pc::host {

inline constexpr uint32_t MEMORY_SIZE = 0x120000;  // FFFF:FFFF plus one segment of slack
inline constexpr uint16_t ROM_SEGMENT = 0xF000;
inline constexpr uint16_t ROM_STUBS = 0x1000;       // F000:1000 + 16 * n: built-in vector n
inline constexpr uint16_t FOSSIL_ENTRY = 0x0100;    // F000:0100: the FOSSIL's INT 14h entry
inline constexpr uint16_t HANDLER_SEGMENT = 0x1000; // program handlers get 1000:16*k

// BIOS data area offsets (segment 0040h).
inline constexpr uint16_t BDA_COM_BASES = 0x00;
inline constexpr uint16_t BDA_EQUIPMENT = 0x10;
inline constexpr uint16_t BDA_MEMORY_KB = 0x13;
inline constexpr uint16_t BDA_KEYBOARD_FLAGS = 0x17;
inline constexpr uint16_t BDA_VIDEO_MODE = 0x49;
inline constexpr uint16_t BDA_COLUMNS = 0x4A;
inline constexpr uint16_t BDA_PAGE_SIZE = 0x4C;
inline constexpr uint16_t BDA_PAGE_OFFSET = 0x4E;
inline constexpr uint16_t BDA_CURSOR_POS = 0x50;    // 8 pages: column, row
inline constexpr uint16_t BDA_CURSOR_END = 0x60;
inline constexpr uint16_t BDA_CURSOR_START = 0x61;
inline constexpr uint16_t BDA_ACTIVE_PAGE = 0x62;
inline constexpr uint16_t BDA_CRTC_PORT = 0x63;
inline constexpr uint16_t BDA_CRT_PALETTE = 0x66;
inline constexpr uint16_t BDA_MIDNIGHT = 0x70;
inline constexpr uint16_t BDA_ROWS = 0x84;
inline constexpr uint16_t BDA_CHAR_HEIGHT = 0x85;

enum class VectorTarget { Builtin, Fossil, Program, Unknown };

class MemoryImage {
public:
    // The bytes are a private mapping of the kernel's zero pages: a page the program never
    // touches costs no zeroing and no resident memory.
    MemoryImage();
    ~MemoryImage();
    MemoryImage(const MemoryImage&) = delete;
    MemoryImage& operator=(const MemoryImage&) = delete;
    // All zero again: the touched pages go back to the kernel, which is cheaper than writing
    // zeros over a megabyte, and on a fresh mapping costs next to nothing.
    void clear();

    static uint32_t linear(uint16_t segment, uint16_t offset) {
        return (static_cast<uint32_t>(segment) << 4) + offset;
    }
    uint8_t* at(uint32_t address) { return bytes_ + address; }
    uint8_t byte(uint32_t address) const { return bytes_[address]; }
    uint16_t word(uint32_t address) const {
        return static_cast<uint16_t>(bytes_[address] | (bytes_[address + 1] << 8));
    }
    void set_byte(uint32_t address, uint8_t v) { bytes_[address] = v; }
    void set_word(uint32_t address, uint16_t v) {
        bytes_[address] = static_cast<uint8_t>(v);
        bytes_[address + 1] = static_cast<uint8_t>(v >> 8);
    }
    uint8_t bda_byte(uint16_t offset) const { return byte(0x400u + offset); }
    uint16_t bda_word(uint16_t offset) const { return word(0x400u + offset); }
    void set_bda_byte(uint16_t offset, uint8_t v) { set_byte(0x400u + offset, v); }
    void set_bda_word(uint16_t offset, uint16_t v) { set_word(0x400u + offset, v); }

    FarAddress vector(uint8_t n) const {
        return {word(n * 4u + 2), word(n * 4u)};
    }
    void set_vector(uint8_t n, FarAddress a) {
        set_word(n * 4u, a.offset);
        set_word(n * 4u + 2, a.segment);
    }

    static FarAddress builtin_address(uint8_t n) {
        return {ROM_SEGMENT, static_cast<uint16_t>(ROM_STUBS + 16 * n)};
    }
    // Program handlers: each distinct function gets a far address of its own, for good.
    FarAddress handler_address(InterruptHandler handler);
    // What vector n points at now: a built-in service (number in *index), the FOSSIL, a
    // program handler (its function in *handler), or nothing known (an IRET). Worked out once
    // for each value the vector takes: a service call looks its vector up every time.
    [[gnu::always_inline]] VectorTarget resolve_vector(uint8_t n, int* index, InterruptHandler* handler) const {
        ResolvedVector& r = resolved_[n];
        uint32_t raw;  // the four bytes as the host orders them: only compared
        std::memcpy(&raw, bytes_ + n * 4u, sizeof raw);
        if (!r.known || r.raw != raw) {
            r.target = resolve(vector(n), &r.index, &r.handler);
            r.raw = raw;
            r.known = true;
        }
        *index = r.index;
        *handler = r.handler;
        return r.target;
    }

private:
    struct ResolvedVector {
        bool known = false;
        uint32_t raw = 0;
        VectorTarget target = VectorTarget::Unknown;
        int index = 0;
        InterruptHandler handler = nullptr;
    };
    void forget_resolved() const { resolved_.fill(ResolvedVector{}); }
    VectorTarget resolve(FarAddress a, int* index, InterruptHandler* handler) const;

    uint8_t* bytes_ = nullptr;
    std::vector<InterruptHandler> handlers_;
    mutable std::array<ResolvedVector, 256> resolved_{};
};

}  // namespace pc::host
