// The 16550A UART: registers, FIFOs, interrupt identification, modem control and status.
// The chip knows nothing of the host: it talks to a HostLine, or to nothing (no carrier).
#pragma once
#include <cstdint>

#include "pc/host/host_line.h"
#include "pc/uart16550_regs.h"

namespace pc::host {

class Uart16550 {
public:
    void reset();
    void attach(HostLine* line) {
        line_ = line;
        seen_generation_ = ~0u;
    }
    HostLine* line() const { return line_; }

    uint8_t read(int offset);           // as the CPU reads it, side effects included
    uint8_t peek(int offset) const;     // the same value, without side effects
    void write(int offset, uint8_t value);

    // Exchanges with the line: modem status, and received bytes while the FIFO has room and
    // RTS is raised (the line holds bytes back until the port asks for them, as a modem with
    // RTS/CTS flow control does). Returns true when a byte was consumed or status changed.
    bool pump();

    // The INTR pin, and what reaches the interrupt controller through OUT2.
    bool interrupt_pending() const { return (iir_ & UART_IIR_NO_INT) == 0; }
    bool irq_line() const {
        return interrupt_pending() && (mcr_ & UART_MCR_OUT2) && !(mcr_ & UART_MCR_LOOP);
    }

    uint16_t divisor() const { return static_cast<uint16_t>(dll_ | (dlm_ << 8)); }
    uint8_t line_control() const { return lcr_; }
    uint8_t fifo_control() const { return fcr_; }

private:
    void update_iir();
    void receive(uint8_t byte);
    uint8_t take_rx();
    void update_modem_status();
    int trigger_level() const;
    int rx_capacity() const { return (fcr_ & UART_FCR_FE) ? 16 : 1; }

    HostLine* line_ = nullptr;
    uint8_t rx_fifo_[16] = {};
    int rx_head_ = 0, rx_count_ = 0;
    uint8_t dll_ = 0x0C, dlm_ = 0;  // 9600 bit/s after the BIOS set it up
    uint8_t ier_ = 0, iir_ = UART_IIR_NO_INT, fcr_ = 0, lcr_ = UART_LCR_WLEN8, mcr_ = 0;
    uint8_t lsr_ = UART_LSR_THRE | UART_LSR_TEMT, msr_ = 0, scr_ = 0;
    bool thr_ipending_ = false;
    bool timeout_ipending_ = false;
    int idle_pumps_ = 0;   // pumps without reception or read, for the FIFO character time-out
    uint32_t seen_generation_ = ~0u;  // the line as the last pump saw it
};

}  // namespace pc::host
