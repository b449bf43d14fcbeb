// The machine's QUILLO_* settings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/host/machine.h"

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
