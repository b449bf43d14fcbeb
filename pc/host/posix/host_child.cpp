// Child programs on a POSIX system: fork and exec, the child's end waited for.
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pc/host/os/host_os.h"

namespace pc::host::os {

// An unset and an empty SHELL both fall back to /bin/sh. With a line the words are path, "-c" and
// the line as one word, so the shell does the splitting; without one, the path stands alone.
std::vector<std::string> command_interpreter(const std::string& chosen, const std::string* line) {
    std::string path = chosen;
    if (path.empty()) {
        const char* shell = std::getenv("SHELL");
        path = shell && *shell ? shell : "/bin/sh";
    }
    std::vector<std::string> words{path};
    if (line != nullptr) {
        words.push_back("-c");
        words.push_back(*line);
    }
    return words;
}

// Returns the child's exit status, or -1 when it could not be started or a signal ended it:
// exit(3) gives 3, death by SIGTERM gives -1.
int run_child(const std::vector<std::string>& argv_text, const std::string& directory,
              const ChildStreams& streams, bool (*ending)()) {
    if (argv_text.empty()) return -1;
    std::vector<std::string> words = argv_text;
    std::vector<char*> argv;
    // execv wants writable, null-terminated pointers; these point into words, which must not
    // change from here on.
    for (std::string& a : words) argv.push_back(a.data());
    argv.push_back(nullptr);

    int report[2];
    // Close-on-exec makes this pipe tell whether execv worked: success closes the write end
    // unwritten, failure sends errno through it.
    if (pipe2(report, O_CLOEXEC) != 0) return -1;
    struct sigaction ignore {
    }, old_int{}, old_quit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    // Ignored before the fork, so that an interrupt key meant for the child never ends the waiting
    // parent.
    sigaction(SIGINT, &ignore, &old_int);
    sigaction(SIGQUIT, &ignore, &old_quit);

    int terminal = streams.sysop_terminal ? streams.terminal_descriptor : -1;
    pid_t child = fork();
    if (child == 0) {
        close(report[0]);
        // Ignored signals stay ignored across exec, so the child has to put the defaults back
        // itself.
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
        } else if (streams.null_input || streams.null_output) {
            int null = open("/dev/null", O_RDWR);
            if (null >= 0) {
                if (streams.null_input) dup2(null, 0);
                if (streams.null_output) dup2(null, 1);
            }
        }
        if (chdir(directory.c_str()) != 0) { /* the child starts where the door is */
        }
        execv(argv[0], argv.data());
        int e = errno;
        ssize_t ignored = write(report[1], &e, sizeof e);
        (void)ignored;
        // _exit keeps the child from running the parent's exit handlers or flushing its copied
        // stdio buffers.
        _exit(127);
    }
    // While the parent held its own write end open, the read below would never see end of file.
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
            // A signal that interrupts waitpid leads here; the end request is passed on once, and
            // the loop still waits until the child is reaped.
            if (ending != nullptr && ending() && !forwarded) {
                kill(child, SIGTERM);
                forwarded = true;
            }
        }
        if (started) result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    close(report[0]);
    sigaction(SIGINT, &old_int, nullptr);
    sigaction(SIGQUIT, &old_quit, nullptr);
    return result;
}

}  // namespace pc::host::os
