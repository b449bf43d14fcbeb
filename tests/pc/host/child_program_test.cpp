// Running COMMAND.COM and other child programs.
#include "machine_fixture.h"

class ChildProgram : public MachineTest {
protected:
    void configure(pc::host::Config& c) override { c.command_interpreter = "/bin/sh"; }
};

TEST_F(ChildProgram, CommandInterpreterRunsInTheCurrentDirectory) {
    std::filesystem::create_directories(path("doors/quillo"));
    ASSERT_EQ(pc::change_directory("\\DOORS\\QUILLO"), 0);
    EXPECT_EQ(pc::spawn("COMMAND.COM /C pwd > where.txt; exit 3"), 3);
    std::string where = read_file("doors/quillo/where.txt");
    EXPECT_EQ(where, std::filesystem::canonical(path("doors/quillo")).string() + "\n");
    EXPECT_EQ(pc::spawn("C:\\COMMAND.COM"), 0);        // an interactive shell: input ends at once
    EXPECT_EQ(pc::spawn("\\NO\\SUCH.EXE"), -1);
}
