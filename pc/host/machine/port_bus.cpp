// The I/O port bus: who answers which port (a UART's, found by uart_at(), is read and written at
// the call itself). A port nobody answers reads FFh.
#include "pc/host/machine/machine_core.h"

namespace pc::host {

uint8_t Machine::port_in(uint16_t port) {
    bool mono = config.adapter == Adapter::Mono;
    switch (port) {
    case 0x20: case 0x21: return pic[0].read(port & 1);
    case 0xA0: case 0xA1: return pic[1].read(port & 1);
    case 0x40: case 0x41: case 0x42: {
        // A latched count was a clock read at the latch; an unlatched pair is one here.
        bool was_latched = pit.latched();
        uint8_t v = pit.read(port, clock.pit_clocks());
        if (port == 0x40 && !was_latched) after_clock_read(CLOCK_READ_STEP_US, ClockSource::Counter);
        return v;
    }
    case 0x3DA:
        if (mono) return 0xFF;
        {
            uint8_t v = crt_status();
            after_clock_read(RETRACE_READ_STEP_US, ClockSource::Retrace);
            return v;
        }
    case 0x3BA:
        if (!mono) return 0xFF;
        {
            uint8_t v = crt_status() & 0x01;
            after_clock_read(RETRACE_READ_STEP_US, ClockSource::Retrace);
            return v;
        }
    default: return 0xFF;
    }
}

void Machine::port_out(uint16_t port, uint8_t value) {
    bool mono = config.adapter == Adapter::Mono;
    switch (port) {
    case 0x20: case 0x21:
        pic[0].write(port & 1, value);
        break;
    case 0xA0: case 0xA1:
        pic[1].write(port & 1, value);
        break;
    case 0x40: case 0x41: case 0x42:
        pit.write(port, value, clock.pit_clocks());
        break;
    case 0x43:
        pit.write(port, value, clock.pit_clocks());
        if ((value & 0xF0) == 0x00) after_clock_read(CLOCK_READ_STEP_US, ClockSource::Counter);  // counter 0 latch
        break;
    case 0x3D8:
        if (config.adapter == Adapter::Cga) crt_mode_control = value;
        break;
    case 0x3B8:
        if (mono) crt_mode_control = value;
        break;
    default:
        break;
    }
}

}  // namespace pc::host
