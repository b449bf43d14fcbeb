// What the door's own tests share: a kit test with the local video set up, screen readers,
// and a way to run a piece of the door in a child process, where it may end the program.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "door/app/banner_option.h"
#include "door/kit/console/screen.h"
#include "door/kit/serial/door_time.h"
#include "door/kit/startup/door_state.h"
#include "pc/host/machine/machine.h"
#include "tests/support/kit_fixture.h"

class AppTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        show_closing_banner = 1;
        screen_init();
        cursor_goto(1, 1);
        // The visit starts now, as door_init would have it, so the caller's time runs from here.
        TimeOfDay now;
        door_time_of_day(&now);
        door_state.entry_hour = now.hour;
        door_state.entry_minute = now.minute;
        door_state.entry_second = now.second;
    }

    // A row's characters with the blanks at its end cut off.
    static std::string row_text(int row) {
        std::string text = pc::host::video_row(row);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }
    static int attribute(int row, int column) { return pc::host::video_attribute(row, column); }

    // Names of the files in a directory of the scratch drive ("" = its root).
    std::vector<std::string> files_in(const std::string& sub = "") const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(sub.empty() ? dir : path(sub)))
            if (entry.is_regular_file() || entry.is_symlink())
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // What a child process left: its exit code (or minus the signal that ended it), its console
    // output, the screen and what the test asked it to note, all as at the very end of the
    // program, after the door's own exit list has run.
    struct ChildResult {
        int exit_code = -1;
        std::string console;
        std::vector<std::string> rows;        // rows 1-25, 80 characters each
        std::vector<std::string> attributes;  // rows 1-25, one byte per cell
        uint64_t clock_at_exit = 0;
        std::string notes;
    };

    // Runs body in a child process; its result is the exit code unless the program ends first.
    ChildResult run_in_child(std::function<int()> body, std::function<std::string()> notes = {}) {
        report_path = dir + ".report";
        child_notes = std::move(notes);
        std::fflush(nullptr);
        pid_t pid = ::fork();
        if (pid == 0) {
            in_child = true;
            ::alarm(30);   // a door waiting for keys nobody types ends here, visibly
            std::atexit(write_child_report);
            std::exit(body());
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ChildResult result;
        result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
        std::ifstream in(report_path, std::ios::binary);
        std::string report((std::istreambuf_iterator<char>(in)), {});
        std::filesystem::remove(report_path);
        // clock, console length, console, 25 rows, 25 attribute rows, notes
        std::size_t at = 0;
        auto take_line = [&]() {
            std::size_t end = report.find('\n', at);
            std::string line = report.substr(at, end - at);
            at = end == std::string::npos ? report.size() : end + 1;
            return line;
        };
        if (report.empty()) return result;
        result.clock_at_exit = std::stoull(take_line());
        std::size_t console_length = std::stoull(take_line());
        result.console = report.substr(at, console_length);
        at += console_length;
        for (int r = 0; r < 25; ++r) {
            result.rows.push_back(report.substr(at, 80));
            at += 80;
        }
        for (int r = 0; r < 25; ++r) {
            result.attributes.push_back(report.substr(at, 80));
            at += 80;
        }
        result.notes = report.substr(at);
        return result;
    }

    // Whether the whole screen is blank in light grey on black.
    static bool blank_screen(const ChildResult& result) {
        for (int r = 0; r < 25; ++r)
            if (result.rows[r] != std::string(80, ' ') || result.attributes[r] != std::string(80, '\x07'))
                return false;
        return true;
    }

public:
    // A child ends wherever the door ends it, with files and memory still held as a DOS
    // program leaves them; the leak checker of a sanitizer build stays out of its exit code.
    static inline bool in_child = false;

private:
    static inline std::string report_path;
    static inline std::function<std::string()> child_notes;

    static void write_child_report() {
        std::ofstream out(report_path, std::ios::binary);
        std::string console = pc::host::console_output();
        out << pc::host::clock_ms() << '\n' << console.size() << '\n' << console;
        for (int r = 1; r <= 25; ++r) out << pc::host::video_row(r);
        for (int r = 1; r <= 25; ++r)
            for (int c = 1; c <= 80; ++c) out << static_cast<char>(pc::host::video_attribute(r, c));
        if (child_notes) out << child_notes();
    }
};
