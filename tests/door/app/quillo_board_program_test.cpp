// The built door under each board, started the way that board starts it: through the shipped
// per-node wrapper (quillo-node, installed beside quillo), one quillo.cfg naming D:\ for every
// node, the board's own drop file in the node's directory, and the caller's line as the board
// hands it over: a terminal or a socket on the standard streams, a socket named in DOOR32.SYS,
// or a connection the door makes back to a port the board listens on. The test is the board
// and the caller; each visit posts a message whose author is the drop file's handle.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <libtelnet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/built_program.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void write_bytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary);
    out << bytes;
}

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string dos_lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// DOOR.SYS as the boards write it (52 lines), a caller on COM1: real name on line 10, handle
// on line 36.
std::string door_sys(const std::string& handle) {
    std::vector<std::string> lines(52, "0");
    lines[0] = "COM1:";
    lines[1] = "38400";
    lines[3] = "1";
    lines[9] = "Ann Caller";
    lines[14] = "110";
    lines[18] = "45";
    lines[19] = "GR";
    lines[35] = handle;
    return dos_lines(lines);
}

// The common 11-line DOOR32.SYS for a telnet caller on socket handle `handle`.
std::string door32_sys(int handle, const std::string& handle_name) {
    return dos_lines({"2", std::to_string(handle), "38400", "The Board 1.0", "17", "Ann Caller",
                      handle_name, "110", "45", "1", "1"});
}

// CHAIN.TXT: handle on line 2, real name on line 3, seconds left on line 16.
std::string chain_txt(const std::string& handle) {
    std::vector<std::string> lines(31, "0");
    lines[1] = handle;
    lines[2] = "Ann Caller";
    lines[10] = "110";
    lines[13] = "1";
    lines[15] = "2700";
    lines[19] = "38400";
    lines[20] = "1";
    return dos_lines(lines);
}

// DORINFO1.DEF (and a node's DORINFOn.DEF): first and last name on lines 7 and 8, the author.
std::string dorinfo_def(const std::string& first_name) {
    return dos_lines({"The Board", "SAM", "SYSOP", "COM1", "38400 BAUD,N,8,1", "0", first_name,
                      "CALLER", "Springfield", "1", "110", "45", "-1"});
}

// The caller at the far end of the line: raw bytes, or a telnet client agreeing to what the
// door offers. What the door sent is kept as it arrived, telnet removed.
class Caller {
public:
    Caller(int fd, bool telnet) : fd_(fd) {
        static const telnet_telopt_t OPTIONS[] = {
            {TELNET_TELOPT_ECHO, TELNET_WONT, TELNET_DO},
            {TELNET_TELOPT_SGA, TELNET_WILL, TELNET_DO},
            {TELNET_TELOPT_BINARY, TELNET_WILL, TELNET_DO},
            {-1, 0, 0},
        };
        if (telnet) telnet_ = telnet_init(OPTIONS, &Caller::on_event, 0, this);
    }
    ~Caller() {
        if (telnet_) telnet_free(telnet_);
        if (fd_ >= 0) ::close(fd_);
    }
    Caller(const Caller&) = delete;
    Caller& operator=(const Caller&) = delete;

    void type(const std::string& keys) {
        if (telnet_) telnet_send(telnet_, keys.data(), keys.size());
        else write_all(keys.data(), keys.size());
    }
    // Reads until text has come (counted from the last mark, colour sequences left out), the
    // line closes or time is up.
    bool wait_for(const std::string& text) {
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (!has(shown(), text)) {
            if (Clock::now() >= end || !pump(50)) return has(shown(), text);
        }
        return true;
    }
    // What came since the mark, without its escape sequences.
    std::string shown() const {
        std::string text;
        for (std::size_t i = mark_; i < received_.size(); ++i) {
            if (received_[i] != '\x1b') {
                text += received_[i];
                continue;
            }
            if (i + 1 < received_.size() && received_[i + 1] == '[') ++i;
            while (i + 1 < received_.size() && !std::isalpha(static_cast<unsigned char>(received_[i + 1]))) ++i;
            ++i;  // the final letter
        }
        return text;
    }
    void mark() { mark_ = received_.size(); }
    bool pump(int wait_ms) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, wait_ms) <= 0) return true;
        char buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n <= 0) return false;
        if (telnet_) telnet_recv(telnet_, buffer, static_cast<std::size_t>(n));
        else received_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    const std::string& received() const { return received_; }
    std::size_t iac_bytes() const { return iac_; }

private:
    static void on_event(telnet_t*, telnet_event_t* event, void* self) {
        auto* caller = static_cast<Caller*>(self);
        if (event->type == TELNET_EV_DATA) caller->received_.append(event->data.buffer, event->data.size);
        if (event->type == TELNET_EV_SEND) caller->write_all(event->data.buffer, event->data.size);
        if (event->type == TELNET_EV_WILL || event->type == TELNET_EV_DO) ++caller->iac_;
    }
    void write_all(const char* bytes, std::size_t size) {
        while (size > 0) {
            const ssize_t n = ::send(fd_, bytes, size, MSG_NOSIGNAL);
            const ssize_t m = n < 0 && errno == ENOTSOCK ? ::write(fd_, bytes, size) : n;
            if (m <= 0) return;
            bytes += m;
            size -= static_cast<std::size_t>(m);
        }
    }

    int fd_;
    telnet_t* telnet_ = nullptr;
    std::string received_;
    std::size_t mark_ = 0;
    std::size_t iac_ = 0;
};

// How the board hands the line over on the door's standard streams.
enum class Streams { Pty, Socket, Nothing };

// One board's installation: bin/ as cmake --install leaves it (quillo and the quillo-node
// wrapper, with quillo.cfg written there by nrvsetup), and the board's node directories.
class Board {
public:
    explicit Board(const std::string& keyword, bool banner = false) {
        char pattern[] = "/tmp/quillo-board-XXXXXX";
        if (::mkdtemp(pattern) != nullptr) root = pattern;
        bin = root / "bin";
        fs::create_directories(bin);
        test_support::place_program(QUILLO_PROGRAM, (bin / "quillo").string());
        fs::copy_file(QUILLO_NODE_SCRIPT, bin / "quillo-node");
        ::chmod((bin / "quillo-node").c_str(), 0755);
        write_bytes(bin / "quillo.cfg", keyword + "\r\nD:\\\r\nThe Board\r\nSam Sysop\r\n\r\n" +
                                            (banner ? "1" : "0") + "\r\n");
    }
    ~Board() {
        if (pid > 0 && status < 0) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
    fs::path node(const std::string& name) const {
        fs::create_directories(root / name);
        return root / name;
    }

    // Runs the wrapper (or the board's own door command, `command`) as the board does; the
    // child keeps `inherited` open (a socket named in the drop file, or the board's own) and
    // has `env` set. Returns the caller's end of the standard streams, or -1.
    int start(const std::vector<std::string>& args, Streams streams, int inherited = -1,
              const std::string& command = "") {
        int caller = -1, door = -1;
        if (streams == Streams::Pty) {
            if (::openpty(&caller, &door, nullptr, nullptr, nullptr) != 0) return -1;
        } else if (streams == Streams::Socket) {
            int ends[2];
            if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return -1;
            caller = ends[0];
            door = ends[1];
        }
        if (caller >= 0) ::fcntl(caller, F_SETFD, FD_CLOEXEC);
        const std::string log = (root / "door.log").string();
        const std::string script = command.empty() ? (bin / "quillo-node").string() : command;
        std::vector<std::string> argv_text = {script};
        argv_text.insert(argv_text.end(), args.begin(), args.end());
        pid = ::fork();
        if (pid == 0) {
            int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            if (streams == Streams::Pty) {
                ::setsid();
                ::ioctl(door, TIOCSCTTY, 0);
            }
            if (door >= 0) {
                ::dup2(door, 0);
                ::dup2(door, 1);
            } else {
                int none = ::open("/dev/null", O_RDONLY);
                ::dup2(none, 0);
                ::dup2(out, 1);
            }
            ::dup2(out, 2);
            if (inherited >= 0) ::fcntl(inherited, F_SETFD, 0);
            for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
            if (::chdir(root.c_str()) != 0) ::_exit(126);  // the board's directory, not the door's
            std::vector<char*> argv;
            for (std::string& a : argv_text) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(script.c_str(), argv.data());
            ::_exit(127);
        }
        if (door >= 0) ::close(door);
        return caller;
    }
    // The door's exit code, 128 + the signal that ended it, or -1 on timeout; the caller's
    // output is read meanwhile so that the door never waits on a full line.
    int wait_exit(Caller* caller) {
        const auto end = Clock::now() + std::chrono::seconds(20);
        while (Clock::now() < end) {
            int raw = 0;
            if (::waitpid(pid, &raw, WNOHANG) == pid) {
                status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
                return status;
            }
            if (caller) caller->pump(10);
            else ::usleep(10000);
        }
        return -1;
    }
    std::string log() const { return read_bytes(root / "door.log"); }

    // A door command of the board's own: a shell script that execs `body`.
    std::string write_script(const std::string& name, const std::string& body) const {
        const fs::path path = root / name;
        write_bytes(path, "#!/bin/sh\n" + body + "\n");
        ::chmod(path.c_str(), 0755);
        return path.string();
    }

    fs::path root, bin;
    std::vector<std::pair<std::string, std::string>> env;
    pid_t pid = -1;
    int status = -1;
};

// A loopback port the test listens on, as a board that waits for its door to connect back.
int listen_on_loopback(uint16_t& port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 1) != 0) return -1;
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    port = ntohs(a.sin_port);
    return fd;
}

// The caller posts `text` and answers No; the message's author is `author`.
void post_and_leave(Board& board, Caller& caller, const std::string& author, const std::string& text) {
    ASSERT_TRUE(caller.wait_for("Would you like to post a message?")) << caller.received() << board.log();
    caller.type("Y");
    ASSERT_TRUE(caller.wait_for("Abort your message.")) << caller.received();
    caller.mark();
    caller.type(text + "\r");
    caller.type("/S\r");
    ASSERT_TRUE(caller.wait_for("Written by: " + author)) << caller.received();
    ASSERT_TRUE(caller.wait_for("Would you like to post a message?")) << caller.received();
    caller.type("N");
    EXPECT_EQ(board.wait_exit(&caller), 0) << board.log();
    EXPECT_EQ(read_bytes(board.bin / "quillo.dat"), author + "\r\n" + text + "\r\n/S\r\n");
}

// DOOR32.SYS as Envy writes it for every door: comm type 0 and the board's own socket on line 2.
std::string door32_sys_local(int socket, const std::string& handle_name) {
    return dos_lines({"0", std::to_string(socket), "38400", "Envy v1.0", "17", "Ann Caller",
                      handle_name, "20", "255", "1", "1"});
}

// A connected socket pair: the board's end, which the test keeps, and the end the door
// inherits (closed in the test once the door has started).
struct BoardSocket {
    BoardSocket() {
        int ends[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) return;
        board = ends[0];
        door = ends[1];
        ::fcntl(board, F_SETFD, FD_CLOEXEC);
        ::fcntl(door, F_SETFD, FD_CLOEXEC);
    }
    ~BoardSocket() {
        if (board >= 0) ::close(board);
        close_door_end();
    }
    void close_door_end() {
        if (door >= 0) ::close(door);
        door = -1;
    }
    // The door has let go of its copy: nobody holds the other end any more.
    bool door_let_go() const {
        pollfd p{board, POLLIN, 0};
        if (::poll(&p, 1, 2000) != 1) return false;
        char c;
        return ::recv(board, &c, 1, MSG_DONTWAIT) == 0;
    }
    int board = -1, door = -1;
};

}  // namespace

// ENiGMA½ (abracadabra, io: stdio): the door on a pseudo-terminal, DOOR.SYS in the node's
// drop directory, args ["{dropFileDir}", "stdio"].
TEST(BoardTest, EnigmaStdioOnAPseudoTerminal) {
    Board board("GAP");
    const fs::path node = board.node("drop/node1");
    write_bytes(node / "DOOR.SYS", door_sys("Annie"));
    Caller caller(board.start({node.string() + "/", "stdio"}, Streams::Pty), false);
    post_and_leave(board, caller, "Annie", "Hello from a terminal");
}

// ENiGMA½ (io: socket): the board listens on {srvPort}; the door connects back, raw.
TEST(BoardTest, EnigmaSocketConnectsBackToTheBoardsPort) {
    Board board("GAP");
    const fs::path node = board.node("drop/node2");
    write_bytes(node / "DOOR.SYS", door_sys("Annie"));
    uint16_t port = 0;
    const int server = listen_on_loopback(port);
    ASSERT_GE(server, 0);
    board.start({node.string(), "tcp-connect:127.0.0.1:" + std::to_string(port) + ",raw"}, Streams::Nothing);
    pollfd p{server, POLLIN, 0};
    ASSERT_EQ(::poll(&p, 1, 20000), 1) << "the door did not connect back\n" << board.log();
    Caller caller(::accept4(server, nullptr, nullptr, SOCK_CLOEXEC), false);
    ::close(server);
    post_and_leave(board, caller, "Annie", "Hello over the board's port");
}

// Synchronet (I/O Method Standard, DOOR32.SYS): the caller on the standard streams; the handle
// that DOOR32.SYS names is not the door's, and the "stdio" line given to the wrapper wins.
TEST(BoardTest, SynchronetStandardStreamsWithDoor32) {
    Board board("DOOR32");
    const fs::path node = board.node("node1");
    write_bytes(node / "DOOR32.SYS", door32_sys(987654, "Annie"));
    Caller caller(board.start({node.string(), "stdio"}, Streams::Socket), false);
    post_and_leave(board, caller, "Annie", "Hello on standard streams");
}

// Synchronet (I/O Method Socket) and Mystic: DOOR32.SYS names the telnet socket the door
// inherits; no line is given, so the drop file's handle is COM1, speaking telnet.
struct Door32Board {
    const char* name;
    const char* node_dir;   // where the board writes the drop file
    const char* file_name;  // and in which case
};

// Shown in test listings and failure messages instead of the bytes of the case.
void PrintTo(const Door32Board& c, std::ostream* os) { *os << c.name; }
const Door32Board DOOR32_BOARDS[] = {
    {"Synchronet", "node1", "DOOR32.SYS"},
    {"Mystic", "temp1", "door32.sys"},
    {"Magicka", "node1", "door32.sys"},  // doors.ini stdio = false
};

class Door32BoardTest : public ::testing::TestWithParam<Door32Board> {};

TEST_P(Door32BoardTest, TheDropFilesSocketHandleIsTheLine) {
    const Door32Board& c = GetParam();
    Board board("DOOR32");
    const fs::path node = board.node(c.node_dir);
    int ends[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
    ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    ::fcntl(ends[1], F_SETFD, FD_CLOEXEC);
    write_bytes(node / c.file_name, door32_sys(ends[1], "Annie"));
    board.start({node.string()}, Streams::Nothing, ends[1]);
    ::close(ends[1]);
    Caller caller(ends[0], true);
    post_and_leave(board, caller, "Annie", "Hello over telnet");
    EXPECT_GT(caller.iac_bytes(), 0u) << "the door offered no telnet options";
}

INSTANTIATE_TEST_SUITE_P(Boards, Door32BoardTest, ::testing::ValuesIn(DOOR32_BOARDS),
                         [](const auto& test) { return std::string(test.param.name); });

// WWIV: CHAIN.TXT, the caller on a terminal on the standard streams.
TEST(BoardTest, WwivChainTxtOnAPseudoTerminal) {
    Board board("WWIV");
    const fs::path node = board.node("temp1");
    write_bytes(node / "chain.txt", chain_txt("Annie"));
    Caller caller(board.start({node.string(), "stdio"}, Streams::Pty), false);
    post_and_leave(board, caller, "Annie", "Hello from a chain");
}

// One quillo.cfg for every node: the wrapper maps each node's directory to D:, so the second
// node's caller, with a drop file of his own, sees the first one's message and replaces it.
TEST(BoardTest, EachNodeReadsItsOwnDropFileThroughOneConfiguration) {
    Board board("GAP");
    const fs::path node1 = board.node("node1");
    const fs::path node2 = board.node("node2");
    write_bytes(node1 / "DOOR.SYS", door_sys("Annie"));
    write_bytes(node2 / "DOOR.SYS", door_sys("Bob"));
    {
        Caller caller(board.start({node1.string(), "stdio"}, Streams::Socket), false);
        post_and_leave(board, caller, "Annie", "First on node 1");
    }
    board.status = -1;
    Caller caller(board.start({node2.string(), "stdio"}, Streams::Socket), false);
    ASSERT_TRUE(caller.wait_for("Written by: Annie")) << caller.received() << board.log();
    post_and_leave(board, caller, "Bob", "Then node 2");
}

// The wrapper execs the door: the board's SIGHUP reaches the door itself, which ends the visit
// as the caller gone (exit code 0), not a shell that dies of it and leaves the door behind.
TEST(BoardTest, TheBoardsHangUpSignalReachesTheDoor) {
    Board board("GAP");
    const fs::path node = board.node("node1");
    write_bytes(node / "DOOR.SYS", door_sys("Annie"));
    Caller caller(board.start({node.string(), "stdio"}, Streams::Socket), false);
    ASSERT_TRUE(caller.wait_for("Would you like to post a message?")) << caller.received() << board.log();
    ASSERT_EQ(::kill(board.pid, SIGHUP), 0);
    EXPECT_EQ(board.wait_exit(&caller), 0) << board.log();
}

// The closing banner waits for the caller's key before the door ends; line 6 "0" (the other
// tests) leaves it out.
TEST(BoardTest, TheClosingBannerWaitsForAKey) {
    Board board("GAP", true);
    const fs::path node = board.node("node1");
    write_bytes(node / "DOOR.SYS", door_sys("Annie"));
    Caller caller(board.start({node.string(), "stdio"}, Streams::Socket), false);
    ASSERT_TRUE(caller.wait_for("Would you like to post a message?")) << caller.received() << board.log();
    caller.type("N");
    const auto asked = Clock::now();
    while (Clock::now() - asked < std::chrono::seconds(3)) caller.pump(50);
    int raw = 0;
    EXPECT_EQ(::waitpid(board.pid, &raw, WNOHANG), 0) << "the door ended without waiting\n" << caller.received();
    caller.type(" ");
    EXPECT_EQ(board.wait_exit(&caller), 0) << board.log();
}

// ENiGMA½ with dropFileType DORINFO writes DORINFO<node>.DEF: the node's own file is read, by
// the number -n gives ({node}) or as the one such file in the node's directory.
TEST(BoardTest, EnigmaDorinfoOnNodeTwo) {
    const std::vector<std::vector<std::string>> option_sets = {{"-n", "2"}, {}};
    for (const std::vector<std::string>& options : option_sets) {
        Board board("RBBS");
        const fs::path node = board.node("drop/node2");
        write_bytes(node / "DORINFO2.DEF", dorinfo_def("ANN"));
        // Another node's file beside it is never taken, and with a number not looked at.
        if (!options.empty()) write_bytes(node / "DORINFO3.DEF", dorinfo_def("BOB"));
        std::vector<std::string> args = options;
        args.insert(args.end(), {node.string() + "/", "stdio"});
        Caller caller(board.start(args, Streams::Pty), false);
        post_and_leave(board, caller, "ANN CALLER", "Hello from node 2");
    }
}

// A node number that is no number is the wrapper's one line, before the door starts.
TEST(BoardTest, ANodeNumberThatIsNoNumberIsOneLine) {
    Board board("RBBS");
    const fs::path node = board.node("node2");
    board.start({"-n", "two", node.string(), "stdio"}, Streams::Nothing);
    EXPECT_EQ(board.wait_exit(nullptr), 2);
    EXPECT_EQ(board.log(), "quillo-node: -n needs the node's number\n");
}

// A bad node directory is the wrapper's one line and exit code 1, before the door starts.
TEST(BoardTest, AMissingNodeDirectoryIsOneLine) {
    Board board("GAP");
    board.start({(board.root / "no-such-node").string(), "stdio"}, Streams::Nothing);
    EXPECT_EQ(board.wait_exit(nullptr), 1);
    EXPECT_EQ(board.log(), "quillo-node: no such node directory: " + (board.root / "no-such-node").string() + "\n");
}

// DOOR32.SYS naming a socket the door did not inherit: one line, exit code 1, nothing drawn.
TEST(BoardTest, ADoor32HandleTheDoorDoesNotHaveIsOneLine) {
    Board board("DOOR32");
    const fs::path node = board.node("node1");
    write_bytes(node / "DOOR32.SYS", door32_sys(987654, "Annie"));
    board.start({node.string()}, Streams::Nothing);
    EXPECT_EQ(board.wait_exit(nullptr), 1);
    EXPECT_TRUE(has(board.log(), "ERROR: The drop file names socket handle 987654, which is not open!"))
        << board.log();
}

// Envy: data/doors.toml runs the door's script with the node number as its only argument, on a
// raw pseudo-terminal; the drop files, in lower case, are in <temp path>/<node> under Envy's
// directory. Its DOOR32.SYS says comm type 0 ("local") whatever the line, with the board's own
// socket, which the door inherits: the "stdio" line the script gives wins, and the door does
// not keep the board's socket.
struct EnvyDropFile {
    const char* name;
    const char* keyword;    // line 1 of quillo.cfg
    const char* file_name;
};

void PrintTo(const EnvyDropFile& c, std::ostream* os) { *os << c.name; }
const EnvyDropFile ENVY_DROP_FILES[] = {
    {"Door32", "DOOR32", "door32.sys"},
    {"DoorSys", "GAP", "door.sys"},
    {"ChainTxt", "WWIV", "chain.txt"},
};

class EnvyBoardTest : public ::testing::TestWithParam<EnvyDropFile> {};

TEST_P(EnvyBoardTest, TheScriptsStdioLineIsTheCallersAndTheBoardsSocketIsLetGo) {
    const EnvyDropFile& c = GetParam();
    Board board(c.keyword);
    const fs::path node = board.node("envy/tmp/1");
    BoardSocket socket;
    ASSERT_GE(socket.board, 0);
    const std::string file = c.keyword == std::string("DOOR32") ? door32_sys_local(socket.door, "Annie")
                             : c.keyword == std::string("GAP")  ? door_sys("Annie")
                                                                : chain_txt("Annie");
    write_bytes(node / c.file_name, file);
    const std::string script = board.write_script(
        "quillo.sh", "exec " + (board.bin / "quillo-node").string() + " " + (board.root / "envy/tmp").string() +
                         "/$1 stdio");
    Caller caller(board.start({"1"}, Streams::Pty, socket.door, script), false);
    socket.close_door_end();
    ASSERT_TRUE(caller.wait_for("Would you like to post a message?")) << caller.received() << board.log();
    EXPECT_TRUE(socket.door_let_go()) << "the door still holds the board's socket";
    post_and_leave(board, caller, "Annie", "Hello from Envy");
}

INSTANTIATE_TEST_SUITE_P(DropFiles, EnvyBoardTest, ::testing::ValuesIn(ENVY_DROP_FILES),
                         [](const auto& test) { return std::string(test.param.name); });

// Magicka (doors.ini stdio = true): the command gets the node number and the caller's socket
// as arguments and runs on a pseudo-terminal the board relays, while door32.sys in node<N>
// names that socket with comm type 2. The script gives "stdio": the door stays off the socket
// (the board reads it) and lets its copy go.
TEST(BoardTest, MagickaStdioModeLeavesTheSocketToTheBoard) {
    Board board("DOOR32");
    const fs::path node = board.node("magicka/node1");
    BoardSocket socket;
    ASSERT_GE(socket.board, 0);
    write_bytes(node / "door32.sys", door32_sys(socket.door, "Annie"));
    write_bytes(node / "door.sys", door_sys("Annie"));
    const std::string script = board.write_script(
        "quillo.sh", "exec " + (board.bin / "quillo-node").string() + " " + (board.root / "magicka").string() +
                         "/node$1 stdio");
    Caller caller(board.start({"1", std::to_string(socket.door)}, Streams::Pty, socket.door, script), false);
    socket.close_door_end();
    ASSERT_TRUE(caller.wait_for("Would you like to post a message?")) << caller.received() << board.log();
    EXPECT_TRUE(socket.door_let_go()) << "the door still holds the board's socket";
    post_and_leave(board, caller, "Annie", "Hello from Magicka");
}

// The wrapper gives each node a temporary directory of its own, on the node's drive: the
// entry's temporary file is there while the caller types, and gone after the save.
TEST(BoardTest, TheEntrysTemporaryFileIsInTheNodesOwnDirectory) {
    Board board("GAP");
    const fs::path node = board.node("node1");
    write_bytes(node / "DOOR.SYS", door_sys("Annie"));
    board.env = {{"TMP", "/tmp"}};  // a host path: not what the door gets
    Caller caller(board.start({node.string(), "stdio"}, Streams::Socket), false);
    ASSERT_TRUE(caller.wait_for("Would you like to post a message?")) << caller.received() << board.log();
    caller.type("Y");
    ASSERT_TRUE(caller.wait_for("Abort your message.")) << caller.received();
    // The help goes out before the file is made: wait for it.
    std::vector<std::string> names;
    for (const auto until = Clock::now() + std::chrono::seconds(5); names.empty() && Clock::now() < until;) {
        for (const auto& entry : fs::directory_iterator(node / "quillo.tmp")) names.push_back(entry.path().filename());
        if (names.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0].substr(0, 3), "ppp") << names[0];
    caller.type("In the node's own directory\r/S\r");
    ASSERT_TRUE(caller.wait_for("Written by: Annie")) << caller.received();
    EXPECT_TRUE(fs::is_empty(node / "quillo.tmp"));
    caller.type("N");
    EXPECT_EQ(board.wait_exit(&caller), 0) << board.log();
}

// A visit nobody could take part in ends at start-up with one line naming why, exit code 1.
struct StartupCase {
    const char* name;
    const char* keyword;
    const char* file_name;
    std::vector<std::string> lines;  // "{socket}" stands for the inherited socket's number
    std::vector<std::pair<std::string, std::string>> env;
    const char* message;             // after "ERROR: "; "{socket}" as above
};

void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.name; }

std::vector<std::string> door_sys_lines(const std::string& port, const std::string& speed) {
    std::vector<std::string> lines(52, "0");
    lines[0] = port;
    lines[1] = speed;
    lines[9] = "Ann Caller";
    lines[35] = "Annie";
    return lines;
}

const char* const NO_CONSOLE = "A local visit needs the sysop's console, and there is none!";
const StartupCase STARTUP_CASES[] = {
    {"PortWithNoLine", "GAP", "DOOR.SYS", door_sys_lines("COM2:", "38400"), {},
     "The drop file names COM2, which has no line: set QUILLO_COM2!"},
    {"LocalOnCom0", "GAP", "DOOR.SYS", door_sys_lines("COM0:", "38400"), {}, NO_CONSOLE},
    {"LocalAtSpeed0", "GAP", "DOOR.SYS", door_sys_lines("COM1:", "0"), {}, NO_CONSOLE},
    {"LocalUnreadablePort", "GAP", "DOOR.SYS", door_sys_lines("X", "38400"), {}, NO_CONSOLE},
    {"Door32LocalWithNoLine", "DOOR32", "DOOR32.SYS",
     {"0", "{socket}", "38400", "B", "1", "Ann Caller", "Annie", "1", "5", "1", "1"}, {}, NO_CONSOLE},
    {"Door32SocketCarriedByCom2", "DOOR32", "DOOR32.SYS",
     {"2", "{socket}", "38400", "B", "1", "Ann Caller", "Annie", "1", "5", "1", "1"},
     {{"QUILLO_COM2", "fd:{socket}"}},
     "The drop file names socket handle {socket}, which QUILLO_COM2 already carries!"},
};

std::string with_socket(std::string text, int socket) {
    const std::string mark = "{socket}";
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
        text.replace(at, mark.size(), std::to_string(socket));
    return text;
}

class StartupErrorTest : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupErrorTest, IsOneLineAndExitCode1) {
    const StartupCase& c = GetParam();
    Board board(c.keyword);
    const fs::path node = board.node("node1");
    BoardSocket socket;
    ASSERT_GE(socket.board, 0);
    std::vector<std::string> lines;
    for (const std::string& line : c.lines) lines.push_back(with_socket(line, socket.door));
    write_bytes(node / c.file_name, dos_lines(lines));
    for (const auto& [name, value] : c.env) board.env.emplace_back(name, with_socket(value, socket.door));
    board.start({node.string()}, Streams::Nothing, socket.door);
    EXPECT_EQ(board.wait_exit(nullptr), 1) << board.log();
    const std::string log = board.log();
    const std::string expected = "ERROR: " + with_socket(c.message, socket.door) + "\a\a\n";
    EXPECT_TRUE(log.ends_with(expected)) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupErrorTest, ::testing::ValuesIn(STARTUP_CASES),
                         [](const auto& test) { return std::string(test.param.name); });
