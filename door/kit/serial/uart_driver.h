// The kit's own driver for an 8250/16450/16550 UART on COM1-COM4: a receive interrupt that
// fills a ring, and polled transmit that honours CTS and XON/XOFF. serial_port.cpp uses it
// when no FOSSIL is installed, and only for a port it has opened. Its state lives here so
// that tests can put it back to program start.
#pragma once
#include <cstdint>

#include "pc/memory.h"

inline constexpr int RX_BUFFER_SIZE = 1024;   // holds at most 1023 unread bytes

// Shared with the receive interrupt. Each ring index has one writer: the handler moves
// rx_head, the main line rx_tail.
extern volatile uint8_t rx_buffer[RX_BUFFER_SIZE];
extern volatile uint16_t rx_head;
extern volatile uint16_t rx_tail;
extern volatile uint16_t uart_base;
extern volatile uint16_t irq_on_slave;
extern volatile uint16_t xon_xoff_flow;
extern volatile uint16_t tx_paused;   // set by a received XOFF, cleared by any other byte
// 1 while RTS is held low because the ring is nearly full: the handler sets it above
// RX_HOLD_ABOVE unread bytes, the main line clears it (interrupts off) below RX_RELEASE_BELOW.
extern volatile uint16_t rx_held;
inline constexpr int RX_HOLD_ABOVE = RX_BUFFER_SIZE * 3 / 4;
inline constexpr int RX_RELEASE_BELOW = RX_BUFFER_SIZE / 4;

// The main line's own.
extern uint16_t cts_flow;
extern uint16_t irq_vector;
extern uint16_t pic_mask_bit;
extern uint16_t pic_port;             // 20h or A0h; the mask register is at pic_port + 1
extern pc::FarAddress saved_vector;
void uart_driver_reset_for_tests();  // the values above at program start

void uart_open(int16_t port);         // port 1-4
void uart_close();
void uart_set_speed(int32_t speed);   // speed > 0
void uart_set_format(int16_t data_bits, int16_t parity, int16_t stop_bits);
void uart_set_fifo(int16_t trigger_level);

void com_receive_interrupt();
int16_t rx_buffer_take();             // 0-255, or -1 when the ring is empty
int16_t uart_byte_waiting();
int16_t uart_carrier();
void uart_set_dtr(int16_t raise);
void uart_send_byte(uint8_t byte);
