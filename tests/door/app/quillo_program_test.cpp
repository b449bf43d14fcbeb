// The built door on a pseudo-terminal, as a sysop runs it for a local logon: its screen read
// back through a terminal emulator, its message file on disk.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/pty_screen.h"

namespace {

std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The row on which text stands, or 0.
int row_of(const test_support::PtyScreen& screen, const std::string& text) {
    for (int r = 1; r <= screen.rows(); ++r)
        if (screen.row(r).find(text) != std::string::npos) return r;
    return 0;
}

// Pumps the terminal until the whole screen satisfies done: a redraw reaches the terminal row by
// row, so one text being there does not yet mean that the rest of the screen is current.
template <typename Done>
bool wait_until(test_support::PtyScreen& screen, Done done) {
    for (int i = 0; i < 200; ++i) {
        if (done(screen.text())) return true;
        screen.pump(std::chrono::milliseconds(50));
    }
    return done(screen.text());
}

bool has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

}  // namespace

class QuilloProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quillo-program-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir = pattern;
        std::filesystem::copy(QUILLO_DEFAULT_SETUP, dir, std::filesystem::copy_options::recursive);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
};

TEST_F(QuilloProgramTest, LocalVisitPostsAMessage) {
    test_support::PtyScreen screen({
        .program = QUILLO_PROGRAM,
        .args = {"quillo.cfg", "LOCAL"},
        .env = {{"QUILLO_DRIVE_C", dir.string()}, {"TMP", "C:\\"}},
        .cwd = dir.string(),
    });
    ASSERT_TRUE(screen.started()) << screen.error();

    ASSERT_TRUE(screen.wait_for_text("Please enter your name:")) << screen.text();
    screen.send("Ann Author\r");
    ASSERT_TRUE(screen.wait_for_text("Would you like to post a message? (yes/No)")) << screen.text();
    EXPECT_TRUE(screen.wait_for_text("There is no current message!"));

    screen.send("Y");
    ASSERT_TRUE(screen.wait_for_text("Abort your message.")) << screen.text();
    screen.send("Hello |14yellow\r");
    screen.send("|B1|15on blue\r");
    screen.send("/S\r");

    // The main screen again, drawn whole: the help screen's last row is gone.
    ASSERT_TRUE(wait_until(screen, [](const std::string& text) {
        return has(text, "Written by: Ann Author") && has(text, "Would you like to post a message?") &&
               !has(text, "Abort your message.");
    })) << screen.text();
    const int hello = row_of(screen, "Hello yellow");
    ASSERT_GT(hello, 0) << screen.text();
    EXPECT_EQ(screen.row(hello), "Hello yellow");
    EXPECT_EQ(screen.row(hello + 1), "on blue");
    EXPECT_NE(screen.foreground(hello, 1), screen.foreground(hello, 7));   // "yellow" is coloured
    EXPECT_EQ(row_of(screen, "/S"), 0) << screen.text();                   // the terminator is not shown

    screen.send("N");
    ASSERT_TRUE(screen.wait_for_text("Press any key to continue...")) << screen.text();
    screen.send(" ");
    EXPECT_EQ(screen.wait_exit(), 0);

    EXPECT_EQ(read_bytes(dir / "quillo.dat"),
              "Ann Author\r\nHello |14yellow\r\n|B1|15on blue\r\n/S\r\n");
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        EXPECT_TRUE(name == "quillo.cfg" || name == "quillo.dat") << "left behind: " << name;
    }
}
