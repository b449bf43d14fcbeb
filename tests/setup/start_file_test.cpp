#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include "setup/setup_files.h"
#include "tests/setup/setup_fixture.h"

namespace {

class StartFileTest : public SetupTest {
protected:
    // Runs a command through the shell; returns its exit status.
    static int run(const std::string& command) {
        int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // A stand-in door that writes its directory and each argument on a line of its own.
    void make_stand_in(const std::string& program_dir, const std::string& name) {
        std::filesystem::create_directories(path(program_dir));
        write_file(program_dir + "/" + name,
                   "#!/bin/sh\n{ pwd; for a in \"$@\"; do echo \"[$a]\"; done; } > \"" + path("ran") +
                       "\"\n");
        std::filesystem::permissions(path(program_dir + "/" + name),
                                     std::filesystem::perms::owner_all);
    }
};

TEST(BatchFileName, EndsInBatInAnyCase) {
    EXPECT_TRUE(is_batch_file_name("START.BAT"));
    EXPECT_TRUE(is_batch_file_name("c:\\bbs\\go.bat"));
    EXPECT_TRUE(is_batch_file_name("x.bAt"));
    EXPECT_FALSE(is_batch_file_name("start.sh"));
    EXPECT_FALSE(is_batch_file_name("bat"));
    EXPECT_FALSE(is_batch_file_name("start.bat.sh"));
    EXPECT_FALSE(is_batch_file_name("startbat"));
}

TEST_F(StartFileTest, ScriptStartsTheProgramInItsDirectoryWithTheRightArguments) {
    make_stand_in("doors/quillo", "quillo");
    std::filesystem::create_directories(path("bbs"));
    StartFile start{path("doors/quillo"), "quillo", "quillo.cfg", path("bbs")};
    ASSERT_EQ(replace_file(path("start"), shell_script_text(start), true), "");

    ASSERT_EQ(run("cd / && " + path("start") + " LOCAL"), 0);
    EXPECT_EQ(read_file("ran"), path("doors/quillo") + "\n[quillo.cfg]\n[LOCAL]\n");
    // No argument at all hands the door no empty one.
    ASSERT_EQ(run(path("start")), 0);
    EXPECT_EQ(read_file("ran"), path("doors/quillo") + "\n[quillo.cfg]\n");
}

TEST_F(StartFileTest, PathsWithBlanksAndQuotesStayText) {
    make_stand_in("my door's dir", "my door");
    StartFile start{path("my door's dir"), "my door", "my door's.cfg", path("board $HOME")};
    std::filesystem::create_directories(path("board $HOME"));
    std::string script = shell_script_text(start);
    EXPECT_NE(script.find("./'my door' 'my door'\\''s.cfg' ${1+\"$1\"}\n"), std::string::npos)
        << script;
    ASSERT_EQ(replace_file(path("start"), script, true), "");
    ASSERT_EQ(run(path("start") + " '3; touch " + path("oops") + "'"), 0);
    EXPECT_EQ(read_file("ran"),
              path("my door's dir") + "\n[my door's.cfg]\n[3; touch " + path("oops") + "]\n");
    EXPECT_FALSE(exists("oops"));
}

TEST_F(StartFileTest, ProgramNamedWithAPathIsRunAsNamed) {
    StartFile start{"/opt/q", "/opt/q/bin/quillo", "quillo.cfg", "/srv/bbs"};
    EXPECT_EQ(shell_script_text(start),
              "#!/bin/sh\ncd /opt/q\n/opt/q/bin/quillo quillo.cfg ${1+\"$1\"}\ncd /srv/bbs\n");
}

// A packaged door lives in /usr/bin beside nrvsetup, and its directory holds only its files:
// the script then starts the installed one, and the one in the directory when there is one.
TEST_F(StartFileTest, TheDoorInItsDirectoryElseTheOneInstalledBesideTheSetup) {
    make_stand_in("installed/bin", "quillo");
    std::filesystem::create_directories(path("door"));
    const std::string installed = path("installed/bin");
    struct Case {
        const char* what;
        bool door_in_directory;
        std::string installed_dir, program_file, want;
    } cases[] = {
        {"in its directory", true, installed, "quillo", "quillo"},
        {"installed only", false, installed, "quillo", installed + "/quillo"},
        {"nowhere", false, path("door"), "quillo", "quillo"},
        {"setup's directory unknown", false, "", "quillo", "quillo"},
        {"named with a path", false, installed, "/opt/q/quillo", "/opt/q/quillo"},
    };
    for (const Case& c : cases) {
        std::filesystem::remove(path("door/quillo"));
        if (c.door_in_directory) write_file("door/quillo", "");
        EXPECT_EQ(door_program_to_start(path("door"), c.program_file, c.installed_dir), c.want)
            << c.what;
    }
    // The installed one runs from the door's directory.
    std::filesystem::remove(path("door/quillo"));
    StartFile start{path("door"), door_program_to_start(path("door"), "quillo", installed),
                    "quillo.cfg", path("door")};
    ASSERT_EQ(replace_file(path("start"), shell_script_text(start), true), "");
    ASSERT_EQ(run(path("start") + " LOCAL"), 0);
    EXPECT_EQ(read_file("ran"), path("door") + "\n[quillo.cfg]\n[LOCAL]\n");
}

TEST_F(StartFileTest, FailedWriteLeavesTheOldFileWholeAndNoTemporaryFile) {
    write_file("quillo.cfg", "GAP\r\n");
    std::string text(4096, 'x');
    rlimit old_limit{};
    getrlimit(RLIMIT_FSIZE, &old_limit);
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old_limit;
    small.rlim_cur = 100;  // the write stops short: the disk is "full"
    setrlimit(RLIMIT_FSIZE, &small);
    std::string reason = replace_file("quillo.cfg", text, false);
    setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(reason, "File too large");
    EXPECT_EQ(read_file("quillo.cfg"), "GAP\r\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"quillo.cfg"});
}

TEST_F(StartFileTest, NewFilesGetTheUsualPermissionAndOldOnesKeepTheirs) {
    mode_t old_mask = umask(022);
    ASSERT_EQ(replace_file("new.cfg", "a\r\n", false), "");
    ASSERT_EQ(replace_file("new.sh", "a\n", true), "");
    write_file("kept.cfg", "old");
    chmod(path("kept.cfg").c_str(), 0640);
    ASSERT_EQ(replace_file("kept.cfg", "new", false), "");
    umask(old_mask);
    struct stat info {};
    stat(path("new.cfg").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    stat(path("new.sh").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0755u);
    stat(path("kept.cfg").c_str(), &info);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(read_file("kept.cfg"), "new");
}

TEST_F(StartFileTest, ThroughALinkTheFileItNamesIsReplaced) {
    std::filesystem::create_directories(path("real"));
    write_file("real/quillo.cfg", "old");
    std::filesystem::create_symlink(path("real/quillo.cfg"), path("quillo.cfg"));
    ASSERT_EQ(replace_file("quillo.cfg", "new", false), "");
    EXPECT_TRUE(std::filesystem::is_symlink(path("quillo.cfg")));
    EXPECT_EQ(read_file("real/quillo.cfg"), "new");
}

TEST_F(StartFileTest, AFolderOrAnEmptyNameIsNotReplaced) {
    std::filesystem::create_directories(path("folder"));
    EXPECT_EQ(replace_file("folder", "x", false), "Is a directory");
    EXPECT_EQ(replace_file("", "x", false), "No such file or directory");
}

}  // namespace
