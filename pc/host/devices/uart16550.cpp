#include "pc/host/devices/uart16550.h"

namespace pc::host {

void Uart16550::reset() {
    HostLine* line = line_;
    IrqLine wire = irq_;
    *this = Uart16550{};
    line_ = line;
    irq_ = wire;
    framing_changed();
    update_modem_status();
    msr_ &= UART_MSR_LINES;  // no deltas at power-on
    if (line_) line_->set_line_control(divisor(), lcr_);
    update_iir();
}

void Uart16550::attach(HostLine* line) {
    if (line_) line_->listen(nullptr);
    line_ = line;
    if (line_) line_->listen(this);
}

void Uart16550::framing_changed() {
    // In half bits, for the one and a half stop bits of five-bit characters.
    int data = 5 + (lcr_ & UART_LCR_WLEN8);
    int half_bits = 2 * (1 + data + ((lcr_ & UART_LCR_PARITY) ? 1 : 0));
    half_bits += (lcr_ & UART_LCR_STOP) ? (data == 5 ? 3 : 4) : 2;
    uint64_t d = divisor() ? divisor() : 1;  // 0 has no rate of its own: take the fastest
    character_ns_ = static_cast<uint64_t>(half_bits) * d * 1'000'000'000ULL / (2 * UART_BAUD_BASE);
}

bool Uart16550::can_receive() const {
    return line_ && !(mcr_ & UART_MCR_LOOP) && (mcr_ & UART_MCR_RTS) && rx_count_ < rx_capacity() &&
           line_->rx_available() > 0;
}

void Uart16550::line_changed() {
    if (in_timers_) return;  // the chip's own take: run_timers plans what follows
    update_modem_status();
    run_timers();
}

void Uart16550::run_timers() {
    in_timers_ = true;
    uint64_t character = character_time_ns();
    // A byte that finds the receiver idle is there at once (the host carried it already, or
    // it waited in the shift register for room); each further one a character time later.
    bool ready = can_receive();
    if (ready && !rx_ready_) rx_ready_ns_ = now_ns_;
    rx_ready_ = ready;
    while (rx_ready_) {
        uint64_t at = rx_free_ns_ > rx_ready_ns_ ? rx_free_ns_ : rx_ready_ns_;
        if (at > now_ns_) break;
        receive(static_cast<uint8_t>(line_->take()));
        rx_activity_ns_ = at;
        rx_free_ns_ = at + character;
        rx_ready_ = can_receive();
        rx_ready_ns_ = at;
    }
    // The character time-out: bytes in the FIFO and nothing came or was read for four
    // character times.
    bool fifo_waiting = (fcr_ & UART_FCR_FE) && rx_count_ > 0 && !timeout_ipending_;
    if (fifo_waiting && now_ns_ >= rx_activity_ns_ + 4 * character) {
        timeout_ipending_ = true;
        fifo_waiting = false;
    }
    uint64_t next = NEVER;
    if (rx_ready_) next = rx_free_ns_ > rx_ready_ns_ ? rx_free_ns_ : rx_ready_ns_;
    if (fifo_waiting && rx_activity_ns_ + 4 * character < next) next = rx_activity_ns_ + 4 * character;
    next_event_ns_ = next;
    in_timers_ = false;
    update_iir();
}


int Uart16550::trigger_level() const {
    static constexpr int LEVELS[4] = {1, 4, 8, 14};
    return LEVELS[fcr_ >> UART_FCR_ITL_SHIFT];
}

void Uart16550::update_iir() {
    // Priorities from the data sheet: line status, received data (and its time-out),
    // transmitter empty, modem status.
    uint8_t id = UART_IIR_NO_INT;
    if ((ier_ & UART_IER_RLSI) && (lsr_ & UART_LSR_INT_ANY))
        id = UART_IIR_RLSI;
    else if ((ier_ & UART_IER_RDI) && timeout_ipending_)
        id = UART_IIR_CTI;
    else if ((ier_ & UART_IER_RDI) && (lsr_ & UART_LSR_DR) &&
             (!(fcr_ & UART_FCR_FE) || rx_count_ >= trigger_level()))
        id = UART_IIR_RDI;
    else if ((ier_ & UART_IER_THRI) && thr_ipending_)
        id = UART_IIR_THRI;
    else if ((ier_ & UART_IER_MSI) && (msr_ & UART_MSR_ANY_DELTA))
        id = UART_IIR_MSI;
    iir_ = static_cast<uint8_t>(id | ((fcr_ & UART_FCR_FE) ? UART_IIR_FIFO : 0));
    irq_.set(irq_line());
}

void Uart16550::receive(uint8_t byte) {
    if (rx_count_ >= rx_capacity()) {
        // Only loopback can outrun the receiver. Without a FIFO the new byte overwrites the
        // holding register; a full FIFO keeps what it has.
        lsr_ |= UART_LSR_OE;
        if (!(fcr_ & UART_FCR_FE)) rx_fifo_[rx_head_] = byte;
    } else {
        rx_fifo_[(rx_head_ + rx_count_) % 16] = byte;
        ++rx_count_;
    }
    lsr_ |= UART_LSR_DR;
    rx_activity_ns_ = now_ns_;
    timeout_ipending_ = false;
}

uint8_t Uart16550::take_rx() {
    if (rx_count_ == 0) return 0;
    uint8_t byte = rx_fifo_[rx_head_];
    rx_head_ = (rx_head_ + 1) % 16;
    --rx_count_;
    if (rx_count_ == 0) lsr_ &= static_cast<uint8_t>(~UART_LSR_DR);
    rx_activity_ns_ = now_ns_;
    timeout_ipending_ = false;
    return byte;
}

void Uart16550::update_modem_status() {
    uint8_t now;
    if (mcr_ & UART_MCR_LOOP) {
        now = static_cast<uint8_t>(((mcr_ & UART_MCR_RTS) ? UART_MSR_CTS : 0) |
                                   ((mcr_ & UART_MCR_DTR) ? UART_MSR_DSR : 0) |
                                   ((mcr_ & UART_MCR_OUT1) ? UART_MSR_RI : 0) |
                                   ((mcr_ & UART_MCR_OUT2) ? UART_MSR_DCD : 0));
    } else if (line_) {
        // A bound line is a modem that is switched on (DSR) and answers for the host.
        now = static_cast<uint8_t>(UART_MSR_DSR | (line_->cts() ? UART_MSR_CTS : 0) |
                                   (line_->carrier() ? UART_MSR_DCD : 0));
    } else {
        now = 0;  // nothing on the port
    }
    uint8_t old = msr_ & UART_MSR_LINES;
    uint8_t deltas = msr_ & UART_MSR_ANY_DELTA;
    uint8_t changed = old ^ now;
    if (changed & UART_MSR_CTS) deltas |= UART_MSR_DCTS;
    if (changed & UART_MSR_DSR) deltas |= UART_MSR_DDSR;
    if ((old & UART_MSR_RI) && !(now & UART_MSR_RI)) deltas |= UART_MSR_TERI;
    if (changed & UART_MSR_DCD) deltas |= UART_MSR_DDCD;
    msr_ = static_cast<uint8_t>(now | deltas);
}

uint8_t Uart16550::peek(int offset) const {
    switch (offset & 7) {
    case UART_RBR:
        if (lcr_ & UART_LCR_DLAB) return dll_;
        return rx_count_ ? rx_fifo_[rx_head_] : 0;
    case UART_IER: return (lcr_ & UART_LCR_DLAB) ? dlm_ : ier_;
    case UART_IIR: return iir_;
    case UART_LCR: return lcr_;
    case UART_MCR: return mcr_;
    case UART_LSR: return lsr_;
    case UART_MSR: return msr_;
    default: return scr_;
    }
}

uint8_t Uart16550::read_with_effects(int offset) {
    uint8_t value = peek(offset);
    switch (offset & 7) {
    case UART_RBR:
        // Reading frees FIFO room: a byte whose time has come moves in at once.
        if (!(lcr_ & UART_LCR_DLAB)) {
            value = take_rx();
            run_timers();
        }
        break;
    case UART_IIR:
        if ((value & (UART_IIR_NO_INT | UART_IIR_ID_FIFO)) == UART_IIR_THRI) {  // reading the source clears it
            thr_ipending_ = false;
            update_iir();
        }
        break;
    // Reading a status register clears its error or change bits (read() answers at once
    // when none is set).
    case UART_LSR:
        lsr_ &= static_cast<uint8_t>(~(UART_LSR_INT_ANY | UART_LSR_RXFE));
        update_iir();
        break;
    case UART_MSR:
        msr_ &= UART_MSR_LINES;
        update_iir();
        break;
    default:
        break;
    }
    return value;
}

void Uart16550::write_register(int offset, uint8_t value) {
    switch (offset & 7) {
    case UART_THR:
        if (lcr_ & UART_LCR_DLAB) {
            dll_ = value;
            framing_changed();
            break;
        }
        // In loopback the byte comes straight back to the receiver (a byte for the line is
        // sent by write()).
        lsr_ |= UART_LSR_THRE | UART_LSR_TEMT;
        thr_ipending_ = true;
        receive(value);
        break;
    case UART_IER:
        if (lcr_ & UART_LCR_DLAB) {
            dlm_ = value;
            framing_changed();
            break;
        } else {
            uint8_t changed = (ier_ ^ value) & UART_IER_ALL;
            ier_ = value & UART_IER_ALL;
            // Enabling the transmitter interrupt while the holding register is empty
            // raises it at once.
            if (changed & UART_IER_THRI)
                thr_ipending_ = (ier_ & UART_IER_THRI) && (lsr_ & UART_LSR_THRE);
        }
        break;
    case UART_FCR:
        if ((value ^ fcr_) & UART_FCR_FE) value |= UART_FCR_RFR | UART_FCR_XFR;
        if (value & UART_FCR_RFR) {
            rx_count_ = 0;
            rx_head_ = 0;
            lsr_ &= static_cast<uint8_t>(~(UART_LSR_DR | UART_LSR_BI));
            timeout_ipending_ = false;
        }
        fcr_ = value & (UART_FCR_ITL_MASK | UART_FCR_DMS | UART_FCR_FE);
        if (!(fcr_ & UART_FCR_FE)) fcr_ = 0;
        break;
    case UART_LCR:
        lcr_ = value;
        framing_changed();
        // A real port takes speed and framing once the divisor latch is closed again.
        if (line_ && !(lcr_ & UART_LCR_DLAB)) line_->set_line_control(divisor(), lcr_);
        break;
    case UART_MCR: {
        // (A write of what is there changes nothing: write() has returned already.)
        uint8_t old = mcr_;
        mcr_ = value & UART_MCR_ALL;
        // In loopback the modem outputs are cut off from the line; the line keeps what it had.
        if (line_ && !(mcr_ & UART_MCR_LOOP)) {
            if (old & UART_MCR_LOOP || ((old ^ mcr_) & UART_MCR_DTR)) line_->set_dtr(mcr_ & UART_MCR_DTR);
            if (old & UART_MCR_LOOP || ((old ^ mcr_) & UART_MCR_RTS)) line_->set_rts(mcr_ & UART_MCR_RTS);
        }
        update_modem_status();
        break;
    }
    case UART_LSR:
    case UART_MSR:
        break;  // read-only on the 16550A
    default:
        scr_ = value;
        break;
    }
    run_timers();  // RTS, the FIFO or the rate may change what the receiver takes and when
}

}  // namespace pc::host
