// The processor and the I/O bus as a DOS C program of the time saw them.
#pragma once
#include <cstdint>

namespace pc {

// I/O port bus. A port nobody answers reads FFh.
uint8_t inp(uint16_t port);
void outp(uint16_t port, uint8_t value);

// The CPU interrupt flag (CLI / STI).
void disable();
void enable();

inline constexpr uint16_t FLAG_CARRY = 0x0001;
inline constexpr uint16_t FLAG_ZERO = 0x0040;
inline constexpr uint16_t FLAG_INTERRUPT = 0x0200;

// Register values for a software interrupt. Byte halves are reached through the accessors.
struct Regs {
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
    uint16_t si = 0, di = 0, ds = 0, es = 0;
    uint16_t flags = 0;

    uint8_t ah() const { return static_cast<uint8_t>(ax >> 8); }
    uint8_t al() const { return static_cast<uint8_t>(ax); }
    uint8_t bh() const { return static_cast<uint8_t>(bx >> 8); }
    uint8_t bl() const { return static_cast<uint8_t>(bx); }
    uint8_t ch() const { return static_cast<uint8_t>(cx >> 8); }
    uint8_t cl() const { return static_cast<uint8_t>(cx); }
    uint8_t dh() const { return static_cast<uint8_t>(dx >> 8); }
    uint8_t dl() const { return static_cast<uint8_t>(dx); }
    void set_ah(uint8_t v) { ax = static_cast<uint16_t>((ax & 0x00FF) | (v << 8)); }
    void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
    void set_bh(uint8_t v) { bx = static_cast<uint16_t>((bx & 0x00FF) | (v << 8)); }
    void set_bl(uint8_t v) { bx = static_cast<uint16_t>((bx & 0xFF00) | v); }
    void set_ch(uint8_t v) { cx = static_cast<uint16_t>((cx & 0x00FF) | (v << 8)); }
    void set_cl(uint8_t v) { cx = static_cast<uint16_t>((cx & 0xFF00) | v); }
    void set_dh(uint8_t v) { dx = static_cast<uint16_t>((dx & 0x00FF) | (v << 8)); }
    void set_dl(uint8_t v) { dx = static_cast<uint16_t>((dx & 0xFF00) | v); }
    bool carry() const { return (flags & FLAG_CARRY) != 0; }
    bool zero() const { return (flags & FLAG_ZERO) != 0; }
};

// Software interrupt: BIOS, DOS, multiplex and FOSSIL services. The registers are read on
// entry and hold the service's answer on return (flags included).
void int86(uint8_t number, Regs& regs);

// The OS/2 idle call: DX = 0, AX = 1, STI, then HLT followed by the bytes 35h CAh. Only
// to be used where the host said it is an OS/2 DOS box of minor version 10 or more.
void os2_idle();

}  // namespace pc
