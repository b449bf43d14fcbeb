// The DOS file layer: paths on the host, text and binary streams, creation and replacement.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <functional>

#include "machine_fixture.h"

class DosFiles : public MachineTest {
protected:
    std::string slurp(const char* dos_path, const char* mode) {
        std::FILE* f = pc::fopen(dos_path, mode);
        if (!f) return "<missing>";
        std::string s;
        int c;
        while ((c = std::fgetc(f)) != EOF) s.push_back(static_cast<char>(c));
        std::fclose(f);
        return s;
    }
    void spill(const char* dos_path, const char* mode, const std::string& bytes) {
        std::FILE* f = pc::fopen(dos_path, mode);
        ASSERT_NE(f, nullptr) << dos_path;
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
};

TEST_F(DosFiles, PathsReachHostNamesInAnyCase) {
    write_file("srv/Bbs/door.sys", "x");
    for (const char* dos : {"C:\\SRV\\BBS\\DOOR.SYS", "\\srv\\bbs\\Door.Sys", "/srv/bbs/DOOR.SYS",
                            "srv/BBS\\door.sys", "C:\\SRV\\/\\BBS\\\\DOOR.SYS", "c:srv\\bbs\\door.sys",
                            "\\SRV\\BBS\\..\\BBS\\.\\DOOR.SYS", "\\..\\..\\SRV\\BBS\\DOOR.SYS"})
        EXPECT_TRUE(pc::file_exists(dos)) << dos;
    EXPECT_FALSE(pc::file_exists("\\SRV\\BBS"));
    EXPECT_TRUE(pc::directory_exists("\\SRV\\BBS\\"));
    EXPECT_FALSE(pc::file_exists("D:\\SRV\\BBS\\DOOR.SYS"));   // no drive D:
    EXPECT_EQ(pc::fopen("D:\\X", "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(pc::fopen("\\NOPE\\X.DAT", "w"), nullptr);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(DosFiles, CurrentDriveAndDirectory) {
    write_file("srv/bbs/quillo.dat", "m");
    EXPECT_EQ(pc::get_drive(), 2);
    char current[64] = "?";
    pc::get_directory(current, sizeof current);
    EXPECT_STREQ(current, "");
    EXPECT_EQ(pc::change_directory("\\SRV\\BBS"), 0);
    pc::get_directory(current, sizeof current);
    EXPECT_STREQ(current, "srv\\bbs");                          // the host's own spelling
    EXPECT_TRUE(pc::file_exists("QUILLO.DAT"));
    EXPECT_EQ(pc::change_directory(".."), 0);
    pc::get_directory(current, sizeof current);
    EXPECT_STREQ(current, "srv");
    EXPECT_EQ(pc::change_directory("NOWHERE"), ENOENT);
    pc::set_drive(3);                                        // no D: here: nothing changes
    EXPECT_EQ(pc::get_drive(), 2);
}

TEST_F(DosFiles, TextModeTranslatesAndBinaryModeDoesNot) {
    spill("T.TXT", "w", "one\ntwo\n");
    EXPECT_EQ(read_file("T.TXT"), "one\r\ntwo\r\n");
    spill("B.BIN", "wb", "one\ntwo\n");
    EXPECT_EQ(read_file("B.BIN"), "one\ntwo\n");
    write_file("IN.TXT", "a\r\nb\rc\r\n\r\x1A" "after");
    EXPECT_EQ(slurp("IN.TXT", "r"), "a\nb\rc\n\r");          // Ctrl-Z ends the file
    EXPECT_EQ(slurp("IN.TXT", "rb"), "a\r\nb\rc\r\n\r\x1A" "after");
    write_file("LOG.TXT", "old\r\n\x1A");
    spill("LOG.TXT", "a", "new\n");                          // appending starts over the end mark
    EXPECT_EQ(read_file("LOG.TXT"), "old\r\nnew\r\n");

    std::FILE* f = pc::fopen("LINES.TXT", "w+");
    ASSERT_NE(f, nullptr);
    std::fputs("first\nsecond\n", f);
    EXPECT_EQ(pc::commit(f), 0);
    std::rewind(f);
    char line[32];
    ASSERT_NE(std::fgets(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "first\n");
    std::fclose(f);
}

TEST_F(DosFiles, ExclusiveCreationRefusesExistingNamesAndLinks) {
    std::FILE* f = pc::fopen("NEW.TMP", "wx");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(pc::fopen("NEW.TMP", "wx"), nullptr);
    EXPECT_EQ(errno, EEXIST);
    ASSERT_EQ(::symlink((dir + "/victim").c_str(), path("PLANT.TMP").c_str()), 0);
    EXPECT_EQ(pc::fopen("PLANT.TMP", "w+x"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path("victim")));
}

TEST_F(DosFiles, RemoveAndRename) {
    write_file("OLD.DAT", "old");
    write_file("NEW.DAT", "new");
    EXPECT_EQ(pc::rename("new.dat", "OLD.DAT"), 0);           // replaces in one step
    EXPECT_EQ(read_file("OLD.DAT"), "new");
    EXPECT_FALSE(pc::file_exists("NEW.DAT"));
    EXPECT_EQ(pc::rename("NEW.DAT", "X.DAT"), ENOENT);
    EXPECT_EQ(pc::remove("old.dat"), 0);
    EXPECT_EQ(pc::remove("OLD.DAT"), ENOENT);
    std::filesystem::create_directory(path("SUB"));
    EXPECT_EQ(pc::remove("SUB"), EACCES);
    EXPECT_EQ(pc::fopen("SUB", "r"), nullptr);                // a directory is no file
    EXPECT_EQ(slurp("\\SUB\\NUL", "r"), "");                  // the NUL device is everywhere
}

namespace {

// Runs body in a child process and gives its exit code, or -1 when it was still running after
// a few seconds (and was killed): an open that waits for a FIFO's other end shows as -1.
int in_child_within_seconds(const std::function<int()>& body) {
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) ::_exit(body());
    for (int i = 0; i < 500; ++i) {
        int status = 0;
        if (::waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        ::usleep(10000);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
}

}  // namespace

// A DOS file is a file: whatever else stands at the name (a directory, a FIFO, a device such as
// /dev/zero behind a link, a socket) fails to open at once with "access denied", in every mode,
// so that no reader waits for a FIFO's writer or reads a device without end. NUL stays the null
// device.
TEST_F(DosFiles, OnlyRegularFilesOpen) {
    std::filesystem::create_directories(path("DIR"));
    ASSERT_EQ(::mkfifo(path("FIFO").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", path("ZERO"));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path("SOCK").c_str());
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    write_file("FILE", "x");

    for (const char* name : {"DIR", "FIFO", "ZERO", "SOCK"}) {
        for (const char* mode : {"r", "rb", "r+", "w", "wb", "a", "ab"}) {
            SCOPED_TRACE(std::string(name) + " opened \"" + mode + "\"");
            const int result = in_child_within_seconds([&] {
                errno = 0;
                std::FILE* f = pc::fopen(name, mode);
                return f == nullptr && errno == EACCES ? 0 : 1;
            });
            EXPECT_EQ(result, 0);
        }
    }
    ::close(listener);
    EXPECT_EQ(std::filesystem::status(path("FIFO")).type(), std::filesystem::file_type::fifo);
    for (const char* mode : {"r", "rb", "w", "a"}) {
        std::FILE* f = pc::fopen("FILE", mode);
        EXPECT_NE(f, nullptr) << mode;
        if (f) std::fclose(f);
        f = pc::fopen("C:\\DIR\\NUL", mode);
        EXPECT_NE(f, nullptr) << mode;
        if (f) std::fclose(f);
    }
    EXPECT_EQ(read_file("FILE"), "");   // the "w" open truncated it, as it should
}

// DOS's existence test finds any name; only the open tells a file from the rest.
TEST_F(DosFiles, AnythingOfTheNameExists) {
    std::filesystem::create_directories(path("DIR"));
    ASSERT_EQ(::mkfifo(path("FIFO").c_str(), 0600), 0);
    write_file("FILE", "x");
    for (const char* name : {"DIR", "FIFO", "FILE", "\\dir\\", "fifo"}) EXPECT_TRUE(pc::path_exists(name)) << name;
    for (const char* name : {"NONE", "\\NOPE\\FILE", "D:\\FILE"}) EXPECT_FALSE(pc::path_exists(name)) << name;
}

// A read from a file is a machine call like any other: a SIGTERM that came meanwhile ends the
// program there, so no loop over a file outlives the board's request to stop.
TEST_F(DosFiles, TerminationEndsTheProgramAtAFileRead) {
    write_file("BIG", std::string(100000, 'x'));
    for (const char* mode : {"r", "rb"}) {
        SCOPED_TRACE(mode);
        const int result = in_child_within_seconds([&] {
            std::FILE* f = pc::fopen("BIG", mode);
            if (f == nullptr) return 1;
            pc::host::terminate_at_call(pc::host::machine_calls() + 1);
            char buffer[100];
            while (std::fread(buffer, 1, sizeof buffer, f) > 0) {
            }
            return 2;
        });
        EXPECT_EQ(result, 128 + SIGTERM);
    }
}
