// nrvsetup's screens on the in-memory console, with keys from a script, in a scratch directory
// that is the current directory for the test.
#pragma once
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "setup/console.h"
#include "setup/setup_ini.h"
#include "tests/support/scratch_dir.h"

// Keys typed in advance; when they run out the program is told the keyboard is gone, so a test
// that expects more keys than it gave fails instead of hanging.
class ScriptedKeys : public ConsoleDevice {
public:
    // "\n" stands for Enter.
    void type(const std::string& keys) {
        for (char c : keys) pending.push_back(c == '\n' ? 13 : static_cast<unsigned char>(c));
    }
    // The screen as it stood when each key was asked for.
    void show(const ScreenModel& screen) override { screens.push_back(screen); }
    int read_key() override {
        if (pending.empty()) return NO_MORE_KEYS;
        int key = pending.front();
        pending.pop_front();
        return key;
    }
    std::deque<int> pending;
    std::vector<ScreenModel> screens;
};

class SetupTest : public ::testing::Test, protected ScratchDir {
protected:
    void SetUp() override {
        ASSERT_TRUE(make_scratch_dir("nrvsetup-test"));
        old_dir = std::filesystem::current_path();
        std::filesystem::current_path(dir);
        console_reset();
        console_attach(&keys);
        setup_ini = SetupIni{"Quillo 1.0", "quillo.cfg", "quillo", "quillo.dat"};
    }
    void TearDown() override {
        console_attach(nullptr);
        std::filesystem::current_path(old_dir);
        remove_scratch_dir();
    }

    const ScreenModel& screen() const { return console_screen(); }
    std::string row(int number) const { return screen().row_text(number); }
    std::string screen_text() const {
        std::string out;
        for (int r = 1; r <= ScreenModel::ROWS; ++r) out += row(r) + "\n";
        return out;
    }
    ScriptedKeys keys;
    std::filesystem::path old_dir;
};
