// Start-up figures of the built programs, measured from outside: the time from spawning a
// program to the first byte it sends, and to the first words of the screen a caller or sysop
// waits for, and the peak resident memory of the whole run (ru_maxrss from wait4, taken by a
// small launcher so that the benchmark's own memory does not count). quillo runs
// a remote visit on a socket given as its standard input and output and a local logon on a
// pseudo-terminal, nrvsetup its menu on a pseudo-terminal, each to the end, beside programs
// that do nothing but send one byte. Medians of many runs; run it on an otherwise idle machine.
//
//   startup_bench [quick]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/door_directory.h"
#include "bench/process_clock.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

using bench::write_file;

// A step of a run: wait until `text` has come, then send `reply`. After the last step the
// program runs to its end.
struct Step {
    std::string text;
    std::string reply;
};

struct Program {
    std::string path;
    std::vector<std::string> args;
    std::vector<std::string> env;  // NAME=value, added to ours
    fs::path cwd;
    bool on_pty = false;           // else a socket is its standard input and output
    std::vector<Step> steps;
    std::string to_end;            // after the last step, sent at each 50 ms of quiet (a pause's key)
};

struct Run {
    bool ok = false;
    double first_byte_ms = 0;
    double first_text_ms = 0;  // to the first step's text
    double rss_mib = 0;
};

// The text of what a program sends, its terminal's control sequences taken out: curses puts
// colour changes between the letters of a line.
class PlainText {
public:
    void add(const char* bytes, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) add(static_cast<unsigned char>(bytes[i]));
    }
    const std::string& text() const { return text_; }

private:
    void add(unsigned char c) {
        switch (state_) {
        case State::Text:
            if (c == 0x1B) state_ = State::Escape;
            else if (c >= 0x20 || c == '\r' || c == '\n') text_.push_back(static_cast<char>(c));
            return;
        case State::Escape:
            if (c == '[') state_ = State::Csi;
            else if (c == ']') state_ = State::Osc;
            else if (c == '(' || c == ')' || c == '#') state_ = State::Charset;
            else state_ = State::Text;
            return;
        case State::Charset:
            state_ = State::Text;
            return;
        case State::Csi:
            if (c >= 0x40 && c <= 0x7E) state_ = State::Text;
            return;
        case State::Osc:
            if (c == 0x07) state_ = State::Text;
            else if (c == 0x1B) state_ = State::Escape;
            return;
        }
    }
    enum class State { Text, Escape, Charset, Csi, Osc };
    State state_ = State::Text;
    std::string text_;
};

Run run_once(const Program& p) {
    Run run;
    int ours = -1, theirs = -1;
    std::string slave_name;
    if (p.on_pty) {
        winsize size{25, 80, 0, 0};
        char name[128];
        if (::openpty(&ours, &theirs, name, nullptr, &size) != 0) return run;
        slave_name = name;
        ::close(theirs);  // the program opens it by name and so makes it its terminal
        theirs = -1;
    } else {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return run;
        ours = ends[0];
        theirs = ends[1];
    }
    ::fcntl(ours, F_SETFD, FD_CLOEXEC);
    int reports[2];
    if (::pipe2(reports, O_CLOEXEC) != 0) return run;

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (p.on_pty) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
        posix_spawn_file_actions_addopen(&actions, 0, slave_name.c_str(), O_RDWR, 0);
        posix_spawn_file_actions_adddup2(&actions, 0, 1);
    } else {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawn_file_actions_adddup2(&actions, theirs, 0);
        posix_spawn_file_actions_adddup2(&actions, theirs, 1);
        posix_spawn_file_actions_addclose(&actions, theirs);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, reports[1], 3);
    posix_spawn_file_actions_addchdir_np(&actions, p.cwd.c_str());

    std::vector<std::string> env_text;
    for (char** e = environ; *e != nullptr; ++e) env_text.emplace_back(*e);
    for (const std::string& e : p.env) env_text.push_back(e);
    std::vector<char*> env;
    for (std::string& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    std::vector<std::string> arg_text{LAUNCHER_PROGRAM, p.path};
    arg_text.insert(arg_text.end(), p.args.begin(), p.args.end());
    std::vector<char*> argv;
    for (std::string& a : arg_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t launcher = 0;
    int spawned = posix_spawn(&launcher, LAUNCHER_PROGRAM, &actions, &attributes, argv.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    ::close(reports[1]);
    if (theirs >= 0) ::close(theirs);
    if (spawned != 0) {
        ::close(ours);
        ::close(reports[0]);
        return run;
    }

    // Arrival times are kept until the launcher says when it started the program.
    PlainText received;
    std::size_t step = 0, searched = 0;
    bool failed = false;
    uint64_t first_byte_at = 0, first_text_at = 0;
    uint64_t deadline = now_ns() + 10'000'000'000ull;
    for (;;) {
        while (step < p.steps.size()) {
            std::size_t at = received.text().find(p.steps[step].text, searched);
            if (at == std::string::npos) break;
            if (step == 0) first_text_at = now_ns();
            searched = at + p.steps[step].text.size();
            const std::string& reply = p.steps[step].reply;
            if (!reply.empty() && ::write(ours, reply.data(), reply.size()) < 0) failed = true;
            ++step;
        }
        pollfd fd{ours, POLLIN, 0};
        int left = static_cast<int>((deadline - std::min(deadline, now_ns())) / 1'000'000);
        bool nudging = step == p.steps.size() && !p.to_end.empty();
        int ready = ::poll(&fd, 1, nudging ? std::min(left, 50) : left);
        if (ready == 0 && nudging && left > 0) {
            if (::write(ours, p.to_end.data(), p.to_end.size()) < 0) failed = true;
            continue;
        }
        if (left == 0 || ready <= 0) {
            failed = true;  // too slow, or stuck
            break;
        }
        char buffer[8192];
        ssize_t n = ::read(ours, buffer, sizeof buffer);
        if (n <= 0) break;  // the program has ended (a pty reads EIO once the last holder closes)
        if (first_byte_at == 0) first_byte_at = now_ns();
        received.add(buffer, static_cast<std::size_t>(n));
    }
    if (failed) ::kill(-launcher, SIGKILL);
    int launcher_status = 0;
    ::waitpid(launcher, &launcher_status, 0);
    int64_t report[3] = {0, -1, 0};  // start, wait status, ru_maxrss
    bool reported = ::read(reports[0], report, sizeof report) == static_cast<ssize_t>(sizeof report);
    ::close(reports[0]);
    ::close(ours);
    const uint64_t start = static_cast<uint64_t>(report[0]);
    run.first_byte_ms = static_cast<double>(first_byte_at - start) / 1e6;
    run.first_text_ms = static_cast<double>(first_text_at - start) / 1e6;
    run.rss_mib = static_cast<double>(report[2]) / 1024.0;
    const int status = static_cast<int>(report[1]);
    run.ok = !failed && reported && first_byte_at != 0 && step == p.steps.size() && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (!run.ok && std::getenv("STARTUP_BENCH_SHOW") != nullptr)
        std::fprintf(stderr, "%s: step %zu of %zu, received:\n%s\n", p.path.c_str(), step, p.steps.size(),
                     received.text().c_str());
    return run;
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void measure(const char* label, const Program& p, int runs) {
    std::vector<double> first_byte, first_text, rss;
    int failed = 0;
    for (int i = 0; i < runs; ++i) {
        Run r = run_once(p);
        if (!r.ok) {
            ++failed;
            continue;
        }
        first_byte.push_back(r.first_byte_ms);
        first_text.push_back(r.first_text_ms);
        rss.push_back(r.rss_mib);
    }
    std::printf("  %-40s first byte %6.3f ms", label, median(first_byte));
    if (!p.steps.empty()) std::printf("   %-18s %6.3f ms", ("\"" + p.steps[0].text + "\"").c_str(), median(first_text));
    else std::printf("   %-18s %9s", "", "");
    std::printf("   peak RSS %5.2f MiB", median(rss));
    if (failed > 0) std::printf("   (%d of %d runs failed)", failed, runs);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::signal(SIGPIPE, SIG_IGN);
    bool quick = argc > 1 && std::strcmp(argv[1], "quick") == 0;
    // A visit lasts most of a second (its closing banner), a floor's run a millisecond.
    const int runs = quick ? 15 : 60, floor_runs = quick ? 50 : 300;

    char pattern[] = "/tmp/quillo-startup-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const fs::path dir = pattern;
    const fs::path door = dir / "door", setup = dir / "setup";
    bench::write_door_directory(door, 115200);
    fs::create_directories(setup);
    fs::copy_file(NRVSETUP_INI, setup / "nrvsetup.ini");

    const std::vector<std::string> door_env = {
        // The terminal's rule set: a caller that answers nothing would add the question's wait.
        "QUILLO_DRIVE_C=" + door.string(), "QUILLO_CONSOLE=none", "QUILLO_COM1=stdio,wrap=at-once", "TMP=C:\\"};
    const std::vector<std::string> terminal_env = {"TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8"};
    std::vector<std::string> local_env = terminal_env;
    local_env.push_back("QUILLO_DRIVE_C=" + door.string());
    local_env.push_back("QUILLO_CONSOLE=terminal");

    const Program floor_c{TRIVIAL_C_PROGRAM, {}, {}, dir, false, {}, ""};
    const Program floor_cxx{TRIVIAL_CXX_PROGRAM, {}, {}, dir, false, {}, ""};
    const Program floor_c_pty{TRIVIAL_C_PROGRAM, {}, terminal_env, dir, true, {}, ""};
    const Program remote{QUILLO_PROGRAM, {"quillo.cfg"}, door_env, door, false,
                         {{"post a message?", "N"}}, ""};
    const Program local{QUILLO_PROGRAM, {"quillo.cfg", "LOCAL"}, local_env, door, true,
                        {{"enter your name:", "Bench Sysop\r"}, {"post a message?", "N"}}, " "};
    const Program setup_menu{NRVSETUP_PROGRAM, {}, terminal_env, setup, true,
                             {{"Press any key", " "}, {"Choice [S,R,C,Q]", "q"}}, ""};

    std::printf("Start-up: from spawn to the first byte and to the first question, and the peak resident\n"
                "memory of the whole run (goals: quillo's first byte < 2 ms, its peak RSS < 3 MiB);\n"
                "medians of %d runs of each program, %d of each floor\n", runs, floor_runs);
    measure("trivial C program, on a socket", floor_c, floor_runs);
    measure("trivial C++ program, on a socket", floor_cxx, floor_runs);
    measure("quillo, a remote visit on a socket", remote, runs);
    measure("trivial C program, on a pty", floor_c_pty, floor_runs);
    measure("quillo, a local logon on a pty", local, runs);
    measure("nrvsetup, to its menu and out, on a pty", setup_menu, runs);

    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return 0;
}
