#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "setup/setup_screens.h"
#include "tests/setup/setup_fixture.h"

namespace {

class SetupScreensTest : public SetupTest {
protected:
    // The screen at the moment the program asked for the key that was typed `index`-th, from 0.
    const ScreenModel& screen_at_key(std::size_t index) const { return keys.screens.at(index); }
    std::vector<std::string> names_in_dir() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::string answers(const std::string& bbs, const std::string& sysop,
                               const std::string& rate) {
        return bbs + "\n" + sysop + "\n" + rate + "\n";
    }
};

const std::string RULE_80 = [] {
    std::string line;
    for (int i = 0; i < 80; ++i) line += "\u2500";
    return line;
}();

const std::string RULE_44 = [] {
    std::string line;
    for (int i = 0; i < 44; ++i) line += "\u2500";
    return line;
}();

TEST_F(SetupScreensTest, MainMenu) {
    show_main_menu();
    EXPECT_EQ(row(1), "Norvale All-Purpose Setup Utility");
    EXPECT_EQ(row(2), RULE_44);
    EXPECT_EQ(screen().cell(2, 1).colour, 11);
    EXPECT_EQ(row(3), "(S) Setup Program");
    EXPECT_EQ(screen().cell(3, 1).colour, 3);
    EXPECT_EQ(screen().cell(3, 2).colour, 15);
    EXPECT_EQ(row(4), "(R) Reset Program Data Files");
    EXPECT_EQ(row(5), "(C) Create Batch File");
    EXPECT_EQ(row(6), "(Q) Quit");
    EXPECT_EQ(row(7), RULE_44);
    EXPECT_EQ(row(8), "");
    EXPECT_EQ(row(9), "Choice [S,R,C,Q]");
    EXPECT_EQ(screen().cursor_row(), 9);
    EXPECT_EQ(screen().cursor_col(), 18);
}

TEST_F(SetupScreensTest, SplashShowsTheBandsTheNameAndTheGreyKeyPrompt) {
    keys.type(" ");
    show_splash();
    const ScreenModel& shown = screen_at_key(0);
    // Row r of the field is screen row 4 + r; its cells start at column 29.
    EXPECT_EQ(shown.row_text(3), "");
    std::string first = shown.row_text(4);
    EXPECT_EQ(first.substr(0, 28), std::string(28, ' '));
    EXPECT_EQ(shown.cell(4, 29).colour, 8);   // k = 0
    EXPECT_EQ(shown.cell(4, 29 + 8).colour, 7);
    EXPECT_EQ(shown.cell(4, 29 + 16).colour, 15);
    EXPECT_EQ(shown.cell(4, 29 + 23).colour, 15);
    EXPECT_EQ(shown.cell(4 + 10, 29 + 15).colour, 7);  // k = 25
    EXPECT_EQ(shown.cell(4 + 14, 29 + 23).colour, 8);  // k = 37 mod 32
    EXPECT_EQ(shown.cell(4, 29).glyph, 0xF9);
    EXPECT_EQ(shown.cell(4, 29 + 24).glyph, ' ');
    std::string name;
    for (int r = 1; r <= 7; ++r) {
        name += static_cast<char>(shown.cell(4 + r, 29 + 14 + r).glyph);
        EXPECT_EQ(shown.cell(4 + r, 29 + 14 + r).colour, (r + 14 + r) % 32 < 24 ? 15 : 7);
    }
    EXPECT_EQ(name, "Norvale");
    EXPECT_EQ(shown.row_text(19), "");
    EXPECT_EQ(shown.row_text(20), std::string(24, ' ') + "Quality Software for the future!");
    EXPECT_EQ(shown.row_text(24), "Press any key to continue...");
    EXPECT_EQ(shown.cell(24, 1).colour, 7);
    EXPECT_EQ(shown.cell(24, 2).colour, 15);
}

struct DropFileCase {
    char key;
    const char* keyword;
};

// Shown in test listings and failure messages instead of the bytes of the case.
void PrintTo(const DropFileCase& c, std::ostream* os) { *os << c.key << ' ' << c.keyword; }

class SetupDoorChoice : public SetupScreensTest,
                        public ::testing::WithParamInterface<DropFileCase> {};

TEST_P(SetupDoorChoice, WritesTheKeywordAndTheAnswers) {
    show_main_menu();
    keys.type(answers("Night Owl BBS", "Ann Sysop", "38400"));
    keys.type(std::string("9x\r") + GetParam().key);  // not choices: ignored, not echoed
    keys.type("C:\\BBS\\NODE1\\\n");
    setup_door();
    EXPECT_TRUE(keys.pending.empty());
    EXPECT_EQ(read_file("quillo.cfg"), std::string(GetParam().keyword) +
                                           "\r\nC:\\BBS\\NODE1\\\r\nNight Owl BBS\r\nAnn Sysop\r\n38400\r\n");
    // Back at the menu, in the whole screen again.
    EXPECT_EQ(row(1), "Norvale All-Purpose Setup Utility");
    EXPECT_EQ(screen().window_top(), 1);
    EXPECT_EQ(names_in_dir(), std::vector<std::string>{"quillo.cfg"});
}

INSTANTIATE_TEST_SUITE_P(Choices, SetupDoorChoice,
                         ::testing::Values(DropFileCase{'1', "GAP"}, DropFileCase{'2', "RBBS"},
                                           DropFileCase{'3', "WWIV"}, DropFileCase{'4', "WC"},
                                           DropFileCase{'5', "SF"}, DropFileCase{'6', "TRIBBS"},
                                           DropFileCase{'7', "PCB"}, DropFileCase{'8', "DOOR32"}),
                         [](const auto& test) { return std::string(test.param.keyword); });

TEST_F(SetupScreensTest, SetupScreenLayoutAndTheEchoedDigit) {
    show_main_menu();
    keys.type(answers("B", "S", ""));
    keys.type("9");    // key 5: ignored
    keys.type("3");    // key 6
    keys.type("\\\n");  // keys 7 and 8
    setup_door();

    const ScreenModel& asked_bbs = screen_at_key(0);
    EXPECT_EQ(asked_bbs.row_text(9), "Choice [S,R,C,Q] Setup Program");
    EXPECT_EQ(asked_bbs.row_text(10), "");
    EXPECT_EQ(asked_bbs.row_text(11), "Quillo 1.0");
    EXPECT_EQ(asked_bbs.row_text(12), RULE_80);
    EXPECT_EQ(asked_bbs.cell(12, 1).colour, 3);
    EXPECT_EQ(asked_bbs.row_text(13), "What is the name of the BBS?");
    EXPECT_TRUE(asked_bbs.cursor_visible());

    // The list has scrolled the window: the question is on its row 7 (screen row 17).
    const ScreenModel& asked_choice = screen_at_key(5);
    EXPECT_EQ(asked_choice.row_text(9), "Choice [S,R,C,Q] Setup Program");
    EXPECT_EQ(asked_choice.row_text(17), "What dropfile do you want to use?");
    EXPECT_EQ(asked_choice.row_text(18), "1. GAP (DOOR.SYS)");
    EXPECT_EQ(asked_choice.row_text(24), "7. PCBoard");
    EXPECT_EQ(asked_choice.row_text(25), "8. DOOR32.SYS");
    EXPECT_EQ(asked_choice.cell(25, 1).colour, 3);
    EXPECT_EQ(asked_choice.cursor_row(), 17);
    EXPECT_EQ(asked_choice.cursor_col(), 36);
    EXPECT_EQ(screen_at_key(6).row_text(17), "What dropfile do you want to use?");  // 9 ignored

    const ScreenModel& asked_dir = screen_at_key(7);
    EXPECT_EQ(asked_dir.row_text(25),
              "Where is the dropfile located (include a backslash(\\) at the end)?");
    EXPECT_EQ(asked_dir.cell(25, 1).colour, 15);
    // Nine line ends from the echo's row 7 to the bottom: scrolled by one.
    EXPECT_EQ(asked_dir.row_text(16), "What dropfile do you want to use?  3");
    EXPECT_EQ(read_file("quillo.cfg"), "WWIV\r\n\\\r\nB\r\nS\r\n\r\n");
}

TEST_F(SetupScreensTest, EmptyAnswersAndAnOverlongOneAreWrittenAsTheyStand) {
    show_main_menu();
    keys.type(answers(std::string(90, 'n'), "", "fast"));
    keys.type("2\n");
    setup_door();
    EXPECT_EQ(read_file("quillo.cfg"), "RBBS\r\n\r\n" + std::string(81, 'n') + "\r\n\r\nfast\r\n");
}

TEST_F(SetupScreensTest, SetupReplacesAnOldConfigurationFile) {
    write_file("quillo.cfg", "GAP\r\nold\r\nold\r\nold\r\n0\r\n1\r\n");
    show_main_menu();
    keys.type(answers("B", "S", "0") + "5" + "/bbs/\n");
    setup_door();
    EXPECT_EQ(read_file("quillo.cfg"), "SF\r\n/bbs/\r\nB\r\nS\r\n0\r\n");
    EXPECT_EQ(names_in_dir(), std::vector<std::string>{"quillo.cfg"});
}

TEST_F(SetupScreensTest, ConfigurationFileThatCannotBeCreatedIsOneLineAndAKey) {
    setup_ini.ini_config_file = "no-such-dir/quillo.cfg";
    show_main_menu();
    keys.type(answers("B", "S", "0") + "1" + "/bbs/\n" + " ");
    setup_door();
    EXPECT_TRUE(keys.pending.empty());
    const ScreenModel& shown = keys.screens.back();
    EXPECT_EQ(shown.row_text(24),
              "Cannot create \"no-such-dir/quillo.cfg\": No such file or directory");
    EXPECT_EQ(shown.cell(24, 1).colour, 12);
    EXPECT_EQ(shown.row_text(25), "Press any key to continue...");
    EXPECT_EQ(row(1), "Norvale All-Purpose Setup Utility");
    EXPECT_TRUE(names_in_dir().empty());
}

TEST_F(SetupScreensTest, ResetTwice) {
    write_file("quillo.dat", "Ann\r\nHello\r\n/S\r\n");
    show_main_menu();
    keys.type(" ");
    reset_data_file();
    const ScreenModel& first = keys.screens.back();
    EXPECT_EQ(first.row_text(9), "Choice [S,R,C,Q] Reset Data Files");
    EXPECT_EQ(first.row_text(11), "Resetting the data file.");
    EXPECT_EQ(first.row_text(12), "Press any key to continue...");
    EXPECT_EQ(first.cell(12, 1).colour, 3);
    EXPECT_FALSE(exists("quillo.dat"));

    keys.type(" ");
    reset_data_file();
    const ScreenModel& second = keys.screens.back();
    EXPECT_EQ(second.row_text(11), "The data file has already been reset!");
    EXPECT_EQ(second.row_text(12), "Press any key to continue...");
    EXPECT_EQ(row(1), "Norvale All-Purpose Setup Utility");
}

TEST_F(SetupScreensTest, ResetThatCannotDeleteSaysSo) {
    std::filesystem::create_directories(path("quillo.dat/inside"));
    show_main_menu();
    keys.type(" ");
    reset_data_file();
    std::string shown = keys.screens.back().row_text(11);
    EXPECT_EQ(shown.rfind("Cannot delete \"quillo.dat\": ", 0), 0u) << shown;
    EXPECT_TRUE(exists("quillo.dat/inside"));
}

TEST_F(SetupScreensTest, BatchFileScreenAndItsFourLines) {
    show_main_menu();
    keys.type("START.Bat\nC:\\DOORS\\QUILLO\nC:\\BBS\n");
    create_batch_file();
    EXPECT_TRUE(keys.pending.empty()) << "a batch file goes straight back to the menu";
    EXPECT_EQ(read_file("START.Bat"),
              "@echo off\r\ncd C:\\DOORS\\QUILLO\r\nquillo quillo.cfg %1\r\ncd C:\\BBS\r\n");

    const ScreenModel& asked_path = screen_at_key(0);
    EXPECT_EQ(asked_path.row_text(9), "Choice [S,R,C,Q] Setup Program");
    EXPECT_EQ(asked_path.row_text(11), "Quillo 1.0 Batch File Creation");
    EXPECT_EQ(asked_path.row_text(12), RULE_80);
    EXPECT_EQ(asked_path.row_text(13), "Enter the path and name of the batch file:");
    const ScreenModel& asked_bbs = keys.screens.back();
    EXPECT_EQ(asked_bbs.row_text(16), "Where is the program located? (No backslash '\\') - C:\\DOORS\\QUILLO");
    EXPECT_EQ(asked_bbs.row_text(19), "Where is your BBS located? (No backslash '\\') - C:\\BBS");
    EXPECT_EQ(row(1), "Norvale All-Purpose Setup Utility");
}

TEST_F(SetupScreensTest, OtherNamesGetAnExecutableShellScriptAndAreToldSo) {
    show_main_menu();
    keys.type("start-quillo\n/opt/quillo\n/srv/bbs\n ");
    create_batch_file();
    EXPECT_TRUE(keys.pending.empty());
    EXPECT_EQ(read_file("start-quillo"),
              "#!/bin/sh\ncd /opt/quillo\n./quillo quillo.cfg ${1+\"$1\"}\ncd /srv/bbs\n");
    auto perms = std::filesystem::status(path("start-quillo")).permissions();
    EXPECT_NE(perms & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
    const ScreenModel& shown = keys.screens.back();
    EXPECT_EQ(shown.row_text(20),
              "Wrote a shell script, made executable (a .bat name gives a DOS batch file).");
    EXPECT_EQ(shown.row_text(21), "Press any key to continue...");
}

TEST_F(SetupScreensTest, BatchFileThatCannotBeCreatedIsOneLineAndAKey) {
    show_main_menu();
    keys.type("no-such-dir/START.BAT\nC:\\Q\nC:\\B\n ");
    create_batch_file();
    EXPECT_TRUE(keys.pending.empty());
    EXPECT_EQ(keys.screens.back().row_text(20),
              "Cannot create \"no-such-dir/START.BAT\": No such file or directory");
    EXPECT_TRUE(names_in_dir().empty());
}

TEST_F(SetupScreensTest, LowerCaseMenuKeysWorkAndOthersAreIgnored) {
    write_file("nrvsetup.ini", "[NRV Setup INI]\r\nQuillo 1.0\r\nquillo.cfg\r\nquillo\r\nquillo.dat\r\n");
    write_file("quillo.dat", "Ann\r\n/S\r\n");
    setup_ini = SetupIni{};
    keys.type(" ");                                   // the splash
    keys.type("x1\x1b");                              // nothing
    keys.type("s" + answers("B", "S", "0") + "4" + "/bbs/\n");
    keys.type("r ");
    keys.type("c" + std::string("go.bat\n/q\n/b\n"));
    keys.type("q");
    EXPECT_EQ(run_nrvsetup(), 0);
    EXPECT_TRUE(keys.pending.empty());
    EXPECT_EQ(read_file("quillo.cfg"), "WC\r\n/bbs/\r\nB\r\nS\r\n0\r\n");
    EXPECT_FALSE(exists("quillo.dat"));
    EXPECT_EQ(read_file("go.bat"), "@echo off\r\ncd /q\r\nquillo quillo.cfg %1\r\ncd /b\r\n");
    EXPECT_EQ(row(9), "Choice [S,R,C,Q] Quit");
    EXPECT_EQ(screen().cell(9, 18).colour, 15);
    // The ignored keys left the menu as it was.
    EXPECT_EQ(screen_at_key(4).row_text(9), "Choice [S,R,C,Q]");
}

}  // namespace
