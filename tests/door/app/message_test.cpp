// The current message: entry, save, abort and what a viewer sees.
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "door/app/message_entry.h"
#include "door/app/message_view.h"
#include "door/kit/serial/serial_port.h"
#include "pc/host/machine/machine.h"
#include "tests/door/app/app_test.h"

namespace {

const std::string RULE(80, '\xC4');

}  // namespace

class MessageTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        door_store_text(door_state.user_alias, "Ann Author");
        ::unsetenv("TMP");
    }

    // Types the lines, each ended by Enter, into a fresh entry.
    void enter(const std::string& lines) {
        pc::host::type_text(lines);
        enter_message();
        EXPECT_EQ(pc::host::keys_queued(), 0u);
    }

    // Clears the screen and shows the message from row 1.
    void view() {
        screen_fill(1, 1, 25, 80, ' ', 7);
        cursor_goto(1, 1);
        show_current_message();
    }

    // Nothing of an entry is left: no temporary file, no half-written copy.
    void expect_no_leftovers() {
        for (const std::string& name : files_in())
            EXPECT_TRUE(name == "quillo.dat") << "left behind: " << name;
    }
};

TEST_F(MessageTest, SavedMessageIsStoredWithItsAuthorAndShownWithItsColours) {
    enter("Hello |14world\n|B1second\n/S\n");

    EXPECT_EQ(read_file("quillo.dat"), "Ann Author\r\nHello |14world\r\n|B1second\r\n/S\r\n");
    expect_no_leftovers();

    view();
    EXPECT_EQ(row_text(1), "Written by: Ann Author");
    EXPECT_EQ(attribute(1, 1), 0x03);
    EXPECT_EQ(attribute(1, 13), 0x0F);
    EXPECT_EQ(row_text(2), RULE);
    EXPECT_EQ(attribute(2, 1), 0x0B);
    EXPECT_EQ(row_text(3), "Hello world");
    EXPECT_EQ(attribute(3, 1), 0x0F);
    EXPECT_EQ(attribute(3, 7), 0x0E);
    EXPECT_EQ(row_text(4), "second");
    EXPECT_EQ(attribute(4, 1), 0x1E);
    EXPECT_EQ(row_text(5), RULE);
    EXPECT_EQ(row_text(6), "");
    EXPECT_EQ(cursor_row(), 6);
}

TEST_F(MessageTest, ANewMessageReplacesTheOldOneWhole) {
    write_file("quillo.dat", "Old Author\r\nan old and rather longer message line\r\nmore\r\n/S\r\n");
    enter("new\n/S\n");
    EXPECT_EQ(read_file("quillo.dat"), "Ann Author\r\nnew\r\n/S\r\n");
    expect_no_leftovers();
}

TEST_F(MessageTest, AbortLeavesTheMessageFileByteForByte) {
    const std::string old = "Old Author\r\nkeep |12me\r\n/s\r\n";
    write_file("quillo.dat", old);
    enter("something new\n/A\n");
    EXPECT_EQ(read_file("quillo.dat"), old);
    expect_no_leftovers();

    enter("again\n/a\n");
    EXPECT_EQ(read_file("quillo.dat"), old);
    expect_no_leftovers();
}

TEST_F(MessageTest, AbortWithoutAMessageFileCreatesNone) {
    enter("/a\n");
    EXPECT_FALSE(exists("quillo.dat"));
    expect_no_leftovers();
}

TEST_F(MessageTest, LowerCaseSaveIsStoredAsTypedAndNotShown) {
    enter("one\n/s\n");
    EXPECT_EQ(read_file("quillo.dat"), "Ann Author\r\none\r\n/s\r\n");
    view();
    EXPECT_EQ(row_text(3), "one");
    EXPECT_EQ(row_text(4), RULE);
    EXPECT_EQ(row_text(5), "");
}

TEST_F(MessageTest, OnlyAWholeLineEndsTheEntry) {
    enter(" /S\n/SS\n/A \n/S\n");
    EXPECT_EQ(read_file("quillo.dat"), "Ann Author\r\n /S\r\n/SS\r\n/A \r\n/S\r\n");
}

TEST_F(MessageTest, EmptyMessageShowsTheAuthorAndTwoRules) {
    enter("/S\n");
    EXPECT_EQ(read_file("quillo.dat"), "Ann Author\r\n/S\r\n");
    view();
    EXPECT_EQ(row_text(1), "Written by: Ann Author");
    EXPECT_EQ(row_text(2), RULE);
    EXPECT_EQ(row_text(3), RULE);
    EXPECT_EQ(row_text(4), "");
}

TEST_F(MessageTest, LongAliasIsCutTo40AndShownOnOneRow) {
    const std::string alias = "A" + std::string(38, 'b') + "Z" + "-cut-off";
    door_store_text(door_state.user_alias, alias.c_str());
    enter("hi\n/S\n");
    const std::string author = alias.substr(0, 40);
    EXPECT_EQ(read_file("quillo.dat"), author + "\r\nhi\r\n/S\r\n");
    view();
    EXPECT_EQ(row_text(1), "Written by: " + author);
    EXPECT_EQ(row_text(2), RULE);
}

TEST_F(MessageTest, A79CharacterLineIsStoredWholeAndShownOnOneRow) {
    std::string line;
    for (int i = 0; i < 79; ++i) line += static_cast<char>('!' + i);
    enter(line + "\n/S\n");
    EXPECT_EQ(read_file("quillo.dat"), "Ann Author\r\n" + line + "\r\n/S\r\n");
    view();
    EXPECT_EQ(row_text(3), line);
    EXPECT_EQ(row_text(4), RULE);
}

TEST_F(MessageTest, NoMessageFile) {
    view();
    EXPECT_EQ(row_text(1), "There is no current message!");
    EXPECT_EQ(attribute(1, 1), 0x0F);
    EXPECT_EQ(cursor_row(), 2);
    EXPECT_EQ(cursor_column(), 1);
}

TEST_F(MessageTest, ClearScreenInAMessageClearsTheViewersScreen) {
    write_file("quillo.dat", "Ann\r\nbefore\r\n|CLafter\r\n/S\r\n");
    view();
    EXPECT_EQ(row_text(1), "after");
    EXPECT_EQ(row_text(2), RULE);
}

TEST_F(MessageTest, EscapesAreDroppedFromSavedLines) {
    pc::host::type_text("red");
    pc::host::press_key(0x011B);   // Esc
    pc::host::type_text("[2Jtext\n/S\n");
    enter_message();
    EXPECT_EQ(read_file("quillo.dat"), "Ann Author\r\nred[2Jtext\r\n/S\r\n");
}

TEST_F(MessageTest, EscapesInTheMessageFileAreNotShown) {
    write_file("quillo.dat", "Ann\x1b[5m\r\nline\x1b[2J\x1b[31m one\r\n/S\r\n");
    view();
    EXPECT_EQ(row_text(1), "Written by: Ann[5m");
    EXPECT_EQ(row_text(3), "line[2J[31m one");
    EXPECT_EQ(attribute(3, 1), 0x0F);   // no colour came through the escape
}

TEST_F(MessageTest, HelpScreenStringForString) {
    enter("/A\n");
    const std::vector<std::string> expected = {
        "Enter a Pipe(|) and one of the following numbers to change the foreground",
        "color of the message.",
        RULE,
        "01. Blue        02. Green      03. Cyan         04. Red         05. Magenta",
        "06. Brown       07. Light-Gray 08. Dark-Gray    09. Light-Blue  10. Light-Green",
        "11. Light-Cyan  12. Light-Red  13. Light-Magenta14. Yellow      15. Bright-White",
        RULE,
        "Enter a Pipe(|), then a B.  Then enter a number 0 - 7 to change the background",
        "color of the message.",
        RULE,
        "    B0. Black         B1. Blue          B2. Green         B3. Cyan",
        "    B4. Red           B5. Magenta       B6. Brown         B7. White",
        RULE,
        "Example:         |06This |14i|B2|12s a |B0|03test.",
        "Looks like:      This is a test.",
        RULE,
        "Type \"/S\" to Save and \"/A\" to Abort your message.",
        RULE,
        "/A",
    };
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(row_text(static_cast<int>(i) + 1), expected[i]) << "row " << i + 1;

    // The colours that the codes give, item by item.
    EXPECT_EQ(attribute(1, 1), 0x03);     // Enter a Pipe(
    EXPECT_EQ(attribute(1, 14), 0x0F);    // |
    EXPECT_EQ(attribute(1, 15), 0x03);    // )
    EXPECT_EQ(attribute(3, 1), 0x0B);     // rule
    const int foreground_columns[] = {1, 17, 32, 49, 65};
    for (int row = 4; row <= 6; ++row)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(attribute(row, foreground_columns[i]), (row - 4) * 5 + i + 1)
                << "row " << row << " item " << i;
    EXPECT_EQ(attribute(8, 25), 0x0F);    // B
    EXPECT_EQ(attribute(8, 49), 0x0F);    // 0
    EXPECT_EQ(attribute(8, 51), 0x03);    // -
    EXPECT_EQ(attribute(11, 1), 0x0F);
    const int background_columns[] = {5, 23, 41, 59};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(attribute(11, background_columns[i]), 0x0F | (i << 4)) << "B" << i;
        EXPECT_EQ(attribute(12, background_columns[i]), (i == 3 ? 0x01 : 0x0F) | ((i + 4) << 4))
            << "B" << i + 4;
    }
    EXPECT_EQ(attribute(12, 80), 0x01);   // the last four blanks on black again
    EXPECT_EQ(attribute(14, 18), 0x0F);   // the example shows its codes in white
    EXPECT_EQ(attribute(15, 18), 0x06);   // This
    EXPECT_EQ(attribute(15, 23), 0x0E);   // i
    EXPECT_EQ(attribute(15, 24), 0x2C);   // s, on green
    EXPECT_EQ(attribute(15, 28), 0x03);   // test.
    EXPECT_EQ(attribute(17, 7), 0x0F);    // /S
    EXPECT_EQ(attribute(19, 1), 0x0F);    // the caller types in bright white
}

// Every control byte, 00h-1Fh, and DEL.
std::string control_bytes() {
    std::string all;
    for (int c = 0x00; c < 0x20; ++c) all += static_cast<char>(c);
    return all + '\x7F';
}

// The door on a remote caller's line (COM1 in memory, the kit's own UART driver), so that what
// a viewer's terminal would receive can be looked at byte by byte.
class RemoteMessageTest : public MessageTest {
protected:
    pc::host::Config config() override { return config_with_memory_line(); }
    void SetUp() override {
        MessageTest::SetUp();
        open_remote_caller();
    }
    // The caller's bytes, then the entry until /S or /A.
    void caller_types(const std::string& bytes) {
        pc::host::memory_line(1).send(bytes);
        enter_message();
    }
    // What the caller receives of a view, with the door's colour sequences (ESC [ ... m) taken
    // out; its line ends stay, LF CR as the door sends them.
    std::string caller_sees_of_view() {
        pc::host::memory_line(1).take_received();
        view();
        const std::string got = pc::host::memory_line(1).take_received();
        std::string text;
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (got[i] == '\x1b' && i + 1 < got.size() && got[i + 1] == '[') {
                const std::size_t end = got.find('m', i);
                if (end == std::string::npos) break;
                i = end;
            } else {
                text += got[i];
            }
        }
        return text;
    }
};

// A caller's control bytes never reach the message file: the editor's own Backspace and Enter
// still edit, everything else of 00h-1Fh and DEL is left out of the line. Code page 437 (box
// drawing) and FFh stay.
TEST_F(RemoteMessageTest, ControlBytesTypedAreNotStored) {
    std::string typed;
    std::string stored = "Ann Author\r\n";
    for (const char byte : control_bytes()) {
        // Editing and line ends, XON/XOFF.
        if (std::string_view("\b\x7f\r\n\x11\x13").find(byte) != std::string_view::npos) continue;
        typed += std::string("a") + byte + "b\r";
        stored += "ab\r\n";
    }
    typed += "x\b|B1\xB3\xC4\xFF\r/S\r";
    stored += "|B1\xB3\xC4\xFF\r\n/S\r\n";
    caller_types(typed);
    EXPECT_EQ(read_file("quillo.dat"), stored);
    expect_no_leftovers();
}

TEST_F(RemoteMessageTest, ControlBytesInTheAuthorAreNotStored) {
    door_store_text(door_state.user_alias, "\x07" "Ann\x0c\x1b[2J\x7f Author\r");
    caller_types("/S\r");
    EXPECT_EQ(read_file("quillo.dat"), "Ann[2J Author\r\n/S\r\n");
}

// A client that ends its lines with CR LF: the LF is no part of the next line, so "/S" saves.
TEST_F(RemoteMessageTest, LinesEndedByCrLfAreStoredWithoutTheLf) {
    caller_types("first\r\nsecond\r\n/S\r\n");
    EXPECT_EQ(read_file("quillo.dat"), "Ann Author\r\nfirst\r\nsecond\r\n/S\r\n");
    expect_no_leftovers();
}

// However quillo.dat came to hold them (another program, an older door), control bytes in it
// never reach a viewer: each line shows as its other bytes.
TEST_F(RemoteMessageTest, ControlBytesInTheMessageFileAreNotShown) {
    std::string file = "A\x07nn\x0c\r\n";
    std::string shown = "Written by: Ann\n\r" + RULE;
    for (const char byte : control_bytes()) {
        if (byte == '\n' || byte == '\x1a') continue;   // the line end; Ctrl-Z ends a text file
        file += std::string("x") + byte + "y\r\n";
        shown += "xy\n\r";
    }
    file += "|B1\xB3\xFF\r\n/S\r\n";
    shown += "\xB3\xFF\n\r" + RULE;
    write_file("quillo.dat", file);
    EXPECT_EQ(caller_sees_of_view(), shown);
}

// Something at quillo.dat that is no file (a link to /dev/zero, a FIFO, a directory) is not
// read: the viewer says so at once instead of reading without end or waiting for a writer.
TEST_F(MessageTest, AMessageFileThatIsNoFileIsNotRead) {
    const std::vector<std::pair<const char*, std::function<void()>>> kinds = {
        {"link to /dev/zero", [&] { std::filesystem::create_symlink("/dev/zero", path("quillo.dat")); }},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(path("quillo.dat").c_str(), 0600), 0); }},
        {"directory", [&] { std::filesystem::create_directories(path("quillo.dat")); }},
    };
    for (const auto& [kind, make] : kinds) {
        SCOPED_TRACE(kind);
        std::filesystem::remove_all(path("quillo.dat"));
        make();
        ChildResult result = run_in_child([&] {
            view();
            return 7;
        });
        EXPECT_EQ(result.exit_code, 7);
        ASSERT_FALSE(result.rows.empty());
        EXPECT_EQ(result.rows[0].substr(0, 44), "The current message cannot be read just now.");
    }
}

// A caller who hangs up during a long message ends the visit there: the view does not run on
// through the file for nobody.
TEST_F(RemoteMessageTest, ACallerWhoHasHungUpEndsTheView) {
    std::string file = "Ann\r\n";
    for (int i = 0; i < 2000; ++i) file += "a line of the message\r\n";
    write_file("quillo.dat", file + "/S\r\n");
    pc::host::memory_line(1).set_carrier(false);
    ChildResult result = run_in_child([&] {
        view();
        return 7;
    });
    EXPECT_EQ(result.exit_code, 0);
}
