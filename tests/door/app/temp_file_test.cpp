// The entry's temporary file: where it goes, how it is named, and that it never outlives the
// entry.
#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "door/app/message_entry.h"
#include "door/app/temp_file.h"
#include "pc/dos.h"
#include "tests/door/app/app_test.h"

class TempFileTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ::unsetenv("TMP");
    }
    void TearDown() override {
        ::unsetenv("TMP");
        AppTest::TearDown();
    }

    // Creates a temporary file and gives back its DOS path, leaving nothing behind.
    std::string create_and_remove() {
        char path[256];
        std::FILE* file = create_temp_file(path, sizeof path);
        EXPECT_NE(file, nullptr);
        if (file == nullptr) return "";
        close_temp_file(file);
        remove_temp_file(path);
        return path;
    }
};

TEST_F(TempFileTest, GoesWhereTmpPointsWhenThatIsADirectory) {
    std::filesystem::create_directories(path("TEMP"));
    for (const char* tmp : {"C:\\TEMP", "C:\\TEMP\\", "c:/temp"}) {
        SCOPED_TRACE(tmp);
        ::setenv("TMP", tmp, 1);
        char name[256];
        std::FILE* file = create_temp_file(name, sizeof name);
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(files_in("TEMP"), std::vector<std::string>{"ppp1"});
        EXPECT_TRUE(files_in().empty());
        close_temp_file(file);
        remove_temp_file(name);
        EXPECT_TRUE(files_in("TEMP").empty());
    }
}

TEST_F(TempFileTest, GoesToTheRootOfTheDriveWithoutAUsableTmp) {
    std::filesystem::create_directories(path("DOOR"));
    ASSERT_EQ(pc::change_directory("\\DOOR"), 0);
    for (const char* tmp : {static_cast<const char*>(nullptr), "C:\\NOSUCH", ""}) {
        SCOPED_TRACE(tmp ? tmp : "(unset)");
        if (tmp) ::setenv("TMP", tmp, 1); else ::unsetenv("TMP");
        EXPECT_EQ(create_and_remove(), "C:\\ppp1");
    }
}

TEST_F(TempFileTest, NeverOpensAnExistingNameOrAPlantedLink) {
    write_file("ppp1", "someone else's");
    std::filesystem::create_symlink(path("target"), path("ppp2"));
    char name[256];
    std::FILE* file = create_temp_file(name, sizeof name);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::string(name), "C:\\ppp3");
    std::fputs("mine\n", file);
    close_temp_file(file);

    EXPECT_EQ(read_file("ppp1"), "someone else's");
    EXPECT_FALSE(exists("target"));   // the link was not followed
    EXPECT_EQ(read_file("ppp3"), "mine\r\n");
    remove_temp_file(name);
    EXPECT_FALSE(exists("ppp3"));
}

TEST_F(TempFileTest, AVisitThatEndsDuringTheEntryLeavesNoTemporaryFile) {
    const std::string old = "Old\r\nmessage\r\n/S\r\n";
    write_file("quillo.dat", old);
    door_store_text(door_state.user_alias, "Ann");
    // Two lines and then silence: the kit ends the visit for inactivity inside the entry.
    ChildResult result = run_in_child([] {
        pc::host::type_text("first line\nsecond\n");
        enter_message();
        return 99;   // not reached
    });
    EXPECT_EQ(result.exit_code, 0);
    bool told = false;
    for (const std::string& row : result.rows) told |= row.find("Keyboard input time has expired!") != std::string::npos;
    EXPECT_TRUE(told);
    EXPECT_EQ(files_in(), std::vector<std::string>{"quillo.dat"});
    EXPECT_EQ(read_file("quillo.dat"), old);
}
