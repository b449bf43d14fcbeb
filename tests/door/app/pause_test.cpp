// The |PA pause: its seven animations frame by frame on the screen, the key that ends it, and
// the limits that end the visit while it waits.
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "door/app/pause_timing.h"
#include "door/app/pause_and_banner.h"
#include "door/app/pause_watch.h"
#include "door/app/pipe_print.h"
#include "door/kit/console/door_output.h"
#include "door/kit/serial/millisecond_clock.h"
#include "door/kit/serial/serial_port.h"
#include "tests/door/app/app_test.h"

namespace host = pc::host;

namespace {

constexpr uint16_t KEY_X = 0x2D78, F6 = 0x4000;
constexpr int ROW = 5;

std::string spaces(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// The real watch of a pause, with keys pressed (and anything else done) just before the test
// that precedes step `at`, counted from 0; notes the machine's clock at every test.
class KeysAtStep : public PauseKeyTest {
public:
    KeysAtStep(int at, std::vector<uint16_t> keys, std::function<void()> also = {})
        : at_(at), keys_(std::move(keys)), also_(std::move(also)) {}
    bool key_waiting() override {
        if (static_cast<int>(times.size()) == at_) {
            for (uint16_t key : keys_) host::press_key(key);
            if (also_) also_();
        }
        times.push_back(host::clock_ms());
        return watch_.key_waiting();
    }
    std::vector<uint64_t> times;

private:
    int at_;
    std::vector<uint16_t> keys_;
    std::function<void()> also_;
    PauseWatch watch_;
};

// Moves the clock on to the middle of a second whose seed makes the pause pick `animation`.
void choose_animation(int animation) {
    host::advance_clock_ms(1500 - host::clock_ms() % 1000);
    for (int tries = 0; tries < 1000; ++tries) {
        std::srand(door_seconds_since_1970() & 0xFFFF);
        if (random_choice(8) == animation) return;
        host::advance_clock_ms(1000);
    }
    FAIL() << "no second picks animation " << animation;
}

struct Cell {
    int column;
    int attribute;
};

struct FrameCase {
    int animation;
    int steps;            // steps played before the key came
    std::string shown;    // row 5 from column 1; the rest of the row keeps its '#'
    int cursor_column;
    std::vector<Cell> cells;
};

// The row starts full of '#' in light grey, the colour before the pause is yellow on blue.
const std::vector<FrameCase> FRAMES = {
    {1, 1, spaces(28) + "-}x{- Press A Key -}x{-", 52,
     {{1, 0x0E}, {29, 0x01}, {30, 0x09}, {31, 0x0F}, {32, 0x09}, {35, 0x0F}}},
    {1, 2, spaces(28) + "-}x{- Press A Key -}x{-", 1, {}},
    {1, 4, spaces(28) + "-}X{- Press A Key -}X{-", 52, {{31, 0x0F}}},
    {1, 7, spaces(28) + "-}x{- Press A Key -}x{-", 52, {}},   // the second pass
    {2, 1, spaces(33) + "[           ]", 47, {{1, 0x0E}, {34, 0x09}, {35, 0x0F}, {46, 0x09}}},
    {2, 2, spaces(33) + "[           ]", 47, {}},   // the delay comes before the returns
    {2, 3, spaces(33) + "[           ]", 1, {}},
    {2, 4, spaces(33) + "[    s a    ]", 47, {{39, 0x0F}}},
    {2, 19, spaces(33) + "[Press a Key]", 47, {}},
    {2, 37, spaces(33) + "[    s      ]", 47, {}},
    {3, 4, spaces(33) + "[P          ]", 47, {{35, 0x0F}}},
    {3, 19, spaces(33) + "[Press a    ]", 47, {}},
    {3, 28, spaces(33) + "[Press a Key]", 47, {}},
    {3, 52, spaces(33) + "[P          ]", 47, {}},
    {4, 1, spaces(44), 45, {{1, 0x0E}, {44, 0x0E}}},
    {4, 4, spaces(33) + "P" + spaces(10), 45, {{34, 0x01}}},
    {4, 13, spaces(33) + "Pres" + spaces(7), 45, {{34, 0x0F}, {35, 0x0B}, {36, 0x09}, {37, 0x01}}},
    {4, 22, spaces(33) + "Press a K  ", 45,
     {{37, 0x0F}, {38, 0x0B}, {39, 0x0B}, {40, 0x09}, {41, 0x09}, {42, 0x01}}},
    {4, 37, spaces(33) + "Press a Key", 45, {{34, 0x0F}, {44, 0x0F}}},
    {4, 70, spaces(33) + "P" + spaces(10), 45, {{34, 0x01}}},
    {4, 73, spaces(44), 45, {}},
    {5, 1, spaces(32) + "/ Press A Key \\", 48, {{33, 0x09}, {35, 0x0F}, {47, 0x09}}},
    {5, 4, spaces(32) + "| Press A Key |", 48, {{33, 0x09}, {47, 0x09}}},
    {5, 7, spaces(32) + "\\ Press A Key /", 48, {}},
    {5, 10, spaces(32) + "- Press A Key -", 48, {}},
    {6, 1, spaces(28) + "Ooooo Press A Key ooooo", 52, {{29, 0x09}, {35, 0x0F}, {47, 0x09}}},
    {6, 16, spaces(28) + "ooooo Press A Key Ooooo", 52, {}},
    {6, 28, spaces(28) + "ooooo Press A Key ooooO", 52, {}},
    {7, 1, spaces(34) + "Press A Key", 46, {{1, 0x1E}, {35, 0x1F}}},
    {7, 4, spaces(28) + ">     Press A Key", 46, {{1, 0x0F}, {29, 0x09}, {35, 0x0F}}},
    {7, 16, spaces(28) + "----> Press A Key", 46, {}},
    {7, 28, spaces(28) + ">     Press A Key", 46, {}},
};

}  // namespace

class PauseTest : public AppTest {
protected:
    pc::host::Config config() override { return config_with_memory_line(); }
    void SetUp() override {
        AppTest::SetUp();
        start_row();
    }
    static void start_row() {
        screen_fill(ROW, 1, ROW, 80, '#', 0x07);
        cursor_goto(ROW, 1);
        door_set_colour(14, 1);
    }
};

TEST_F(PauseTest, EachAnimationFrameByFrameUntilTheKey) {
    for (const FrameCase& c : FRAMES) {
        SCOPED_TRACE("animation " + std::to_string(c.animation) + " after " +
                     std::to_string(c.steps) + " steps");
        start_row();
        choose_animation(c.animation);
        KeysAtStep keys(c.steps, {KEY_X});

        pause_for_key(keys);

        EXPECT_EQ(host::video_row(ROW), c.shown + std::string(80 - c.shown.size(), '#'));
        EXPECT_EQ(cursor_row(), ROW);
        EXPECT_EQ(cursor_column(), c.cursor_column);
        for (const Cell& cell : c.cells)
            EXPECT_EQ(attribute(ROW, cell.column), cell.attribute) << "column " << cell.column;
        // Stopped at the first test that saw the key, which it took; the colours are back.
        EXPECT_EQ(static_cast<int>(keys.times.size()), c.steps + 1);
        EXPECT_EQ(host::keys_queued(), 0u);
        EXPECT_EQ(door_current_foreground(), 14);
        EXPECT_EQ(door_current_background(), 1);
    }
}

TEST_F(PauseTest, FramesArePacedByTheirDelay) {
    struct Case {
        int animation;
        int delay_step;   // the step of the first frame that waits
        uint64_t at_least, at_most;
    };
    for (const Case& c : {Case{1, 2, 30, 50}, Case{2, 1, 30, 50}, Case{7, 2, 60, 80}}) {
        SCOPED_TRACE(c.animation);
        start_row();
        choose_animation(c.animation);
        KeysAtStep keys(6, {KEY_X});
        pause_for_key(keys);
        const uint64_t waited = keys.times[c.delay_step + 1] - keys.times[c.delay_step];
        EXPECT_GE(waited, c.at_least);
        EXPECT_LE(waited, c.at_most);
    }
}

TEST_F(PauseTest, AKeyAlreadyWaitingEndsThePauseBeforeAnyFrame) {
    host::press_key(KEY_X);
    pause_for_key();
    EXPECT_EQ(host::video_row(ROW), std::string(80, '#'));
    EXPECT_EQ(host::keys_queued(), 0u);
    EXPECT_EQ(door_current_foreground(), 14);
    EXPECT_EQ(door_current_background(), 1);
}

TEST_F(PauseTest, WithAnsiOffTheAnimationRunsWithoutColours) {
    door_set_colour(7, 0);
    door_state.ansi_enabled = 0;
    choose_animation(1);
    KeysAtStep keys(4, {KEY_X});
    pause_for_key(keys);
    EXPECT_EQ(host::video_row(ROW), spaces(28) + "-}X{- Press A Key -}X{-" + std::string(29, '#'));
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(attribute(ROW, column), 0x07) << column;
    EXPECT_EQ(door_current_foreground(), 7);
    EXPECT_EQ(door_current_background(), 0);
}

TEST_F(PauseTest, ASysopKeyIsCarriedOutAndThePauseWaitsForTheCallersKey) {
    choose_animation(6);
    KeysAtStep keys(5, {F6, KEY_X});
    pause_for_key(keys);
    EXPECT_EQ(door_state.time_left, 55);   // F6 took five minutes
    EXPECT_EQ(host::keys_queued(), 0u);    // and the pause took the caller's key after it
    EXPECT_EQ(static_cast<int>(keys.times.size()), 6);
    EXPECT_EQ(door_current_foreground(), 14);
    EXPECT_EQ(door_current_background(), 1);
}

TEST_F(PauseTest, TwoPausesInALineNeedAKeyEach) {
    // One key only: one pause takes it, the other plays until the caller's time is up, and
    // the text after it never comes.
    door_state.time_left = 1;
    host::advance_clock_ms(57000);
    cursor_goto(1, 1);
    host::press_key(KEY_X);
    const ChildResult result = run_in_child(
        [] {
            pipe_print("a|PAb|PAc");
            return 3;
        },
        [] { return std::to_string(host::keys_queued()); });
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.notes, "0");
    ASSERT_EQ(result.rows.size(), 25u);
    EXPECT_NE(result.rows[0].find("Press A Key"), std::string::npos) << result.rows[0];
    EXPECT_NE(result.rows[1].find("Sorry, your time has expired!"), std::string::npos) << result.rows[1];
    for (int row = 0; row < 23; ++row) EXPECT_EQ(result.rows[row].find('c'), std::string::npos) << row + 1;
}

TEST_F(PauseTest, APauseEndsTheVisitLikeAnyKeyWait) {
    struct Case {
        const char* name;
        std::function<void()> setup;
        int carrier_lost_at;      // step, or -1
        const char* message;      // nullptr: none
        uint64_t ends_after_ms;   // at least, on the machine's clock
    };
    const std::vector<Case> cases = {
        {"the caller hangs up",
         [] {
             host::memory_line(1).set_carrier(true);
             door_state.com_port = 1;
             door_state.connect_speed = 38400;
             com_open(1);
             com_configure(38400, 8, 0, 1);
         },
         4, nullptr, 0},
        {"the caller's time is used up",
         [] {
             door_state.time_left = 1;
             host::advance_clock_ms(55100);  // DOS's clock then shows 55 s: the same seed
         },
         -1, "Sorry, your time has expired!", 60000},
        {"three idle minutes", [] {}, -1, "Keyboard input time has expired!", 183000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChildResult result = run_in_child([&c] {
            c.setup();
            start_row();
            KeysAtStep keys(c.carrier_lost_at, {},
                            [] { host::memory_line(1).set_carrier(false); });
            pause_for_key(keys);
            return 3;
        });
        EXPECT_EQ(result.exit_code, 0);
        ASSERT_EQ(result.rows.size(), 25u);
        EXPECT_NE(result.rows[ROW - 1].find("Press"), std::string::npos) << result.rows[ROW - 1];
        std::string screen;
        for (const std::string& row : result.rows) screen += row;
        if (c.message == nullptr) {
            EXPECT_EQ(screen.find("expired"), std::string::npos);
        } else {
            const std::size_t at = screen.find(c.message);
            ASSERT_NE(at, std::string::npos);
            EXPECT_EQ(result.attributes[at / 80][at % 80], '\x0E');   // yellow on black
        }
        EXPECT_GE(result.clock_at_exit, c.ends_after_ms);
    }
}

TEST(RandomChoice, OneToNMinusOne) {
    std::vector<int> seen(8, 0);
    std::srand(1);
    for (int i = 0; i < 2000; ++i) {
        const int choice = random_choice(8);
        ASSERT_GE(choice, 1);
        ASSERT_LE(choice, 7);
        ++seen[choice];
    }
    for (int choice = 1; choice <= 7; ++choice) EXPECT_GT(seen[choice], 150) << choice;
    EXPECT_EQ(random_choice(1), 1);   // nothing to choose from, and no division by zero
}
