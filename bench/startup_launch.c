/* Starts a program for the start-up figures and reports on it. A process's peak resident
 * memory (ru_maxrss) includes what it held before its exec, so the benchmark itself cannot start
 * the program: this launcher is small (statically linked where it can be), and the program it
 * starts shares its memory only until the exec.
 *
 *   startup_launch PROGRAM [ARG...]
 *
 * The program gets the launcher's standard input, output and error; the launcher then lets go
 * of them, so that they end when the program does. Written on descriptor 3: the monotonic time
 * just before the start (nanoseconds), then the program's wait status and its ru_maxrss (KiB),
 * each as a 64-bit integer. */
#include <fcntl.h>
#include <spawn.h>
#include <stdint.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

static int report(int64_t value) {
    return write(3, &value, sizeof value) == (ssize_t)sizeof value;
}

int main(int argc, char** argv) {
    if (argc < 2 || fcntl(3, F_SETFD, FD_CLOEXEC) != 0) return 125;
    struct timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[1], NULL, NULL, argv + 1, environ) != 0) return 126;
    close(0);
    close(1);
    close(2);
    int status = 0;
    struct rusage usage;
    if (wait4(pid, &status, 0, &usage) != pid) return 125;
    if (!report((int64_t)start.tv_sec * 1000000000 + start.tv_nsec) || !report(status) ||
        !report(usage.ru_maxrss))
        return 125;
    return 0;
}
