// Running a child program: COMMAND.COM is the host's command interpreter. The sysop's
// terminal is the child's while it runs; the caller's line never is.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <strings.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "pc/dos.h"
#include "pc/host/util/host_signals.h"
#include "pc/host/machine/machine_core.h"

namespace pc {

using host::Call;
using host::machine;

namespace {

std::vector<std::string> words(const char* text) {
    std::vector<std::string> out;
    std::string w;
    for (const char* p = text; *p; ++p) {
        if (*p == ' ' || *p == '\t') {
            if (!w.empty()) out.push_back(w);
            w.clear();
        } else {
            w.push_back(*p);
        }
    }
    if (!w.empty()) out.push_back(w);
    return out;
}

bool is_command_interpreter(const std::string& program) {
    std::size_t slash = program.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    return strcasecmp(name.c_str(), "COMMAND.COM") == 0 || strcasecmp(name.c_str(), "COMMAND") == 0;
}

}  // namespace

int spawn(const char* program) {
    auto& m = machine();
    m.catch_up(Call::Act);
    if (!program) return -1;
    std::vector<std::string> argv_text = words(program);
    if (argv_text.empty()) return -1;

    std::string path;
    if (is_command_interpreter(argv_text[0])) {
        path = m.config.command_interpreter;
        if (path.empty()) {
            const char* shell = std::getenv("SHELL");
            path = shell && *shell ? shell : "/bin/sh";
        }
        // COMMAND.COM /C line runs one command line.
        std::vector<std::string> args{path};
        if (argv_text.size() > 1 && strcasecmp(argv_text[1].c_str(), "/C") == 0) {
            std::string line;
            for (std::size_t i = 2; i < argv_text.size(); ++i) {
                if (!line.empty()) line.push_back(' ');
                line += argv_text[i];
            }
            args.push_back("-c");
            args.push_back(line);
        }
        argv_text = args;
    } else {
        if (!m.drives.resolve(argv_text[0], path)) return -1;
        argv_text[0] = path;
    }
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::string directory = m.drives.current_host_directory();
    int terminal = m.console.child_terminal_fd();
    bool in_host_process = m.config.host_process;
    bool stdio_is_line = false;
    for (const auto& c : m.config.com) stdio_is_line |= c.kind == host::LineKind::Stdio;

    for (auto& line : m.lines)
        if (line) {
            line->service();
            line->drain(200);
        }
    m.console.suspend(m.screen_frame());

    int report[2];
    if (pipe2(report, O_CLOEXEC) != 0) {
        m.console.resume();
        return -1;
    }
    struct sigaction ignore{}, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        signal(SIGINT, SIG_DFL);
        signal(SIGQUIT, SIG_DFL);
        signal(SIGTSTP, SIG_DFL);
        signal(SIGPIPE, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        signal(SIGHUP, SIG_DFL);
        if (terminal >= 0) {
            dup2(terminal, 0);
            dup2(terminal, 1);
            dup2(terminal, 2);
        } else if (stdio_is_line || !in_host_process) {
            // No sysop at a terminal: the child gets no input, and never the caller's line.
            int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                dup2(null, 0);
                if (stdio_is_line) dup2(null, 1);
            }
        }
        if (chdir(directory.c_str()) != 0) { /* the child starts where the door is */ }
        execv(argv[0], argv.data());
        int e = errno;
        ssize_t ignored = write(report[1], &e, sizeof e);
        (void)ignored;
        _exit(127);
    }
    close(report[1]);
    int result = -1;
    if (child > 0) {
        int e = 0;
        ssize_t n;
        do n = read(report[0], &e, sizeof e);
        while (n < 0 && errno == EINTR);
        bool started = n == 0;
        int status = 0;
        bool forwarded = false;
        for (;;) {
            pid_t w = waitpid(child, &status, 0);
            if (w == child) break;
            if (w < 0 && errno != EINTR) break;
            if (host::termination_requested() && !forwarded) {
                kill(child, SIGTERM);
                forwarded = true;
            }
        }
        if (started) result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(report[0]);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    m.console.resume();
    m.clock.sync();
    m.draw_screen(true);
    return result;
}

}  // namespace pc
