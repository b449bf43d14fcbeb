// The FOSSIL back end: every operation is one call of interrupt 14h.
#include "door/kit/serial/fossil_driver.h"

#include "door/kit/serial/caller_limits.h"
#include "pc/cpu.h"
#include "pc/fossil.h"
#include "pc/memory.h"

uint16_t fossil_port = 0;

void fossil_driver_reset_for_tests() { fossil_port = 0; }

namespace {

constexpr uint8_t FOSSIL_FLOW_BOTH = pc::FOSSIL_FLOW_XON_XOFF_TRANSMIT | pc::FOSSIL_FLOW_CTS_RTS;

// Speed codes of interrupt 14h: bits 7-5 the speed, then no parity, 1 stop bit, 8 data bits.
struct SpeedCode {
    int32_t speed;
    uint8_t code;
};
constexpr SpeedCode SPEED_CODES[] = {
    {300, 0x43},  {1200, 0x83},  {2400, 0xA3},  {4800, 0xC3},
    {9600, 0xE3}, {19200, 0x03}, {38400, 0x23},
};

pc::Regs call(uint8_t function, uint8_t al = 0) {
    pc::Regs regs;
    regs.set_ah(function);
    regs.set_al(al);
    regs.dx = fossil_port;
    pc::int86(pc::SERIAL_INTERRUPT, regs);
    return regs;
}

}  // namespace

int16_t fossil_installed() {
    const pc::FarAddress entry = pc::getvect(pc::SERIAL_INTERRUPT);
    const uint16_t at = static_cast<uint16_t>(entry.offset + pc::FOSSIL_SIGNATURE_OFFSET);
    const uint16_t word = pc::peekw(entry.segment, at);
    return word == pc::FOSSIL_SIGNATURE ? 1 : 0;
}

void fossil_open(int16_t port) {
    fossil_port = static_cast<uint16_t>(port - 1);
    pc::Regs regs;
    regs.set_ah(pc::FOSSIL_INITIALISE);
    regs.bx = 0;
    regs.dx = fossil_port;
    pc::int86(pc::SERIAL_INTERRUPT, regs);
    call(pc::FOSSIL_FLOW_CONTROL, FOSSIL_FLOW_BOTH);
}

void fossil_close() { call(pc::FOSSIL_DEINITIALISE); }

void fossil_set_speed(int32_t speed) {
    for (const SpeedCode& entry : SPEED_CODES) {
        if (entry.speed == speed) {
            call(pc::FOSSIL_SET_SPEED, entry.code);
            return;
        }
    }
}

int16_t fossil_read_byte() {
    const pc::Regs regs = call(pc::FOSSIL_RECEIVE);
    if (regs.ah() & pc::FOSSIL_AH_TIMEOUT) return 0;
    return regs.al();
}

// The FOSSIL's own transmit waits for room with no thought of the caller's limits: while the
// caller's XOFF (or CTS, or a caller who does not read) keeps its buffer full, the kit waits
// here instead, as a key wait does. With the carrier gone nothing holds the byte, and the
// transmit returns at once.
void fossil_write_byte(uint8_t byte) {
    HeldOutputWatch held;
    for (;;) {
        const pc::Regs status = call(pc::FOSSIL_STATUS);
        if ((status.ah() & pc::FOSSIL_AH_ROOM) || !(status.al() & pc::FOSSIL_AL_CARRIER)) break;
        if (!held.keep_waiting()) return;
    }
    call(pc::FOSSIL_TRANSMIT, byte);
    held.sent();
}

int16_t fossil_byte_waiting() { return (call(pc::FOSSIL_STATUS).ah() & pc::FOSSIL_AH_DATA_READY) ? 1 : 0; }

int16_t fossil_carrier() { return (call(pc::FOSSIL_STATUS).al() & pc::FOSSIL_AL_CARRIER) ? 1 : 0; }

void fossil_set_dtr(int16_t raise) { call(pc::FOSSIL_SET_DTR, raise ? 1 : 0); }
