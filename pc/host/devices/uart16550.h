// The 16550A UART: registers, FIFOs, interrupt identification, modem control and status.
// The chip knows nothing of the host: it talks to a HostLine, or to nothing (no carrier).
#pragma once
#include <cstdint>

#include "pc/host/lines/host_line.h"
#include "pc/host/devices/irq_line.h"
#include "pc/uart16550_regs.h"

namespace pc::host {

// Time comes from the board: advance_to() at every machine call moves the chip's clock on, so
// that received bytes arrive at the pace the divisor and line control set and the FIFO's
// character time-out comes four character times after the last byte, whatever the program does.
class Uart16550 : private LineListener {
public:
    void reset();
    void attach(HostLine* line);
    HostLine* line() const { return line_; }
    // The chip's INTR output after OUT2 (and before loopback cuts it off): the board's wire.
    IrqLine& irq() { return irq_; }

    // As the CPU reads it, side effects included. A transmit loop's reads (the status
    // registers with nothing to clear, modem control) are answered here at once.
    uint8_t read(int offset) {
        switch (offset & 7) {
        case UART_LSR:
            if (!(lsr_ & (UART_LSR_INT_ANY | UART_LSR_RXFE))) return lsr_;
            break;
        case UART_MSR:
            if (!(msr_ & UART_MSR_ANY_DELTA)) return msr_;
            break;
        case UART_MCR: return mcr_;
        default: break;
        }
        return read_with_effects(offset);
    }
    uint8_t peek(int offset) const;     // the same value, without side effects
    // A byte to send and a modem-control write that changes nothing, the transmit loop's
    // writes, are done here; the rest in write_register().
    void write(int offset, uint8_t value) {
        if ((offset & 7) == UART_THR && !(lcr_ & UART_LCR_DLAB) && !(mcr_ & UART_MCR_LOOP)) {
            // The byte leaves at once: the holding register and the shifter are empty again.
            lsr_ |= UART_LSR_THRE | UART_LSR_TEMT;
            thr_ipending_ = true;
            if (line_) line_->transmit(value);
            // Only the transmitter's interrupt can have changed; the receiver's timing is as it
            // was.
            if (ier_ & UART_IER_THRI) update_iir();
            return;
        }
        if ((offset & 7) == UART_MCR && (value & UART_MCR_ALL) == mcr_) return;
        write_register(offset, value);
    }

    // The machine clock moved on to now_us: bytes whose time has come are received (while the
    // FIFO has room and RTS is raised: the line holds them back until then, as a modem with
    // RTS/CTS flow control does), and the character time-out falls due.
    void advance_to(uint64_t now_us) {
        now_ns_ = now_us * 1000;
        if (now_ns_ >= next_event_ns_) run_timers();
    }
    // When the chip next changes by itself, in machine microseconds (UINT64_MAX: not before
    // something else happens).
    uint64_t next_event_us() const {
        return next_event_ns_ == NEVER ? NEVER : (next_event_ns_ + 999) / 1000;
    }

    // The INTR pin, and what reaches the interrupt controller through OUT2.
    bool interrupt_pending() const { return (iir_ & UART_IIR_NO_INT) == 0; }
    bool irq_line() const {
        return interrupt_pending() && (mcr_ & UART_MCR_OUT2) && !(mcr_ & UART_MCR_LOOP);
    }

    uint16_t divisor() const { return static_cast<uint16_t>(dll_ | (dlm_ << 8)); }
    uint8_t line_control() const { return lcr_; }
    uint8_t fifo_control() const { return fcr_; }
    // One character on the line at the divisor and framing set: start, data, parity, stop.
    uint64_t character_time_ns() const { return character_ns_; }

    static constexpr uint64_t NEVER = ~0ULL;

private:
    uint8_t read_with_effects(int offset);
    void write_register(int offset, uint8_t value);
    void line_changed() override;
    void update_iir();          // derives the interrupt by priority, then the output line
    void receive(uint8_t byte);
    uint8_t take_rx();
    void update_modem_status();
    void run_timers();          // receive what is due, raise the time-out, plan the next event
    bool can_receive() const;
    int trigger_level() const;
    int rx_capacity() const { return (fcr_ & UART_FCR_FE) ? 16 : 1; }
    void framing_changed();     // the divisor or line control: the character time anew

    HostLine* line_ = nullptr;
    IrqLine irq_;
    uint8_t rx_fifo_[16] = {};
    int rx_head_ = 0, rx_count_ = 0;
    uint8_t dll_ = 0x0C, dlm_ = 0;  // 9600 bit/s after the BIOS set it up
    uint8_t ier_ = 0, iir_ = UART_IIR_NO_INT, fcr_ = 0, lcr_ = UART_LCR_WLEN8, mcr_ = 0;
    uint8_t lsr_ = UART_LSR_THRE | UART_LSR_TEMT, msr_ = 0, scr_ = 0;
    bool thr_ipending_ = false;
    uint64_t character_ns_ = 0;  // set by framing_changed()
    bool timeout_ipending_ = false;

    // Receive timing, in machine nanoseconds.
    uint64_t now_ns_ = 0;
    uint64_t next_event_ns_ = NEVER;
    uint64_t rx_free_ns_ = 0;      // the receiver can finish its next byte from here on
    uint64_t rx_ready_ns_ = 0;     // since when the line's first byte could be taken
    bool rx_ready_ = false;        // the line has a byte and the receiver could take it
    uint64_t rx_activity_ns_ = 0;  // last byte into the FIFO or last read of it
    bool in_timers_ = false;
};

}  // namespace pc::host
