// Interrupt 14h: the BIOS's serial services and the FOSSIL driver that extends them. Function
// numbers go in AH, the port (0 for COM1) in DX.
#pragma once
#include <cstdint>

namespace pc {

inline constexpr uint8_t SERIAL_INTERRUPT = 0x14;

// Functions 00h-03h are the BIOS's own; a FOSSIL keeps them and adds the rest.
inline constexpr uint8_t FOSSIL_SET_SPEED = 0x00;        // AL: speed code and format
inline constexpr uint8_t FOSSIL_TRANSMIT = 0x01;         // AL: the byte; waits for room
inline constexpr uint8_t FOSSIL_RECEIVE = 0x02;          // waits for a byte
inline constexpr uint8_t FOSSIL_STATUS = 0x03;
inline constexpr uint8_t FOSSIL_INITIALISE = 0x04;
inline constexpr uint8_t FOSSIL_DEINITIALISE = 0x05;
inline constexpr uint8_t FOSSIL_SET_DTR = 0x06;          // AL: 1 raises, 0 drops
inline constexpr uint8_t FOSSIL_FLUSH_OUTPUT = 0x08;     // waits until output has gone
inline constexpr uint8_t FOSSIL_PURGE_OUTPUT = 0x09;
inline constexpr uint8_t FOSSIL_PURGE_INPUT = 0x0A;
inline constexpr uint8_t FOSSIL_TRANSMIT_NO_WAIT = 0x0B;
inline constexpr uint8_t FOSSIL_PEEK = 0x0C;             // the next byte, left in place
inline constexpr uint8_t FOSSIL_FLOW_CONTROL = 0x0F;     // AL: FOSSIL_FLOW_* bits
inline constexpr uint8_t FOSSIL_INITIALISE_EXT = 0x1C;
inline constexpr uint8_t FOSSIL_DEINITIALISE_EXT = 0x1D;
inline constexpr uint8_t FOSSIL_HIGHEST_FUNCTION = 0x1B;  // as the driver reports it

// Initialise answers AX = 1954h; the handler carries the same word at its offset 6.
inline constexpr uint16_t FOSSIL_SIGNATURE = 0x1954;
inline constexpr uint16_t FOSSIL_SIGNATURE_OFFSET = 6;

// Status: AH as the UART's line status, AL bit 7 the carrier, bit 3 always set.
inline constexpr uint8_t FOSSIL_AH_DATA_READY = 0x01;
inline constexpr uint8_t FOSSIL_AH_ROOM = 0x20;       // the output buffer takes a byte
inline constexpr uint8_t FOSSIL_AH_EMPTY = 0x40;      // the output buffer is empty
inline constexpr uint8_t FOSSIL_AH_TIMEOUT = 0x80;    // receive or transmit gave up
inline constexpr uint8_t FOSSIL_AL_ALWAYS = 0x08;
inline constexpr uint8_t FOSSIL_AL_CARRIER = 0x80;

// Flow control bits.
inline constexpr uint8_t FOSSIL_FLOW_XON_XOFF_TRANSMIT = 0x01;
inline constexpr uint8_t FOSSIL_FLOW_CTS_RTS = 0x02;
inline constexpr uint8_t FOSSIL_FLOW_XON_XOFF_RECEIVE = 0x08;

}  // namespace pc
