// The 16550A UART: registers, FIFOs, interrupt identification, modem control and status.
// The chip knows nothing of the host: it talks to a HostLine, or to nothing (no carrier).
#pragma once
#include <cstdint>

#include "pc/host/host_line.h"

namespace pc::host {

// Register offsets and bits, as the data sheet names them.
inline constexpr int UART_RBR = 0, UART_THR = 0, UART_DLL = 0, UART_IER = 1, UART_DLM = 1,
                     UART_IIR = 2, UART_FCR = 2, UART_LCR = 3, UART_MCR = 4, UART_LSR = 5,
                     UART_MSR = 6, UART_SCR = 7;
inline constexpr uint8_t UART_IER_RDI = 0x01, UART_IER_THRI = 0x02, UART_IER_RLSI = 0x04,
                         UART_IER_MSI = 0x08;
inline constexpr uint8_t UART_IIR_NO_INT = 0x01, UART_IIR_MSI = 0x00, UART_IIR_THRI = 0x02,
                         UART_IIR_RDI = 0x04, UART_IIR_RLSI = 0x06, UART_IIR_CTI = 0x0C,
                         UART_IIR_FIFO = 0xC0;
inline constexpr uint8_t UART_FCR_FE = 0x01, UART_FCR_RFR = 0x02, UART_FCR_XFR = 0x04;
inline constexpr uint8_t UART_LCR_DLAB = 0x80, UART_LCR_BREAK = 0x40;
inline constexpr uint8_t UART_MCR_DTR = 0x01, UART_MCR_RTS = 0x02, UART_MCR_OUT1 = 0x04,
                         UART_MCR_OUT2 = 0x08, UART_MCR_LOOP = 0x10;
inline constexpr uint8_t UART_LSR_DR = 0x01, UART_LSR_OE = 0x02, UART_LSR_PE = 0x04,
                         UART_LSR_FE = 0x08, UART_LSR_BI = 0x10, UART_LSR_THRE = 0x20,
                         UART_LSR_TEMT = 0x40, UART_LSR_RXFE = 0x80;
inline constexpr uint8_t UART_MSR_DCTS = 0x01, UART_MSR_DDSR = 0x02, UART_MSR_TERI = 0x04,
                         UART_MSR_DDCD = 0x08, UART_MSR_CTS = 0x10, UART_MSR_DSR = 0x20,
                         UART_MSR_RI = 0x40, UART_MSR_DCD = 0x80;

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
    int rx_fifo_count() const { return rx_count_; }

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
    uint8_t ier_ = 0, iir_ = UART_IIR_NO_INT, fcr_ = 0, lcr_ = 0x03, mcr_ = 0;
    uint8_t lsr_ = UART_LSR_THRE | UART_LSR_TEMT, msr_ = 0, scr_ = 0;
    bool thr_ipending_ = false;
    bool timeout_ipending_ = false;
    int idle_pumps_ = 0;   // pumps without reception or read, for the FIFO character time-out
    uint32_t seen_generation_ = ~0u;  // the line as the last pump saw it
};

}  // namespace pc::host
