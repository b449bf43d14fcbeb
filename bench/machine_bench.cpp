// Speed figures of the stand-in PC and the door on it: how soon a key typed on a socket line
// comes back, what waiting costs (CPU as the kernel counts it, from /proc, and wake-ups), how
// long the busy-wait delays last, and how soon input is seen during a wait. The built quillo
// runs for the whole-program figures, the kit and the stand-in PC in this process for the
// rest. Prints the figures beside their goals; run it on an otherwise idle machine.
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

namespace {

using pc::host::Config;

// Context switches of a process: each sleep that ended is one wake-up.
uint64_t wakeups(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string word;
    uint64_t total = 0;
    while (in >> word) {
        if (word == "voluntary_ctxt_switches:" || word == "nonvoluntary_ctxt_switches:") {
            uint64_t n = 0;
            in >> n;
            total += n;
        }
    }
    return total;
}

struct Stats {
    double median = 0, p99 = 0;
};
Stats stats(std::vector<double> v) {
    Stats s;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, v.size() * 99 / 100)];
    return s;
}

// ---- The built door on a socket line ----

void write_file(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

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
        std::filesystem::create_directories(dir_ / "BBS");
        write_file(dir_ / "quillo.cfg", "GAP\r\nC:\\BBS\r\nQuillo Bench Board\r\nThe Sysop\r\n\r\n0\r\n");
        if (!message.empty()) write_file(dir_ / "quillo.dat", message);
        std::vector<std::string> lines(36, "0");
        lines[0] = "COM1:";
        lines[1] = std::to_string(speed);
        lines[9] = "Bench Caller";
        lines[18] = "60";
        lines[19] = "GR";
        lines[35] = "Bench";
        std::string sys;
        for (const std::string& line : lines) sys += line + "\r\n";
        write_file(dir_ / "BBS" / "DOOR.SYS", sys);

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
            const std::string line = "fd:" + std::to_string(ends[1]);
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

constexpr const char* QUESTION = "Would you like to post a message?";
constexpr const char* ENTRY = "Abort your message.";
// A message with a pause in it: its animation plays until the caller presses a key.
constexpr const char* PAUSED_MESSAGE = "Bench Author\r\nBefore the pause|PA and after\r\n/S\r\n";
constexpr const char* PAUSE = "Before the pause";

struct Cost {
    double cpu_percent = 0, wakeups_per_second = 0;
};
// The CPU and the wake-ups a process took over wall_ns.
Cost cost_of(uint64_t cpu, uint64_t woken, uint64_t wall_ns) {
    const double wall = static_cast<double>(wall_ns);
    Cost c;
    c.cpu_percent = 100.0 * static_cast<double>(cpu) / wall;
    c.wakeups_per_second = static_cast<double>(woken) / (wall / 1e9);
    return c;
}
// What the door costs while it waits, over seconds; the bench keeps both ends drained.
Cost measure(Door& door, double seconds) {
    door.pump(2000);  // what the door did to get there is over: it waits
    uint64_t cpu0 = cpu_ns(door.pid()), w0 = wakeups(door.pid()), t0 = now_ns();
    door.pump(static_cast<int>(seconds * 1000));
    return cost_of(cpu_ns(door.pid()) - cpu0, wakeups(door.pid()) - w0, now_ns() - t0);
}

// The deviation farthest from zero, either way.
double worst_off(const std::vector<double>& off) {
    return *std::max_element(off.begin(), off.end(), [](double a, double b) { return std::abs(a) < std::abs(b); });
}

void print_cost(const char* what, const Cost& c, const std::string& note) {
    std::printf("  %-44s %7.3f%% of a core  %6.1f wake-ups/s   (%s)\n", what, c.cpu_percent,
                c.wakeups_per_second, note.c_str());
}

std::string goal(double percent) {
    char text[32];
    std::snprintf(text, sizeof text, "goal < %.1f%%", percent);
    return text;
}

void print_cost(const char* what, const Cost& c, double goal_percent) { print_cost(what, c, goal(goal_percent)); }

// DOS's clock moves on with the timer tick, 65,536 clocks of the interval timer.
constexpr double DOS_TICK_MS = 65536.0 * 1000.0 / pc::host::PIT_INPUT_HZ;

// What the machine charges for a pause's wake-ups, the floor under the door's figure: a plain
// program (a child of this one) that sends a frame to a socket another child drains and sleeps
// in ppoll until the next step, as the animations do: a DOS tick, 18.2 times a second (the
// arrow's two ticks).
Cost frame_loop_floor(double step_ms, double seconds) {
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return {};
    pid_t drain = ::fork();
    if (drain < 0) {
        ::close(ends[0]);
        ::close(ends[1]);
        return {};
    }
    if (drain == 0) {
        ::close(ends[0]);
        char buffer[4096];
        while (::read(ends[1], buffer, sizeof buffer) > 0) {
        }
        ::_exit(0);
    }
    ::close(ends[1]);
    pid_t sender = ::fork();
    if (sender < 0) {
        ::close(ends[0]);
        ::waitpid(drain, nullptr, 0);
        return {};
    }
    if (sender == 0) {
        const std::string frame = std::string(44, ' ') + "\x1b[1;37mPress A Key\x1b[0;34m" + std::string(130, '\r');
        uint64_t next = now_ns();
        for (;;) {
            if (::send(ends[0], frame.data(), frame.size(), MSG_NOSIGNAL) < 0) ::_exit(0);
            next += static_cast<uint64_t>(step_ms * 1e6);
            for (uint64_t now = now_ns(); now < next; now = now_ns()) {
                timespec wait{0, static_cast<long>(next - now)};
                ::ppoll(nullptr, 0, &wait, nullptr);
            }
        }
    }
    ::close(ends[0]);
    ::usleep(500'000);
    uint64_t cpu0 = cpu_ns(sender), w0 = wakeups(sender), t0 = now_ns();
    ::usleep(static_cast<useconds_t>(seconds * 1e6));
    const Cost c = cost_of(cpu_ns(sender) - cpu0, wakeups(sender) - w0, now_ns() - t0);
    ::kill(sender, SIGKILL);
    ::waitpid(sender, nullptr, 0);
    ::waitpid(drain, nullptr, 0);
    return c;
}

// When each of a pause's animation frames reached the caller, from `from` in what the door
// sent: a frame begins with the first byte after a run of carriage returns, and reached the
// caller when the piece of the line holding that byte was read.
std::vector<uint64_t> frame_arrivals(const Door& door, std::size_t from) {
    std::vector<uint64_t> times;
    const std::string& bytes = door.received();
    const auto& pieces = door.arrivals();
    std::size_t piece = 0;
    bool after_returns = false;
    for (std::size_t i = from; i < bytes.size(); ++i) {
        if (bytes[i] == '\r') {
            after_returns = true;
            continue;
        }
        if (!after_returns) continue;
        after_returns = false;
        while (piece + 1 < pieces.size() && pieces[piece + 1].offset <= i) ++piece;
        times.push_back(pieces[piece].ns);
    }
    return times;
}

// The steps between the frames on the wire, and the step the DOS clock gives them: an
// animation's delay_ms(33) lasts until the next tick of the DOS clock, 54.9 ms, and the
// arrow's delay_ms(66) until the second, 109.9 ms. The door picks its animation at random; the
// arrow is the one that draws '>', so what was drawn tells which step to expect.
struct FrameSteps {
    double expected_ms = DOS_TICK_MS;
    std::vector<double> ms;
};
FrameSteps frame_steps(const Door& door, std::size_t from) {
    FrameSteps f;
    f.expected_ms = door.received().find('>', from) != std::string::npos ? 2 * DOS_TICK_MS : DOS_TICK_MS;
    std::vector<uint64_t> frames = frame_arrivals(door, from);
    // The first step starts wherever in a tick the animation began; it is not counted.
    for (std::size_t i = 2; i < frames.size(); ++i)
        f.ms.push_back(static_cast<double>(frames[i] - frames[i - 1]) / 1e6);
    return f;
}

void print_frame_steps(const FrameSteps& f) {
    if (f.ms.empty()) {
        std::printf("  %-44s none reached the caller\n", "  its frames on the wire");
        return;
    }
    std::vector<double> off;
    for (double step : f.ms) off.push_back(step - f.expected_ms);
    std::printf("  %-44s %zu steps of %s: off by median %+.3f ms, worst %+.3f ms  (goal within 2 ms)\n",
                "  its frames on the wire", f.ms.size(),
                f.expected_ms > DOS_TICK_MS ? "109.9 ms (the arrow, delay_ms(66))" : "54.9 ms (delay_ms(33))", stats(off).median,
                worst_off(off));
}

void waiting_costs(double seconds) {
    std::printf("Waiting, the built quillo on a socket line (UART at 115,200 bit/s), %.0f s each:\n",
                seconds);
    const Cost floor = frame_loop_floor(DOS_TICK_MS, seconds), arrow_floor = frame_loop_floor(2 * DOS_TICK_MS, seconds);
    print_cost("a plain loop, a frame each 54.9 ms", floor,
               "floor: a plain loop that sends a frame and sleeps, 18.2 times a second");
    print_cost("a plain loop, a frame each 109.9 ms", arrow_floor, "the floor for the arrow, 9.1 times a second");
    for (bool console : {false, true}) {
        const char* where = console ? "with the sysop's console" : "headless";
        {
            Door door(false, console);
            if (!door.pump(20000, QUESTION)) {
                std::printf("  the door did not reach its question (%s)\n", where);
                continue;
            }
            Cost q = measure(door, seconds);
            print_cost((std::string("at the question, ") + where).c_str(), q, 0.1);
            if (!console)
                std::printf("  %-44s %7.1f                        (goal < 5)\n",
                            "wake-ups per second at the question", q.wakeups_per_second);
            if (console) {
                door.sysop_types("\x1b[21~");  // F10: chat
                if (door.pump(5000, "Chat Mode")) print_cost("in chat, with the sysop's console", measure(door, seconds), 0.1);
                else std::printf("  chat did not start\n");
                door.sysop_types("\x1b");
                door.pump(500);
            }
            door.send("y");
            if (door.pump(10000, ENTRY))
                print_cost((std::string("in message entry, ") + where).c_str(), measure(door, seconds), 0.1);
        }
        {
            Door door(false, console, PAUSED_MESSAGE);
            if (door.pump(20000, PAUSE)) {
                const std::size_t pause_at = door.received().find(PAUSE);
                const Cost c = measure(door, seconds);
                const FrameSteps steps = frame_steps(door, pause_at);
                const Cost& under = steps.expected_ms > DOS_TICK_MS ? arrow_floor : floor;
                char note[64];
                std::snprintf(note, sizeof note, "%s; %.1fx its floor", goal(0.3).c_str(),
                              under.cpu_percent > 0 ? c.cpu_percent / under.cpu_percent : 0.0);
                print_cost((std::string("in a |PA pause, ") + where).c_str(), c, note);
                print_frame_steps(steps);
            }
        }
    }
    std::printf("  in chat, headless: chat is the sysop's key, and a headless door has no keyboard\n");
}

// The built door's exit delay: the caller answers No at the question, and the door's exit
// handler says goodbye and waits a second before it lets go of the line. Its CPU is taken from
// 150 ms after the No reached the caller to 850 ms, inside that second; a visit counts only if
// the line was still open at the end of that time.
void door_exit_delay(int visits) {
    constexpr int FROM_MS = 150, UNTIL_MS = 850;
    std::printf("The built quillo's exit delay (the caller answers No; %d to %d ms after it), %d visit%s each:\n",
                FROM_MS, UNTIL_MS, visits, visits == 1 ? "" : "s");
    for (bool console : {false, true}) {
        const char* where = console ? "with the sysop's console" : "headless";
        uint64_t cpu = 0, woken = 0, wall = 0;
        std::vector<double> let_go_ms;
        for (int visit = 0; visit < visits; ++visit) {
            Door door(false, console);
            if (!door.pump(20000, QUESTION)) continue;
            door.pump(300);  // the rest of the question
            door.look_after_received();
            door.send("n");
            if (!door.pump(5000, "No")) continue;
            uint64_t answered = now_ns();
            door.pump(FROM_MS);
            uint64_t cpu0 = cpu_ns(door.pid()), w0 = wakeups(door.pid()), t0 = now_ns();
            door.pump(UNTIL_MS - FROM_MS);
            uint64_t cpu1 = cpu_ns(door.pid()), w1 = wakeups(door.pid()), t1 = now_ns();
            door.pump(5000);  // until the door lets go of the line
            if (door.hung_up_at() < t1) continue;
            cpu += cpu1 - cpu0;
            woken += w1 - w0;
            wall += t1 - t0;
            let_go_ms.push_back(static_cast<double>(door.hung_up_at() - answered) / 1e6);
        }
        if (let_go_ms.empty()) {
            std::printf("  the door did not reach its exit delay, or let go of the line within %d ms (%s)\n",
                        UNTIL_MS, where);
            continue;
        }
        print_cost((std::string("in the exit delay, ") + where).c_str(), cost_of(cpu, woken, wall), 0.3);
        std::printf("  %-44s %.1f ms after the No (median of %zu)\n", "  it let go of the line", stats(let_go_ms).median,
                    let_go_ms.size());
    }
}

// The built door's transmit held by CTS: it shows a 64 KB message to a caller who reads none
// of it. The socket's small send buffer on the door's side fills, then the stand-in PC's line
// holds what the UART sends until it is full too and drops CTS, and the door waits. Held is
// when nothing more has reached the caller for longer than that line buffer takes to fill at
// 115,200 bit/s; afterwards the caller reads everything, and the figure counts only if the
// door still had more to send than the line holds, and sent it.
void door_held_by_cts(double seconds) {
    constexpr int LINE_BUFFER = 4096;
    constexpr std::size_t LINE_HOLDS = pc::host::HostLine::TX_LIMIT;
    const int fill_ms = static_cast<int>(LINE_HOLDS * 10 * 1000 / 115200) + 500;
    std::printf("The built quillo's transmit held by CTS (a 64 KB message the caller leaves unread), %.0f s each:\n",
                seconds);
    for (bool console : {false, true}) {
        const char* where = console ? "with the sysop's console" : "headless";
        Door door(false, console, long_message(), 115200, LINE_BUFFER);
        door.read_line(false);
        uint64_t deadline = now_ns() + 40'000'000'000ULL, still_since = now_ns();
        int unread = door.unread_on_line();
        // Still only counts once the door's output has begun to reach the socket.
        while (now_ns() < deadline &&
               (unread <= 0 || now_ns() - still_since < static_cast<uint64_t>(fill_ms) * 1'000'000)) {
            door.pump(50);
            int now_unread = door.unread_on_line();
            if (now_unread != unread) unread = now_unread, still_since = now_ns();
        }
        uint64_t cpu0 = cpu_ns(door.pid()), w0 = wakeups(door.pid()), t0 = now_ns();
        door.pump(static_cast<int>(seconds * 1000));
        uint64_t cpu1 = cpu_ns(door.pid()), w1 = wakeups(door.pid()), t1 = now_ns();
        const bool stayed_held = door.unread_on_line() == unread;
        door.read_line(true);
        const bool finished = door.pump(30000, QUESTION);
        const std::size_t sent = door.received().size();
        if (unread <= 0 || !stayed_held || !finished || static_cast<std::size_t>(unread) + LINE_HOLDS >= sent) {
            std::printf("  the door's transmit was not held (%s): %d bytes waited in the socket, %zu came in all%s\n",
                        where, unread, sent, finished ? "" : ", the question did not");
            continue;
        }
        const Cost c = cost_of(cpu1 - cpu0, w1 - w0, t1 - t0);
        char note[96];
        std::snprintf(note, sizeof note, "%s; held at %d of %zu bytes", goal(0.3).c_str(), unread, sent);
        print_cost((std::string("held by CTS, ") + where).c_str(), c, note);
    }
}

// Key to echo in message entry: the caller types a letter and the door's echo comes back; a
// Backspace takes it away again. The same round trip through a plain cat is the floor.
std::vector<double> echo_times(int fd, int keys, bool erase) {
    std::vector<double> ms;
    char buffer[256];
    for (int i = 0; i < keys; ++i) {
        uint64_t t0 = now_ns();
        if (::send(fd, "a", 1, MSG_NOSIGNAL) != 1) break;
        bool seen = false;
        while (!seen) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 2000) <= 0) return ms;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
            if (n <= 0) return ms;
            seen = std::memchr(buffer, 'a', static_cast<std::size_t>(n)) != nullptr;
        }
        ms.push_back(static_cast<double>(now_ns() - t0) / 1e6);
        if (erase) {
            ::send(fd, "\b", 1, MSG_NOSIGNAL);
            uint64_t until = now_ns() + 3'000'000;
            std::string got;
            while (got.find("\b \b") == std::string::npos && now_ns() < until) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 3) <= 0) continue;
                ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
                if (n <= 0) break;
                got.append(buffer, static_cast<std::size_t>(n));
            }
        }
        ::usleep(static_cast<useconds_t>(200 + (i * 7919) % 1800));  // a typist, not a flood
    }
    return ms;
}

void key_echo(int keys) {
    std::printf("Key to echo on a socket line, %d keys (goal median < 0.3 ms, 99%% < 1 ms):\n", keys);
    int ends[2];
    ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends);
    pid_t cat = ::fork();
    if (cat == 0) {
        ::dup2(ends[1], 0);
        ::dup2(ends[1], 1);
        ::execlp("cat", "cat", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(ends[1]);
    Stats floor = stats(echo_times(ends[0], keys, false));
    ::close(ends[0]);
    ::waitpid(cat, nullptr, 0);
    std::printf("  %-44s median %.3f ms, 99%% %.3f ms\n", "plain cat (the floor)", floor.median, floor.p99);
    // The kit's UART driver sets the FIFO to interrupt at 14 bytes: one key reaches its ring
    // only by the chip's character time-out, four character times after it came.
    const double time_out_ms = 4 * 10 / 115.2;
    for (bool fossil : {false, true}) {
        Door door(fossil, false);
        if (!door.pump(20000, QUESTION)) continue;
        door.send("y");
        if (!door.pump(10000, ENTRY)) continue;
        Stats s = stats(echo_times(door.caller(), keys, true));
        std::printf("  %-44s median %.3f ms, 99%% %.3f ms   (%.1fx / %.1fx cat)\n",
                    fossil ? "quillo through the FOSSIL" : "quillo through its own UART driver", s.median,
                    s.p99, s.median / floor.median, s.p99 / floor.p99);
        if (!fossil)
            std::printf("  %-44s median %.3f ms: quillo %.1fx, %+.3f ms\n",
                        "  its floor: cat and the chip's time-out", floor.median + time_out_ms,
                        s.median / (floor.median + time_out_ms), s.median - floor.median - time_out_ms);
    }
    std::printf("  (the UART's FIFO interrupts at 14 bytes: one key comes by its character time-out,\n"
                "   four character times = %.3f ms at 115,200 bit/s, as on the chip)\n",
                time_out_ms);
}

void many_doors(int count, double seconds) {
    std::vector<std::unique_ptr<Door>> doors;
    for (int i = 0; i < count; ++i) doors.push_back(std::make_unique<Door>(false, false));
    int ready = 0;
    for (auto& d : doors) ready += d->pump(30000, QUESTION) ? 1 : 0;
    for (auto& d : doors) d->pump(50);
    uint64_t cpu0 = 0;
    for (auto& d : doors) cpu0 += cpu_ns(d->pid());
    uint64_t t0 = now_ns();
    while (now_ns() - t0 < static_cast<uint64_t>(seconds * 1e9))
        for (auto& d : doors) d->pump(1);
    double wall = static_cast<double>(now_ns() - t0);
    uint64_t cpu1 = 0;
    for (auto& d : doors) cpu1 += cpu_ns(d->pid());
    std::printf("%d doors idle at the question (%d reached it), together: %.3f%% of a core (goal < 2%%)\n",
                count, ready, 100.0 * static_cast<double>(cpu1 - cpu0) / wall);
}

// ---- The kit in this process ----

double self_cpu_ns() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ns = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e9 + static_cast<double>(t.tv_usec) * 1e3; };
    return ns(u.ru_utime) + ns(u.ru_stime);
}

Config real_config() {
    Config c = pc::host::test_config("/tmp");
    c.clock = pc::host::ClockKind::Real;
    return c;
}

// The end of a wait is seen from outside by what the program does next: a port write.
void act() { pc::outp(0x3FF, 0); }

// Each of `times` waits, from its start to the program's next port write, less the length it
// should have; `wall_ms` adds up how long they took.
std::vector<double> waits_off(int times, double length_ms, void (*wait)(), double& wall_ms) {
    std::vector<double> off;
    for (int i = 0; i < times; ++i) {
        uint64_t t0 = now_ns();
        wait();
        act();
        double ms = static_cast<double>(now_ns() - t0) / 1e6;
        wall_ms += ms;
        off.push_back(ms - length_ms);
    }
    return off;
}

void delays() {
    pc::host::power_on(real_config());
    door_state = DoorState{};
    door_kit_reset_for_tests();
    std::printf("Busy-wait delays (their end is the program's next port write):\n");
    double cpu0 = self_cpu_ns(), wall = 0;
    std::vector<double> off = waits_off(5, 1000, [] { door_delay_ms(1000); }, wall);
    std::printf("  %-44s off by median %+.3f ms, worst %+.3f ms  (goal within 2 ms)\n",
                "door_delay_ms(1000), 5 times", stats(off).median, worst_off(off));
    std::printf("  %-44s %7.3f%% of a core (goal < 0.3%%)\n", "CPU in the exit delay, headless",
                100 * (self_cpu_ns() - cpu0) / (wall * 1e6));
    // The steps follow each other as an animation's do; the first one starts wherever in
    // a tick the program happens to be, and is not counted. Each then lasts until the second
    // tick of the DOS clock after it began.
    delay_ms(10);
    act();
    cpu0 = self_cpu_ns();
    wall = 0;
    off = waits_off(20, 2 * DOS_TICK_MS, [] { delay_ms(100); }, wall);
    std::printf("  %-44s off by median %+.3f ms, worst %+.3f ms  (goal within 2 ms)\n",
                "delay_ms(100): 2 DOS ticks, 109.9 ms, 20x", stats(off).median, worst_off(off));
    std::printf("  %-44s %7.3f%% of a core\n", "CPU in the animation steps", 100 * (self_cpu_ns() - cpu0) / (wall * 1e6));
    pc::host::power_off();
}

// A caller on COM1 at 115,200 bit/s through the kit's UART driver: a socket whose far end a
// child drains, after first leaving it unread for the given seconds. Returns the child.
pid_t open_drained_caller(unsigned unread_seconds) {
    int ends[2];
    ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends);
    pid_t reader = ::fork();
    if (reader == 0) {
        ::close(ends[1]);
        if (unread_seconds > 0) ::sleep(unread_seconds);
        char buffer[65536];
        while (::read(ends[0], buffer, sizeof buffer) > 0) {
        }
        ::_exit(0);
    }
    ::close(ends[0]);
    Config c = real_config();
    c.com[0].kind = pc::host::LineKind::Descriptor;
    c.com[0].descriptor = ends[1];
    pc::host::power_on(c);
    door_state = DoorState{};
    door_kit_reset_for_tests();
    door_state.com_port = 1;
    door_state.connect_speed = 115200;
    com_open(1);
    com_configure(115200, 8, 0, 1);
    return reader;
}

// The kit's transmit held by CTS: the caller stops reading, the line fills, CTS drops; after
// 3 s the caller reads again.
void held_by_cts() {
    pid_t reader = open_drained_caller(3);
    double cpu0 = self_cpu_ns();
    uint64_t t0 = now_ns(), held_from = 0;
    double fill_cpu = 0;
    for (int i = 0; i < 2'000'000; ++i) {
        if (!held_from && !(pc::inp(0x3FE) & 0x10)) {
            held_from = now_ns();
            fill_cpu = self_cpu_ns();
        }
        com_write_byte('x');
        if (held_from && now_ns() - held_from > 1'000'000'000ULL && (pc::inp(0x3FE) & 0x10)) break;
    }
    uint64_t t1 = now_ns();
    double cpu = self_cpu_ns() - (held_from ? fill_cpu : cpu0);
    std::printf("  %-44s %7.3f%% of a core over %.1f s held (goal < 0.3%%)\n",
                "CPU in a transmit held by CTS, headless", 100 * cpu / static_cast<double>(t1 - (held_from ? held_from : t0)),
                static_cast<double>(t1 - (held_from ? held_from : t0)) / 1e9);
    pc::host::power_off();
    ::kill(reader, SIGKILL);
    ::waitpid(reader, nullptr, 0);
    (void)t0;
}

// Each pause animation in this process, on the kit's UART driver over a socket a child
// drains: the CPU of the frames and their delays, and the machine calls they take.
class PauseFor : public PauseKeyTest {
public:
    explicit PauseFor(double seconds) : until_(now_ns() + static_cast<uint64_t>(seconds * 1e9)) {}
    bool key_waiting() override { return now_ns() >= until_; }

private:
    uint64_t until_;
};

void pause_animations(double seconds) {
    std::printf("Each |PA animation in this process, headless, UART at 115,200 bit/s, %.0f s each:\n", seconds);
    for (int number = 1; number <= PAUSE_ANIMATION_COUNT; ++number) {
        pid_t reader = open_drained_caller(0);
        PauseFor keys(seconds);
        uint64_t calls0 = pc::host::machine_calls();
        double cpu0 = self_cpu_ns();
        uint64_t t0 = now_ns();
        play_pause_animation(number, keys);
        double wall = static_cast<double>(now_ns() - t0);
        double cpu = self_cpu_ns() - cpu0;
        uint64_t calls = pc::host::machine_calls() - calls0;
        pc::host::power_off();
        ::waitpid(reader, nullptr, 0);
        std::printf("  animation %d                                  %7.3f%% of a core  %8.0f machine calls/s  %5.0f ns a call\n",
                    number, 100 * cpu / wall, static_cast<double>(calls) / (wall / 1e9),
                    calls ? cpu / static_cast<double>(calls) : 0.0);
    }
}

// Input seen during a wait: a byte from the caller is read by the program's receive interrupt.
std::vector<uint64_t> bytes_seen;
void receive_interrupt() {
    while (pc::inp(0x3FD) & 0x01) {
        pc::inp(0x3F8);
        bytes_seen.push_back(now_ns());
    }
    pc::outp(0x20, 0x20);
}

void input_during_waits(int samples) {
    std::printf("Input seen during a wait: the caller's byte is read by the receive interrupt (FIFO off),\n"
                "%d bytes each (goal within 1 ms):\n", samples);
    struct Wait {
        const char* name;
        void (*wait)();
    };
    const Wait waits[] = {
        {"during releases of the time slice", [] {
             pc::Regs r;
             r.ax = 0x1680;
             pc::int86(0x2F, r);
         }},
        {"during door_delay_ms", [] { door_delay_ms(5); }},
        {"during an animation's delay_ms", [] { delay_ms(5); }},
    };
    for (const Wait& w : waits) {
        int ends[2];
        ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends);
        Config c = real_config();
        c.com[0].kind = pc::host::LineKind::Descriptor;
        c.com[0].descriptor = ends[1];
        pc::host::power_on(c);
        door_state = DoorState{};
        door_kit_reset_for_tests();
        pc::setvect(0x0C, receive_interrupt);
        pc::outp(0x3FB, 0x80);
        pc::outp(0x3F8, 1);  // 115,200 bit/s
        pc::outp(0x3F9, 0);
        pc::outp(0x3FB, 0x03);
        pc::outp(0x3F9, 0x01);
        pc::outp(0x3FC, 0x0B);
        pc::outp(0x21, pc::inp(0x21) & ~0x10);
        // The sender's stamps, in memory both processes share.
        auto* stamps = static_cast<uint64_t*>(::mmap(nullptr, sizeof(uint64_t) * static_cast<std::size_t>(samples),
                                                     PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
        pid_t sender = ::fork();
        if (sender == 0) {
            for (int i = 0; i < samples; ++i) {
                ::usleep(static_cast<useconds_t>(3000 + (i * 7919) % 9000));
                stamps[i] = now_ns();
                ssize_t n = ::write(ends[0], "k", 1);
                (void)n;
            }
            ::_exit(0);
        }
        bytes_seen.clear();
        uint64_t until = now_ns() + static_cast<uint64_t>(samples) * 15'000'000ULL + 2'000'000'000ULL;
        while (static_cast<int>(bytes_seen.size()) < samples && now_ns() < until) w.wait();
        std::vector<uint64_t> seen = bytes_seen;
        ::waitpid(sender, nullptr, 0);
        pc::host::power_off();
        ::close(ends[0]);
        std::vector<double> ms;
        for (std::size_t i = 0; i < seen.size(); ++i)
            ms.push_back(static_cast<double>(seen[i] - stamps[i]) / 1e6);
        ::munmap(stamps, sizeof(uint64_t) * static_cast<std::size_t>(samples));
        Stats s = stats(ms);
        std::printf("  %-44s median %.3f ms, 99%% %.3f ms (%zu of %d)\n", w.name, s.median, s.p99, ms.size(),
                    samples);
    }
}

void call_cost() {
    for (auto kind : {pc::host::ClockKind::Real, pc::host::ClockKind::Virtual}) {
        Config c = real_config();
        c.clock = kind;
        c.com[0].kind = pc::host::LineKind::Memory;
        pc::host::power_on(c);
        const long n = 10'000'000;
        volatile uint8_t sink = 0;
        uint64_t t0 = now_ns();
        for (long i = 0; i < n; ++i) sink = static_cast<uint8_t>(sink + pc::inp(0x3FF));
        double ns = static_cast<double>(now_ns() - t0) / n;
        std::printf("machine call (UART scratch register read), %s clock: %.3f us\n",
                    kind == pc::host::ClockKind::Real ? "real" : "virtual", ns / 1000);
        pc::host::power_off();
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    ::signal(SIGPIPE, SIG_IGN);
    // "quick" for a short run: fewer keys and samples, shorter measurements. Any other words
    // name the parts to run (calls, echo, waiting, delays, cts, pause, input, doors,
    // lines); none: all.
    bool quick = false;
    std::vector<std::string> parts;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "quick") == 0) quick = true;
        else parts.emplace_back(argv[i]);
    }
    auto wanted = [&](const char* part) {
        return parts.empty() || std::find(parts.begin(), parts.end(), part) != parts.end();
    };
    std::printf("Quillo and the stand-in PC: speed figures\n");
    if (wanted("calls")) call_cost();
    if (wanted("echo")) key_echo(quick ? 100 : 1000);
    if (wanted("waiting")) waiting_costs(quick ? 2 : 5);
    if (wanted("delays")) {
        delays();
        door_exit_delay(quick ? 1 : 3);
    }
    if (wanted("cts")) {
        held_by_cts();
        door_held_by_cts(quick ? 2 : 3);
    }
    if (wanted("pause")) pause_animations(quick ? 2 : 5);
    if (wanted("input")) input_during_waits(quick ? 50 : 200);
    if (wanted("doors")) many_doors(50, quick ? 3 : 10);
    if (!quick && wanted("lines")) line_kind_figures();
    return 0;
}
