// The built door for one remote caller, as a board on Linux runs it: a door directory with
// quillo.cfg and DOOR.SYS for COM1, and COM1 on a line whose far end the test holds, a socket
// (QUILLO_COM1=fd:N) or a terminal (QUILLO_COM1=stdio on a pty that is the door's controlling
// terminal). Nobody sits at the sysop's console. Every wait has a timeout; a door still running
// when the DoorOnALine goes away is killed.
#pragma once
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/built_program.h"

namespace door_test {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

inline sockaddr_in loopback(uint16_t port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    return a;
}

// A loopback port nobody listens on just now.
inline uint16_t free_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t size = sizeof a;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0)
        a.sin_port = 0;  // the test then fails to connect, and says so
    ::close(fd);
    return ntohs(a.sin_port);
}

inline void write_bytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

inline std::string read_bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// A DOOR.SYS of 36 lines for a caller on COM1 at 38400 bit/s with an ANSI terminal (or one
// without ANSI).
inline std::string door_sys(const std::string& alias, bool ansi = true) {
    std::vector<std::string> lines(36, "0");
    lines[0] = "COM1:";
    lines[1] = "38400";
    lines[9] = "Jane Caller";
    lines[18] = "30";
    lines[19] = ansi ? "GR" : "NG";
    lines[35] = alias;
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A door directory: quillo.cfg (the closing banner on or off), its drop-file directory BBS\ and
// quillo.dat. The entry's temporary file goes into the door directory too (TMP=C:\), so that
// anything an entry leaves behind is found beside the message.
class DoorDirectory {
public:
    DoorDirectory() {
        char pattern[] = "/tmp/quillo-door-XXXXXX";
        if (::mkdtemp(pattern) != nullptr) path = pattern;
        std::filesystem::create_directories(path / "BBS");
        banner(false);
    }
    ~DoorDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    void banner(bool on) {
        write_bytes(path / "quillo.cfg", std::string("GAP\r\nC:\\BBS\r\nQuillo Test Board\r\nThe Sysop\r\n\r\n") +
                                             (on ? "1" : "0") + "\r\n");
    }
    // The names in the door directory other than the door's own files.
    std::vector<std::string> left_behind() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            const std::string name = entry.path().filename().string();
            if (name != "quillo.cfg" && name != "quillo.dat" && name != "BBS" && name != "door.log")
                names.push_back(name);
        }
        return names;
    }
    std::filesystem::path path;
};

enum class LineKind { Socket, Terminal };

class DoorOnALine {
public:
    // Starts the door in dir for a caller named alias, on a line of the given kind, with the
    // line's options (",wrap=none") after its setting.
    DoorOnALine(const DoorDirectory& dir, LineKind kind, const std::string& alias = "Jane",
                bool fossil = false, const std::string& log_name = "door.log",
                const std::string& line_options = "", bool ansi = true)
        : kind_(kind) {
        // Written beside and renamed into place, so that a door of another node that is just
        // reading it never sees it half written.
        const std::filesystem::path drop = dir.path / "BBS" / "DOOR.SYS";
        write_bytes(drop.string() + "." + log_name, door_sys(alias, ansi));
        std::filesystem::rename(drop.string() + "." + log_name, drop);
        const std::string log = (dir.path / log_name).string();
        const std::string root = dir.path.string();
        int door_end = -1;
        if (kind == LineKind::Socket) {
            int ends[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return;
            caller_ = ends[0];
            door_end = ends[1];
        } else {
            if (::openpty(&caller_, &door_end, nullptr, nullptr, nullptr) != 0) return;
            ::fcntl(caller_, F_SETFD, FD_CLOEXEC);
            ::tcgetattr(caller_, &terminal_before_);
        }
        const std::string line =
            (kind == LineKind::Socket ? "fd:" + std::to_string(door_end) : "stdio") + line_options;
        pid_ = ::fork();
        if (pid_ == 0) {
            if (kind == LineKind::Socket) {
                ::fcntl(door_end, F_SETFD, 0);   // the door inherits this end, as from a board
                int none = ::open("/dev/null", O_RDONLY);
                ::dup2(none, 0);
                int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
                ::dup2(out, 1);
                ::dup2(out, 2);
            } else {
                ::setsid();
                ::ioctl(door_end, TIOCSCTTY, 0);
                ::dup2(door_end, 0);
                ::dup2(door_end, 1);
                int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
                ::dup2(out, 2);
                ::close(door_end);
            }
            if (::chdir(root.c_str()) != 0) ::_exit(126);
            ::setenv("QUILLO_COM1", line.c_str(), 1);
            ::setenv("QUILLO_FOSSIL", fossil ? "1" : "0", 1);
            ::setenv("QUILLO_CONSOLE", "none", 1);
            ::setenv("QUILLO_DRIVE_C", root.c_str(), 1);
            ::setenv("TMP", "C:\\", 1);
            test_support::exec_program(QUILLO_PROGRAM, {"quillo.cfg"});
        }
        ::close(door_end);
    }
    ~DoorOnALine() {
        if (pid_ > 0 && exit_status_ < 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (caller_ >= 0) ::close(caller_);
    }
    DoorOnALine(const DoorOnALine&) = delete;
    DoorOnALine& operator=(const DoorOnALine&) = delete;

    bool started() const { return pid_ > 0 && caller_ >= 0; }
    pid_t pid() const { return pid_; }
    int caller() const { return caller_; }
    const std::string& received() const { return received_; }

    // The caller types bytes.
    bool send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = kind_ == LineKind::Socket
                                  ? ::send(caller_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL)
                                  : ::write(caller_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Reads what the door sends until done(received) holds, the line closes or the time is up.
    template <typename Done>
    bool receive_until(Done done, milliseconds timeout = milliseconds(20000)) {
        const auto end = Clock::now() + timeout;
        while (!done(received_)) {
            const auto left = std::chrono::duration_cast<milliseconds>(end - Clock::now());
            if (left.count() <= 0 || caller_ < 0) return false;
            pollfd p{caller_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buffer[4096];
            const ssize_t n = ::read(caller_, buffer, sizeof buffer);
            if (n <= 0) return done(received_);
            received_.append(buffer, static_cast<std::size_t>(n));
        }
        return true;
    }
    bool receive_text(const std::string& text, milliseconds timeout = milliseconds(20000)) {
        return receive_until([&](const std::string& r) { return has(r, text); }, timeout);
    }
    // Whatever comes within the time, to keep a terminal's output from filling up.
    void drain(milliseconds time) {
        receive_until([](const std::string&) { return false; }, time);
    }

    // The caller's end of the line goes away: the socket is closed, the terminal hung up.
    void hang_up() {
        if (caller_ >= 0) ::close(caller_);
        caller_ = -1;
    }

    // The door's exit code, 128 + a signal that ended it, or -1 when it still runs after the
    // timeout. What it sends meanwhile is read, so that it never waits on a full line.
    int wait_exit(milliseconds timeout = milliseconds(20000)) {
        const auto end = Clock::now() + timeout;
        while (Clock::now() < end) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return exit_status_;
            }
            if (caller_ >= 0) drain(milliseconds(10));
            else ::usleep(10000);
        }
        return -1;
    }

    // The terminal's modes as the door found them and as they are now (Terminal lines).
    const termios& terminal_before() const { return terminal_before_; }
    bool terminal_now(termios& now) const { return caller_ >= 0 && ::tcgetattr(caller_, &now) == 0; }

private:
    LineKind kind_;
    int caller_ = -1;
    pid_t pid_ = -1;
    int exit_status_ = -1;
    std::string received_;
    termios terminal_before_{};
};

// The modes a program changes when it makes a terminal raw, compared field by field.
inline bool same_modes(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_lflag == b.c_lflag &&
           a.c_cflag == b.c_cflag && a.c_cc[VMIN] == b.c_cc[VMIN] && a.c_cc[VTIME] == b.c_cc[VTIME];
}

}  // namespace door_test
