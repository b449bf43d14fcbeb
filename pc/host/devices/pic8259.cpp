#include "pc/host/devices/pic8259.h"

namespace pc::host {

namespace {
int lowest_bit(uint8_t bits) { return bits ? __builtin_ctz(bits) : -1; }
}  // namespace

void Pic8259::reset(uint8_t vector_base) {
    IrqLine wire = int_pin_;  // the board's wiring outlives a reset
    *this = Pic8259{};
    int_pin_ = wire;
    vector_base_ = vector_base;
    imr_ = 0xFF;
    update_output();
}

void Pic8259::set_input(int line, bool level) {
    uint8_t bit = static_cast<uint8_t>(1u << line);
    bool was = (levels_ & bit) != 0;
    if (level) {
        levels_ |= bit;
        if (level_triggered_ || !was) irr_ |= bit;
    } else {
        levels_ &= static_cast<uint8_t>(~bit);
        irr_ &= static_cast<uint8_t>(~bit);
    }
    update_output();
}

int Pic8259::pending_line() const {
    int request = lowest_bit(irr_ & static_cast<uint8_t>(~imr_));
    if (request < 0) return -1;
    int serving = lowest_bit(isr_);
    if (serving >= 0 && serving <= request) return -1;
    return request;
}

int Pic8259::acknowledge() {
    int line = pending_line();
    if (line < 0) return 7;  // the 8259 answers a vanished request with IR7
    uint8_t bit = static_cast<uint8_t>(1u << line);
    if (!level_triggered_) irr_ &= static_cast<uint8_t>(~bit);
    if (!auto_eoi_) isr_ |= bit;
    update_output();
    return line;
}

void Pic8259::end_of_interrupt(int line) {
    if (line >= 0) isr_ &= static_cast<uint8_t>(~(1u << line));
}

uint8_t Pic8259::read(int a0) {
    // A poll command acknowledges like INTA (and so updates the output there).
    if (a0) return imr_;
    if (poll_) {
        poll_ = false;
        int line = pending_line();
        if (line < 0) return 0;
        acknowledge();
        return static_cast<uint8_t>(0x80 | line);
    }
    return read_isr_ ? isr_ : irr_;
}

void Pic8259::write(int a0, uint8_t value) {
    write_register(a0, value);
    update_output();
}

void Pic8259::write_register(int a0, uint8_t value) {
    if (!a0) {
        if (value & 0x10) {  // ICW1
            uint8_t base = vector_base_, levels = levels_;
            reset(base);
            levels_ = levels;
            level_triggered_ = (value & 0x08) != 0;
            single_ = (value & 0x02) != 0;
            expect_icw4_ = (value & 0x01) != 0;
            imr_ = 0;
            init_step_ = 2;
        } else if (value & 0x08) {  // OCW3
            if (value & 0x04) poll_ = true;
            if (value & 0x02) read_isr_ = (value & 0x01) != 0;
        } else {  // OCW2
            int command = value >> 5;
            if (command == 1) end_of_interrupt(lowest_bit(isr_));  // non-specific EOI
            else if (command == 3) end_of_interrupt(value & 7);     // specific EOI
            // rotations are not used on the PC; they leave the fixed priority alone here
        }
        return;
    }
    switch (init_step_) {
    case 2:
        vector_base_ = value & 0xF8;
        init_step_ = single_ ? (expect_icw4_ ? 4 : 0) : 3;
        break;
    case 3:
        init_step_ = expect_icw4_ ? 4 : 0;
        break;
    case 4:
        auto_eoi_ = (value & 0x02) != 0;
        init_step_ = 0;
        break;
    default:
        imr_ = value;  // OCW1
        break;
    }
}

}  // namespace pc::host
