// The FOSSIL back end: every operation is one call of interrupt 14h.
#include "door/kit/serial/fossil_driver.h"

#include "pc/cpu.h"
#include "pc/memory.h"

uint16_t fossil_port = 0;

namespace {

constexpr uint8_t FOSSIL_INTERRUPT = 0x14;
constexpr uint16_t SIGNATURE_OFFSET = 6;
constexpr uint16_t SIGNATURE = 0x1954;

constexpr uint8_t SET_SPEED = 0x00, TRANSMIT = 0x01, RECEIVE = 0x02, STATUS = 0x03,
                  INITIALISE = 0x04, DEINITIALISE = 0x05, SET_DTR = 0x06, FLOW_CONTROL = 0x0F;
constexpr uint8_t FLOW_XON_XOFF_AND_CTS_RTS = 0x03;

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
    pc::int86(FOSSIL_INTERRUPT, regs);
    return regs;
}

}  // namespace

int16_t fossil_installed() {
    const pc::FarAddress entry = pc::getvect(FOSSIL_INTERRUPT);
    const uint16_t word = pc::peekw(entry.segment, static_cast<uint16_t>(entry.offset + SIGNATURE_OFFSET));
    return word == SIGNATURE ? 1 : 0;
}

void fossil_open(int16_t port) {
    fossil_port = static_cast<uint16_t>(port - 1);
    pc::Regs regs;
    regs.set_ah(INITIALISE);
    regs.bx = 0;
    regs.dx = fossil_port;
    pc::int86(FOSSIL_INTERRUPT, regs);
    call(FLOW_CONTROL, FLOW_XON_XOFF_AND_CTS_RTS);
}

void fossil_close() { call(DEINITIALISE); }

void fossil_set_speed(int32_t speed) {
    for (const SpeedCode& entry : SPEED_CODES) {
        if (entry.speed == speed) {
            call(SET_SPEED, entry.code);
            return;
        }
    }
}

int16_t fossil_read_byte() {
    const pc::Regs regs = call(RECEIVE);
    if (regs.ah() & 0x80) return 0;   // the FOSSIL timed out
    return regs.al();
}

void fossil_write_byte(uint8_t byte) { call(TRANSMIT, byte); }

int16_t fossil_byte_waiting() { return (call(STATUS).ah() & 0x01) ? 1 : 0; }

int16_t fossil_carrier() { return (call(STATUS).al() & 0x80) ? 1 : 0; }

void fossil_set_dtr(int16_t raise) { call(SET_DTR, raise ? 1 : 0); }
