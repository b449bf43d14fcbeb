// The serial line to the remote caller.
//
// Only the local-mode rule is here so far: with connect_speed 0 there is no caller, nothing
// is sent, nothing is ever waiting and the carrier counts as present. The FOSSIL and UART
// back ends are not written yet. Until they are, a remote visit behaves like a port that
// never opened: no carrier, nothing waiting, nothing sent, and no I/O port is touched.
#include "door/kit/serial/serial_port.h"

#include "door/kit/startup/door_state.h"

namespace {

bool local_mode() { return door_state.connect_speed == 0; }

}  // namespace

void com_detect_fossil() { door_state.fossil_present = 0; }

void com_open(int16_t) {}

void com_close() { door_state.port_open = 0; }

void com_configure(int32_t speed, int16_t data_bits, int16_t parity, int16_t stop_bits) {
    if (!door_state.port_open) return;
    com_set_speed(speed);
    com_set_format(data_bits, parity, stop_bits);
}

void com_set_speed(int32_t) {}

void com_set_format(int16_t, int16_t, int16_t) {}

void com_set_fifo(int16_t) {}

int16_t com_read_byte() {
    if (local_mode()) return 0;
    return -1;
}

void com_write_byte(uint8_t) {}

int16_t com_byte_waiting() { return 0; }

int16_t com_carrier() {
    if (local_mode()) return 1;
    return 0;
}

void com_set_dtr(int16_t) {}

void com_send_string(const char* text) {
    if (text == nullptr) return;
    while (*text != '\0') com_write_byte(static_cast<uint8_t>(*text++));
}
