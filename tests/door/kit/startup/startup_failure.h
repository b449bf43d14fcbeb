// Start-up failures end the program, so they are checked in a death test's child: at its exit
// the child compares everything it wrote to the console with the expected bytes. A difference
// is shown on standard error and turns the exit code 1 into 3, so that the test fails.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "pc/host/machine/machine.h"

namespace startup_failure_detail {

inline std::string& expected_console() {
    static std::string expected;
    return expected;
}

inline std::string visible(const std::string& bytes) {
    std::string shown;
    for (unsigned char c : bytes) {
        if (c == '\\') {
            shown += "\\\\";
        } else if (c >= 32 && c < 127) {
            shown += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            shown += hex;
        }
    }
    return shown;
}

inline void compare_at_exit() {
    const std::string actual = pc::host::console_output();
    if (actual == expected_console()) return;
    std::fprintf(stderr, "console output differs\n  expected: %s\n  actual:   %s\n",
                 visible(expected_console()).c_str(), visible(actual).c_str());
    std::fflush(stderr);
    ::_exit(3);
}

}  // namespace startup_failure_detail

// To be called first thing inside a death test's statement.
inline void expect_console_at_exit(const std::string& expected) {
    startup_failure_detail::expected_console() = expected;
    std::atexit(startup_failure_detail::compare_at_exit);
}

// The statement must end the program with exit code 1 after writing exactly `console` (the
// whole console output since power-on) and nothing else.
#define EXPECT_STARTUP_FAILURE(statement, console)                                     \
    EXPECT_EXIT(                                                                       \
        {                                                                              \
            expect_console_at_exit(console);                                           \
            statement;                                                                 \
        },                                                                             \
        ::testing::ExitedWithCode(1), "")
