// Host lines under the UART: a descriptor on a socketpair, with carrier loss and hang-up.
#include <sys/socket.h>
#include <unistd.h>

#include "machine_fixture.h"

namespace {
constexpr uint16_t COM1 = 0x3F8;
}

class SocketLine : public MachineTest {
protected:
    void SetUp() override {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        MachineTest::SetUp();
        pc::outp(COM1 + 4, 0x0B);               // DTR, RTS, OUT2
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
    std::string got;
    while (pc::inp(COM1 + 5) & 0x01) got.push_back(static_cast<char>(pc::inp(COM1)));
    EXPECT_EQ(got, "hi");
    for (char c : std::string("yes")) pc::outp(COM1, static_cast<uint8_t>(c));
    settle();
    EXPECT_EQ(peer_read(), "yes");
    EXPECT_EQ(pc::inp(COM1 + 6) & 0xB0, 0xB0);
    close(fds[0]);
    fds[0] = -1;
    settle();
    EXPECT_EQ(pc::inp(COM1 + 6) & 0x88, 0x08);  // DCD gone, DDCD
}

TEST_F(SocketLine, DroppingDtrHangsUp) {
    pc::outp(COM1 + 4, 0x0A);
    settle();
    char c;
    EXPECT_EQ(recv(fds[0], &c, 1, 0), 0);        // the far end sees the end
    EXPECT_EQ(pc::inp(COM1 + 6) & 0x80, 0);
    pc::outp(COM1 + 4, 0x0B);                    // raising DTR again does not bring it back
    settle();
    EXPECT_EQ(pc::inp(COM1 + 6) & 0x80, 0);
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
