// The kit's own UART driver on the stand-in PC: ports and interrupt lines, the registers it
// sets and gives back, the receive interrupt with its ring, and transmit with its flow control.
#include "door/kit/serial/uart_driver.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "door/kit/serial/door_time.h"
#include "door/kit/serial/serial_port.h"
#include "pc/uart16550_regs.h"
#include "pc/pc.h"
#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

constexpr char XON = 0x11, XOFF = 0x13;

class UartTest : public KitTest {
protected:
    host::Config config() override { return lines_config(); }

    host::Config lines_config() const {
        host::Config c = host::test_config(dir);
        for (host::LineConfig& com : c.com) com.kind = host::LineKind::Memory;
        return c;
    }
    // Program start again, on another machine.
    static void restart(const host::Config& c) {
        door_state = DoorState{};
        door_kit_reset_for_tests();
        host::power_on(c);
    }
    // A remote visit on the port, opened and set up as door_init does it.
    static void open_remote(int16_t port) {
        door_state.com_port = port;
        door_state.connect_speed = 38400;
        com_open(port);
        ASSERT_EQ(door_state.port_open, 1);
        com_configure(38400, 8, 0, 1);
    }
    // Machine time, a millisecond at a time, during which the line delivers at the port's
    // speed and the receive interrupt runs (the ring itself is looked at without one).
    static void let_line_deliver(int ms = 400) {
        for (int i = 0; i < ms; ++i) {
            host::advance_clock_ms(1);
            com_carrier();
        }
    }
    static std::string take_ring() {
        std::string bytes;
        while (com_byte_waiting()) bytes.push_back(static_cast<char>(com_read_byte()));
        return bytes;
    }
    static std::string pattern(int length, int seed) {
        std::string bytes;
        for (int i = 0; i < length; ++i) {
            char c = static_cast<char>('0' + (i * 7 + seed) % 75);
            bytes.push_back(c == XON || c == XOFF ? '.' : c);
        }
        return bytes;
    }

    host::MemoryLine line = host::memory_line(1);
};

TEST_F(UartTest, EachPortAndInterruptLineGetsItsVectorMaskAndEndOfInterrupt) {
    struct Case {
        const char* name;
        int16_t port;
        int16_t irq_override;
        int wired_to;        // the line the stand-in's UART drives
        uint8_t vector;
        int controller;      // 0 at 20h/21h, 1 at A0h/A1h
        uint8_t mask_bit;
    };
    const std::vector<Case> cases = {
        {"COM1", 1, 0, 4, 0x0C, 0, 0x10},
        {"COM2", 2, 0, 3, 0x0B, 0, 0x08},
        {"COM3", 3, 0, 4, 0x0C, 0, 0x10},
        {"COM4", 4, 0, 3, 0x0B, 0, 0x08},
        {"COM2 on IRQ 5", 2, 5, 5, 0x0D, 0, 0x20},
        {"COM1 on IRQ 10", 1, 10, 10, 0x72, 1, 0x04},
        {"COM1 on IRQ 15", 1, 15, 15, 0x77, 1, 0x80},
        {"COM1 on IRQ 2, which an AT delivers on 9", 1, 2, 9, 0x71, 1, 0x02},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::Config machine = lines_config();
        machine.com[c.port - 1].irq = c.wired_to;
        restart(machine);
        door_state.irq_override = c.irq_override;
        const pc::FarAddress before = pc::getvect(c.vector);
        const uint8_t masks[2] = {host::pic_mask(0), host::pic_mask(1)};

        open_remote(c.port);
        EXPECT_NE(pc::getvect(c.vector), before);
        EXPECT_EQ(host::pic_mask(c.controller), masks[c.controller] & ~c.mask_bit);
        EXPECT_EQ(host::pic_mask(1 - c.controller), masks[1 - c.controller]);
        EXPECT_EQ(host::uart_register(c.port, 4) & 0x0B, 0x0B);   // DTR, RTS, OUT2
        EXPECT_EQ(host::uart_register(c.port, 1), 0x01);          // received data only

        // Each pass ends its interrupt on every controller it came through, so the next
        // bytes interrupt again.
        for (const char* bytes : {"hi", "again"}) {
            host::memory_line(c.port).send(bytes);
            let_line_deliver();
            EXPECT_EQ(take_ring(), bytes);
            EXPECT_EQ(host::pic_in_service(0), 0);
            EXPECT_EQ(host::pic_in_service(1), 0);
        }

        com_close();
        EXPECT_EQ(pc::getvect(c.vector), before);
        EXPECT_EQ(host::pic_mask(0), masks[0]);
        EXPECT_EQ(host::pic_mask(1), masks[1]);
        EXPECT_TRUE(host::interrupt_flag());
    }
}

TEST_F(UartTest, OpenSetsTheUartUpAndCloseKeepsOnlyDtr) {
    pc::outp(0x3FC, 0x04);   // OUT1, set by someone before the door
    const pc::FarAddress before = pc::getvect(0x0C);
    const uint8_t mask = host::pic_mask(0);

    open_remote(1);
    EXPECT_EQ(host::uart_register(1, 4), 0x0F);
    EXPECT_EQ(host::uart_register(1, 1), 0x01);
    EXPECT_EQ(host::uart_fifo_control(1), 0xC1);   // receive trigger at 14 bytes
    EXPECT_EQ(host::uart_register(1, 3), 0x03);   // 8 data bits, no parity, 1 stop bit
    EXPECT_EQ(host::uart_divisor(1), 3);
    EXPECT_TRUE(line.dtr());
    EXPECT_TRUE(line.rts());

    com_close();
    EXPECT_EQ(door_state.port_open, 0);
    EXPECT_EQ(host::uart_register(1, 4), 0x05);   // DTR and OUT1 kept; RTS and OUT2 down
    EXPECT_EQ(host::uart_register(1, 1), 0x00);
    EXPECT_EQ(host::uart_fifo_control(1), 0x00);
    EXPECT_TRUE(line.dtr());
    EXPECT_FALSE(line.rts());
    EXPECT_EQ(host::pic_mask(0), mask);
    EXPECT_EQ(pc::getvect(0x0C), before);
    com_close();
    EXPECT_EQ(host::uart_register(1, 4), 0x05);

    // Opened again, the ring starts empty: what was left unread in it is gone.
    open_remote(1);
    line.send("old");
    let_line_deliver();
    com_close();
    open_remote(1);
    EXPECT_EQ(com_byte_waiting(), 0);
    line.send("new");
    let_line_deliver();
    EXPECT_EQ(take_ring(), "new");
}

TEST_F(UartTest, SpeedFormatAndFifoRegisters) {
    open_remote(1);
    struct Speed {
        int32_t speed;
        uint16_t divisor;
    };
    for (const Speed& s : std::vector<Speed>{{38400, 3},
                                             {2400, 48},
                                             {300, 384},
                                             {57600, 2},
                                             {115200, 1},
                                             {14400, 8},
                                             {33600, 3},
                                             {0, 3},          // no speed: unchanged
                                             {-2400, 3},
                                             {230400, 1}}) {  // beyond the UART: its fastest
        SCOPED_TRACE(s.speed);
        com_set_speed(s.speed);
        EXPECT_EQ(host::uart_divisor(1), s.divisor);
        EXPECT_EQ(host::uart_register(1, 3), 0x03);   // line control as it was, DLAB off
    }

    struct Format {
        int16_t data_bits, parity, stop_bits;
        uint8_t line_control;
    };
    pc::outp(0x3FB, 0xC3);   // DLAB and break left on
    for (const Format& f : std::vector<Format>{{8, 0, 1, 0x03},
                                               {7, 1, 1, 0x1A},
                                               {5, 2, 2, 0x0C},
                                               {6, 0, 2, 0x05},
                                               {9, 0, 1, 0x05},     // out of range: unchanged
                                               {4, 0, 1, 0x05},
                                               {8, 3, 1, 0x05},
                                               {8, 0, 0, 0x05},
                                               {8, 0, 3, 0x05}}) {
        SCOPED_TRACE(std::to_string(f.data_bits) + "," + std::to_string(f.parity) + "," +
                     std::to_string(f.stop_bits));
        com_set_format(f.data_bits, f.parity, f.stop_bits);
        EXPECT_EQ(host::uart_register(1, 3), f.line_control);
    }

    struct Fifo {
        int16_t level;
        uint8_t control;
    };
    for (const Fifo& f : std::vector<Fifo>{{1, 0x01}, {4, 0x41}, {8, 0x81}, {14, 0xC1}, {0, 0x00},
                                           {2, 0x00}, {16, 0x00}}) {
        SCOPED_TRACE(f.level);
        com_set_fifo(f.level);
        EXPECT_EQ(host::uart_fifo_control(1), f.control);
    }
}

TEST_F(UartTest, BytesArriveInOrderThroughTheFifoAndAnEmptyRingReadsMinusOne) {
    open_remote(1);
    EXPECT_EQ(com_byte_waiting(), 0);
    EXPECT_EQ(com_read_byte(), -1);
    for (int length : {1, 3, 14, 15, 200}) {   // the FIFO's time-out, its trigger, a burst
        SCOPED_TRACE(length);
        const std::string burst = pattern(length, length);
        line.send(burst);
        let_line_deliver();
        EXPECT_EQ(take_ring(), burst);
        EXPECT_EQ(com_read_byte(), -1);
    }
}

TEST_F(UartTest, XonAndXoffSteerTransmissionAndNeverReachTheRing) {
    struct Case {
        std::string received;
        std::string ring;
        int paused;
    };
    const std::vector<Case> cases = {
        {"ab\x13", "ab", 1},
        {"\x13" "abc", "abc", 0},        // any other byte resumes
        {"ab\x13\x11" "cd", "abcd", 0},
        {"\x11\x11x\x13", "x", 1},
        {"\x13\x13\x13", "", 1},
    };
    // Also without a FIFO, where a byte left behind after XON or XOFF would never interrupt.
    for (int16_t fifo : {int16_t{14}, int16_t{0}}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("fifo " + std::to_string(fifo) + ", bytes " + c.ring);
            restart(lines_config());
            open_remote(1);
            com_set_fifo(fifo);
            line.send(c.received);
            let_line_deliver();
            EXPECT_EQ(take_ring(), c.ring);
            EXPECT_EQ(tx_paused, c.paused);
        }
    }
}

// A modem that ignores RTS keeps sending into a nearly full ring (here RTS is forced up again
// after each pass of the handler): the ring still never overwrites what is unread.
TEST_F(UartTest, AFullRingDropsTheNewestByteAndKeepsItsPlace) {
    open_remote(1);
    auto deliver_ignoring_rts = [] {
        for (int ms = 0; ms < 600; ++ms) {
            host::advance_clock_ms(1);
            pc::outp(0x3F8 + pc::UART_MCR, static_cast<uint8_t>(pc::inp(0x3F8 + pc::UART_MCR) | pc::UART_MCR_RTS));
            com_carrier();
        }
    };
    const std::string first = pattern(1030, 1);
    line.send(first);
    deliver_ignoring_rts();
    EXPECT_EQ(take_ring(), first.substr(0, 1023));
    EXPECT_EQ(com_read_byte(), -1);

    // The indices have come round past the end: the ring still fills to 1023 and no further.
    const std::string second = pattern(600, 2);
    line.send(second);
    deliver_ignoring_rts();
    EXPECT_EQ(take_ring(), second);
    const std::string third = pattern(1024, 3);
    line.send(third);
    deliver_ignoring_rts();
    std::string got;
    for (int i = 0; i < 500; ++i) got.push_back(static_cast<char>(com_read_byte()));
    line.send("tail");
    deliver_ignoring_rts();
    got += take_ring();
    EXPECT_EQ(got, third.substr(0, 1023) + "tail");
}

// A burst longer than the ring: above 3/4 of the ring the driver lowers RTS, and the line holds
// the rest back; once the door has read the ring below 1/4, RTS goes up again and the rest
// arrives. Nothing is lost, in order, however the reads and the arrivals interleave.
TEST_F(UartTest, ANearlyFullRingHoldsTheLineWithRtsUntilItIsReadDown) {
    open_remote(1);
    const std::string burst = pattern(3000, 4);
    line.send(burst);
    let_line_deliver(1000);
    const int held = (rx_head - rx_tail + RX_BUFFER_SIZE) % RX_BUFFER_SIZE;
    EXPECT_GT(held, RX_BUFFER_SIZE * 3 / 4);
    EXPECT_LT(held, RX_BUFFER_SIZE - 1);
    EXPECT_FALSE(line.rts());
    EXPECT_TRUE(line.dtr());

    std::string got;
    // Still held while more than 1/4 of the ring is unread.
    while ((rx_head - rx_tail + RX_BUFFER_SIZE) % RX_BUFFER_SIZE > RX_BUFFER_SIZE / 4)
        got.push_back(static_cast<char>(com_read_byte()));
    let_line_deliver();
    EXPECT_FALSE(line.rts());
    // One read more and RTS goes up: the line delivers again.
    got.push_back(static_cast<char>(com_read_byte()));
    EXPECT_TRUE(line.rts());
    // Sending does not raise RTS while the ring is held either.
    for (int round = 0; round < 200 && got.size() < burst.size(); ++round) {
        let_line_deliver(5);
        com_write_byte('x');
        if ((rx_head - rx_tail + RX_BUFFER_SIZE) % RX_BUFFER_SIZE > RX_BUFFER_SIZE * 3 / 4) {
            EXPECT_FALSE(line.rts());
        }
        for (int i = 0; i < 100 && com_byte_waiting(); ++i) got.push_back(static_cast<char>(com_read_byte()));
    }
    got += take_ring();
    EXPECT_EQ(got, burst);
}

TEST_F(UartTest, ByteThatCtsNeverAllowsIsDroppedAfterTheAllowance) {
    open_remote(1);
    door_state.time_left = 60;    // the caller's limits are further off than the allowance
    door_state.entry_hour = 12;   // the virtual clock starts at 12:00:00
    line.set_cts(false);
    const uint64_t start = host::clock_ms();
    com_write_byte('x');
    const uint64_t waited = host::clock_ms() - start;
    EXPECT_GE(waited, 118000u);   // 2160 tick changes of 54.9 ms
    EXPECT_LE(waited, 119500u);
    EXPECT_EQ(line.take_received(), "");

    line.set_cts(true);
    const uint64_t next = host::clock_ms();
    com_write_byte('y');   // a fresh allowance, and no wait
    EXPECT_LT(host::clock_ms() - next, 100u);
    EXPECT_EQ(line.take_received(), "y");
}

TEST_F(UartTest, HeldByXoffOutputEndsWithTheCarrier) {
    open_remote(1);
    line.send(std::string(1, XOFF));
    let_line_deliver();
    ASSERT_EQ(tx_paused, 1);
    line.set_carrier(false);
    com_write_byte('x');   // returns: a caller who is gone cannot send XON
    EXPECT_EQ(line.take_received(), "");
    EXPECT_EQ(com_carrier(), 0);
}

// The caller's end of a socket: it sends XOFF, then after a while what lets output go on. On
// the real clock, as a door runs: the held wait keeps the caller's limits on the machine's
// time, which the far end's real pause would otherwise run far past.
TEST_F(UartTest, XoffHoldsOutputUntilTheCallerResumesOrHangsUp) {
    enum class Resume { Xon, OtherByte, HangUp };
    for (Resume resume : {Resume::Xon, Resume::OtherByte, Resume::HangUp}) {
        SCOPED_TRACE(static_cast<int>(resume));
        int ends[2];
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends), 0);
        const int caller = ends[0];
        host::Config machine = lines_config();
        machine.com[0].kind = host::LineKind::Descriptor;
        machine.com[0].descriptor = ends[1];   // the machine closes it
        machine.clock = host::ClockKind::Real;
        restart(machine);
        open_remote(1);
        door_state.time_left = 60;
        TimeOfDay now;
        door_time_of_day(&now);
        door_state.entry_hour = now.hour;
        door_state.entry_minute = now.minute;
        door_state.entry_second = now.second;

        ASSERT_EQ(::send(caller, &XOFF, 1, 0), 1);
        const auto arrived = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!tx_paused && std::chrono::steady_clock::now() < arrived) com_carrier();
        ASSERT_EQ(tx_paused, 1);

        std::atomic<bool> resumed{false};
        std::thread far_end([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            resumed = true;
            if (resume == Resume::Xon) ::send(caller, &XON, 1, 0);
            if (resume == Resume::OtherByte) ::send(caller, "k", 1, 0);
            if (resume == Resume::HangUp) ::shutdown(caller, SHUT_WR);
        });
        com_write_byte('x');
        const bool held = resumed;
        far_end.join();
        EXPECT_TRUE(held);

        // Until the machine has written it out, or for a while when nothing should come. The
        // machine works meanwhile (scratch register writes): a spin on the line's status would
        // be a wait, and the machine would sleep through it.
        std::string out;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        while (out.empty() && std::chrono::steady_clock::now() < end) {
            pc::outp(0x3FF, 0);
            char c;
            if (::recv(caller, &c, 1, MSG_DONTWAIT) == 1) out.push_back(c);
        }
        EXPECT_EQ(out, resume == Resume::HangUp ? "" : "x");
        EXPECT_EQ(take_ring(), resume == Resume::OtherByte ? "k" : "");
        EXPECT_EQ(com_carrier(), resume == Resume::HangUp ? 0 : 1);
        host::power_off();
        ::close(caller);
    }
}

}  // namespace
