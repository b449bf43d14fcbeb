// Every wait of the door for a caller's key, and the keys of his terminal: the sequence of one
// key (an arrow, F1, the Linux console's F5, a lone ESC) acts once where any key will do (a
// |PA pause, the closing banner, door_get_key itself), and not at all where the wait wants an
// answer (the question, the more prompt) or text (chat). Each sequence comes whole, split in
// two at every byte (the rest 30 ms later), a byte every 20 ms and a byte every 80 ms; then
// the keys after it. And a lone LF is Enter wherever Enter is a key.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "door/app/main_screen.h"
#include "door/app/pause_and_banner.h"
#include "door/app/pipe_print.h"
#include "door/kit/console/chat_mode.h"
#include "door/kit/console/control_codes.h"
#include "door/kit/console/door_output.h"
#include "door/kit/console/paged_display.h"
#include "door/kit/serial/key_input.h"
#include "tests/door/app/app_test.h"

namespace host = pc::host;

namespace {

constexpr uint16_t ESC_KEY = 0x011B;

struct TerminalKey {
    const char* name;
    std::string bytes;
};

const TerminalKey TERMINAL_KEYS[] = {
    {"up", "\x1b[A"},           {"f1", "\x1bOP"},        {"linux_f1", "\x1b[[A"},
    {"linux_f5", "\x1b[[E"},    {"home", "\x1b[1~"},     {"ctrl_up", "\x1b[1;5A"},
    {"alt_left", "\x1b\x1b[D"}, {"lone_escape", "\x1b"},
};

using Pieces = std::vector<std::pair<uint64_t, std::string>>;  // (ms after the start, bytes)

// The ways a terminal's bytes reach the door.
std::vector<std::pair<std::string, Pieces>> ways_of_sending(const std::string& bytes) {
    std::vector<std::pair<std::string, Pieces>> ways = {{"whole", {{0, bytes}}}};
    for (std::size_t at = 1; at < bytes.size(); ++at)
        ways.push_back(
            {"split at " + std::to_string(at), {{0, bytes.substr(0, at)}, {30, bytes.substr(at)}}});
    for (const uint64_t gap : {20, 80}) {
        Pieces pieces;
        for (std::size_t i = 0; i < bytes.size(); ++i)
            pieces.push_back({i * gap, bytes.substr(i, 1)});
        ways.push_back({"a byte every " + std::to_string(gap) + " ms", pieces});
    }
    return ways;
}

class KeyWaitsTest : public AppTest {
protected:
    host::Config config() override { return config_with_memory_line(); }
    void SetUp() override {
        AppTest::SetUp();
        open_remote_caller();
        door_state.ansi_enabled = 1;
        door_state.time_left = 60;
    }

    // Sends the pieces from a second on, when the wait has drawn its screen and waits (bytes
    // that come while nobody reads are read together, however far apart they came), then each
    // of `after` 300 ms after the one before; returns when each of those is due, on the
    // machine clock.
    std::vector<uint64_t> send(const Pieces& pieces, const std::vector<std::string>& after) {
        const uint64_t start = host::clock_ms() + 1000;
        uint64_t last = start;
        for (const auto& [at, bytes] : pieces) {
            line.send_at_ms(start + at, bytes);
            last = start + at;
        }
        std::vector<uint64_t> due;
        for (const std::string& bytes : after) {
            last += 300;
            line.send_at_ms(last, bytes);
            due.push_back(last);
        }
        return due;
    }
    // Nothing of the caller's is left over once everything sent has come.
    void expect_nothing_left() {
        host::advance_clock_ms(400);
        EXPECT_EQ(door_key_waiting(), 0) << "a key left over";
    }

    host::MemoryLine line = host::memory_line(1);
};

// Where any key will do, the terminal key is one key: it ends that wait and no other.
TEST_F(KeyWaitsTest, ATerminalKeyIsOneKeyWhereAnyKeyWillDo) {
    struct Wait {
        const char* name;
        std::function<int()> run;  // the key it took, where it tells
    };
    const Wait waits[] = {
        {"door_get_key", [] { return int{door_get_key()}; }},
        {"pause",
         [] {
             pipe_print("|PA");
             return -1;
         }},
        {"closing_banner",
         [] {
             closing_banner();
             return -1;
         }},
    };
    for (const Wait& wait : waits) {
        for (const TerminalKey& key : TERMINAL_KEYS) {
            for (const auto& [way, pieces] : ways_of_sending(key.bytes)) {
                SCOPED_TRACE(std::string(wait.name) + ", " + key.name + ", " + way);
                const std::vector<uint64_t> due = send(pieces, {"x", "y"});
                const int first = wait.run();
                EXPECT_LT(host::clock_ms(), due[0]) << "the key did not end the wait";
                const int second =
                    wait.run();  // ends on the x: the key was one key, not two or three
                if (first >= 0) {
                    EXPECT_EQ(first, ESCAPE);
                }
                if (second >= 0) {
                    EXPECT_EQ(second, 'x');
                }
                EXPECT_GE(host::clock_ms(), due[0]);
                EXPECT_LT(host::clock_ms(), due[1]);
                EXPECT_EQ(door_get_key(), 'y');
                expect_nothing_left();
                door_clear_screen();
            }
        }
    }
}

// Where the wait wants an answer, the terminal key is ignored whole, and a lone LF is Enter.
TEST_F(KeyWaitsTest, ATerminalKeyChangesNoAnswerAndALoneLfIsEnter) {
    std::string page;
    for (int n = 1; n <= 23; ++n) page += "line " + std::to_string(n) + "\r\n";
    write_file("page.txt", page);
    struct Wait {
        const char* name;
        std::function<void()> run;
        std::function<void()> check;  // after the LF ended it
    };
    const Wait waits[] = {
        {"question", [] { EXPECT_EQ(ask_to_post(), 0); },
         [] { EXPECT_EQ(row_text(host::cursor_row() - 1).substr(43), "No"); }},
        {"more_prompt", [] { door_display_file("PAGE.TXT"); },
         [] { EXPECT_EQ(row_text(host::cursor_row() - 1), "line 23"); }},
    };
    for (const Wait& wait : waits) {
        for (const TerminalKey& key : TERMINAL_KEYS) {
            for (const auto& [way, pieces] : ways_of_sending(key.bytes)) {
                SCOPED_TRACE(std::string(wait.name) + ", " + key.name + ", " + way);
                door_clear_screen();
                line.take_received();
                const std::vector<uint64_t> due = send(pieces, {"\n"});
                wait.run();
                EXPECT_GE(host::clock_ms(), due[0]) << "the wait ended before the Enter";
                wait.check();
                expect_nothing_left();
            }
        }
    }
}

// In chat, the caller's terminal key shows nothing on either screen: both get what they get
// when he types the same text without it. His lone LF starts a new line as Enter does.
TEST_F(KeyWaitsTest, InChatATerminalKeyShowsNothingAndALoneLfIsEnter) {
    for (const int16_t ansi : {int16_t{1}, int16_t{0}}) {
        door_state.ansi_enabled = ansi;
        const auto chat = [&](const Pieces& pieces) {
            door_clear_screen();
            line.take_received();
            const std::vector<uint64_t> due = send(pieces, {"x\ny", ""});
            host::press_key_at_ms(due[1], ESC_KEY);
            door_chat();
            return line.take_received();
        };
        const std::string plain = chat({});
        // After x, the caller's next row (the split screen's row 13), or a blank line.
        EXPECT_NE(plain.find(ansi ? "x\x1b[13;1Hy" : "x\n\r\n\ry"), std::string::npos) << plain;
        for (const TerminalKey& key : TERMINAL_KEYS) {
            for (const auto& [way, pieces] : ways_of_sending(key.bytes)) {
                SCOPED_TRACE(std::string(ansi ? "split chat, " : "line chat, ") + key.name + ", " +
                             way);
                EXPECT_EQ(chat(pieces), plain);
                expect_nothing_left();
            }
        }
    }
}

}  // namespace
