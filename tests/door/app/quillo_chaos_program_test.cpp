// The built door under what a board and a line can do to it at any moment: the caller gone, the
// board's SIGHUP and SIGTERM, a terminal line whose bytes could raise signals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/door/app/door_on_a_line.h"

using namespace door_test;

// A board that hands the door a pty without making it raw first: until the door has made it
// raw, and again if the board changes it back, the caller's 03h, 1Ch and 1Ah (inside a telnet
// client's negotiation, say) are the terminal's interrupt, quit and suspend keys. The door
// ignores those signals on a terminal line, so the caller cannot kill or stop it with a byte.
TEST(QuilloTerminalLine, TheCallersBytesRaiseNoSignalThatEndsTheDoor) {
    DoorDirectory dir;
    DoorOnALine door(dir, LineKind::Terminal);
    ASSERT_TRUE(door.started());
    ASSERT_TRUE(door.receive_text("Would you like to post a message?")) << door.received();

    termios raw{};
    ASSERT_EQ(::tcgetattr(door.caller(), &raw), 0);
    termios signalling = raw;
    signalling.c_lflag |= ISIG;
    ASSERT_EQ(::tcsetattr(door.caller(), TCSANOW, &signalling), 0);
    ASSERT_TRUE(door.send("\x03\x1c\x1a"));
    door.drain(milliseconds(300));
    ASSERT_EQ(::tcsetattr(door.caller(), TCSANOW, &raw), 0);

    ASSERT_TRUE(door.send("n"));
    EXPECT_EQ(door.wait_exit(), 0) << door.received();
}

// A caller who pastes a whole message at once: 20 full lines and /S arrive faster than the door
// echoes them. Nothing is lost on either back end: the own UART driver holds the line back
// with RTS while its ring is nearly full, the FOSSIL with its own flow control.
class QuilloPaste : public ::testing::TestWithParam<bool> {};

TEST_P(QuilloPaste, TwentyFullLinesAndSaveSentAtOnceAreAllSaved) {
    DoorDirectory dir;
    DoorOnALine door(dir, LineKind::Socket, "Paster", GetParam());
    ASSERT_TRUE(door.started());
    ASSERT_TRUE(door.receive_text("Would you like to post a message?")) << door.received();
    ASSERT_TRUE(door.send("y"));
    ASSERT_TRUE(door.receive_text("Abort your message.")) << door.received();

    std::string paste, saved = "Paster\r\n";
    for (int line = 0; line < 20; ++line) {
        std::string text;
        for (int i = 0; i < 79; ++i) text += static_cast<char>('A' + (line + i) % 26);
        paste += text + "\r";
        saved += text + "\r\n";
    }
    paste += "/S\rn";
    saved += "/S\r\n";
    ASSERT_TRUE(door.send(paste));
    EXPECT_EQ(door.wait_exit(milliseconds(60000)), 0) << door.received().size();
    EXPECT_EQ(read_bytes(dir.path / "quillo.dat"), saved);
    EXPECT_EQ(dir.left_behind(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Backends, QuilloPaste, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& test) {
                             return test.param ? std::string("Fossil") : std::string("Uart");
                         });

namespace {

// Where in a visit the end comes.
enum class Point { DuringOutput, AtTheQuestion, MidLine, AtSlashS, DuringTheSave, InTheBanner, InTheLastSecond };
// How it comes: the caller's end of the line goes away, or the board sends a signal.
enum class Ending { LineDropped, Sighup, Sigterm };

struct ChaosCase {
    Point point;
    Ending ending;
    LineKind line;
};

const char* point_name(Point p) {
    switch (p) {
    case Point::DuringOutput: return "DuringOutput";
    case Point::AtTheQuestion: return "AtTheQuestion";
    case Point::MidLine: return "MidLine";
    case Point::AtSlashS: return "AtSlashS";
    case Point::DuringTheSave: return "DuringTheSave";
    case Point::InTheBanner: return "InTheBanner";
    case Point::InTheLastSecond: return "InTheLastSecond";
    }
    return "?";
}

const char* ending_name(Ending e) {
    switch (e) {
    case Ending::LineDropped: return "LineDropped";
    case Ending::Sighup: return "Sighup";
    case Ending::Sigterm: return "Sigterm";
    }
    return "?";
}

std::vector<ChaosCase> all_chaos_cases() {
    std::vector<ChaosCase> cases;
    for (LineKind line : {LineKind::Socket, LineKind::Terminal})
        for (Point point : {Point::DuringOutput, Point::AtTheQuestion, Point::MidLine, Point::AtSlashS,
                            Point::DuringTheSave, Point::InTheBanner, Point::InTheLastSecond})
            for (Ending ending : {Ending::LineDropped, Ending::Sighup, Ending::Sigterm})
                cases.push_back({point, ending, line});
    return cases;
}

// A message long enough that showing it takes a while.
std::string old_message() {
    std::string text = "Old Author\r\n";
    for (int i = 0; i < 60; ++i) text += "an old line of the old message, number " + std::to_string(i) + "\r\n";
    return text + "/S\r\n";
}

const std::string NEW_MESSAGE = "Jane\r\nnew line\r\n/S\r\n";

}  // namespace

// The board's and the line's endings at points all through a visit: the door ends with the exit
// code the README gives (0 for a caller gone, the line closed or SIGHUP; 143 for SIGTERM; in
// the exit handler's last second the visit is already ending with 0, and that is kept),
// quillo.dat is the old message or the new one whole, no temporary file or new copy is left,
// and a terminal line is given back in the modes the door found it in.
class QuilloChaos : public ::testing::TestWithParam<ChaosCase> {};

TEST_P(QuilloChaos, EndsCleanlyWithOneWholeMessage) {
    const ChaosCase& c = GetParam();
    DoorDirectory dir;
    dir.banner(c.point == Point::InTheBanner);
    const std::string old = old_message();
    write_bytes(dir.path / "quillo.dat", old);
    DoorOnALine door(dir, c.line, "Jane");
    ASSERT_TRUE(door.started());

    const std::string question = "Would you like to post a message?";
    auto reach_entry = [&] {
        ASSERT_TRUE(door.receive_text(question)) << door.received();
        ASSERT_TRUE(door.send("y"));
        ASSERT_TRUE(door.receive_text("Abort your message.")) << door.received();
    };
    switch (c.point) {
    case Point::DuringOutput:
        ASSERT_TRUE(door.receive_text("Written by: ")) << door.received();
        break;
    case Point::AtTheQuestion:
        ASSERT_TRUE(door.receive_text(question)) << door.received();
        break;
    case Point::MidLine:
        reach_entry();
        ASSERT_TRUE(door.send("half a li"));
        ASSERT_TRUE(door.receive_text("half a li")) << door.received();
        break;
    case Point::AtSlashS:
        reach_entry();
        ASSERT_TRUE(door.send("new line\r/S"));
        ASSERT_TRUE(door.receive_text("/S")) << door.received();
        break;
    case Point::DuringTheSave:
        reach_entry();
        ASSERT_TRUE(door.send("new line\r/S\r"));
        break;
    case Point::InTheBanner:
        ASSERT_TRUE(door.receive_text(question)) << door.received();
        ASSERT_TRUE(door.send("n"));
        ASSERT_TRUE(door.receive_text("Quality Software for the future!")) << door.received();
        break;
    case Point::InTheLastSecond:   // the closing lines are out; the exit handler waits a second
        ASSERT_TRUE(door.receive_text(question)) << door.received();
        ASSERT_TRUE(door.send("n"));
        ASSERT_TRUE(door.receive_text(std::string(62, ' ') + "\n\r" + std::string(47, ' ')))
            << door.received();
        break;
    }

    switch (c.ending) {
    case Ending::LineDropped: door.hang_up(); break;
    case Ending::Sighup: ::kill(door.pid(), SIGHUP); break;
    case Ending::Sigterm: ::kill(door.pid(), SIGTERM); break;
    }
    const bool ending_already = c.point == Point::InTheLastSecond;
    EXPECT_EQ(door.wait_exit(), c.ending == Ending::Sigterm && !ending_already ? 143 : 0)
        << read_bytes(dir.path / "door.log");

    const std::string message = read_bytes(dir.path / "quillo.dat");
    if (c.point == Point::DuringTheSave) {
        EXPECT_TRUE(message == old || message == NEW_MESSAGE) << message;
    } else {
        EXPECT_EQ(message, old);
    }
    EXPECT_EQ(dir.left_behind(), std::vector<std::string>{});
    termios now{};
    if (c.line == LineKind::Terminal && door.terminal_now(now)) {
        EXPECT_TRUE(same_modes(door.terminal_before(), now)) << "the terminal was left in other modes";
    }
}

namespace {

// Shown in test listings and failure messages instead of the bytes of the case.
void PrintTo(const ChaosCase& c, std::ostream* os) {
    *os << point_name(c.point) << ", " << ending_name(c.ending) << ", "
        << (c.line == LineKind::Socket ? "socket" : "terminal");
}

}  // namespace

INSTANTIATE_TEST_SUITE_P(Visit, QuilloChaos, ::testing::ValuesIn(all_chaos_cases()),
                         [](const ::testing::TestParamInfo<ChaosCase>& test) {
                             return std::string(point_name(test.param.point)) + "_" +
                                    ending_name(test.param.ending) + "_" +
                                    (test.param.line == LineKind::Socket ? "Socket" : "Terminal");
                         });

// Odd files where the door's files should be: nothing hangs. A FIFO as quillo.cfg is a
// configuration that cannot be opened (exit code 1 at once); quillo.dat linked to a device that
// never ends, or a FIFO, is a message that cannot be read, and the visit goes on.
TEST(QuilloOddFiles, AFifoOrADeviceInPlaceOfAFileHangsNothing) {
    {
        DoorDirectory dir;
        std::filesystem::remove(dir.path / "quillo.cfg");
        ASSERT_EQ(::mkfifo((dir.path / "quillo.cfg").c_str(), 0600), 0);
        DoorOnALine door(dir, LineKind::Socket);
        ASSERT_TRUE(door.started());
        EXPECT_EQ(door.wait_exit(), 1);
        EXPECT_TRUE(has(read_bytes(dir.path / "door.log"), "Unable to open file: QUILLO.CFG!"))
            << read_bytes(dir.path / "door.log");
    }
    for (const char* kind : {"link to /dev/zero", "FIFO"}) {
        SCOPED_TRACE(kind);
        DoorDirectory dir;
        if (std::string(kind) == "FIFO") {
            ASSERT_EQ(::mkfifo((dir.path / "quillo.dat").c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink("/dev/zero", dir.path / "quillo.dat");
        }
        DoorOnALine door(dir, LineKind::Socket);
        ASSERT_TRUE(door.started());
        ASSERT_TRUE(door.receive_text("Would you like to post a message?")) << door.received();
        EXPECT_TRUE(has(door.received(), "The current message cannot be read just now."));
        ASSERT_TRUE(door.send("n"));
        EXPECT_EQ(door.wait_exit(), 0);
    }
}
