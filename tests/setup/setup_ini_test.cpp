#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <sys/stat.h>

#include "setup/setup_ini.h"
#include "setup/setup_screens.h"
#include "tests/setup/setup_fixture.h"

namespace {

class SetupIniTest : public SetupTest {};

constexpr const char* GOOD_INI = "[NRV Setup INI]\r\nQuillo 1.0\r\nquillo.cfg\r\nquillo\r\nquillo.dat\r\n";

TEST_F(SetupIniTest, ReadsTheFourValues) {
    write_file("nrvsetup.ini", GOOD_INI);
    SetupIni ini;
    ASSERT_EQ(load_setup_ini("nrvsetup.ini", ini), SetupIniStatus::Ok);
    EXPECT_EQ(ini.ini_title, "Quillo 1.0");
    EXPECT_EQ(ini.ini_config_file, "quillo.cfg");
    EXPECT_EQ(ini.ini_program_file, "quillo");
    EXPECT_EQ(ini.ini_data_file, "quillo.dat");
}

TEST_F(SetupIniTest, TakesUnixLineEndsALastLineWithoutOneAndTheLongestLine) {
    std::string longest(79, 't');
    write_file("nrvsetup.ini", "[NRV Setup INI]\n" + longest + "\nq.cfg\r\nq\nq.dat");
    SetupIni ini;
    ASSERT_EQ(load_setup_ini("nrvsetup.ini", ini), SetupIniStatus::Ok);
    EXPECT_EQ(ini.ini_title, longest);
    EXPECT_EQ(ini.ini_data_file, "q.dat");
}

TEST_F(SetupIniTest, TheShippedFileIsBesideTheBuiltProgram) {
    SetupIni ini;
    ASSERT_EQ(load_setup_ini(NRVSETUP_BUILT_INI, ini), SetupIniStatus::Ok);
    EXPECT_EQ(ini.ini_title, "Quillo 1.0");
    EXPECT_EQ(ini.ini_config_file, "quillo.cfg");
    EXPECT_EQ(ini.ini_program_file, "quillo");
    EXPECT_EQ(ini.ini_data_file, "quillo.dat");
    std::ifstream in(NRVSETUP_BUILT_INI, std::ios::binary);
    std::string bytes(std::istreambuf_iterator<char>(in), {});
    EXPECT_EQ(bytes, GOOD_INI);
}

// The door's directory first, then beside the program, then the installed copies; the first
// that is there at all is the one, a broken copy included (it is reported, not passed over).
TEST_F(SetupIniTest, FoundInTheDoorsDirectoryBesideTheProgramOrInstalled) {
    const std::string bin = dir + "/usr/bin", share = dir + "/usr/share/quillo";
    std::filesystem::create_directories(bin);
    std::filesystem::create_directories(share);
    std::vector<std::string> places = setup_ini_places(bin);
    ASSERT_GE(places.size(), 3u);
    EXPECT_EQ(places[0], "nrvsetup.ini");
    EXPECT_EQ(places.back(), "/usr/share/quillo/nrvsetup.ini");
    places.pop_back();  // the system's own copy is not the test's to make or remove
    struct Case {
        const char* what;
        std::vector<std::string> present;  // relative to the scratch directory
        std::string found;
    } cases[] = {
        {"none", {}, "nrvsetup.ini"},
        {"installed", {"usr/share/quillo"}, bin + "/../share/quillo/nrvsetup.ini"},
        {"beside", {"usr/bin", "usr/share/quillo"}, bin + "/nrvsetup.ini"},
        {"door directory", {".", "usr/bin", "usr/share/quillo"}, "nrvsetup.ini"},
    };
    for (const Case& c : cases) {
        for (const char* where : {".", "usr/bin", "usr/share/quillo"})
            std::filesystem::remove(dir + "/" + where + "/nrvsetup.ini");
        for (const std::string& where : c.present) write_file(where + "/nrvsetup.ini", "x");
        EXPECT_EQ(find_setup_ini(places), c.found) << c.what;
    }
    // A broken one in the door's directory: a directory of that name cannot be read.
    std::filesystem::remove("nrvsetup.ini");
    std::filesystem::create_directory("nrvsetup.ini");
    EXPECT_EQ(find_setup_ini(places), "nrvsetup.ini");
    SetupIni ini;
    EXPECT_EQ(load_setup_ini(find_setup_ini(places), ini), SetupIniStatus::Corrupt);
}

struct CorruptCase {
    const char* what;
    std::string bytes;
};

// Shown in test listings and failure messages instead of the bytes of the case.
void PrintTo(const CorruptCase& c, std::ostream* os) { *os << c.what; }

class SetupIniCorrupt : public SetupTest, public ::testing::WithParamInterface<CorruptCase> {};

TEST_P(SetupIniCorrupt, IsErrorS1002) {
    write_file("nrvsetup.ini", GetParam().bytes);
    SetupIni ini{"kept", "kept", "kept", "kept"};
    EXPECT_EQ(load_setup_ini("nrvsetup.ini", ini), SetupIniStatus::Corrupt) << GetParam().what;
    EXPECT_EQ(ini.ini_title, "kept");
}

INSTANTIATE_TEST_SUITE_P(
    Files, SetupIniCorrupt,
    ::testing::Values(
        CorruptCase{"empty", ""},
        CorruptCase{"header followed by a blank", "[NRV Setup INI] \r\nT\r\nc\r\np\r\nd\r\n"},
        CorruptCase{"header in other case", "[NRV SETUP INI]\r\nT\r\nc\r\np\r\nd\r\n"},
        CorruptCase{"four lines", "[NRV Setup INI]\r\nT\r\nc\r\np\r\n"},
        CorruptCase{"a line over 79", "[NRV Setup INI]\r\n" + std::string(80, 't') + "\r\nc\r\np\r\nd\r\n"},
        CorruptCase{"Ctrl-Z before the last line", "[NRV Setup INI]\r\nT\r\nc\r\np\r\n\x1A" "d\r\n"}),
    [](const auto& test) {
        std::string name = test.param.what;
        for (char& c : name) {
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        }
        return name;
    });

// The screens of both errors, through the program's entry.
class SetupIniScreens : public SetupTest {
protected:
    void expect_error_screen(const char* number) {
        keys.type(" ");
        EXPECT_EQ(run_nrvsetup(), 0);
        EXPECT_TRUE(keys.pending.empty()) << "waits for one key";
        EXPECT_EQ(row(1), "");
        EXPECT_EQ(row(2), std::string("Error #") + number + " - Setup INI File Missing or Corrupt!");
        EXPECT_EQ(screen().cell(2, 1).colour, 4);
        EXPECT_EQ(row(3), "Please report to Norvale");
        EXPECT_EQ(screen().cell(3, 1).colour, 12);
        EXPECT_EQ(row(4), "Press any key to continue...");
        EXPECT_EQ(screen().cell(4, 1).colour, 3);
        EXPECT_EQ(screen().cell(4, 2).colour, 15);
    }
};

TEST_F(SetupIniScreens, MissingFileIsS1001) { expect_error_screen("S1001"); }

TEST_F(SetupIniScreens, WrongHeaderIsS1002) {
    write_file("nrvsetup.ini", "[NRV Setup INI ]\r\nT\r\nc\r\np\r\nd\r\n");
    expect_error_screen("S1002");
}

TEST_F(SetupIniScreens, UnreadableFileIsS1002) {
    std::filesystem::create_directory(path("nrvsetup.ini"));  // even root cannot read a folder
    expect_error_screen("S1002");
}

}  // namespace
