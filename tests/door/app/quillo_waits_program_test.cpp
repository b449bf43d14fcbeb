// The built door while it waits: what the sysop's screen shows during a pause, and how soon a
// visit ends when the board hangs up while the caller's XOFF holds the door's output, or when
// a local logon's terminal goes away.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/door/app/door_on_a_line.h"
#include "tests/support/pty_screen.h"

using namespace door_test;

namespace {

// A copy of the bundled setup for a local logon, with a message of its own.
class LocalLogon : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillo-waits-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        std::filesystem::copy(QUILLO_DEFAULT_SETUP, dir, std::filesystem::copy_options::recursive);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    test_support::PtyOptions options() const {
        return {.program = QUILLO_PROGRAM,
                .args = {"quillo.cfg", "LOCAL"},
                .env = {{"QUILLO_DRIVE_C", dir.string()}, {"TMP", "C:\\"}, {"QUILLO_CLOCK", "real"}},
                .cwd = dir.string()};
    }
    std::vector<std::string> left_behind() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name != "quillo.cfg" && name != "quillo.dat") names.push_back(name);
        }
        return names;
    }
    std::filesystem::path dir;
};

int row_of(const test_support::PtyScreen& screen, const std::string& text) {
    for (int r = 1; r <= screen.rows(); ++r)
        if (screen.row(r).find(text) != std::string::npos) return r;
    return 0;
}

}  // namespace

// The door sleeps between a pause's frames; the sysop still sees the screen the caller sees,
// and the animation moving on it.
TEST_F(LocalLogon, APauseIsDrawnOnTheSysopsScreenAsItPlays) {
    write_bytes(dir / "quillo.dat", "Pat Poster\r\nThe first line of it\r\n|PA\r\nAfter the pause\r\n/S\r\n");
    test_support::PtyScreen screen(options());
    ASSERT_TRUE(screen.started()) << screen.error();
    ASSERT_TRUE(screen.wait_for_text("Please enter your name:")) << screen.text();
    screen.send("Sam Sysop\r");

    ASSERT_TRUE(screen.wait_until([&] {
        return row_of(screen, "The first line of it") > 0 && screen.row(1).find("Quillo") != std::string::npos &&
               screen.row(24).find("Sam Sysop") != std::string::npos;
    })) << screen.text();
    const int animation = row_of(screen, "The first line of it") + 1;
    EXPECT_EQ(row_of(screen, "After the pause"), 0) << screen.text();
    const std::string first = screen.row(animation);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(screen.wait_until([&] { return screen.row(animation) != first; }, std::chrono::milliseconds(500)))
        << "the animation's row stood still for half a second:\n" << screen.text();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(600));

    screen.send(" ");
    ASSERT_TRUE(screen.wait_for_text("After the pause")) << screen.text();
    screen.send("N");
    ASSERT_TRUE(screen.wait_for_text("Press any key to continue...")) << screen.text();
    screen.send(" ");
    EXPECT_EQ(screen.wait_exit(), 0);
}

// The terminal of a local logon goes away (an ssh session closed, a window killed): its SIGHUP
// ends the visit as a remote caller's does, with exit code 0 after the exit handler's second,
// the message as it was and the half-typed entry's temporary file gone.
TEST_F(LocalLogon, SighupEndsTheVisitWithNothingLeftBehind) {
    const std::string message = "Pat Poster\r\nThe old message\r\n/S\r\n";
    write_bytes(dir / "quillo.dat", message);
    test_support::PtyScreen screen(options());
    ASSERT_TRUE(screen.started()) << screen.error();
    ASSERT_TRUE(screen.wait_for_text("Please enter your name:")) << screen.text();
    screen.send("Sam Sysop\r");
    ASSERT_TRUE(screen.wait_for_text("Would you like to post a message?")) << screen.text();
    screen.send("Y");
    ASSERT_TRUE(screen.wait_for_text("Abort your message.")) << screen.text();
    screen.send("a first line\rhalf a sec");
    ASSERT_TRUE(screen.wait_for_text("half a sec")) << screen.text();

    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(::kill(screen.pid(), SIGHUP), 0);
    EXPECT_EQ(screen.wait_exit(std::chrono::milliseconds(10000)), 0);
    EXPECT_GE(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(900));
    EXPECT_EQ(read_bytes(dir / "quillo.dat"), message);
    EXPECT_EQ(left_behind(), std::vector<std::string>{});
}

namespace {

struct HeldCase {
    LineKind line;
    bool fossil;
    bool sighup;   // else the caller's end of the line goes away
};

void PrintTo(const HeldCase& c, std::ostream* os) {
    *os << (c.line == LineKind::Socket ? "socket" : "terminal") << (c.fossil ? ", FOSSIL" : ", UART")
        << (c.sighup ? ", SIGHUP" : ", line closed");
}

std::vector<HeldCase> held_cases() {
    std::vector<HeldCase> cases;
    for (LineKind line : {LineKind::Socket, LineKind::Terminal})
        for (bool fossil : {false, true})
            for (bool sighup : {true, false}) cases.push_back({line, fossil, sighup});
    return cases;
}

}  // namespace

// The caller answers No and holds output with XOFF at once, so that the closing lines wait;
// then the board hangs up (or the line goes). The held transmit ends at once on every line
// and back end: the door ends after the exit handler's second, not after a byte's allowance.
class HeldByXoff : public ::testing::TestWithParam<HeldCase> {};

TEST_P(HeldByXoff, AHangUpEndsTheVisitAfterTheExitHandlersSecond) {
    const HeldCase& c = GetParam();
    DoorDirectory dir;
    DoorOnALine door(dir, c.line, "Jane", c.fossil);
    ASSERT_TRUE(door.started());
    ASSERT_TRUE(door.receive_text("Would you like to post a message?")) << door.received();
    ASSERT_TRUE(door.send("n\x13"));
    door.drain(milliseconds(300));
    const std::string closing = std::string(62, ' ') + "\n\r" + std::string(47, ' ');
    ASSERT_FALSE(has(door.received(), closing)) << "the caller's XOFF held nothing";

    const auto ended = Clock::now();
    if (c.sighup) ::kill(door.pid(), SIGHUP);
    else door.hang_up();
    EXPECT_EQ(door.wait_exit(), 0) << read_bytes(dir.path / "door.log");
    const auto took = Clock::now() - ended;
    EXPECT_GE(took, milliseconds(900));
    EXPECT_LT(took, milliseconds(2500));
}

INSTANTIATE_TEST_SUITE_P(Lines, HeldByXoff, ::testing::ValuesIn(held_cases()),
                         [](const ::testing::TestParamInfo<HeldCase>& test) {
                             const HeldCase& c = test.param;
                             return std::string(c.line == LineKind::Socket ? "Socket" : "Terminal") +
                                    (c.fossil ? "Fossil" : "Uart") + (c.sighup ? "Sighup" : "LineClosed");
                         });
