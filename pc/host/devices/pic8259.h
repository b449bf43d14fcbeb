// The 8259A programmable interrupt controller, as the PC wires two of them: edge-triggered,
// fixed priority (IR0 highest), the slave's output on the master's IR2.
#pragma once
#include <cstdint>

#include "pc/host/devices/irq_line.h"

namespace pc::host {

class Pic8259 {
public:
    void reset(uint8_t vector_base);

    // The level of an interrupt request input. A rising edge latches the request; a request
    // whose line falls again before it is acknowledged is withdrawn.
    void set_input(int line, bool level);

    // The INT output: an unmasked request of higher priority than everything in service.
    bool output() const { return int_pin_.level(); }  // every change passes update_output
    // The INT pin's wire: every change of the controller's state that may move the output
    // passes it on (the slave's reaches the master's IR2).
    IrqLine& int_pin() { return int_pin_; }
    // INTA: the line being served moves from request to in-service. Returns the line.
    int acknowledge();

    uint8_t read(int a0);           // port 20h/A0h (a0 = 0) and 21h/A1h (a0 = 1)
    void write(int a0, uint8_t value);

    uint8_t mask() const { return imr_; }
    uint8_t in_service() const { return isr_; }
    uint8_t requests() const { return irr_; }
    uint8_t vector_base() const { return vector_base_; }
    int pending_line() const;

private:
    void end_of_interrupt(int line);
    void write_register(int a0, uint8_t value);
    void update_output() { int_pin_.set(pending_line() >= 0); }

    uint8_t irr_ = 0, isr_ = 0, imr_ = 0xFF;
    uint8_t levels_ = 0;     // input levels, for edge detection
    uint8_t vector_base_ = 0;
    bool level_triggered_ = false;
    bool read_isr_ = false;  // OCW3: port 20h reads the ISR instead of the IRR
    bool poll_ = false;
    int init_step_ = 0;      // expected ICW (2..4) after ICW1, 0 when initialised
    bool expect_icw4_ = false;
    bool single_ = false;
    bool auto_eoi_ = false;
    IrqLine int_pin_;
};

}  // namespace pc::host
