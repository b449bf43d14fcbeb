// What the stand-in PC needs of the operating system, on this system's back end: the same
// cases pass on Linux and, built for Windows, under Wine.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pc/host/clock/machine_clock.h"
#include "pc/host/dos/dos_paths.h"
#include "pc/host/memory/memory_image.h"
#include "pc/host/os/host_os.h"
#include "pc/host/util/host_signals.h"
#include "tests/support/scratch_dir.h"

#ifdef _WIN32
#include <windows.h>

#include "pc/host/win32/end_request_event.h"
#endif

namespace os = pc::host::os;
namespace fs = std::filesystem;

namespace {

// A host path as the PC's strings carry it (UTF-8), as the C++ library's path.
fs::path path_of(const std::string& utf8) {
    // Going through u8string makes the library read the bytes as UTF-8 on every system; a plain
    // string would be taken in the system's own narrow encoding, which on Windows may spoil
    // accented names.
    return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// Each test gets a scratch directory of its own, and the names it uses are taken relative to that.
class OsFiles : public ::testing::Test, protected ScratchDir {
protected:
    void SetUp() override { ASSERT_TRUE(make_scratch_dir("quillo-host-os")); }
    void TearDown() override { remove_scratch_dir(); }
    // Parent directories are made first, so "BBS/Quillo.Cfg" brings its folder with it. The stream
    // is a temporary that closes at the end of its statement, so the bytes are in the file on
    // return.
    void make_file(const std::string& name, const std::string& bytes = "x") {
        fs::create_directories(path_of(path(name)).parent_path());
        std::ofstream(path_of(path(name)), std::ios::binary) << bytes;
    }
};

}  // namespace

TEST(OsClock, MonotonicClockMovesOnWithTheWallClockAndNeverBack) {
    uint64_t before = os::monotonic_us();
    auto wall_before = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    uint64_t after = os::monotonic_us();
    auto waited = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - wall_before);
    // A 30 ms sleep may measure slightly short between two clocks, hence 29 ms. The upper bound is
    // the wait really measured, as a busy system can oversleep, plus 2 ms for the gaps between the
    // paired readings.
    EXPECT_GE(after - before, 29'000u);
    EXPECT_LE(after - before, static_cast<uint64_t>(waited.count()) + 2'000);
    uint64_t last = os::monotonic_us();
    for (int i = 0; i < 10000; ++i) {
        uint64_t now = os::monotonic_us();
        // Equal readings are allowed, since two calls can fall within the same microsecond.
        ASSERT_GE(now, last);
        last = now;
    }
}

TEST(OsClock, LocalTimeIsTheCRunTimesLocalTime) {
    os::LocalTime t = os::local_time_now();
    std::time_t c_now = std::time(nullptr);
    std::tm c_local = *std::localtime(&c_now);
    std::tm ours{};
    // std::tm counts years from 1900 and months from 0.
    ours.tm_year = t.year - 1900;
    ours.tm_mon = t.month - 1;
    ours.tm_mday = t.day;
    ours.tm_hour = t.hour;
    ours.tm_min = t.minute;
    ours.tm_sec = t.second;
    // Both times must be read under the same daylight-saving rule; left at 0, this field would put
    // them an hour apart in summer.
    ours.tm_isdst = c_local.tm_isdst;
    // The two clocks are read one after the other, so a second may turn between them. Comparing
    // whole times through mktime keeps that harmless at midnight or a month's end too.
    EXPECT_LE(std::abs(std::difftime(std::mktime(&ours), std::mktime(&c_local))), 2.0);
    EXPECT_GE(t.microsecond, 0);
    EXPECT_LT(t.microsecond, 1'000'000);
    EXPECT_LE(t.second, 59);
}

TEST(OsClock, MachineClockOnTheHostsClockKeepsItsPace) {
    pc::host::MachineClock clock;
    clock.start_real();
    clock.sync();
    uint64_t start = clock.now_us();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    // The second sync has to bring the sleep into the machine's time before it is read again.
    clock.sync();
    EXPECT_GE(clock.now_us() - start, 59'000u);
    // Its local time is the host's, to the second.
    os::LocalTime host = os::local_time_now();
    pc::host::CivilTime machine = pc::host::civil_from_local_us(clock.local_us());
    int host_seconds = host.hour * 3600 + host.minute * 60 + host.second;
    int machine_seconds = machine.hour * 3600 + machine.minute * 60 + machine.second;
    // The remainder forgives midnight falling between the readings: host 00:00:00 against machine
    // 23:59:59 differ by 86399, and 86399 % 86398 is 1. A true difference of three seconds gives
    // 86397 there and still fails.
    EXPECT_LE(std::abs(host_seconds - machine_seconds) % (24 * 3600 - 2), 2);
}

TEST(OsMemory, PagesComeAsZerosAndReadAsZerosAgainAfterAClear) {
    constexpr std::size_t size = 1 << 20;
    uint8_t* pages = os::zeroed_pages(size);
    ASSERT_NE(pages, nullptr);
    // The first and last byte of each 4096-byte block are looked at together: their OR is zero
    // only if both are.
    for (std::size_t i = 0; i < size; i += 4096) ASSERT_EQ(pages[i] | pages[i + 4095], 0) << i;
    // A step of 1000 writes at least four bytes into every 4096-byte block, so no block is still
    // untouched when the clear is tried.
    for (std::size_t i = 0; i < size; i += 1000) pages[i] = 0xA5;
    // The call may answer false, and then nothing is claimed about the contents; the pages are
    // released either way.
    if (os::zero_pages_again(pages, size)) {
        for (std::size_t i = 0; i < size; i += 1000) ASSERT_EQ(pages[i], 0) << i;
        pages[size - 1] = 1;  // still writable
    }
    os::release_pages(pages, size);

    pc::host::MemoryImage image;
    image.set_byte(0x12345, 0x77);
    image.clear();
    EXPECT_EQ(image.byte(0x12345), 0);
}

// The program's name in its start-up errors, whatever way the board wrote its path.
TEST(OsProcess, TheProgramsNameWithoutItsDirectories) {
    struct Case {
        const char* argv0;
        const char* name;
    };
    // A null argv0 gives the fixed name, while an empty one stays empty. On Windows backslashes
    // divide directories as well and .exe goes in either case, but a name that is nothing but .exe
    // is kept whole.
    const Case cases[] = {
        {nullptr, "quillo"},
        {"", ""},
        {"quillo", "quillo"},
        {"/opt/bbs/doors/quillo", "quillo"},
        {"./quillo", "quillo"},
#ifdef _WIN32
        {"C:\\BBS\\DOORS\\QUILLO.EXE", "QUILLO"},
        {"C:/bbs/quillo.exe", "quillo"},
        {"doors\\quillo", "quillo"},
        {".exe", ".exe"},
#endif
    };
    for (const Case& c : cases)
        EXPECT_EQ(os::program_name(c.argv0), c.name) << (c.argv0 ? c.argv0 : "(none)");
}

TEST_F(OsFiles, TheWorkingDirectoryAndWhatMayRun) {
    // Both sides are made canonical because one directory can be spelled in several ways, through
    // a symbolic link for instance.
    EXPECT_EQ(fs::canonical(path_of(os::current_directory())), fs::canonical(fs::current_path()));
    make_file("tool.exe");
    fs::create_directory(path_of(path("folder")));
#ifndef _WIN32
    // On POSIX a program must be marked as one.
    EXPECT_FALSE(os::is_executable(path("tool.exe")));
    fs::permissions(path_of(path("tool.exe")), fs::perms::owner_exec, fs::perm_options::add);
#endif
    EXPECT_TRUE(os::is_executable(path("tool.exe")));
    EXPECT_FALSE(os::is_executable(path("no-such-tool.exe")));
#ifdef _WIN32
    // A directory normally carries the execute bit on POSIX, so only Windows is held to this
    // answer.
    EXPECT_FALSE(os::is_executable(path("folder")));
#endif
}

// What the board handed down is found, and once closed it is gone.
TEST_F(OsFiles, HandlesOpenAboveTheStandardThree) {
    for (int handle : os::open_handles_above_standard()) EXPECT_GT(handle, 2);
    // Port 0 lets the system choose a free port, so the test cannot collide with another listener.
    os::Opened listening = os::listen_tcp("127.0.0.1", "0");
    ASSERT_GE(listening.handle, 0) << listening.error;
    const std::vector<int> handles = os::open_handles_above_standard();
#ifdef _WIN32
    EXPECT_TRUE(handles.empty());  // Windows cannot list them: every one is kept
#else
    EXPECT_NE(std::find(handles.begin(), handles.end(), listening.handle), handles.end());
#endif
    EXPECT_TRUE(os::handle_is_open(listening.handle));
    os::close_handle(listening.handle);
#ifndef _WIN32
    EXPECT_FALSE(os::handle_is_open(listening.handle));
#endif
}

TEST_F(OsFiles, KindsOfPathsAndTheNamesInADirectory) {
    make_file("plain.txt");
    fs::create_directory(path_of(path("sub")));
    const std::string accented = "caf\xC3\xA9 \xE2\x96\xA0.dat";  // "café ■.dat"
    // The accented name is created through the C++ library and later read back through
    // list_directory, so the conversion is tried in both directions.
    make_file(accented);

    struct Case {
        std::string name;
        bool exists;
        bool directory;
        os::PathKind kind;
    };
    const Case cases[] = {
        {"plain.txt", true, false, os::PathKind::File},
        {"sub", true, true, os::PathKind::Directory},
        {accented, true, false, os::PathKind::File},
        {"missing", false, false, os::PathKind::None},
        {"sub/missing", false, false, os::PathKind::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(os::path_exists(path(c.name)), c.exists);
        EXPECT_EQ(os::is_directory(path(c.name)), c.directory);
        EXPECT_EQ(os::path_kind(path(c.name)), c.kind);
    }
    // The null device exists but is neither a file nor a directory.
    EXPECT_EQ(os::path_kind(os::null_device()), os::PathKind::Other);

    std::vector<std::string> names;
    ASSERT_TRUE(os::list_directory(dir, names));
    // A directory's names come in no promised order, so both lists are sorted. As they must then
    // be equal, "." and ".." may not be among the names.
    std::sort(names.begin(), names.end());
    std::vector<std::string> expected = {accented, "plain.txt", "sub"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    names.clear();
    // An empty directory is a success with no names, which sets it apart from a missing path or a
    // plain file, where the listing itself fails.
    EXPECT_TRUE(os::list_directory(path("sub"), names));
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(os::list_directory(path("missing"), names));
    EXPECT_FALSE(os::list_directory(path("plain.txt"), names));
}

TEST_F(OsFiles, DeletingAndRenamingSayWhyTheyFail) {
    make_file("old", "old");
    make_file("new", "new");
    // The literal is split because a hex escape takes in every hex digit that follows: joined up,
    // the b and e of "ber" would become part of \xBC.
    const std::string accented =
        "\xC3\xBC"
        "ber.txt";  // "über.txt"
    fs::create_directory(path_of(path("sub")));

    EXPECT_EQ(os::rename_path(path("missing"), path("elsewhere")), ENOENT);
    EXPECT_EQ(os::rename_path(path("new"), path("old")), 0);  // a file there is replaced
    EXPECT_FALSE(os::path_exists(path("new")));
    std::ifstream in(path_of(path("old")));
    std::string content;
    in >> content;
    // Windows refuses to rename a file that a stream holds open, so it is closed before the next
    // rename.
    in.close();
    EXPECT_EQ(content, "new");
    EXPECT_EQ(os::rename_path(path("old"), path(accented)), 0);
    EXPECT_TRUE(fs::exists(path_of(path(accented))));

    // Both systems must give the same error number for a directory, and must leave it in place.
    EXPECT_EQ(os::delete_file(path("sub")), EISDIR);
    EXPECT_TRUE(os::is_directory(path("sub")));
    EXPECT_EQ(os::delete_file(path("missing")), ENOENT);
    EXPECT_EQ(os::delete_file(path(accented)), 0);
    EXPECT_FALSE(os::path_exists(path(accented)));
}

TEST_F(OsFiles, WritingThroughAnOpenFileAndTheNullDevice) {
    std::FILE* f = std::fopen(path("through").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("data", f);
    // The text has to leave the C library's buffer first, as write_through is given only the
    // descriptor and cannot see what the stream still holds.
    std::fflush(f);
#ifdef _WIN32
    EXPECT_EQ(os::write_through(_fileno(f)), 0);
#else
    EXPECT_EQ(os::write_through(fileno(f)), 0);
#endif
    std::fclose(f);
    EXPECT_NE(os::write_through(-1), 0);

    std::FILE* null = std::fopen(os::null_device(), "wb");
    ASSERT_NE(null, nullptr);
    EXPECT_GE(std::fputs("gone", null), 0);
    // fputs may only fill the buffer; the flush is what really writes to the device.
    EXPECT_EQ(std::fflush(null), 0);
    std::fclose(null);
    null = std::fopen(os::null_device(), "rb");
    ASSERT_NE(null, nullptr);
    EXPECT_EQ(std::fgetc(null), EOF);
    std::fclose(null);
}

TEST_F(OsFiles, DosPathsFindTheHostsNamesInAnyCase) {
    make_file("BBS/Quillo.Cfg");
    std::string roots[26];
    // Drives are numbered from A: as 0, so index 2 is C:. The other roots stay empty, which is why
    // D:\X finds nothing at the end.
    roots[2] = dir;
    pc::host::DosDrives drives;
    drives.reset(roots, 2, "");
    std::string host;
    ASSERT_TRUE(drives.resolve("C:\\bbs\\QUILLO.CFG", host));
    EXPECT_EQ(os::path_kind(host), os::PathKind::File);
#ifdef _WIN32
    // The system finds a name in any case itself, and the name as asked then is the file's.
    EXPECT_EQ(os::path_kind(path("BBS/" + pc::host::match_name(path("BBS"), "quillo.cfg"))),
              os::PathKind::File);
#else
    EXPECT_EQ(pc::host::match_name(path("BBS"), "quillo.cfg"), "Quillo.Cfg");
#endif
    // No match gives an empty name.
    EXPECT_EQ(pc::host::match_name(path("BBS"), "other.cfg"), "");
    EXPECT_EQ(drives.change_directory("C:\\BBS"), 0);
    // The current directory is kept without its drive letter or leading backslash.
    EXPECT_EQ(drives.directory(2), "BBS");
    EXPECT_FALSE(drives.resolve("D:\\X", host));
}

// The system's command interpreter runs a line in the directory it is given, and its exit code
// comes back; a program that is not there never starts.
TEST_F(OsFiles, ChildProgramsRunInTheirDirectoryAndTellTheirExitCode) {
    fs::create_directory(path_of(path("door")));
    os::ChildStreams streams;
    streams.null_input = true;
#ifdef _WIN32
    // Exit code 3 can be confused neither with success nor with the -1 of a program that never
    // started.
    const std::string where_line = "cd > where.txt & exit 3";
    const std::string quoted_line = "echo \"two  blanks\"> quoted.txt";
#else
    const std::string where_line = "pwd > where.txt; exit 3";
    const std::string quoted_line = "echo \"two  blanks\"> quoted.txt";
#endif
    EXPECT_EQ(
        os::run_child(os::command_interpreter("", &where_line), path("door"), streams, nullptr), 3);
    // The shell ends its line with a newline, on Windows after a carriage return, and neither
    // belongs to the path.
    std::string where = read_file("door/where.txt");
    while (!where.empty() && (where.back() == '\n' || where.back() == '\r')) where.pop_back();
    EXPECT_EQ(fs::canonical(path_of(where)), fs::canonical(path_of(path("door"))));

    EXPECT_EQ(os::run_child(os::command_interpreter("", &quoted_line), dir, streams, nullptr), 0);
    // The two blanks survive only if the quotes reach the interpreter. One shell prints the quotes
    // and the other drops them, so only the words between are looked for.
    EXPECT_NE(read_file("quoted.txt").find("two  blanks"), std::string::npos)
        << read_file("quoted.txt");

    const std::string exit_line = "exit 0";
    EXPECT_EQ(os::run_child(os::command_interpreter("", &exit_line), dir, streams, nullptr), 0);
    EXPECT_EQ(os::run_child({path("no-such-program")}, dir, streams, nullptr), -1);
}

// The board's two requests, raised as the board raises them, reach the machine's flags; a
// terminal's interrupt key, once the caller's, is not one of them.
TEST(OsEndRequests, TheBoardsRequestsReachTheMachineAndTheCallersKeysDoNot) {
    pc::host::install_signal_handlers();
    pc::host::ignore_terminal_signals();
#ifdef _WIN32
    // The console's Ctrl-C, raised on the console this runs in (a test run of its own gives
    // it a terminal: see tests/windows/pc_host).
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
        // GTEST_SKIP leaves the function at once, so the handlers are put back before it.
        pc::host::restore_signal_handlers();
        GTEST_SKIP() << "no console to raise its events on";
    }
    auto* wake = static_cast<HANDLE>(os::end_request_event());
    // Windows delivers console events on another thread, so time must pass before their absence
    // means anything.
    Sleep(300);
    EXPECT_FALSE(pc::host::signal_arrived());
    EXPECT_EQ(WaitForSingleObject(wake, 0), WAIT_TIMEOUT);
    // Ctrl-C as the board's request once it is no caller's key.
    os::restore_terminal_keys();
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    // Waits up to five seconds, 500 rounds of 10 ms, but goes on as soon as the request is seen.
    for (int i = 0; i < 500 && !pc::host::termination_requested(); ++i) Sleep(10);
    EXPECT_TRUE(pc::host::termination_requested());
    EXPECT_TRUE(pc::host::signal_arrived());
    EXPECT_EQ(WaitForSingleObject(wake, 0), WAIT_OBJECT_0);
    EXPECT_FALSE(pc::host::take_hang_up());
#else
    std::raise(SIGINT);  // ignored: the test goes on
    EXPECT_FALSE(pc::host::signal_arrived());
    // raise returns only after the handler has run, so the flags can be read straight away.
    std::raise(SIGHUP);
    EXPECT_TRUE(pc::host::signal_arrived());
    EXPECT_FALSE(pc::host::termination_requested());
    EXPECT_TRUE(pc::host::take_hang_up());
    // Taking the hang-up uses it up: the second call finds none, and no signal counts as arrived
    // any more.
    EXPECT_FALSE(pc::host::take_hang_up());
    EXPECT_FALSE(pc::host::signal_arrived());
    std::raise(SIGTERM);
    EXPECT_TRUE(pc::host::termination_requested());
    EXPECT_TRUE(pc::host::signal_arrived());
#endif
    pc::host::restore_signal_handlers();
}
