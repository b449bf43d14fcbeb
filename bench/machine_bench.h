// What the speed figures' groups share: the clocks and statistics they are read with, the built
// door run for a remote caller on a socket line, and the kit's machine in this process.
#pragma once
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "bench/door_directory.h"
#include "bench/line_kinds_bench.h"
#include "bench/process_clock.h"
#include "door/app/pause_animations.h"
#include "door/app/pause_timing.h"
#include "door/kit/serial/door_time.h"
#include "door/kit/serial/serial_port.h"
#include "door/kit/startup/door_state.h"
#include "pc/host/lines/host_line.h"
#include "pc/host/clock/machine_clock.h"
#include "pc/host/machine/machine.h"
#include "pc/pc.h"

void door_kit_reset_for_tests();

namespace bench {

using pc::host::Config;

// Context switches of a process: each sleep that ended is one wake-up.
uint64_t wakeups(pid_t pid);

struct Stats {
    double median = 0, p99 = 0;
};
Stats stats(std::vector<double> v);

// ---- The built door on a socket line ----

class Door {
public:
    // Starts quillo for a remote caller at `speed` on a socket: headless, or with the sysop's
    // console on a pseudo-terminal the bench holds. A `line_buffer` above 0 is the socket's send
    // buffer on the door's side, in bytes: a connection that holds little on its way to the
    // caller, so that output the caller leaves unread soon fills it.
    Door(bool fossil, bool console, const std::string& message = "", int speed = 115200, int line_buffer = 0) {
        char pattern[] = "/tmp/quillo-bench-XXXXXX";
        if (::mkdtemp(pattern) == nullptr) return;
        dir_ = pattern;
        write_door_directory(dir_, speed);
        if (!message.empty()) write_file(dir_ / "quillo.dat", message);

        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
        caller_ = ends[0];
        if (line_buffer > 0) ::setsockopt(ends[1], SOL_SOCKET, SO_SNDBUF, &line_buffer, sizeof line_buffer);
        int slave = -1;
        if (console) {
            winsize size{25, 80, 0, 0};
            if (::openpty(&console_, &slave, nullptr, nullptr, &size) != 0) return;
            ::fcntl(console_, F_SETFD, FD_CLOEXEC);
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::fcntl(ends[1], F_SETFD, 0);
            if (console) {
                ::setsid();
                ::ioctl(slave, TIOCSCTTY, 0);
                ::dup2(slave, 0);
                ::dup2(slave, 1);
                ::setenv("TERM", "xterm-256color", 1);
            } else {
                int none = ::open("/dev/null", O_RDWR);
                ::dup2(none, 0);
                ::dup2(none, 1);
            }
            int log = ::open((dir_ / "door.log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            ::dup2(log, 2);
            if (::chdir(dir_.c_str()) != 0) ::_exit(126);
            // The caller here answers no question: the terminal's rule is set, not asked.
            const std::string line = "fd:" + std::to_string(ends[1]) + ",wrap=at-once";
            ::setenv("QUILLO_COM1", line.c_str(), 1);
            ::setenv("QUILLO_FOSSIL", fossil ? "1" : "0", 1);
            ::setenv("QUILLO_CONSOLE", console ? "terminal" : "none", 1);
            ::setenv("QUILLO_DRIVE_C", dir_.c_str(), 1);
            ::setenv("TMP", "C:\\", 1);
            ::execl(QUILLO_PROGRAM, "quillo", "quillo.cfg", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(ends[1]);
        if (slave >= 0) ::close(slave);
    }
    ~Door() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (caller_ >= 0) ::close(caller_);
        if (console_ >= 0) ::close(console_);
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }
    Door(const Door&) = delete;
    Door& operator=(const Door&) = delete;

    pid_t pid() const { return pid_; }
    int caller() const { return caller_; }
    void send(const std::string& bytes) {
        ssize_t n = ::send(caller_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        (void)n;
    }
    void sysop_types(const std::string& bytes) {
        ssize_t n = ::write(console_, bytes.data(), bytes.size());
        (void)n;
    }
    // Reads both ends for ms, or until text has come from the door on the line (the line
    // only while the caller reads it). False when the door hung up before the text came.
    bool pump(int ms, const char* text = nullptr) {
        uint64_t end = now_ns() + static_cast<uint64_t>(ms) * 1'000'000;
        for (;;) {
            if (text && received_.find(text, searched_from_) != std::string::npos) return true;
            if (hung_up_at_) return false;
            uint64_t now = now_ns();
            if (now >= end) return text == nullptr;
            pollfd p[2];
            nfds_t count = 0;
            int line = -1, console = -1;
            if (reading_) line = static_cast<int>(count), p[count++] = {caller_, POLLIN, 0};
            if (console_ >= 0) console = static_cast<int>(count), p[count++] = {console_, POLLIN, 0};
            if (::poll(p, count, static_cast<int>((end - now) / 1'000'000) + 1) <= 0) continue;
            char buffer[8192];
            if (line >= 0 && p[line].revents) {
                ssize_t n = ::recv(caller_, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n > 0) {
                    arrivals_.push_back({now_ns(), received_.size()});
                    received_.append(buffer, static_cast<std::size_t>(n));
                }
                if (n == 0) hung_up_at_ = now_ns();
            }
            if (console >= 0 && p[console].revents) {
                if (::read(console_, buffer, sizeof buffer) <= 0) console_ = -1;
            }
        }
    }
    void forget_received() {
        received_.clear();
        arrivals_.clear();
        searched_from_ = 0;
    }
    // Texts looked for from now on must come after what has been received so far.
    void look_after_received() { searched_from_ = received_.size(); }
    // The caller stops reading the line (its bytes stay in the socket), or reads it again.
    void read_line(bool on) { reading_ = on; }
    // Bytes the door sent that wait unread in the caller's socket.
    int unread_on_line() const {
        int n = 0;
        return ::ioctl(caller_, FIONREAD, &n) == 0 ? n : -1;
    }

    // What came on the line, with the time each piece of it was read.
    struct Arrival {
        uint64_t ns;
        std::size_t offset;
    };
    const std::string& received() const { return received_; }
    const std::vector<Arrival>& arrivals() const { return arrivals_; }
    // When the door's end of the line closed; 0 while it is open.
    uint64_t hung_up_at() const { return hung_up_at_; }

private:
    std::filesystem::path dir_;
    int caller_ = -1, console_ = -1;
    pid_t pid_ = -1;
    std::string received_;
    std::vector<Arrival> arrivals_;
    std::size_t searched_from_ = 0;
    bool reading_ = true;
    uint64_t hung_up_at_ = 0;
};

inline constexpr const char* QUESTION = "Would you like to post a message?";
inline constexpr const char* ENTRY = "Abort your message.";
// A message with a pause in it: its animation plays until the caller presses a key.
inline constexpr const char* PAUSED_MESSAGE = "Bench Author\r\nBefore the pause|PA and after\r\n/S\r\n";
inline constexpr const char* PAUSE = "Before the pause";

struct Cost {
    double cpu_percent = 0, wakeups_per_second = 0;
};
// The CPU and the wake-ups a process took over wall_ns.
Cost cost_of(uint64_t cpu, uint64_t woken, uint64_t wall_ns);
// What the door costs while it waits, over seconds; the bench keeps both ends drained.
Cost measure(Door& door, double seconds);
// The deviation farthest from zero, either way.
double worst_off(const std::vector<double>& off);
void print_cost(const char* what, const Cost& c, const std::string& note);
std::string goal(double percent);
void print_cost(const char* what, const Cost& c, double goal_percent);

// DOS's clock moves on with the timer tick, 65,536 clocks of the interval timer.
inline constexpr double DOS_TICK_MS = 65536.0 * 1000.0 / pc::host::PIT_INPUT_HZ;

// ---- The kit in this process ----

double self_cpu_ns();
Config real_config();
// A caller on COM1 at 115,200 bit/s through the kit's UART driver: a socket whose far end a
// child drains, after first leaving it unread for the given seconds. Returns the child.
pid_t open_drained_caller(unsigned unread_seconds);

// The groups of figures, one file each.
void call_cost();                            // calls_bench.cpp
void key_echo(int keys);                     // echo_bench.cpp
void waiting_costs(double seconds);          // waiting_bench.cpp
void delays();                               // delays_bench.cpp
void door_exit_delay(int visits);
void held_by_cts();                          // cts_bench.cpp
void door_held_by_cts(double seconds);
void pause_animations(double seconds);       // pause_bench.cpp
void input_during_waits(int samples);        // input_bench.cpp
void many_doors(int count, double seconds);  // doors_bench.cpp

}  // namespace bench
