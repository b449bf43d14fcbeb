// The machine's QUILLO_* settings.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pty.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "pc/host/machine/machine.h"

namespace {
bool parse(std::vector<std::string> settings, pc::host::Config& c, std::string& error) {
    std::vector<char*> env;
    for (std::string& s : settings) env.push_back(s.data());
    env.push_back(nullptr);
    return pc::host::parse_config(env.data(), c, error);
}
}  // namespace

TEST(Config, DefaultsAndGoodValues) {
    pc::host::Config c;
    std::string error;
    ASSERT_TRUE(parse({"HOME=/root"}, c, error)) << error;
    EXPECT_EQ(c.drive_root[2], "/");
    EXPECT_EQ(c.current_drive, 2);
    EXPECT_EQ(c.clock, pc::host::ClockKind::Real);
    EXPECT_EQ(c.console, pc::host::ConsoleKind::Terminal);
    EXPECT_TRUE(c.host_process);

    ASSERT_TRUE(parse({"QUILLO_COM1=stdio", "QUILLO_COM2=fd:2,irq=10", "QUILLO_FOSSIL=1",
                       "QUILLO_DRIVE_D=/tmp", "QUILLO_CONSOLE=none",
                       "QUILLO_CLOCK=virtual:2026-12-22T23:59:30", "QUILLO_ADAPTER=CGA",
                       "QUILLO_MULTITASKER=os2-3.0", "QUILLO_SHELL=/bin/sh"},
                      c, error))
        << error;
    EXPECT_EQ(c.com[0].kind, pc::host::LineKind::Stdio);
    EXPECT_EQ(c.com[1].kind, pc::host::LineKind::Descriptor);
    EXPECT_EQ(c.com[1].descriptor, 2);
    EXPECT_EQ(c.com[1].irq, 10);
    EXPECT_TRUE(c.fossil);
    EXPECT_EQ(c.drive_root[3], "/tmp");
    EXPECT_EQ(c.console, pc::host::ConsoleKind::None);
    EXPECT_EQ(c.clock, pc::host::ClockKind::Virtual);
    EXPECT_EQ(c.hour * 3600 + c.minute * 60 + c.second, 23 * 3600 + 59 * 60 + 30);
    EXPECT_EQ(c.adapter, pc::host::Adapter::Cga);
    EXPECT_EQ(c.multitasker, pc::host::Multitasker::Os2Box30);
    EXPECT_EQ(c.command_interpreter, "/bin/sh");
}

TEST(Config, BadValuesNameTheVariable) {
    const char* bad[] = {
        "QUILLO_COM1=tcp:nowhere", "QUILLO_COM1=fd:x", "QUILLO_COM1=fd:987", "QUILLO_COM2=stdio,irq=16",
        "QUILLO_FOSSIL=maybe", "QUILLO_DRIVE_C=/no/such/dir", "QUILLO_CONSOLE=tty",
        "QUILLO_CLOCK=virtual:2026-02-30T00:00:00", "QUILLO_CLOCK=virtual:2026-12-22 12:00:00",
        "QUILLO_ADAPTER=hercules", "QUILLO_MULTITASKER=os2", "QUILLO_SHELL=/no/shell",
        "QUILLO_COM5=stdio",
    };
    for (const char* setting : bad) {
        pc::host::Config c;
        std::string error;
        EXPECT_FALSE(parse({setting}, c, error)) << setting;
        std::string name(setting, std::string(setting).find('='));
        EXPECT_EQ(error.rfind(name, 0), 0u) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos);
    }
    pc::host::Config c;
    std::string error;
    EXPECT_FALSE(parse({"QUILLO_COM1=stdio", "QUILLO_COM3=stdio"}, c, error));
    EXPECT_NE(error.find("QUILLO_COM3"), std::string::npos);
}

// A bad value is echoed in its error, but never more than 80 bytes of it: a 64 KiB setting gives
// a line a person can read, the value cut with an ellipsis (never inside a UTF-8 character).
TEST(Config, LongBadValuesAreCutInTheirError) {
    const std::string junk(65536, 'v');
    const std::string cut = std::string(80, 'v') + "\u2026";
    const std::vector<std::string> bad = {
        "QUILLO_COM1=" + junk,
        "QUILLO_COM1=stdio," + junk,
        "QUILLO_COM1=serial:/" + junk,
        "QUILLO_FOSSIL=" + junk,
        "QUILLO_DRIVE_C=/" + junk,
        "QUILLO_CONSOLE=" + junk,
        "QUILLO_CLOCK=" + junk,
        "QUILLO_ADAPTER=" + junk,
        "QUILLO_MULTITASKER=" + junk,
        "QUILLO_SHELL=/" + junk,
        "QUILLO_" + junk + "=1",
    };
    for (const std::string& setting : bad) {
        SCOPED_TRACE(setting.substr(0, 30));
        pc::host::Config c;
        std::string error;
        EXPECT_FALSE(parse({setting}, c, error));
        EXPECT_LT(error.size(), 400u) << error.substr(0, 400);
        EXPECT_NE(error.find("vvv\u2026"), std::string::npos) << error.substr(0, 400);
    }
    pc::host::Config c;
    std::string error;
    EXPECT_FALSE(parse({"QUILLO_CONSOLE=" + std::string(79, 'w') + "\u00e9"}, c, error));
    EXPECT_EQ(error.substr(0, 15 + 79 + 1), "QUILLO_CONSOLE=\"" + std::string(79, 'w'));
    EXPECT_EQ(error.substr(16 + 79, 4), "\u2026\"") << error;   // the é is not split
    EXPECT_FALSE(parse({"QUILLO_CONSOLE=" + std::string(80, 'w')}, c, error));
    EXPECT_NE(error.find(std::string(80, 'w') + "\": "), std::string::npos) << error;   // whole
    // Bytes that are no UTF-8 at all are cut where the limit falls, not stepped back over.
    EXPECT_FALSE(parse({"QUILLO_" + std::string(200, '\xB8') + "=1"}, c, error));
    EXPECT_EQ(error, "QUILLO_" + std::string(73, '\xB8') + "\u2026: unknown setting");
}

namespace {

// A TCP port on the loopback that nobody listens on just now.
std::string free_port() {
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    return std::to_string(ntohs(a.sin_port));
}

// Closes what parse_config opened for the lines.
void close_endpoints(pc::host::Config& c) {
    for (auto& line : c.com)
        if (line.kind == pc::host::LineKind::TcpListen || line.kind == pc::host::LineKind::Serial ||
            line.kind == pc::host::LineKind::TcpConnect)
            ::close(line.descriptor);
}

}  // namespace

TEST(Config, LineKindsAndTheirOptions) {
    int master = -1, slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const std::string device = ::ttyname(slave);
    const std::string port = free_port();
    using pc::host::LineKind;
    const struct {
        std::string setting;
        LineKind kind;
        bool telnet, utf8;
        std::string host, port, device;
        bool utf8_auto = false;
        pc::host::LineWrap wrap = pc::host::LineWrap::Ask;
        int columns = 0;
    } cases[] = {
        {"fd:2", LineKind::Descriptor, false, false, "", "", ""},
        {"fd:2,telnet", LineKind::Descriptor, true, false, "", "", ""},
        {"stdio,UTF8", LineKind::Stdio, false, true, "", "", ""},
        {"tcp-listen:" + port, LineKind::TcpListen, true, false, "", port, ""},
        {"tcp-listen:127.0.0.1:" + port + ",raw,utf8", LineKind::TcpListen, false, true, "127.0.0.1", port, ""},
        {"tcp-listen:[::1]:" + port + ",irq=5", LineKind::TcpListen, true, false, "::1", port, ""},
        {"serial:" + device, LineKind::Serial, false, false, "", "", device},
        {"serial:" + device + ",utf8", LineKind::Serial, false, true, "", "", device},
        {"fd:2,utf8=auto", LineKind::Descriptor, false, false, "", "", "", true},
        {"fd:2,utf8,UTF8=Auto", LineKind::Descriptor, false, false, "", "", "", true},
        {"fd:2,utf8=auto,utf8", LineKind::Descriptor, false, true, "", "", ""},  // the last one said wins
        {"fd:2,wrap=at-once", LineKind::Descriptor, false, false, "", "", "", false, pc::host::LineWrap::AtOnce},
        {"stdio,WRAP=Deferred,cols=132", LineKind::Stdio, false, false, "", "", "", false,
         pc::host::LineWrap::Deferred, 132},
        {"fd:2,wrap=none,wrap=auto,cols=0", LineKind::Descriptor, false, false, "", "", "", false,
         pc::host::LineWrap::Ask, 0},
        {"fd:2,cols=999,wrap=none", LineKind::Descriptor, false, false, "", "", "", false, pc::host::LineWrap::None,
         999},
    };
    for (const auto& c : cases) {
        pc::host::Config config;
        std::string error;
        if (c.host == "::1" && ::access("/proc/net/if_inet6", F_OK) != 0) continue;  // no IPv6 here
        ASSERT_TRUE(parse({"QUILLO_COM2=" + c.setting}, config, error)) << c.setting << ": " << error;
        const pc::host::LineConfig& line = config.com[1];
        EXPECT_EQ(line.kind, c.kind) << c.setting;
        EXPECT_EQ(line.telnet, c.telnet) << c.setting;
        EXPECT_EQ(line.utf8, c.utf8) << c.setting;
        EXPECT_EQ(line.utf8_auto, c.utf8_auto) << c.setting;
        EXPECT_EQ(line.host, c.host) << c.setting;
        EXPECT_EQ(line.port, c.port) << c.setting;
        EXPECT_EQ(line.device, c.device) << c.setting;
        EXPECT_EQ(line.wrap, c.wrap) << c.setting;
        EXPECT_EQ(line.columns, c.columns) << c.setting;
        if (c.kind != LineKind::Descriptor && c.kind != LineKind::Stdio) {
            EXPECT_GE(line.descriptor, 0) << c.setting;
        }
        close_endpoints(config);
    }
    ::close(master);
    ::close(slave);
}

TEST(Config, LinesThatCannotBeMadeAreOneLineEach) {
    const std::string nobody = free_port();
    int busy = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(busy, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(busy, 1), 0);
    socklen_t size = sizeof a;
    ::getsockname(busy, reinterpret_cast<sockaddr*>(&a), &size);
    const std::string taken = std::to_string(ntohs(a.sin_port));
    const struct {
        std::string setting, says;
    } cases[] = {
        {"tcp-listen:", "port number"},
        {"tcp-listen:70000", "port number"},
        {"tcp-listen:127.0.0.1:x", "port number"},
        {"tcp-connect:" + nobody, "HOST:PORT"},
        {"tcp-connect:127.0.0.1:" + nobody, "cannot connect to 127.0.0.1:" + nobody},
        {"tcp-listen:" + taken, "cannot listen on 127.0.0.1:" + taken},
        {"tcp-listen:no.such.host.invalid:" + nobody, "cannot find no.such.host.invalid"},
        {"serial:", "needs a device"},
        {"serial:/no/such/tty", "cannot open /no/such/tty"},
        {"serial:/dev/null", "/dev/null is not a terminal device"},
        {"stdio,fancy", "unknown option \"fancy\""},
        {"none,utf8", "no line"},
        {"none,utf8=auto", "no line"},
        {"stdio,utf8=yes", "unknown option \"utf8=yes\""},
        {"stdio,wrap=later", "wrap= takes auto, at-once, deferred or none, not \"later\""},
        {"stdio,wrap=", "wrap= takes auto"},
        {"stdio,cols=1000", "cols= takes a width of 0 (asked) to 999 columns"},
        {"stdio,cols=-1", "cols= takes"},
        {"stdio,cols=", "cols= takes"},
    };
    for (const auto& c : cases) {
        pc::host::Config config;
        std::string error;
        EXPECT_FALSE(parse({"QUILLO_COM1=" + c.setting}, config, error)) << c.setting;
        EXPECT_EQ(error.rfind("QUILLO_COM1=\"" + c.setting + "\": ", 0), 0u) << error;
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
    ::close(busy);
}
