// INT 14h: the BIOS's polled serial services, or the FOSSIL driver when one is installed.
// Both carry the same host lines as the UARTs.
#include "pc/fossil.h"
#include "pc/host/machine/machine_core.h"

namespace pc::host {

namespace {

// Interrupt 14h speed codes (bits 7-5) as divisors of 115,200 bit/s: 110 ... 9600 for the
// BIOS; the FOSSIL reuses codes 000 and 001 for 19,200 and 38,400.
uint16_t divisor_for(uint8_t code, bool fossil) {
    static constexpr uint16_t DIVISORS[8] = {1047, 768, 384, 192, 96, 48, 24, 12};
    unsigned index = (code >> 5) & 7u;
    if (fossil && index == 0) return 6;
    if (fossil && index == 1) return 3;
    return DIVISORS[index];
}

void program_uart(Uart16550& u, uint8_t parameters, bool fossil) {
    uint16_t divisor = divisor_for(parameters, fossil);
    uint8_t lcr = static_cast<uint8_t>(parameters & 0x1F);
    u.write(UART_LCR, UART_LCR_DLAB);
    u.write(UART_DLL, static_cast<uint8_t>(divisor));
    u.write(UART_DLM, static_cast<uint8_t>(divisor >> 8));
    u.write(UART_LCR, lcr);
}

constexpr uint64_t FOSSIL_WAIT_US = 60'000'000;  // a stuck wait gives up after a minute

}  // namespace

void Machine::int14_bios(Regs& r) {
    if (r.dx >= 4) return;
    Uart16550& u = uart[r.dx];
    auto status = [&] {
        r.set_ah(u.read(UART_LSR));
        r.set_al(u.read(UART_MSR));
    };
    switch (r.ah()) {
    case FOSSIL_SET_SPEED:
        program_uart(u, r.al(), false);
        status();
        break;
    case FOSSIL_TRANSMIT: {
        u.write(UART_MCR, static_cast<uint8_t>(u.peek(UART_MCR) | UART_MCR_DTR | UART_MCR_RTS));
        uint64_t until = clock.now_us() + 1'000'000;
        while (!(u.peek(UART_MSR) & UART_MSR_CTS) && clock.now_us() < until) {
            wait_host(until - clock.now_us(), 1000);
            catch_up(Call::Look);
        }
        if (!(u.peek(UART_MSR) & UART_MSR_CTS)) {
            r.set_ah(static_cast<uint8_t>(u.read(UART_LSR) | FOSSIL_AH_TIMEOUT));
            break;
        }
        u.write(UART_THR, r.al());
        r.set_ah(u.read(UART_LSR));
        break;
    }
    case FOSSIL_RECEIVE: {
        u.write(UART_MCR, static_cast<uint8_t>(u.peek(UART_MCR) | UART_MCR_DTR | UART_MCR_RTS));
        uint64_t until = clock.now_us() + 1'000'000;
        while (!(u.peek(UART_LSR) & UART_LSR_DR) && clock.now_us() < until) {
            wait_host(until - clock.now_us(), 1000);
            catch_up(Call::Look);
        }
        if (!(u.peek(UART_LSR) & UART_LSR_DR)) {
            r.set_ah(FOSSIL_AH_TIMEOUT);
            break;
        }
        r.set_al(u.read(UART_RBR));
        r.set_ah(static_cast<uint8_t>(u.read(UART_LSR) & UART_LSR_INT_ANY));
        break;
    }
    case FOSSIL_STATUS:
        status();
        break;
    default:
        break;
    }
}

void Machine::int14_fossil(Regs& r) {
    if (r.dx >= 4) return;
    int port = r.dx;
    HostLine* line = lines[port].get();
    FossilPort& fp = fossil[port];

    // With XON/XOFF on transmit, the caller's XOFF and XON steer output and are not input.
    auto filter_input = [&] {
        if (!line || !fp.xon_xoff_transmit) return;
        while (line->rx_available()) {
            int c = line->peek();
            if (c == 0x13) fp.tx_paused = true;
            else if (c == 0x11) fp.tx_paused = false;
            else break;
            line->take();
        }
    };
    auto status = [&]() -> uint16_t {
        filter_input();
        uint8_t ah = 0, al = FOSSIL_AL_ALWAYS;
        if (line) {
            if (line->rx_available()) ah |= FOSSIL_AH_DATA_READY;
            if (line->cts() && !fp.tx_paused) ah |= FOSSIL_AH_ROOM;
            if (line->tx_pending() == 0) ah |= FOSSIL_AH_EMPTY;
            if (line->carrier()) al |= FOSSIL_AL_CARRIER;
        } else {
            ah |= FOSSIL_AH_ROOM | FOSSIL_AH_EMPTY;
        }
        return static_cast<uint16_t>((ah << 8) | al);
    };

    switch (r.ah()) {
    case FOSSIL_SET_SPEED:
        program_uart(uart[port], r.al(), true);
        r.ax = status();
        break;
    case FOSSIL_TRANSMIT: {
        uint64_t until = clock.now_us() + FOSSIL_WAIT_US;
        while (line && line->carrier() && (!line->cts() || fp.tx_paused) && clock.now_us() < until) {
            wait_host(until - clock.now_us(), 1000);
            catch_up(Call::Look);
            filter_input();
        }
        if (line) line->transmit(r.al());
        r.ax = status();
        break;
    }
    case FOSSIL_RECEIVE: {
        uint64_t until = clock.now_us() + FOSSIL_WAIT_US;
        filter_input();
        while (line && line->carrier() && !line->rx_available() && clock.now_us() < until) {
            wait_host(until - clock.now_us(), 1000);
            catch_up(Call::Look);
            filter_input();
        }
        if (line && line->rx_available()) r.ax = static_cast<uint16_t>(line->take());
        else r.ax = FOSSIL_AH_TIMEOUT << 8;
        break;
    }
    case FOSSIL_STATUS:
        r.ax = status();
        break;
    case FOSSIL_INITIALISE:
    case FOSSIL_INITIALISE_EXT:
        fp.active = true;
        fp.tx_paused = false;
        if (line) {
            line->set_dtr(true);
            line->set_rts(true);
        }
        r.ax = FOSSIL_SIGNATURE;
        r.bx = 0x0500 | FOSSIL_HIGHEST_FUNCTION;  // revision 5
        break;
    case FOSSIL_DEINITIALISE:
    case FOSSIL_DEINITIALISE_EXT:
        fp.active = false;  // DTR is left as it is
        break;
    case FOSSIL_SET_DTR:
        if (line) line->set_dtr(r.al() != 0);
        break;
    case FOSSIL_FLUSH_OUTPUT:
        if (line) line->drain(1000);
        break;
    case FOSSIL_PURGE_OUTPUT:
        if (line) line->discard_output();
        break;
    case FOSSIL_PURGE_INPUT:
        if (line) line->discard_input();
        break;
    case FOSSIL_TRANSMIT_NO_WAIT:
        if (line && line->carrier() && line->cts() && !fp.tx_paused) {
            line->transmit(r.al());
            r.ax = 1;
        } else {
            r.ax = 0;
        }
        break;
    case FOSSIL_PEEK:
        filter_input();
        r.ax = line && line->rx_available() ? static_cast<uint16_t>(line->peek()) : 0xFFFF;
        break;
    case FOSSIL_FLOW_CONTROL:
        fp.xon_xoff_transmit = (r.al() & FOSSIL_FLOW_XON_XOFF_TRANSMIT) != 0;
        if (!fp.xon_xoff_transmit) fp.tx_paused = false;
        break;
    default:
        break;
    }
}

}  // namespace pc::host
