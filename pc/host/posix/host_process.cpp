// The running program on a POSIX system: its number, standard error, terminals, its working
// directory and the descriptors it was started with.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <unistd.h>

#include "pc/host/os/host_os.h"

extern char** environ;

namespace pc::host::os {

char** environment() { return environ; }

std::string program_name(const char* argv0) {
    if (argv0 == nullptr) return "quillo";
    const char* slash = std::strrchr(argv0, '/');
    return slash ? slash + 1 : argv0;
}

int process_id() { return static_cast<int>(getpid()); }

void write_standard_error(const std::string& text) {
    std::size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(2, text.data() + done, text.size() - done);
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
}

bool is_terminal(int handle) { return handle >= 0 && isatty(handle) != 0; }

// A delay's end or a FIFO time-out is a deadline, and the kernel's default slack of 50 us is
// a good part of a key's way back.
void sleep_precisely() { prctl(PR_SET_TIMERSLACK, 1000UL); }

void survive_lost_readers() {
    struct sigaction old {};
    sigaction(SIGPIPE, nullptr, &old);
    if (old.sa_handler == SIG_DFL) signal(SIGPIPE, SIG_IGN);
}

std::string current_directory() {
    char cwd[PATH_MAX];
    return getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string();
}

bool is_executable(const std::string& path) { return access(path.c_str(), X_OK) == 0; }

void close_handle(int handle) { close(handle); }

std::vector<int> open_handles_above_standard() {
    std::vector<int> handles;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr)
        return handles;  // nothing to go by: better to keep a handle than close a stranger's
    const int own = dirfd(dir);
    while (const dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (end == entry->d_name || *end != '\0' || fd <= 2 || fd == own) continue;
        // A tool running the program may list handles of its own that the program cannot use.
        if (fcntl(static_cast<int>(fd), F_GETFD) >= 0) handles.push_back(static_cast<int>(fd));
    }
    closedir(dir);
    return handles;
}

}  // namespace pc::host::os
