// The built door asked for its usage or version, as from a shell: only the exact arguments
// --help and --version do that; anything else is still the configuration file's name.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/run_program.h"

namespace {

struct ArgumentCase {
    const char* what;
    std::vector<std::string> args;
    int status;
    std::string out_starts;   // standard output begins with this
};

void PrintTo(const ArgumentCase& c, std::ostream* out) { *out << c.what; }

class QuilloArguments : public ::testing::TestWithParam<ArgumentCase> {};

TEST_P(QuilloArguments, PrintAndExit) {
    const ArgumentCase& c = GetParam();
    char pattern[] = "/tmp/quillo-args-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    test_support::ProgramRun run = test_support::run_program({
        .program = QUILLO_PROGRAM,
        .args = c.args,
        .env = {{"QUILLO_DRIVE_C", pattern}, {"LC_ALL", "C.UTF-8"}},
        .cwd = pattern,
    });
    ::rmdir(pattern);
    EXPECT_EQ(run.status, c.status) << run.out << run.err;
    EXPECT_EQ(run.out.substr(0, c.out_starts.size()), c.out_starts) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuilloArguments,
    ::testing::Values(
        ArgumentCase{"help", {"--help"}, 0, "Usage: quillo [CONFIG-FILE [LOCAL | IRQ]]\n"},
        ArgumentCase{"version", {"--version"}, 0, "Quillo " QUILLO_VERSION "\n"},
        // Not exactly one of them: a configuration file of that name, which is not there.
        ArgumentCase{"other_case", {"--HELP"}, 1, "\u25A0 ERROR: Unable to open file: --HELP!"},
        ArgumentCase{"close_to_it", {"--versions"}, 1, "\u25A0 ERROR: Unable to open file: --VERSIONS!"},
        ArgumentCase{"no_arguments", {}, 0, "QUILLO.CFG doesn't exist!"}),
    [](const auto& test) { return std::string(test.param.what); });

}  // namespace
