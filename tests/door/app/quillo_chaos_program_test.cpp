// The built door under what a board and a line can do to it at any moment: the caller gone, the
// board's SIGHUP and SIGTERM, a terminal line whose bytes could raise signals.
#include <gtest/gtest.h>

#include <string>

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
