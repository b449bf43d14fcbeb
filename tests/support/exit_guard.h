// Makes the test program fail when the code under test ends it in the middle of a test. The
// kit ends a visit with std::exit(0) (an expired limit, a lost carrier), which CTest would
// otherwise count as a pass. Forked children (run_in_child, death tests) may end freely.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

inline void guard_against_exit_inside_tests() {
    static const pid_t test_program = ::getpid();
    static const bool registered = [] {
        std::atexit([] {
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            if (test == nullptr || ::getpid() != test_program) return;
            std::fprintf(stderr, "\nthe program ended inside %s.%s\n", test->test_suite_name(), test->name());
            std::_Exit(1);
        });
        return true;
    }();
    (void)registered;
}
