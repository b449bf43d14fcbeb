// The 16550A UART's registers and bits, as the data sheet names them. The kit's driver and the
// stand-in PC's model of the chip speak the same names.
#pragma once
#include <cstdint>

namespace pc {

// The serial ports' base addresses, COM1 to COM4, as the BIOS finds them.
inline constexpr uint16_t COM_PORT_BASES[4] = {0x3F8, 0x2F8, 0x3E8, 0x2E8};
inline constexpr int UART_PORT_COUNT = 8;  // registers from the base

// The divisor latch counts in units of 115,200 bit/s (a 1.8432 MHz crystal over 16).
inline constexpr int32_t UART_BAUD_BASE = 115200;

// Register offsets from the base. With LCR's DLAB set, offsets 0 and 1 are the divisor latch.
inline constexpr uint16_t UART_RBR = 0;  // receiver buffer (read)
inline constexpr uint16_t UART_THR = 0;  // transmitter holding register (write)
inline constexpr uint16_t UART_DLL = 0;  // divisor latch, low byte (DLAB)
inline constexpr uint16_t UART_IER = 1;  // interrupt enable
inline constexpr uint16_t UART_DLM = 1;  // divisor latch, high byte (DLAB)
inline constexpr uint16_t UART_IIR = 2;  // interrupt identification (read)
inline constexpr uint16_t UART_FCR = 2;  // FIFO control (write)
inline constexpr uint16_t UART_LCR = 3;  // line control
inline constexpr uint16_t UART_MCR = 4;  // modem control
inline constexpr uint16_t UART_LSR = 5;  // line status
inline constexpr uint16_t UART_MSR = 6;  // modem status
inline constexpr uint16_t UART_SCR = 7;  // scratch

// Interrupt enable.
inline constexpr uint8_t UART_IER_RDI = 0x01;   // received data (and the FIFO time-out)
inline constexpr uint8_t UART_IER_THRI = 0x02;  // transmitter holding register empty
inline constexpr uint8_t UART_IER_RLSI = 0x04;  // receiver line status
inline constexpr uint8_t UART_IER_MSI = 0x08;   // modem status
inline constexpr uint8_t UART_IER_ALL = 0x0F;   // the bits the chip keeps

// Interrupt identification: bit 0 clear when one is pending, bits 3-1 its source.
inline constexpr uint8_t UART_IIR_NO_INT = 0x01;
inline constexpr uint8_t UART_IIR_MSI = 0x00;
inline constexpr uint8_t UART_IIR_THRI = 0x02;
inline constexpr uint8_t UART_IIR_RDI = 0x04;
inline constexpr uint8_t UART_IIR_RLSI = 0x06;
inline constexpr uint8_t UART_IIR_CTI = 0x0C;   // character time-out: received data, bit 3 set
inline constexpr uint8_t UART_IIR_ID = 0x06;    // bits 2-1, where a time-out reads as RDI
inline constexpr uint8_t UART_IIR_ID_FIFO = 0x0E;  // bits 3-1, time-out told apart
inline constexpr uint8_t UART_IIR_FIFO = 0xC0;  // both set while the FIFOs are on

// FIFO control.
inline constexpr uint8_t UART_FCR_FE = 0x01;    // FIFOs on
inline constexpr uint8_t UART_FCR_RFR = 0x02;   // clear the receiver FIFO
inline constexpr uint8_t UART_FCR_XFR = 0x04;   // clear the transmitter FIFO
inline constexpr uint8_t UART_FCR_DMS = 0x08;   // DMA mode select
inline constexpr uint8_t UART_FCR_ITL_1 = 0x00;  // receiver trigger level, bytes
inline constexpr uint8_t UART_FCR_ITL_4 = 0x40;
inline constexpr uint8_t UART_FCR_ITL_8 = 0x80;
inline constexpr uint8_t UART_FCR_ITL_14 = 0xC0;
inline constexpr uint8_t UART_FCR_ITL_MASK = 0xC0;
inline constexpr int UART_FCR_ITL_SHIFT = 6;

// Line control.
inline constexpr uint8_t UART_LCR_WLEN5 = 0x00;  // word length, bits 1-0
inline constexpr uint8_t UART_LCR_WLEN8 = 0x03;
inline constexpr uint8_t UART_LCR_STOP = 0x04;    // two stop bits (1.5 with five data bits)
inline constexpr uint8_t UART_LCR_PARITY = 0x08;  // parity on
inline constexpr uint8_t UART_LCR_EPAR = 0x10;    // even parity
inline constexpr uint8_t UART_LCR_SPAR = 0x20;    // stick parity
inline constexpr uint8_t UART_LCR_BREAK = 0x40;   // set break
inline constexpr uint8_t UART_LCR_DLAB = 0x80;    // divisor latch access

// Modem control.
inline constexpr uint8_t UART_MCR_DTR = 0x01;
inline constexpr uint8_t UART_MCR_RTS = 0x02;
inline constexpr uint8_t UART_MCR_OUT1 = 0x04;
inline constexpr uint8_t UART_MCR_OUT2 = 0x08;  // on a PC: gates INTR onto the IRQ line
inline constexpr uint8_t UART_MCR_LOOP = 0x10;
inline constexpr uint8_t UART_MCR_ALL = 0x1F;   // the bits the chip keeps

// Line status.
inline constexpr uint8_t UART_LSR_DR = 0x01;    // data ready
inline constexpr uint8_t UART_LSR_OE = 0x02;    // overrun
inline constexpr uint8_t UART_LSR_PE = 0x04;    // parity error
inline constexpr uint8_t UART_LSR_FE = 0x08;    // framing error
inline constexpr uint8_t UART_LSR_BI = 0x10;    // break
inline constexpr uint8_t UART_LSR_THRE = 0x20;  // transmitter holding register empty
inline constexpr uint8_t UART_LSR_TEMT = 0x40;  // transmitter empty
inline constexpr uint8_t UART_LSR_RXFE = 0x80;  // an error in the receiver FIFO
inline constexpr uint8_t UART_LSR_INT_ANY = UART_LSR_OE | UART_LSR_PE | UART_LSR_FE | UART_LSR_BI;

// Modem status: the deltas in bits 3-0, the modem's lines in bits 7-4.
inline constexpr uint8_t UART_MSR_DCTS = 0x01;
inline constexpr uint8_t UART_MSR_DDSR = 0x02;
inline constexpr uint8_t UART_MSR_TERI = 0x04;  // trailing edge of ring
inline constexpr uint8_t UART_MSR_DDCD = 0x08;
inline constexpr uint8_t UART_MSR_CTS = 0x10;
inline constexpr uint8_t UART_MSR_DSR = 0x20;
inline constexpr uint8_t UART_MSR_RI = 0x40;
inline constexpr uint8_t UART_MSR_DCD = 0x80;
inline constexpr uint8_t UART_MSR_ANY_DELTA = 0x0F;
inline constexpr uint8_t UART_MSR_LINES = 0xF0;

}  // namespace pc
