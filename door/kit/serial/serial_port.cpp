// The serial line to the remote caller: the local-mode rule, then the back end chosen at
// start-up, FOSSIL or the kit's own UART driver.
//
// In local mode (connect_speed 0) there is no caller: nothing is received or sent, the
// carrier counts as present and DTR is left alone. In remote mode a port that was never
// opened (a drop file's port outside 1-4) is a line with nobody on it: no carrier, nothing
// waiting, nothing sent, and no I/O port or FOSSIL call is touched for it.
#include "door/kit/serial/serial_port.h"

#include "door/kit/serial/fossil_driver.h"
#include "door/kit/serial/uart_driver.h"
#include "door/kit/startup/door_state.h"

namespace {

bool local_mode() { return door_state.connect_speed == 0; }
bool port_open() { return door_state.port_open != 0; }
bool fossil() { return door_state.fossil_present != 0; }

}  // namespace

void com_detect_fossil() { door_state.fossil_present = fossil_installed(); }

void com_open(int16_t port) {
    if (port_open() || port < 1 || port > 4) return;
    if (fossil()) fossil_open(port);
    else uart_open(port);
    door_state.port_open = 1;
}

void com_close() {
    if (!port_open()) return;
    door_state.port_open = 0;
    if (fossil()) fossil_close();
    else uart_close();
}

void com_configure(int32_t speed, int16_t data_bits, int16_t parity, int16_t stop_bits) {
    if (!port_open()) return;
    com_set_speed(speed);
    com_set_format(data_bits, parity, stop_bits);
}

// A speed of 0 (or below) names no speed: the line keeps the one it has.
void com_set_speed(int32_t speed) {
    if (!port_open() || speed <= 0) return;
    if (fossil()) fossil_set_speed(speed);
    else uart_set_speed(speed);
}

// The FOSSIL always runs 8 data bits, no parity, 1 stop bit, and keeps its own FIFO.
void com_set_format(int16_t data_bits, int16_t parity, int16_t stop_bits) {
    if (!port_open() || fossil()) return;
    uart_set_format(data_bits, parity, stop_bits);
}

void com_set_fifo(int16_t trigger_level) {
    if (!port_open() || fossil()) return;
    uart_set_fifo(trigger_level);
}

int16_t com_read_byte() {
    if (local_mode()) return 0;
    if (!port_open()) return -1;
    return fossil() ? fossil_read_byte() : rx_buffer_take();
}

void com_write_byte(uint8_t byte) {
    if (local_mode() || !port_open()) return;
    if (fossil()) fossil_write_byte(byte);
    else uart_send_byte(byte);
}

int16_t com_byte_waiting() {
    if (local_mode() || !port_open()) return 0;
    return fossil() ? fossil_byte_waiting() : uart_byte_waiting();
}

int16_t com_carrier() {
    if (local_mode()) return 1;
    if (!port_open()) return 0;
    return fossil() ? fossil_carrier() : uart_carrier();
}

void com_set_dtr(int16_t raise) {
    if (local_mode() || !port_open()) return;
    if (fossil()) fossil_set_dtr(raise);
    else uart_set_dtr(raise);
}

void com_send_string(const char* text) {
    if (text == nullptr) return;
    while (*text != '\0') com_write_byte(static_cast<uint8_t>(*text++));
}
