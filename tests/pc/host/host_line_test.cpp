// Host lines under the UART: a descriptor on a socketpair (raw and with telnet), with carrier
// loss and hang-up, a listening TCP line, and a serial device on a pseudo-terminal.
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include "machine_fixture.h"
#include "pc/host/lines/host_line.h"
#include "pc/host/posix_lines/fd_host_line.h"
#include "pc/host/settings/line_setup.h"
#include "pc/uart16550_regs.h"

namespace {
using namespace pc;  // the data sheet's register names

constexpr uint16_t COM1 = COM_PORT_BASES[0];
constexpr uint8_t DTR_RTS_OUT2 = UART_MCR_DTR | UART_MCR_RTS | UART_MCR_OUT2;
constexpr uint8_t RTS_OUT2 = UART_MCR_RTS | UART_MCR_OUT2;  // DTR down: the door hangs up
constexpr uint8_t DCD_DSR_CTS = UART_MSR_DCD | UART_MSR_DSR | UART_MSR_CTS;

// Polls COM1 as a polled driver does, until the line has been quiet for a few character
// times at 9600 bit/s (each status read lets 10 us of the line's time pass).
std::string uart_receive_all() {
    std::string got;
    for (int quiet = 0; quiet < 500;) {
        if (pc::inp(COM1 + UART_LSR) & UART_LSR_DR) {
            got.push_back(static_cast<char>(pc::inp(COM1)));
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return got;
}
}  // namespace

class SocketLine : public MachineTest {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        MachineTest::SetUp();
        pc::outp(COM1 + UART_MCR, DTR_RTS_OUT2);
    }
    void TearDown() override {
        MachineTest::TearDown();                // closes the machine's end
        if (fds[0] >= 0) close(fds[0]);
    }
    void configure(pc::host::Config& c) override {
        c.com[0].kind = pc::host::LineKind::Descriptor;
        c.com[0].descriptor = fds[1];
    }
    void settle() {                             // a release: the machine talks to the host
        for (int i = 0; i < 3; ++i) call(0x2F, 0x1680);
    }
    std::string peer_read() {
        char buffer[256];
        ssize_t n = recv(fds[0], buffer, sizeof buffer, MSG_DONTWAIT);
        return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
    }
    int fds[2] = {-1, -1};
};

TEST_F(SocketLine, BytesBothWaysThenCarrierLossWhenTheFarEndCloses) {
    ASSERT_EQ(send(fds[0], "hi", 2, 0), 2);
    settle();
    EXPECT_EQ(uart_receive_all(), "hi");
    for (char c : std::string("yes")) pc::outp(COM1, static_cast<uint8_t>(c));
    settle();
    EXPECT_EQ(peer_read(), "yes");
    EXPECT_EQ(pc::inp(COM1 + UART_MSR) & DCD_DSR_CTS, DCD_DSR_CTS);
    close(fds[0]);
    fds[0] = -1;
    settle();
    EXPECT_EQ(pc::inp(COM1 + UART_MSR) & (UART_MSR_DCD | UART_MSR_DDCD), UART_MSR_DDCD);  // DCD gone, DDCD
}

TEST_F(SocketLine, DroppingDtrHangsUp) {
    pc::outp(COM1 + UART_MCR, RTS_OUT2);
    settle();
    char c;
    EXPECT_EQ(recv(fds[0], &c, 1, 0), 0);        // the far end sees the end
    EXPECT_EQ(pc::inp(COM1 + UART_MSR) & UART_MSR_DCD, 0);
    pc::outp(COM1 + UART_MCR, DTR_RTS_OUT2);                    // raising DTR again does not bring it back
    settle();
    EXPECT_EQ(pc::inp(COM1 + UART_MSR) & UART_MSR_DCD, 0);
}

// The host line holds what the far end has not taken yet; once that reaches its limit CTS
// falls, with its change bit, and it rises again when the far end reads.
TEST_F(SocketLine, CtsFallsWhileTheFarEndReadsNothingAndRisesWhenItReads) {
    ASSERT_EQ(pc::inp(COM1 + UART_MSR) & UART_MSR_CTS, UART_MSR_CTS);
    std::size_t sent = 0;
    uint8_t msr = 0;
    while (((msr = pc::inp(COM1 + UART_MSR)) & UART_MSR_CTS) && sent < (4u << 20)) {
        pc::outp(COM1, sent % 64 == 63 ? '\r' : 'x');  // rows short of the caller's screen edge
        ++sent;
    }
    ASSERT_LT(sent, 4u << 20) << "CTS never fell";
    EXPECT_GE(sent, pc::host::HostLine::TX_LIMIT);
    EXPECT_EQ(msr & (UART_MSR_CTS | UART_MSR_DCTS), UART_MSR_DCTS);  // the read cleared the change bit
    char buffer[65536];
    std::size_t read_back = 0;
    for (int round = 0; round < 1000 && read_back < sent; ++round) {
        ssize_t n = recv(fds[0], buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) read_back += static_cast<std::size_t>(n);
        settle();
    }
    EXPECT_EQ(read_back, sent);                  // nothing was lost while CTS was down
    EXPECT_EQ(pc::inp(COM1 + UART_MSR) & (UART_MSR_CTS | UART_MSR_DCTS), UART_MSR_CTS | UART_MSR_DCTS);
}

class MemoryLineModem : public MachineTest {
protected:
    void configure(pc::host::Config& c) override { c.com[2].kind = pc::host::LineKind::Memory; }
};

TEST_F(MemoryLineModem, HangsUpOnDtrOnlyWhenAsked) {
    auto line = pc::host::memory_line(3);
    pc::outp(0x3E8 + 4, 0x03);
    pc::outp(0x3E8 + 4, 0x02);
    EXPECT_EQ(pc::inp(0x3E8 + 6) & 0x80, 0x80);
    line.hang_up_on_dtr_drop(true);
    pc::outp(0x3E8 + 4, 0x03);
    pc::outp(0x3E8 + 4, 0x02);
    EXPECT_EQ(pc::inp(0x3E8 + 6) & 0x80, 0x00);
}

// The same socket speaking telnet: the door's side negotiates, the program sees only data.
class TelnetSocketLine : public SocketLine {
protected:
    void configure(pc::host::Config& c) override {
        SocketLine::configure(c);
        c.com[0].telnet = true;
    }
};

TEST_F(TelnetSocketLine, NegotiationNeverReachesTheProgram) {
    settle();
    EXPECT_EQ(peer_read(), "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x1F");  // WILL ECHO, WILL SGA, DO NAWS
    const std::string from_caller("\xFF\xFD\x01\xFF\xFD\x00n\xFF\xFF\r\0\xFF\xFA\x1F\0\x50\0\x18\xFF\xF0y\r\n", 23);
    ASSERT_EQ(send(fds[0], from_caller.data(), from_caller.size(), 0), 23);
    settle();
    EXPECT_EQ(uart_receive_all(), std::string("n\xFF\r\0y\r\n", 7));   // Enter's NUL and LF for the door to fold
    EXPECT_EQ(peer_read(), std::string("\xFF\xFB\x00", 3));  // WILL BINARY, as asked
    for (int b : {0x41, 0xFF, 0x0D}) pc::outp(COM1, static_cast<uint8_t>(b));
    settle();
    EXPECT_EQ(peer_read(), "A\xFF\xFF\r");
}

// A serial device: the far end of a pseudo-terminal pair, which takes termios settings as a
// real port does but has no modem lines.
class SerialLine : public MachineTest {
protected:
    void SetUp() override {
        ASSERT_EQ(::openpty(&master, &watch, nullptr, nullptr, nullptr), 0);
        device = ::ttyname(watch);
        MachineTest::SetUp();
        pc::outp(COM1 + UART_MCR, DTR_RTS_OUT2);
    }
    void TearDown() override {
        MachineTest::TearDown();
        if (master >= 0) ::close(master);
        ::close(watch);
    }
    void configure(pc::host::Config& c) override {
        c.com[0].kind = pc::host::LineKind::Serial;
        c.com[0].device = device;
        std::string why;
        ASSERT_TRUE(pc::host::open_line_endpoint(c.com[0], why)) << why;
    }
    void settle() {
        for (int i = 0; i < 3; ++i) call(0x2F, 0x1680);
    }
    // The device's settings as the kernel keeps them (the test's own descriptor on it).
    termios settings() const {
        termios t{};
        ::tcgetattr(watch, &t);
        return t;
    }
    void program(uint16_t divisor, uint8_t lcr) {
        pc::outp(COM1 + UART_LCR, UART_LCR_DLAB);
        pc::outp(COM1 + UART_DLL, static_cast<uint8_t>(divisor));
        pc::outp(COM1 + UART_DLM, static_cast<uint8_t>(divisor >> 8));
        pc::outp(COM1 + UART_LCR, lcr);
    }
    int master = -1, watch = -1;
    std::string device;
};

TEST_F(SerialLine, RawBytesBothWays) {
    termios t = settings();
    EXPECT_EQ(t.c_lflag & (ECHO | ICANON | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);
    ASSERT_EQ(::write(master, "hi\r\x03\xFF", 5), 5);
    settle();
    EXPECT_EQ(uart_receive_all(), "hi\r\x03\xFF");
    for (char b : std::string("ok\n\xDB")) pc::outp(COM1, static_cast<uint8_t>(b));
    settle();
    char buffer[16];
    pollfd p{master, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 5000), 1);
    ssize_t n = ::read(master, buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(n > 0 ? n : 0)), "ok\n\xDB");
    EXPECT_EQ(pc::inp(COM1 + UART_MSR) & DCD_DSR_CTS, DCD_DSR_CTS);  // carrier, DSR, CTS: an open device with no modem lines
}

TEST_F(SerialLine, SpeedAndFramingFollowTheUart) {
    const struct {
        uint16_t divisor;
        uint8_t lcr;
        speed_t speed;
        tcflag_t framing;  // CSIZE, CSTOPB, PARENB, PARODD, CMSPAR
    } cases[] = {
        {12, 0x03, B9600, CS8},
        {1, 0x03, B115200, CS8},
        {3, 0x1A, B38400, CS7 | PARENB},                   // 7E1
        {0x30, 0x0A, B2400, CS7 | PARENB | PARODD},        // 7O1
        {0x180, 0x07, B300, CS8 | CSTOPB},                 // 8N2
        {7, 0x00, B19200, CS5},                            // 16,457 bit/s: the nearest standard
        {1047, 0x3B, B110, CS8 | PARENB | CMSPAR},         // stick parity, even: space
        {6, 0x2B, B19200, CS8 | PARENB | PARODD | CMSPAR}, // stick parity, odd: mark
    };
    // A pseudo-terminal keeps the speed, the stop bits and the parity kind it is given, but
    // always reports eight data bits and no parity: those two are checked on the mapping. A
    // user-mode emulator (the aarch64 tests under qemu) may not carry stick parity through
    // its own termios translation: then stick parity too is checked on the mapping alone.
    tcflag_t kept = CSTOPB | PARODD | CMSPAR;
    {
        const termios before = settings();
        termios probe = before;
        probe.c_cflag |= CMSPAR;
        ::tcsetattr(watch, TCSANOW, &probe);
        if ((settings().c_cflag & CMSPAR) == 0) kept &= static_cast<tcflag_t>(~CMSPAR);
        ::tcsetattr(watch, TCSANOW, &before);
    }
    const tcflag_t KEPT = kept;
    for (const auto& c : cases) {
        program(c.divisor, c.lcr);
        termios t = settings();
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.divisor;
        EXPECT_EQ(cfgetispeed(&t), c.speed) << c.divisor;
        EXPECT_EQ(t.c_cflag & KEPT, c.framing & KEPT) << std::hex << int(c.lcr);
        EXPECT_EQ(pc::host::termios_framing_for_lcr(c.lcr), c.framing) << std::hex << int(c.lcr);
    }
    // The BIOS's serial set-up reaches the device the same way: 1200 bit/s, 8N1.
    call(0x14, 0x0083, 0, 0, 0);
    termios t = settings();
    EXPECT_EQ(cfgetospeed(&t), B1200);
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB), static_cast<tcflag_t>(CS8));
}

TEST_F(SerialLine, CarrierGoesWhenTheFarEndClosesOrDtrDrops) {
    EXPECT_EQ(pc::inp(COM1 + UART_MSR) & UART_MSR_DCD, UART_MSR_DCD);
    ::close(master);
    master = -1;
    settle();
    EXPECT_EQ(pc::inp(COM1 + UART_MSR) & UART_MSR_DCD, 0);
}

TEST_F(SerialLine, DroppingDtrHangsUpADeviceWithoutModemLines) {
    pc::outp(COM1 + UART_MCR, RTS_OUT2);
    settle();
    EXPECT_EQ(pc::inp(COM1 + UART_MSR) & UART_MSR_DCD, 0);
}

TEST(SerialSpeeds, NearestStandardSpeedForEachDivisor) {
    const struct {
        uint16_t divisor;
        unsigned bits_per_second;
    } cases[] = {
        {1, 115200}, {2, 57600}, {3, 38400}, {5, 19200}, {6, 19200}, {12, 9600},
        {24, 4800}, {48, 2400}, {96, 1200}, {384, 300}, {417, 300}, {768, 150}, {1047, 110},
        {2304, 50}, {0xFFFF, 50}, {0, 50},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pc::host::termios_bits_per_second(pc::host::termios_speed_for_divisor(c.divisor)),
                  c.bits_per_second)
            << c.divisor;
}

// A listening TCP line: the caller is already waiting in the backlog when the machine starts.
class TcpListenLine : public MachineTest {
protected:
    void configure(pc::host::Config& c) override {
        std::string why;
        ASSERT_TRUE(pc::host::parse_line_setting("tcp-listen:127.0.0.1:1,raw", line, why)) << why;
        line.port = "0";  // no setting a sysop may give; here the kernel chooses a free port
        ASSERT_TRUE(pc::host::open_line_endpoint(line, why)) << why;
        sockaddr_in a{};
        socklen_t size = sizeof a;
        ASSERT_EQ(getsockname(line.descriptor, reinterpret_cast<sockaddr*>(&a), &size), 0);
        address = a;
        line.port = std::to_string(ntohs(a.sin_port));
        caller = connect_caller();
        ASSERT_GE(caller, 0);
        c.com[0] = line;
    }
    void TearDown() override {
        MachineTest::TearDown();
        if (caller >= 0) close(caller);
    }
    int connect_caller() const {
        int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
        close(fd);
        return -1;
    }
    void settle() {
        for (int i = 0; i < 3; ++i) call(0x2F, 0x1680);
    }
    pc::host::LineConfig line;
    sockaddr_in address{};
    int caller = -1;
};

TEST_F(TcpListenLine, OneCallerThenThePortIsFreeAgain) {
    pc::outp(COM1 + UART_MCR, DTR_RTS_OUT2);
    ASSERT_EQ(send(caller, "hi", 2, 0), 2);
    settle();
    EXPECT_EQ(uart_receive_all(), "hi");
    EXPECT_EQ(pc::inp(COM1 + UART_MSR) & UART_MSR_DCD, UART_MSR_DCD);
    EXPECT_LT(connect_caller(), 0);              // nobody else gets in: the listener is closed

    pc::outp(COM1 + UART_MCR, RTS_OUT2);                    // the door hangs up: DTR drops
    settle();
    EXPECT_EQ(pc::inp(COM1 + UART_MSR) & UART_MSR_DCD, 0);
    char c;
    EXPECT_EQ(recv(caller, &c, 1, 0), 0);        // the caller sees the end
    close(caller);
    caller = -1;
    pc::host::power_off();
    // The next run listens on the same port at once, though the door's side of the last
    // connection, which closed first, lingers in TIME_WAIT.
    pc::host::LineConfig again = line;
    std::string why;
    EXPECT_TRUE(pc::host::open_line_endpoint(again, why)) << why;
    close(again.descriptor);
}

// UTF-8 at the line, with telnet around it: every code page byte the program sends reaches
// the caller as a character and comes back from the caller as the same byte.
class Utf8TelnetLine : public MachineTest {
protected:
    void configure(pc::host::Config& c) override {
        c.com[0].kind = pc::host::LineKind::Memory;
        c.com[0].utf8 = true;
        c.com[0].telnet = true;
    }
};

TEST_F(Utf8TelnetLine, AllCodePageBytesRoundTripThroughTheLine) {
    auto far_end = pc::host::memory_line(1);
    pc::outp(COM1 + UART_MCR, DTR_RTS_OUT2);
    EXPECT_EQ(far_end.take_received(), "\xFF\xFB\x01\xFF\xFB\x03\xFF\xFD\x1F");  // the telnet offers
    // In rows of 64, each ended by CR, so that none reaches the caller's screen edge.
    std::string all;
    for (int b = 0; b < 256; ++b) {
        all.push_back(static_cast<char>(b));
        if (b % 64 == 63) all.push_back('\r');
    }
    for (char b : all) pc::outp(COM1, static_cast<uint8_t>(b));
    const std::string wire = far_end.take_received();
    EXPECT_EQ(wire.find('\xFF'), std::string::npos);     // UTF-8 never needs IAC IAC
    EXPECT_NE(wire.find("░▒▓│┤"), std::string::npos);
    EXPECT_NE(wire.find("■\u00A0"), std::string::npos);  // FEh, FFh
    far_end.send(wire);
    EXPECT_EQ(uart_receive_all(), all);
}
