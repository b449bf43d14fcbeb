// What a line holds stays bounded whatever a caller who never reads sends: telnet answers that
// repeat one still waiting are folded, and once a full transmit buffer waits the line reads the
// caller no more until it drains, without dropping a byte of the program's own output.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "pc/host/lines/host_line.h"
#include "pc/host/posix_lines/fd_host_line.h"
#include "pc/host/lines/telnet_filter.h"

namespace {

using pc::host::FdHostLine;
using pc::host::HostLine;
using pc::host::TelnetFilter;

#define IAC "\xFF"
#define DONT "\xFE"
#define DO "\xFD"
#define WONT "\xFC"
#define WILL "\xFB"
#define OPT_ECHO "\x01"
#define OPT200 "\xC8"

std::string B(const char* text) { return std::string(text); }

// What the filter offers as the caller connects: WILL ECHO, WILL SGA, DO NAWS.
constexpr std::size_t OFFERS = 9;

// The caller's bytes in pieces; after each piece `drained` bytes of the wire have left.
struct FoldCase {
    const char* name;
    std::vector<std::string> pieces;
    std::size_t drained;  // bytes taken off the wire's front after each piece
    std::string answers;  // all that went on the wire after the opening offers
};

const FoldCase FOLD_CASES[] = {
    {"one refusal for many requests while it waits",
     {B(IAC DO OPT200 IAC DO OPT200 IAC DO OPT200), B(IAC DO OPT200)},
     0,
     B(IAC WONT OPT200)},
    {"each side of an option on its own",
     {B(IAC DO OPT200 IAC WILL OPT200 IAC DO OPT200 IAC WILL OPT200)},
     0,
     B(IAC WONT OPT200 IAC DONT OPT200)},
    {"answered again once the last one has left",
     {B(IAC DO OPT200), B(IAC DO OPT200), B(IAC DO OPT200)},
     64,
     B(IAC WONT OPT200 IAC WONT OPT200 IAC WONT OPT200)},
    // Every answer changes what the caller is told: none may go.
    {"a change of mind is answered each time",
     {B(IAC DO OPT_ECHO IAC DONT OPT_ECHO IAC DO OPT_ECHO IAC DONT OPT_ECHO)},
     0,
     B(IAC WONT OPT_ECHO IAC WILL OPT_ECHO IAC WONT OPT_ECHO)},
};

TEST(TelnetAnswers, ARepeatOfAnAnswerStillWaitingIsFolded) {
    for (const FoldCase& c : FOLD_CASES) {
        TelnetFilter filter;
        std::string wire, to_door, sent;
        filter.open(wire);
        sent = wire;
        wire.clear();  // the offers have left
        for (const std::string& piece : c.pieces) {
            filter.from_caller(reinterpret_cast<const uint8_t*>(piece.data()), piece.size(),
                               to_door, wire);
            const std::size_t leaving = std::min(c.drained, wire.size());
            sent += wire.substr(0, leaving);
            wire.erase(0, leaving);
        }
        EXPECT_EQ(sent.substr(OFFERS) + wire, c.answers) << c.name;
        EXPECT_EQ(to_door, "") << c.name;
    }
}

// The door's own bytes are never folded, and bytes of its that look like an answer (FFh as
// IAC IAC, then FC C8) are no answer.
TEST(TelnetAnswers, TheDoorsBytesAreNeverFoldedNorTakenForAnswers) {
    TelnetFilter filter;
    std::string wire, to_door;
    filter.open(wire);
    const std::string data = "\xFF\xFC\xC8\xFF\xFC\xC8";
    filter.to_caller(reinterpret_cast<const uint8_t*>(data.data()), data.size(), wire);
    const std::string ask = B(IAC DO OPT200);
    filter.from_caller(reinterpret_cast<const uint8_t*>(ask.data()), ask.size(), to_door, wire);
    EXPECT_EQ(wire.substr(OFFERS), B(IAC IAC WONT OPT200 IAC IAC WONT OPT200 IAC WONT OPT200));
}

// A telnet caller on a socket who never reads. The far end's buffers are made small, so that
// the door's side fills at once.
class DeafCallerLine : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        const int small = 4096;
        for (int fd : fds) {
            ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &small, sizeof small);
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        }
        line = std::make_unique<FdHostLine>(fds[1], fds[1], false);
        line->set_translation(true, false);
    }
    void TearDown() override {
        line.reset();  // closes the door's end
        ::close(fds[0]);
    }
    // Sends what the far end's socket takes now.
    std::size_t caller_sends(const std::string& bytes) {
        const ssize_t n = ::send(fds[0], bytes.data(), bytes.size(), MSG_DONTWAIT);
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    int fds[2] = {-1, -1};
    std::unique_ptr<FdHostLine> line;
};

std::string repeated(const std::string& unit, std::size_t times) {
    std::string out;
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

TEST_F(DeafCallerLine, EndlessNegotiationMakesNothingGrow) {
    const std::string asks =
        repeated(B(IAC DO OPT200) + B(IAC WILL OPT200) + B(IAC DO "\x20"), 300);
    std::size_t sent = 0;
    for (int round = 0; round < 2000; ++round) {
        sent += caller_sends(asks);
        line->service();  // returns, however fast the caller sends
        ASSERT_LE(line->tx_pending(), HostLine::TX_LIMIT + 4096) << "after " << sent << " bytes";
    }
    EXPECT_GT(sent, 100u * HostLine::TX_LIMIT);
    EXPECT_EQ(line->rx_available(), 0u);
    EXPECT_TRUE(line->carrier());
}

// The program writes while CTS lets it and the caller types without reading: at a full transmit
// buffer the line stops reading him, then goes on once he has read, and every byte the program
// wrote reaches him in order.
TEST_F(DeafCallerLine, AFullTransmitBufferStopsReadingUntilItDrains) {
    const std::string keys = repeated("typing ", 2000);
    // Short rows, so that the caller's screen edge adds nothing.
    const std::string row = "abcdefghijklmnopqrstuvwxyz0123456789\r\n";
    std::string written;
    for (int round = 0; round < 200; ++round) {
        caller_sends(keys);
        line->service();
        for (std::size_t at = written.size() % row.size(); line->cts();
             at = (at + 1) % row.size()) {
            line->transmit(static_cast<uint8_t>(row[at]));
            written.push_back(row[at]);
        }
    }
    ASSERT_FALSE(line->cts());
    const std::size_t unread = line->rx_available();
    for (int round = 0; round < 50; ++round) {
        caller_sends(keys);
        line->service();
    }
    EXPECT_EQ(line->rx_available(), unread) << "read on while nothing left for the caller";
    EXPECT_LE(line->tx_pending(), HostLine::TX_LIMIT + 4096);

    // The caller reads: the line sends, and reads him again.
    std::string received;
    char buffer[4096];
    for (int round = 0; round < 200 && received.size() < written.size() + 6; ++round) {
        for (ssize_t n; (n = ::recv(fds[0], buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
            received.append(buffer, static_cast<std::size_t>(n));
        line->service();
    }
    // After the opening offers, nothing lost.
    EXPECT_TRUE(received.size() > OFFERS && received.substr(OFFERS) == written)
        << received.size() << " bytes received of " << written.size() + 6;
    EXPECT_GT(line->rx_available(), unread);
}

}  // namespace
