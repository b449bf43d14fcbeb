// The serial line through a FOSSIL driver on interrupt 14h: the driver buffers and does the
// flow control itself. serial_port.cpp uses it when one is installed, and only for a port
// it has opened.
#pragma once
#include <cstdint>

extern uint16_t fossil_port;   // DX of every call: the opened port number - 1
void fossil_driver_reset_for_tests();

int16_t fossil_installed();    // the FOSSIL signature behind the INT 14h vector
void fossil_open(int16_t port);  // port 1-4
void fossil_close();
void fossil_set_speed(int32_t speed);   // a speed the FOSSIL has no code for changes nothing
int16_t fossil_read_byte();    // waits for a byte; 0 when the FOSSIL gave up waiting
void fossil_write_byte(uint8_t byte);
int16_t fossil_byte_waiting();
int16_t fossil_carrier();
void fossil_set_dtr(int16_t raise);
