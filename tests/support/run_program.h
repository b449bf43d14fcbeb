// Runs a built program to its end with its standard output and error captured, for the tests
// of what a program prints when it is not at a terminal (--help, --version, errors).
//
//   ProgramRun run = run_program({.program = path, .args = {"--version"}});
//   EXPECT_EQ(run.status, 0);
//   EXPECT_EQ(run.out, "quillo 1.0\n");
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace test_support {

struct RunOptions {
    std::string program{};
    std::vector<std::string> args{};                         // argv[1..]
    std::vector<std::pair<std::string, std::string>> env{};  // set or replaced in the child
    std::string cwd{};                                       // empty: ours
    int timeout_ms = 60000;                                  // then the child is killed
};

struct ProgramRun {
    int status = -1;     // the exit code, 128 + signal, or -1 when it could not be run or timed out
    std::string out, err;
};

// Standard input is /dev/null.
ProgramRun run_program(const RunOptions& options);

}  // namespace test_support
