// Chat mode: the split screen, its scrolling halves and word wrap, the line chat, and the
// screens put back at the end. The pieces of door_chat are played key by key for the split
// screen, where the sysop's waiting keys always come before the caller's.
#include "door/kit/console/chat_mode.h"

#include <cstdlib>
#include <string>
#include <vector>

#include "door/kit/console/door_output.h"
#include "door/kit/console/control_codes.h"
#include "door/kit/console/screen.h"
#include "door/kit/serial/key_input.h"
#include "door/kit/serial/serial_port.h"
#include "tests/support/kit_fixture.h"

namespace host = pc::host;

namespace {

constexpr uint16_t F10 = 0x4400, ESC_KEY = 0x011B, ENTER = 0x1C0D, Q = 0x1071;
constexpr char ESC = 27;
const std::string BLANK_ROW(80, ' ');

struct Cell {
    uint8_t character, attribute;
    bool operator==(const Cell&) const = default;
};

std::vector<Cell> door_window() {
    std::vector<Cell> cells;
    for (int row = 1; row <= 23; ++row)
        for (int column = 1; column <= 80; ++column)
            cells.push_back({host::video_char(row, column), host::video_attribute(row, column)});
    return cells;
}

std::string padded(const std::string& text) { return text + std::string(80 - text.size(), ' '); }

class ChatTest : public KitTest {
protected:
    host::Config config() override { return config_with_memory_line(); }
    void SetUp() override {
        KitTest::SetUp();
        screen_init();
        door_state.entry_hour = 12;   // the virtual clock starts at 12:00:00
        door_clear_screen();
    }
    static void open_remote() {
        door_state.com_port = 1;
        door_state.connect_speed = 38400;
        com_open(1);
        com_configure(38400, 8, 0, 1);
    }
    // Colours, a full row 23 and the cursor in the middle, in colour 3 on 9.
    static void draw_something() {
        door_set_colour(14, 1);
        door_puts("Hello, caller");
        door_set_colour(10, 0);
        door_goto(5, 10);
        door_puts("in green");
        door_goto(1, 23);
        door_set_colour(12, 9);
        for (int i = 0; i < 78; ++i) door_putc('a' + i % 26);
        door_set_colour(3, 9);
        door_goto(40, 12);
    }
    static void type(int side, const std::string& keys) {
        for (char c : keys) ASSERT_EQ(chat_split_key(side, static_cast<uint8_t>(c)), 0);
    }
    static void open_split() {
        chat_start();
        chat_split_open();
    }

    host::MemoryLine line = host::memory_line(1);
};

TEST_F(ChatTest, F10ChatsAndTheSysopsEscapePutsBothScreensBack) {
    open_remote();
    draw_something();
    const std::vector<Cell> before = door_window();
    line.take_received();

    // F10 once more during chat does nothing; the key after chat is the caller's again.
    for (uint16_t key : {F10, uint16_t(0x2368), F10, uint16_t(0x1769), ESC_KEY, Q}) host::press_key(key);
    EXPECT_EQ(door_get_key(), 'q');
    EXPECT_EQ(door_state.chat_active, 0);

    const std::vector<Cell> after = door_window();
    for (int i = 0; i < 23 * 80; ++i) {
        if (i >= 22 * 80 + 78) continue;   // row 23, columns 79-80 are not repainted
        ASSERT_EQ(after[i], before[i]) << "row " << i / 80 + 1 << " column " << i % 80 + 1;
    }
    EXPECT_EQ(host::cursor_row(), 12);
    EXPECT_EQ(host::cursor_column(), 40);
    EXPECT_EQ(door_current_foreground(), 3);
    EXPECT_EQ(door_current_background(), 9);
    EXPECT_NE(host::video_row(25).find("[HOME] For Help"), std::string::npos);

    // What the caller's terminal was sent: the cleared screen, the divider and its title,
    // the sysop's keys in white, then the old screen and colour.
    const std::string received = line.take_received();
    const std::string chat = std::string(1, ESC) + "[2J" + ESC + "[H" + ESC + "[11;1H" + ESC + "[0;1;33;40m" +
                             std::string(80, '\xCD') + ESC + "[11;33H[" + ESC + "[0;1;32;40m" +
                             " Chat Mode " + ESC + "[0;1;33;40m]" + ESC + "[1;1H" + ESC +
                             "[0;1;37;40mhi" + ESC + "[0;5;36;44m" + ESC + "[2J";
    EXPECT_EQ(received.substr(0, chat.size()), chat);
    const std::string end = std::string(ESC + std::string("[0;5;36;44m \b")) + ESC + "[12;40H";
    ASSERT_GE(received.size(), end.size());
    EXPECT_EQ(received.substr(received.size() - end.size()), end);
    EXPECT_NE(received.find(std::string(ESC + std::string("[0;1;33;44mHello, caller"))),
              std::string::npos);
}

TEST_F(ChatTest, SplitScreenLayout) {
    draw_something();
    open_split();
    for (int row = 1; row <= 23; ++row) {
        if (row == 11) continue;
        EXPECT_EQ(host::video_row(row), BLANK_ROW) << "row " << row;
    }
    EXPECT_EQ(host::video_row(11),
              std::string(32, '\xCD') + "[ Chat Mode ]" + std::string(35, '\xCD'));
    for (int column = 1; column <= 80; ++column) {
        const bool title = column >= 34 && column <= 44;
        EXPECT_EQ(host::video_attribute(11, column), title ? 0x0A : 0x0E) << column;
    }
    EXPECT_NE(host::video_row(25).find("[HOME] For Help"), std::string::npos);
    EXPECT_EQ(host::cursor_row(), 1);
    EXPECT_EQ(host::cursor_column(), 1);
    EXPECT_EQ(door_current_foreground(), 15);
    EXPECT_EQ(door_current_background(), 0);
}

TEST_F(ChatTest, TheEleventhLineScrollsItsHalfKeepingFourRows) {
    struct Case {
        const char* name;
        int side, first_row, attribute, other_row;
    };
    for (const Case& c : {Case{"sysop", ChatSysop, 1, 0x0F, 12}, Case{"caller", ChatCaller, 12, 0x0B, 1}}) {
        SCOPED_TRACE(c.name);
        open_split();
        type(1 - c.side, "other half");
        for (int n = 1; n <= 10; ++n) type(c.side, "line " + std::to_string(n) + "\r");
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(host::video_row(c.first_row + i), padded("line " + std::to_string(7 + i)));
            EXPECT_EQ(host::video_attribute(c.first_row + i, 1), c.attribute);
        }
        for (int row = c.first_row + 4; row < c.first_row + 10; ++row)
            EXPECT_EQ(host::video_row(row), BLANK_ROW) << "row " << row;
        EXPECT_EQ(host::cursor_row(), c.first_row + 4);
        EXPECT_EQ(host::cursor_column(), 1);
        type(c.side, "x");
        EXPECT_EQ(host::video_row(c.first_row + 4), padded("x"));
        EXPECT_EQ(host::video_row(c.other_row), padded("other half"));
        EXPECT_EQ(host::video_row(11).substr(32, 13), "[ Chat Mode ]");
    }
}

TEST_F(ChatTest, SplitScreenWordWrap) {
    struct Case {
        const char* name;
        std::string typed;   // then the key at the end of the line
        char key;
        std::string row1, row2;
        int column;
    };
    const std::string a68(68, 'a');
    const std::string a79(79, 'a');
    const std::vector<Case> cases = {
        {"the last word moves with the key", "hello world" + a68, 'z', "hello",
         "world" + a68 + "z", 75},
        {"a line without spaces: only the key", a79, 'z', a79, "z", 2},
        {"a space at column 80 starts a new line", a79, ' ', a79, "", 1},
        {"a space at column 79 starts a new line unseen", a79.substr(0, 78), ' ',
         a79.substr(0, 78), "", 1},
    };
    open_remote();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open_split();
        type(ChatSysop, c.typed);
        line.take_received();
        type(ChatSysop, std::string(1, c.key));
        EXPECT_EQ(host::video_row(1), padded(c.row1));
        EXPECT_EQ(host::video_row(2), padded(c.row2));
        EXPECT_EQ(host::cursor_row(), 2);
        EXPECT_EQ(host::cursor_column(), c.column);
        // The caller's screen is told the same: the word erased, then written on the next row.
        if (c.key == 'z' && c.row2.size() > 1) {
            std::string erase;
            for (int i = 0; i < 74; ++i) erase += "\b \b";
            EXPECT_EQ(line.take_received(), erase + ESC + "[2;1H" + c.row2);
        }
    }
}

TEST_F(ChatTest, InterleavedKeysSwitchColourAndCursor) {
    open_remote();
    open_split();
    line.take_received();
    type(ChatSysop, "a");
    type(ChatCaller, "b");
    type(ChatSysop, "c");
    EXPECT_EQ(line.take_received(), std::string("a") + ESC + "[0;1;36;40m" + ESC + "[12;1Hb" +
                                         ESC + "[0;1;37;40m" + ESC + "[1;2Hc");
    EXPECT_EQ(host::video_row(1), padded("ac"));
    EXPECT_EQ(host::video_row(12), padded("b"));
    EXPECT_EQ(host::video_attribute(1, 2), 0x0F);
    EXPECT_EQ(host::video_attribute(12, 1), 0x0B);
    EXPECT_EQ(host::cursor_row(), 1);
    EXPECT_EQ(host::cursor_column(), 3);
}

TEST_F(ChatTest, OnlyTheSysopsEscapeEndsChat) {
    open_split();
    type(ChatCaller, "ab\b");
    EXPECT_EQ(chat_split_key(ChatCaller, 27), 0);
    EXPECT_EQ(chat_split_key(ChatSysop, 12), 0);   // a form feed is no key in chat
    EXPECT_EQ(door_state.chat_active, 1);
    EXPECT_EQ(host::video_row(12).substr(0, 2), "a ");
    EXPECT_EQ(chat_split_key(ChatSysop, 27), 1);
}

TEST_F(ChatTest, LineChatWithoutAnsi) {
    open_remote();
    draw_something();
    door_state.ansi_enabled = 0;
    const std::vector<Cell> before = door_window();
    line.send("xy");
    line.take_received();
    for (uint16_t key : {uint16_t(0x1E61), uint16_t(0x3062), ENTER, uint16_t(0x2E63), ESC_KEY})
        host::press_key(key);
    const uint64_t start = host::clock_ms();
    door_chat();
    EXPECT_GE(host::clock_ms() - start, 1000u);
    EXPECT_EQ(door_state.chat_active, 0);

    // Enter leaves an empty line. Each pass takes a key from each side, each from its own.
    const std::string received = line.take_received();
    const std::string talk =
        "\n\rChat mode entered..........\n\raxby\n\r\n\rc\n\rChat mode ended..........\n\r\x0c";
    EXPECT_EQ(received.substr(0, talk.size()), talk);
    // Then the old characters up to the cursor's cell, which is blanked and keeps the cursor;
    // each full row goes on in the next as the 80-column terminal of a caller without ANSI
    // wraps it.
    std::string old;
    for (int i = 0; i < 11 * 80 + 40; ++i) old += static_cast<char>(before[i].character);
    EXPECT_EQ(received.substr(talk.size()), old + "\b \b");
    const std::vector<Cell> after = door_window();
    for (int i = 0; i < 23 * 80; ++i) {
        const uint8_t expected = i < 11 * 80 + 39 ? before[i].character : ' ';
        ASSERT_EQ(after[i].character, expected) << "row " << i / 80 + 1 << " column " << i % 80 + 1;
    }
    EXPECT_EQ(host::cursor_row(), 12);
    EXPECT_EQ(host::cursor_column(), 40);
}

TEST_F(ChatTest, LineChatCallersKeys) {
    open_remote();
    door_state.ansi_enabled = 0;
    chat_start();
    line.take_received();
    for (int key : {int('x'), 8, 13, 27}) EXPECT_EQ(chat_line_key(ChatCaller, key), 0) << key;
    EXPECT_EQ(line.take_received(), "x\b \b\n\r\n\r\x1b");
    EXPECT_EQ(door_state.chat_active, 1);
}

TEST_F(ChatTest, LineChatWordWrap) {
    struct Case {
        const char* name;
        std::string typed;   // from column 1; the last key is typed at column 80
        char key;
        std::string row1, row2;
        int column;
    };
    const std::string b68(68, 'b');
    const std::vector<Case> cases = {
        {"the last word moves with the key", std::string(10, 'a') + " " + b68, 'c',
         std::string(10, 'a'), b68 + "c", 70},
        {"no space: the key takes column 80", std::string(79, 'a'), 'b',
         std::string(79, 'a') + "b", "", 1},
        {"a space in column 1 does not count", " " + std::string(78, 'a'), 'b',
         " " + std::string(78, 'a') + "b", "", 1},
        {"a space in column 79: nothing to carry, no empty line", std::string(78, 'a') + " ",
         'b', std::string(78, 'a'), "b", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        door_clear_screen();
        chat_start();
        for (char k : c.typed) chat_line_key(ChatSysop, static_cast<uint8_t>(k));
        ASSERT_EQ(host::cursor_column(), 80);
        chat_line_key(ChatSysop, c.key);
        EXPECT_EQ(host::video_row(1), padded(c.row1));
        EXPECT_EQ(host::video_row(2), padded(c.row2));
        EXPECT_EQ(host::video_row(3), BLANK_ROW);
        EXPECT_EQ(host::cursor_row(), 2);
        EXPECT_EQ(host::cursor_column(), c.column);
    }
}

TEST_F(ChatTest, LineChatEndsTheProgramOnCarrierLoss) {
    open_remote();
    door_state.ansi_enabled = 0;
    line.set_carrier(false);
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit list ran", stderr); });
            door_chat();
            std::fputs("returned", stderr);
        },
        ::testing::ExitedWithCode(0), "^exit list ran$");
}

// With no sysop key at all, the caller's one key still reaches split-screen chat: the kit's
// FIFO interrupts only at 14 bytes, so it comes through the chip's character time-out.
TEST_F(ChatTest, OneCallerKeyShowsInSplitChatWithoutASysopKey) {
    open_remote();
    line.take_received();
    line.send("z");
    host::press_key_at_ms(host::clock_ms() + 500, ESC_KEY);
    door_chat();
    EXPECT_NE(line.take_received().find('z'), std::string::npos);   // echoed during chat
    EXPECT_EQ(door_key_waiting(), 0);
}

// Both chats end the visit when the caller's line closes (or the board's SIGHUP drops the
// carrier), as every other wait does, the sysop's keys or none.
TEST_F(ChatTest, BothChatsEndTheVisitOnCarrierLoss) {
    for (const int16_t ansi : {int16_t{1}, int16_t{0}}) {
        SCOPED_TRACE(ansi ? "split screen" : "line chat");
        open_remote();
        door_state.ansi_enabled = ansi;
        line.set_carrier(false);
        EXPECT_EXIT(
            {
                host::press_key_at_ms(host::clock_ms() + 5000, ESC_KEY);   // would end chat instead
                std::atexit([] { std::fputs("exit list ran", stderr); });
                door_chat();
                std::fputs("returned", stderr);
            },
            ::testing::ExitedWithCode(0), "^exit list ran$");
        line.set_carrier(true);
        com_close();
    }
}

// The sysop's ESC ends chat at whatever moment it comes while the caller is typing: a key is
// never read from the other side than its own.
TEST_F(ChatTest, TheSysopsEscapeEndsChatWhileTheCallerTypes) {
    for (const int16_t ansi : {int16_t{1}, int16_t{0}}) {
        for (uint64_t offset_ms = 0; offset_ms < 40; offset_ms += 3) {
            SCOPED_TRACE(std::string(ansi ? "split screen" : "line chat") + " at " +
                         std::to_string(offset_ms) + " ms");
            open_remote();
            door_state.ansi_enabled = ansi;
            door_clear_screen();
            const uint64_t start = host::clock_ms();
            for (uint64_t ms = 0; ms < 60; ms += 2) line.send_at_ms(start + ms, "k");
            host::press_key_at_ms(start + offset_ms, ESC_KEY);
            host::press_key_at_ms(start + 5000, ESC_KEY);   // only if the first was lost
            door_chat();
            EXPECT_LT(host::clock_ms(), start + 5000);
            EXPECT_EQ(host::keys_queued(), 0u) << "the second ESC is not yet pressed";
            EXPECT_EQ(door_state.chat_active, 0);
            host::advance_clock_ms(6000);   // the spare ESC and the caller's rest come
            while (host::keys_queued() != 0) door_get_key();
            while (door_key_waiting()) door_get_key();
            com_close();
        }
    }
}

// After a command key (F6) the sysop's next key is still awaited from the sysop: the caller's
// next key goes into the caller's half, not into the sysop's.
TEST_F(ChatTest, AfterASysopCommandTheCallersKeyStaysTheCallers) {
    open_remote();
    const int16_t time_left = door_state.time_left;
    const uint64_t start = host::clock_ms();
    host::press_key(0x4000);   // F6
    line.send_at_ms(start + 50, "c");
    host::press_key_at_ms(start + 200, ESC_KEY);
    chat_start();   // the screen as chat leaves it is compared below, not the old one
    door_state.chat_active = 0;
    door_chat();
    EXPECT_EQ(door_state.time_left, time_left - 5);
    EXPECT_EQ(door_state.chat_active, 0);
    // Repainted from the old screen: nothing of chat is left; the caller saw 'c' in his half.
    const std::string received = line.take_received();
    EXPECT_NE(received.find(std::string(ESC + std::string("[0;1;36;40m")) + ESC + "[12;1Hc"),
              std::string::npos) << received;
}

// The sysop's extended keys that chat has no use for (arrows, F1, PgUp) are no characters:
// they show on neither screen, in either chat.
TEST_F(ChatTest, TheSysopsUnusedExtendedKeysAreIgnored) {
    constexpr uint16_t UP = 0x4800, DOWN = 0x5000, LEFT = 0x4B00, RIGHT = 0x4D00, F1 = 0x3B00,
                       PAGE_UP = 0x4900;
    for (const int16_t ansi : {int16_t{1}, int16_t{0}}) {
        SCOPED_TRACE(ansi ? "split screen" : "line chat");
        open_remote();
        door_state.ansi_enabled = ansi;
        door_clear_screen();
        line.take_received();
        for (uint16_t key : {UP, DOWN, LEFT, RIGHT, F1, PAGE_UP, uint16_t(0x1E61)}) host::press_key(key);
        host::press_key_at_ms(host::clock_ms() + 100, ESC_KEY);
        door_chat();
        const std::string received = line.take_received();
        const std::string shown = ansi ? std::string(ESC + std::string("[1;1H")) + ESC + "[0;1;37;40ma"
                                       : std::string("..........\n\ra\n\rChat mode ended");
        EXPECT_NE(received.find(shown), std::string::npos) << received;
        for (char scan : {'H', 'P', 'K', 'M', ';', 'I'})
            EXPECT_EQ(received.find(std::string(1, scan) + "a"), std::string::npos) << scan;
        com_close();
    }
}

// Whatever the old window held (a caller can leave an ESC cell with "[2J" after it), both
// screens get it back as it was: the sysop's as cells, the caller's as text with no control
// in it, drawn in place.
TEST_F(ChatTest, TheOldWindowComesBackAsCellsWhateverItHeld) {
    for (const int16_t ansi : {int16_t{1}, int16_t{0}}) {
        SCOPED_TRACE(ansi ? "split screen" : "line chat");
        open_remote();
        door_state.ansi_enabled = ansi;
        door_clear_screen();
        const std::string planted = std::string("ab") + ESC + "[2J" + ESC + "[" + '\0' + "cd";
        for (std::size_t i = 0; i < planted.size(); ++i)
            screen_put_cell(5, static_cast<int>(i) + 1, static_cast<uint8_t>(planted[i]), 0x1E);
        cursor_goto(6, 1);   // the line chat repaints up to the cursor
        const std::vector<Cell> before = door_window();
        line.take_received();
        host::press_key(ESC_KEY);
        door_chat();

        const std::vector<Cell> after = door_window();
        for (int i = 0; i < 5 * 80; ++i) {
            if (ansi) {
                ASSERT_EQ(after[i], before[i]) << "row " << i / 80 + 1 << " column " << i % 80 + 1;
            } else {
                ASSERT_EQ(after[i].character, before[i].character) << "row " << i / 80 + 1;
            }
        }
        const std::string received = line.take_received();
        const std::string clear = ansi ? std::string(ESC + std::string("[2J")) + ESC + "[H" : "\x0c";
        // From the cleared screen to the closing blank that puts the cursor back.
        const std::size_t from = received.rfind(clear) + clear.size();
        const std::string repaint = received.substr(from, received.rfind(ansi ? " \b" : "\b \b") - from);
        EXPECT_NE(repaint.find("ab [2J [ cd"), std::string::npos) << repaint;
        // Only colour sequences in the caller's repaint; no other control at all.
        for (std::size_t at = 0; at < repaint.size(); ++at) {
            const auto byte = static_cast<uint8_t>(repaint[at]);
            if (byte == ESCAPE && ansi) {
                const std::size_t end = repaint.find('m', at);
                ASSERT_NE(end, std::string::npos);
                for (std::size_t p = at + 2; p < end; ++p)
                    ASSERT_TRUE(repaint[p] == ';' || (repaint[p] >= '0' && repaint[p] <= '9'))
                        << "a sequence that is no colour at " << at;
                at = end;
                continue;
            }
            // The line's own wrap: CR LF where a whole row of 80 was drawn and the next follows.
            if (repaint.compare(at, 2, "\r\n") == 0) {
                ++at;
                continue;
            }
            ASSERT_GE(byte, 0x20) << "control " << int(byte) << " at " << at;
        }
        com_close();
    }
}

}  // namespace

// The caller's Backspace as DEL erases on both screens, and the sequences his terminal sends
// for its own keys move neither cursor, in either chat, however the bytes come; a lone ESC is
// dropped once nothing follows it.
TEST_F(ChatTest, TheCallersDelErasesAndHisTerminalKeysAreDropped) {
    const std::string typed = std::string("ab\x7f") + "c" + ESC + "[D" + ESC + "[1~" + ESC + "OP" + "d" + ESC;
    for (const int16_t ansi : {int16_t{1}, int16_t{0}}) {
        for (const bool byte_by_byte : {false, true}) {
            SCOPED_TRACE(std::string(ansi ? "split screen" : "line chat") + (byte_by_byte ? ", a byte at a time" : ", whole"));
            open_remote();
            door_state.ansi_enabled = ansi;
            door_clear_screen();
            line.take_received();
            const uint64_t start = host::clock_ms();
            if (byte_by_byte) {
                for (std::size_t i = 0; i < typed.size(); ++i)
                    line.send_at_ms(start + 10 * (i + 1), typed.substr(i, 1));
            } else {
                line.send_at_ms(start + 10, typed);
            }
            line.send_at_ms(start + 600, "e");
            host::press_key_at_ms(start + 1000, ESC_KEY);
            door_chat();
            const std::string received = line.take_received();
            EXPECT_NE(received.find("ab\b \bcde"), std::string::npos) << received;
            com_close();
        }
    }
}
