// Speed figures of the built door on each kind of caller's line: a key's echo in message entry,
// the door's CPU while it waits at the question, and what a 64 KB message costs on the way to
// the caller (bytes on the wire and time), with telnet and UTF-8 translation where the line
// has them. The caller is this program, on the far end of the line.
#include <arpa/inet.h>
#include <fcntl.h>
#include <libtelnet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/door_directory.h"
#include "bench/line_kinds_bench.h"
#include "bench/process_clock.h"
#include "pc/host/lines/host_line.h"

std::string long_message() {
    std::string text = "Jane\r\n";
    const std::string line = "\xC9\xCD\xCD\xBB Quillo line figures \xB0\xB1\xB2\xDB text text text text \xC8\xCD\xBC\r\n";
    while (text.size() + line.size() < 65536) text += line;
    return text + "/S\r\n";
}

// The same size in rows of 200 characters, each wrapped by the line at the caller's screen edge.
std::string wide_message() {
    std::string text = "Jane\r\n";
    std::string line;
    while (line.size() < 200) line += "\xC4\xCD wide rows for the edge \xB0\xB1\xB2\xDB ";
    line = line.substr(0, 200) + "\r\n";
    while (text.size() + line.size() < 65536) text += line;
    return text + "/S\r\n";
}

namespace {

sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

uint16_t free_port() {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t size = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        a.sin_port = 0;
    close(fd);
    return ntohs(a.sin_port);
}

// The caller's end: the door's data (telnet taken off where the line speaks it).
class Caller {
public:
    Caller(int fd, bool telnet) : fd_(fd) {
        static const telnet_telopt_t options[] = {
            {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
            {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
            {-1, 0, 0},
        };
        if (telnet) telnet_ = telnet_init(options, &Caller::on_event, 0, this);
    }
    ~Caller() {
        if (telnet_) telnet_free(telnet_);
        close(fd_);
    }
    void send(const std::string& keys) {
        if (telnet_) telnet_send(telnet_, keys.data(), keys.size());
        else put(keys.data(), keys.size());
    }
    // Reads until the door's data holds text from `from` on, or the time is up.
    bool wait_for(const std::string& text, std::size_t from, int timeout_ms = 20000) {
        uint64_t end = now_ns() + static_cast<uint64_t>(timeout_ms) * 1'000'000;
        while (data_.find(text, from) == std::string::npos) {
            uint64_t now = now_ns();
            if (now >= end) return false;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>((end - now) / 1'000'000) + 1) <= 0) continue;
            char buffer[65536];
            ssize_t n = read(fd_, buffer, sizeof buffer);
            if (n <= 0) return false;
            wire_bytes_ += static_cast<std::size_t>(n);
            if (telnet_) telnet_recv(telnet_, buffer, static_cast<std::size_t>(n));
            else data_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    const std::string& data() const { return data_; }
    std::size_t wire_bytes() const { return wire_bytes_; }

private:
    static void on_event(telnet_t*, telnet_event_t* event, void* self) {
        auto* caller = static_cast<Caller*>(self);
        if (event->type == TELNET_EV_DATA) caller->data_.append(event->data.buffer, event->data.size);
        if (event->type == TELNET_EV_SEND) caller->put(event->data.buffer, event->data.size);
    }
    void put(const char* bytes, std::size_t size) {
        while (size > 0) {
            ssize_t n = write(fd_, bytes, size);
            if (n <= 0) return;
            bytes += n;
            size -= static_cast<std::size_t>(n);
        }
    }
    int fd_;
    telnet_t* telnet_ = nullptr;
    std::string data_;
    std::size_t wire_bytes_ = 0;
};

struct Kind {
    const char* name;
    const char* setting;  // "fd", "stdio", "tcp-listen", "tcp-connect" or "serial", then options
    const char* options;
    bool telnet;
    bool utf8;
    bool fossil = false;
};

const Kind KINDS[] = {
    {"fd:N (raw socket, for comparison)", "fd", "", false, false},
    {"fd:N through the FOSSIL", "fd", "", false, false, true},
    {"stdio (a socket on 0 and 1)", "stdio", "", false, false},
    {"fd:N,telnet", "fd", ",telnet", true, false},
    {"tcp-listen (telnet)", "tcp-listen", "", true, false},
    {"tcp-listen,utf8 (telnet)", "tcp-listen", ",utf8", true, true},
    {"tcp-connect (telnet)", "tcp-connect", "", true, false},
    {"serial (pseudo-terminal)", "serial", "", false, false},
    {"serial,utf8 (pseudo-terminal)", "serial", ",utf8", false, true},
};

constexpr int KEYS = 1000;

enum class Message { None, Short, Wide };

void run(const Kind& kind, const std::filesystem::path& dir, Message message) {
    const bool with_message = message != Message::None;
    std::filesystem::remove(dir / "quillo.dat");
    if (with_message) bench::write_file(dir / "quillo.dat", message == Message::Wide ? wide_message() : long_message());

    std::string setting = kind.setting;
    int caller_fd = -1, door_fd = -1, listener = -1, slave = -1;
    uint16_t port = 0;
    std::string kind_name = kind.setting;
    if (kind_name == "fd" || kind_name == "stdio") {
        int ends[2];
        socketpair(AF_UNIX, SOCK_STREAM, 0, ends);
        caller_fd = ends[0];
        door_fd = ends[1];
        setting = kind_name == "stdio" ? "stdio" : "fd:" + std::to_string(door_fd);
    } else if (kind_name == "tcp-listen") {
        port = free_port();
        setting = "tcp-listen:" + std::to_string(port);
    } else if (kind_name == "tcp-connect") {
        listener = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(0);
        if (bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || listen(listener, 1) != 0) {
            std::printf("  %-34s cannot listen for the door\n", kind.name);
            close(listener);
            return;
        }
        socklen_t size = sizeof a;
        getsockname(listener, reinterpret_cast<sockaddr*>(&a), &size);
        setting = "tcp-connect:127.0.0.1:" + std::to_string(ntohs(a.sin_port));
    } else {
        // The slave stays open here too: a master reads nothing but EIO while no slave is.
        openpty(&caller_fd, &slave, nullptr, nullptr, nullptr);
        setting = std::string("serial:") + ttyname(slave);
    }
    // The caller's terminal here answers no question: a wrap that waits, set, keeps the line
    // adding its line ends (and the door from waiting for an answer).
    setting += std::string(kind.options) + ",wrap=deferred";

    uint64_t started = now_ns();
    pid_t door = fork();
    if (door == 0) {
        if (caller_fd >= 0) close(caller_fd);
        if (listener >= 0) close(listener);
        if (slave >= 0) close(slave);
        int none = open("/dev/null", O_RDWR);
        dup2(kind_name == "stdio" ? door_fd : none, 0);
        dup2(kind_name == "stdio" ? door_fd : none, 1);
        dup2(none, 2);
        if (chdir(dir.c_str()) != 0) _exit(126);
        setenv("QUILLO_COM1", setting.c_str(), 1);
        setenv("QUILLO_CONSOLE", "none", 1);
        setenv("QUILLO_FOSSIL", kind.fossil ? "1" : "0", 1);
        setenv("QUILLO_DRIVE_C", dir.c_str(), 1);
        setenv("TMP", "C:\\", 1);
        execl(QUILLO_PROGRAM, "quillo", "quillo.cfg", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (door_fd >= 0) close(door_fd);
    if (kind_name == "tcp-listen") {
        for (int i = 0; i < 500 && caller_fd < 0; ++i) {
            int fd = socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in a = loopback(port);
            if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) caller_fd = fd;
            else close(fd), usleep(10000);
        }
    } else if (kind_name == "tcp-connect") {
        caller_fd = accept(listener, nullptr, nullptr);
        close(listener);
    }
    if (caller_fd >= 0 && kind_name.rfind("tcp", 0) == 0) {
        int on = 1;
        setsockopt(caller_fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    }
    {
        Caller caller(caller_fd, kind.telnet);
        const std::string question = "Would you like to post a message?";
        if (!caller.wait_for(question, 0)) {
            std::printf("  %-34s the door did not reach the question\n", kind.name);
        } else if (with_message) {
            double ms = static_cast<double>(now_ns() - started) / 1e6;
            std::printf("  %-34s 64 KB message%s: %zu bytes on the wire (%zu of the door's), start to question %.1f ms\n",
                        kind.name, message == Message::Wide ? " (200-column rows)" : "", caller.wire_bytes(),
                        caller.data().size(), ms);
        } else {
            // Idle at the question.
            usleep(200000);
            uint64_t cpu0 = cpu_ns(door), t0 = now_ns();
            usleep(3'000'000);
            double idle = 100.0 * static_cast<double>(cpu_ns(door) - cpu0) / static_cast<double>(now_ns() - t0);
            // Key to echo in message entry: a letter, then Backspace to keep the line short.
            caller.send("Y");
            caller.wait_for("Abort your message.", 0);
            std::vector<double> ms;
            for (int i = 0; i < KEYS; ++i) {
                std::size_t from = caller.data().size();
                uint64_t t = now_ns();
                caller.send("a");
                if (!caller.wait_for("a", from, 5000)) break;
                ms.push_back(static_cast<double>(now_ns() - t) / 1e6);
                from = caller.data().size();
                caller.send("\b");
                if (!caller.wait_for("\b \b", from, 5000)) break;
            }
            std::sort(ms.begin(), ms.end());
            if (ms.empty()) {
                std::printf("  %-34s idle at the question %.3f%% of a core; no echo\n", kind.name, idle);
            } else {
                std::printf("  %-34s idle at the question %.3f%% of a core; key to echo median %.3f ms, "
                            "99%% %.3f ms (%zu keys)\n",
                            kind.name, idle, ms[ms.size() / 2], ms[ms.size() * 99 / 100], ms.size());
            }
        }
        kill(door, SIGTERM);
    }
    waitpid(door, nullptr, 0);
    if (slave >= 0) close(slave);
}

// What a byte costs the line itself on its way to the caller, column tracking included.
void line_cost_per_byte(const char* name, const std::string& text, bool telnet, bool utf8) {
    pc::host::MemoryHostLine line;
    if (telnet || utf8) line.set_translation(telnet, utf8);
    line.set_screen(pc::host::WrapRule::Deferred, 0, false);  // the line ends added where needed
    line.take_received();
    constexpr std::size_t TOTAL = 16u << 20;
    std::size_t sent = 0, wire = 0;
    const uint64_t t0 = now_ns();
    while (sent < TOTAL) {
        for (char c : text) line.transmit(static_cast<uint8_t>(c));
        sent += text.size();
        wire += line.take_received().size();
    }
    const double ns = static_cast<double>(now_ns() - t0) / static_cast<double>(sent);
    std::printf("  %-34s %.2f ns a byte, %.3f wire bytes a byte\n", name, ns,
                static_cast<double>(wire) / static_cast<double>(sent));
}

}  // namespace

void line_kind_figures() {
    {
        const std::string rows = long_message(), wide = wide_message();
        std::printf("The caller's line in-process, 16 MB of a message's rows (column tracking on):\n");
        line_cost_per_byte("plain, rows shorter than 80", rows, false, false);
        line_cost_per_byte("plain, rows of 200", wide, false, false);
        line_cost_per_byte("telnet, rows of 200", wide, true, false);
        line_cost_per_byte("telnet and UTF-8, rows of 200", wide, true, true);
    }
    char pattern[] = "/tmp/quillo-line-bench-XXXXXX";
    if (!mkdtemp(pattern)) return;
    std::filesystem::path dir = pattern;
    bench::write_door_directory(dir, 38400);
    std::printf("The built door on each line kind (UART at 38,400 bit/s; headless; a key comes by the\n"
                "FIFO's character time-out, four character times = 1.04 ms):\n");
    for (const Kind& kind : KINDS) run(kind, dir, Message::None);
    std::printf("A 64 KB message to the caller, the line following the caller's column (rows shorter\n"
                "than the screen, then rows of 200 that the line wraps at column 80):\n");
    for (const Kind& kind : KINDS) run(kind, dir, Message::Short);
    for (const Kind& kind : KINDS) run(kind, dir, Message::Wide);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
