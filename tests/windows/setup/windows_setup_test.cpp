// nrvsetup on Windows: the batch file a board runs, its settings naming quillo.exe, and files
// replaced whole through the Win32 calls.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "setup/setup_files.h"
#include "setup/setup_ini.h"
#include "setup/setup_screens.h"
#include "tests/setup/setup_fixture.h"

namespace {

// Builds on the shared fixture with two helpers: a folder listing, by which tests prove that no
// temporary file stays behind, and the backslashed spelling that cmd.exe prints, which exact
// comparisons need.
class WindowsSetupTest : public SetupTest {
protected:
    std::vector<std::string> names_in(const std::string& folder) const {
        std::vector<std::string> names;
        // Lists direct entries only, in no promised order, so callers compare the count. A missing
        // folder throws and fails the test.
        for (const auto& entry : std::filesystem::directory_iterator(path(folder))) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    // The directory as cmd.exe writes it: backslashes.
    std::string windows_path(const std::string& name) const {
        std::string p = path(name);
        for (char& c : p) {
            if (c == '/') c = '\\';
        }
        return p;
    }
};

TEST_F(WindowsSetupTest, TheShippedSettingsNameTheProgramWithItsExtension) {
    SetupIni ini;
    ASSERT_EQ(load_setup_ini(NRVSETUP_BUILT_INI, ini), SetupIniStatus::Ok);
    EXPECT_EQ(ini.ini_program_file, "quillo.exe");
    // Binary, since text mode would turn each CR LF into LF and hide a wrong line ending.
    std::ifstream in(NRVSETUP_BUILT_INI, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(bytes, "[NRV Setup INI]\r\nQuillo 1.0\r\nquillo.cfg\r\nquillo.exe\r\nquillo.dat\r\n");
}

TEST_F(WindowsSetupTest, BatchFileChangesDriveAndDirectoryAndQuotesBlanks) {
    // Quotes appear only where a name holds a blank, so the first case has none; %1 stays bare in
    // both. The /d lets cd change the drive too, as from C: to D:.
    struct Case {
        StartFile start;
        std::string want;
    } cases[] = {
        {{"D:\\DOORS\\QUILLO", "quillo.exe", "quillo.cfg", "C:\\BBS"},
         "@echo off\r\ncd /d D:\\DOORS\\QUILLO\r\nquillo.exe quillo.cfg %1\r\ncd /d C:\\BBS\r\n"},
        {{"C:\\Program Files\\Quillo", "my door.exe", "my door.cfg", "C:\\My BBS"},
         "@echo off\r\ncd /d \"C:\\Program Files\\Quillo\"\r\n\"my door.exe\" \"my door.cfg\" "
         "%1\r\ncd /d \"C:\\My BBS\"\r\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(windows_batch_file_text(c.start), c.want);
}

// Through the screen: a .bat or .cmd name gets the batch file at once; any other name the same
// file and a word that Windows runs it only by such a name.
TEST_F(WindowsSetupTest, CreateBatchFileWritesTheWindowsBatchFile) {
    // The mixed case of START.Bat shows that the ending counts whatever its letters' case.
    struct Case {
        std::string name;
        bool told;
    } cases[] = {{"START.Bat", false}, {"go.cmd", false}, {"start-quillo", true}};
    for (const Case& c : cases) {
        keys.screens.clear();
        show_main_menu();
        // Three answers, each ended by Enter: the batch file's name, the door's directory, the
        // board's. Where the word about the name is expected, one more key answers it; the check
        // for no pending keys then proves that every key was taken.
        keys.type(c.name + "\nC:\\DOORS\\QUILLO\nC:\\BBS\n" + (c.told ? " " : ""));
        create_batch_file();
        EXPECT_TRUE(keys.pending.empty()) << c.name;
        EXPECT_EQ(read_file(c.name),
                  "@echo off\r\ncd /d C:\\DOORS\\QUILLO\r\nquillo quillo.cfg "
                  "%1\r\ncd /d C:\\BBS\r\n")
            << c.name;
        if (c.told) {
            EXPECT_EQ(keys.screens.back().row_text(20),
                      "Wrote a batch file: Windows runs it only by a name ending in .bat or .cmd.");
        } else {
            // With no word to show, the last screen is still the final question with its answer.
            EXPECT_EQ(keys.screens.back().row_text(19),
                      "Where is your BBS located? (No backslash '\\') - C:\\BBS");
        }
        EXPECT_EQ(row(1), "Norvale All-Purpose Setup Utility");
    }
}

// The command prompt runs the batch file from anywhere: the door starts in its own directory
// with the configuration file and the board's argument, and the prompt ends in the board's.
TEST_F(WindowsSetupTest, TheBatchFileStartsTheDoorInItsDirectory) {
    // The blank in the directory and program names puts the quoting to work in a real command
    // prompt.
    std::filesystem::create_directories(path("door dir"));
    std::filesystem::create_directories(path("bbs"));
    std::filesystem::copy_file(STAND_IN_DOOR, path("door dir/my door.exe"));
    // The door inherits this through cmd. The path is full because the door runs in another
    // directory than the test.
    _putenv_s("STAND_IN_OUTPUT", windows_path("ran").c_str());
    StartFile start{windows_path("door dir"), "my door.exe", "quillo.cfg", windows_path("bbs")};
    ASSERT_EQ(replace_file(path("start.bat"), windows_batch_file_text(start), false), "");
    // Without call, control would never come back from start.bat and the echo would not run. No
    // blank stands before the > because echo would write it into the file.
    write_file("after.bat", "@call \"" + windows_path("start.bat") + "\" LOCAL\r\n@echo %CD%> \"" +
                                windows_path("where") + "\"\r\n");
    ASSERT_EQ(std::system(("cmd /c \"" + windows_path("after.bat") + "\"").c_str()), 0);
    EXPECT_EQ(read_file("ran"), windows_path("door dir") + " [quillo.cfg] [LOCAL]\r\n");
    EXPECT_EQ(read_file("where"), windows_path("bbs") + "\r\n");
}

TEST_F(WindowsSetupTest, ReplaceFileReplacesWholeAndLeavesNoTemporaryFile) {
    // The old text is 10 bytes and the new one 8, so writing over it in place would leave 2 old
    // bytes at the end.
    write_file("sub/quillo.cfg", "GAP\r\nold\r\n");
    ASSERT_EQ(replace_file(path("sub/quillo.cfg"), "DOOR32\r\n", false), "");
    EXPECT_EQ(read_file("sub/quillo.cfg"), "DOOR32\r\n");
    ASSERT_EQ(replace_file(path("sub/new.cfg"), std::string(200000, 'x'), false), "");
    EXPECT_EQ(read_file("sub/new.cfg"), std::string(200000, 'x'));
    EXPECT_EQ(names_in("sub").size(), 2u);
}

TEST_F(WindowsSetupTest, WhatCannotBeReplacedIsReportedAndKept) {
    std::filesystem::create_directories(path("folder"));
    write_file("locked.cfg", "old");
    // Without any write permission the file gets Windows' read-only attribute.
    std::filesystem::permissions(path("locked.cfg"), std::filesystem::perms::owner_read |
                                                         std::filesystem::perms::group_read |
                                                         std::filesystem::perms::others_read);
    struct Case {
        std::string name, want;
    } cases[] = {
        {path("folder"), "Is a directory"},
        {"", "No such file or directory"},
        {path("no-such-dir/quillo.cfg"), "No such file or directory"},
        {path("locked.cfg"), "Permission denied"},
    };
    for (const Case& c : cases) EXPECT_EQ(replace_file(c.name, "x", false), c.want) << c.name;
    EXPECT_EQ(read_file("locked.cfg"), "old");
    // Windows will not delete a read-only file, so the attribute must go before the test's
    // directory can be removed.
    std::filesystem::permissions(path("locked.cfg"), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    std::vector<std::string> names = names_in("");
    EXPECT_EQ(names.size(), 2u);  // the folder and the locked file, no temporary file
}

TEST_F(WindowsSetupTest, DeleteTellsAMissingFileFromOneThatStays) {
    write_file("quillo.dat", "x");
    std::filesystem::create_directories(path("folder.dat"));
    std::string reason;
    EXPECT_EQ(delete_file(path("quillo.dat"), reason), DeleteResult::Deleted);
    // The same name again: the first call removed it. A missing directory on the way counts as
    // missing too, while a directory in the file's place is a failure with a reason.
    EXPECT_EQ(delete_file(path("quillo.dat"), reason), DeleteResult::Missing);
    EXPECT_EQ(delete_file(path("nowhere/quillo.dat"), reason), DeleteResult::Missing);
    EXPECT_EQ(delete_file(path("folder.dat"), reason), DeleteResult::Failed);
    EXPECT_FALSE(reason.empty());
    EXPECT_TRUE(exists("folder.dat"));
}

}  // namespace
