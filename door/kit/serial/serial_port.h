// The serial line to the remote caller: FOSSIL or the kit's own UART driver. In local mode
// (door_state.connect_speed == 0) the receive, transmit, status and DTR operations do nothing
// and the carrier counts as present.
#pragma once
#include <cstdint>

void com_detect_fossil();
void com_open(int16_t port);
void com_close();
void com_configure(int32_t speed, int16_t data_bits, int16_t parity, int16_t stop_bits);
void com_set_speed(int32_t speed);
void com_set_format(int16_t data_bits, int16_t parity, int16_t stop_bits);
void com_set_fifo(int16_t trigger_level);
int16_t com_read_byte();          // 0-255, or -1 when nothing is there (own UART)
void com_write_byte(uint8_t byte);
int16_t com_byte_waiting();
int16_t com_carrier();
void com_set_dtr(int16_t raise);

// Remote probes and strings.
void com_send_string(const char* text);
