// The door's start-up and shutdown, and the entry point around them. Every case runs in a child
// process: start-up failures end the program, and door_init arms the exit list.
#include <string>
#include <vector>

#include "door/kit/console/door_output.h"
#include "door/kit/serial/key_input.h"
#include "door/kit/startup/door_init.h"
#include "door/kit/startup/door_state.h"
#include "pc/host/machine/machine.h"
#include "pc/program.h"
#include "tests/door/app/app_test.h"

namespace {

const std::string CONFIG = "GAP\r\nc:\\bbs\r\nTest Board\r\nThe Sysop\r\n\r\n";

// What a child saw along the way, for its notes at the end.
std::string seen_in_child;

// A DOOR.SYS of 36 lines for a caller at the keyboard (COM0:): local mode.
std::string door_sys(const std::string& name) {
    std::vector<std::string> lines(36, "0");
    lines[0] = "COM0:";
    lines[1] = "0";
    lines[9] = name;
    lines[18] = "30";
    lines[19] = "GR";
    lines[35] = "Alias";
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// The same caller on the given port line and speed line.
std::string door_sys_on(const std::string& port, const std::string& speed) {
    std::string drop = door_sys("Jane Caller");
    drop.replace(0, drop.find('\r'), port);
    const std::size_t line2 = drop.find("\r\n") + 2;
    drop.replace(line2, drop.find('\r', line2) - line2, speed);
    return drop;
}

// An argument vector with writable strings, as the kit changes them in place. It lives to the
// very end of the program, as a real argument vector does.
std::vector<std::string> child_words;
std::vector<char*> child_argv;

char** arguments(std::vector<std::string> words) {
    child_words = std::move(words);
    child_argv.clear();
    for (std::string& word : child_words) child_argv.push_back(word.data());
    child_argv.push_back(nullptr);
    return child_argv.data();
}

int16_t argument_count() { return static_cast<int16_t>(child_words.size()); }

}  // namespace

// Runs door_init in a child on the given files and arguments.
class StartUpTest : public AppTest {
protected:
    ChildResult start(const std::string& config, const std::string& drop,
                      std::vector<std::string> words, std::string name_typed = "") {
        if (!config.empty()) write_file("DOOR.CFG", config);
        if (!drop.empty()) write_file("bbs/DOOR.SYS", drop);
        return run_in_child([words, name_typed]() {
            if (!name_typed.empty()) pc::host::console_input(name_typed);
            pc::host::console_input_end();
            char** argv = arguments(words);
            door_init(argument_count(), argv);
            return 0;
        });
    }
};

TEST_F(StartUpTest, EveryStartUpFailureHasItsMessageAndExitCode1) {
    struct Failure {
        const char* why;
        std::string config;
        std::string drop;
        std::vector<std::string> words;
        std::string message;
    };
    const std::vector<Failure> failures = {
        {"no configuration file named", "", "", {"QUILLO"},
         "\xFE ERROR: Config file name not specified on command line!\a\a\n"},
        {"configuration file missing", "", "", {"QUILLO", "nosuch.cfg"},
         "\xFE ERROR: Unable to open file: NOSUCH.CFG!\a\a\n"},
        {"configuration file of four lines", "GAP\r\nC:\\\r\nBoard\r\nSysop\r\n", "",
         {"QUILLO", "door.cfg", "LOCAL"}, "\xFE Error reading file: DOOR.CFG!\n\a\a"},
        {"unknown board type", "gap \r\nC:\\\r\nBoard\r\nSysop\r\n\r\n", "", {"QUILLO", "door.cfg"},
         "\xFE Invalid BBS type GAP !\a\a\n"},
        {"IRQ 16 without FOSSIL, after the configuration and the drop file", CONFIG,
         door_sys("Jane Caller"), {"QUILLO", "door.cfg", "16"},
         "\xFE ERROR: Invalid Nonstandard IRQ!\a\a\n"},
        {"IRQ 16, but the drop file is read first", CONFIG, "", {"QUILLO", "door.cfg", "16"},
         "\xFE ERROR: C:\\BBS\\DOOR.SYS not found!\a\a\n"},
        {"IRQ -1", CONFIG, door_sys("Jane Caller"), {"QUILLO", "door.cfg", "-1"},
         "\xFE ERROR: Invalid Nonstandard IRQ!\a\a\n"},
        {"IRQ far out of range", CONFIG, door_sys("Jane Caller"),
         {"QUILLO", "door.cfg", "4294967312"}, "\xFE ERROR: Invalid Nonstandard IRQ!\a\a\n"},
        {"a speed, and a port outside 1-4", CONFIG, door_sys_on("COM5:", "2400"),
         {"QUILLO", "door.cfg"},
         "\xFE ERROR: The drop file names no serial port that can be opened!\a\a\n"},
        {"a speed, and a port beyond COM4", CONFIG, door_sys_on("COM12:", "38400"),
         {"QUILLO", "door.cfg"},
         "\xFE ERROR: The drop file names no serial port that can be opened!\a\a\n"},
        {"local logon with no name typed before the input ends", CONFIG, "",
         {"QUILLO", "door.cfg", "local"}, ""},
    };
    for (const Failure& f : failures) {
        SCOPED_TRACE(f.why);
        std::filesystem::remove(path("DOOR.CFG"));
        std::filesystem::remove(path("bbs/DOOR.SYS"));
        ChildResult result = start(f.config, f.drop, f.words);
        EXPECT_EQ(result.exit_code, 1);
        if (!f.message.empty()) {
            EXPECT_EQ(result.console, f.message);
        }
        // Nothing of the door's screen was drawn: no status line, no exit handler.
        EXPECT_NE(result.attributes[23][0], '\x70');
        EXPECT_LT(result.clock_at_exit, 1000u);
    }
}

TEST_F(StartUpTest, IrqWithinRangeIsKept) {
    for (const char* irq : {"0", "7", "15", " 5x"}) {
        SCOPED_TRACE(irq);
        write_file("DOOR.CFG", CONFIG);
        write_file("bbs/DOOR.SYS", door_sys("Jane Caller"));
        ChildResult result = run_in_child([irq]() {
            char** argv = arguments({"QUILLO", "door.cfg", irq});
            door_init(argument_count(), argv);
            return door_state.irq_override;
        });
        EXPECT_EQ(result.exit_code, std::atoi(irq));
        EXPECT_EQ(result.console, "");
    }
}

TEST_F(StartUpTest, LowerCaseLocalIsALocalLogonAndNoIrq) {
    write_file("DOOR.CFG", "NOSUCHBOARD\r\nc:\\bbs\r\nTest Board\r\nThe Sysop\r\n\r\n");
    ChildResult result = run_in_child(
        [] {
            pc::host::console_input("\nMary Ann Smith\n");
            char** argv = arguments({"QUILLO", "door.cfg", "local"});
            door_init(argument_count(), argv);
            return 0;
        },
        [] {
            return std::string(door_state.arg_vector[1]) + "|" + door_state.arg_vector[2] + "|" +
                   door_state.user_name + "|" + door_state.user_first_name + "|" +
                   door_state.user_alias + "|" + std::to_string(door_state.irq_override);
        });
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.console,
              "\xFE Local Logon\n\xFE Please enter your name: \xFE Please enter your name: ");
    EXPECT_EQ(result.notes, "DOOR.CFG|LOCAL|Mary Ann Smith|Mary|Mary Ann Smith|0");
}

TEST_F(StartUpTest, ReadyDoorHasAClearScreenAndItsStatusLine) {
    write_file("DOOR.CFG", CONFIG);
    write_file("bbs/DOOR.SYS", door_sys("Jane Caller"));
    ChildResult result = run_in_child(
        [] {
            char** argv = arguments({"QUILLO", "door.cfg"});
            door_init(argument_count(), argv);
            // The screen as door_init leaves it, before the exit handler clears it.
            for (int r = 1; r <= 25; ++r) seen_in_child += pc::host::video_row(r);
            for (int r = 1; r <= 25; ++r)
                seen_in_child += static_cast<char>(pc::host::video_attribute(r, 1));
            seen_in_child += std::to_string(pc::host::cursor_row()) + "," +
                             std::to_string(pc::host::cursor_column());
            return 0;
        },
        [] { return seen_in_child + "|" + door_state.user_first_name; });
    EXPECT_EQ(result.exit_code, 0);
    ASSERT_GT(result.notes.size(), 2025u);
    const std::string screen = result.notes.substr(0, 2000);
    const std::string first_column = result.notes.substr(2000, 25);
    EXPECT_EQ(screen.substr(0, 23 * 80), std::string(23 * 80, ' '));
    EXPECT_NE(screen.substr(23 * 80, 80).find("Jane Caller"), std::string::npos);
    EXPECT_EQ(first_column, std::string(23, '\x07') + "\x70\x70");
    EXPECT_EQ(result.notes.substr(2025), "1,1|Jane");
}

// COM0 is how boards write a caller at the keyboard, whatever speed stands beside it.
TEST_F(StartUpTest, PortZeroWithASpeedIsALocalVisit) {
    write_file("DOOR.CFG", "RBBS\r\nc:\\bbs\r\nTest Board\r\nThe Sysop\r\n\r\n");
    write_file("bbs/DORINFO1.DEF", "Board\r\nSAM\r\nSYSOP\r\nCOM0\r\n2400 BAUD,N,8,1\r\n0\r\n"
                                   "JANE\r\nCALLER\r\nTown\r\n1\r\n10\r\n45\r\n-1\r\n");
    ChildResult result = run_in_child(
        [] {
            char** argv = arguments({"QUILLO", "door.cfg"});
            door_init(argument_count(), argv);
            seen_in_child = std::to_string(door_state.com_port) + "," +
                            std::to_string(door_state.connect_speed) + "," +
                            std::to_string(door_state.port_open);
            // A remote visit without carrier would end here; a local one takes the key.
            pc::host::type_text("k");
            return door_get_key();
        },
        [] { return seen_in_child; });
    EXPECT_EQ(result.exit_code, 'k');
    EXPECT_EQ(result.notes, "0,0,0");
    EXPECT_EQ(result.console, "");
}

TEST_F(StartUpTest, ExitHandlerWaitsASecondAndLeavesAClearScreen) {
    write_file("DOOR.CFG", CONFIG);
    write_file("bbs/DOOR.SYS", door_sys("Jane"));
    ChildResult result = run_in_child(
        [] {
            char** argv = arguments({"QUILLO", "door.cfg"});
            door_init(argument_count(), argv);
            door_set_colour(14, 1);
            pc::host::clear_console_output();
            seen_in_child = std::to_string(pc::host::clock_ms());
            return 5;
        },
        [] {
            return seen_in_child + "|" + std::to_string(door_state.current_foreground) + "," +
                   std::to_string(door_state.current_background);
        });
    EXPECT_EQ(result.exit_code, 5);
    const std::size_t bar = result.notes.find('|');
    ASSERT_NE(bar, std::string::npos);
    const uint64_t before_exit = std::stoull(result.notes.substr(0, bar));
    EXPECT_GE(result.clock_at_exit - before_exit, 1000u);
    EXPECT_LT(result.clock_at_exit - before_exit, 1500u);
    EXPECT_EQ(result.notes.substr(bar + 1), "7,0");
    EXPECT_TRUE(blank_screen(result));
    EXPECT_EQ(result.console, "");   // the closing lines go to the door's screens, not the console
}

// The entry point without arguments looks for quillo.cfg itself.
class EntryPointTest : public AppTest {};

TEST_F(EntryPointTest, NoArgumentsAndNoQuilloCfg) {
    char program[] = "QUILLO";
    char* argv[] = {program, nullptr};
    EXPECT_EQ(program_main(1, argv), 0);
    EXPECT_EQ(pc::host::console_output(),
              "QUILLO.CFG doesn't exist!\nPlease run NRVSETUP.EXE to create a config file!\n");
    EXPECT_EQ(row_text(1), "");
}

TEST_F(EntryPointTest, NoArgumentsWithQuilloCfgHandsTheKitThatName) {
    // Four lines: the kit stops at once, naming the file it was given.
    write_file("quillo.cfg", "GAP\r\nC:\\\r\nBoard\r\nSysop\r\n");
    ChildResult result = run_in_child(
        [] {
            static char program[] = "QUILLO";
            static char* argv[] = {program, nullptr};
            return program_main(1, argv);
        },
        [] {
            std::string seen = std::to_string(door_state.arg_count);
            for (int i = 0; i <= door_state.arg_count && door_state.arg_vector; ++i)
                seen += std::string("|") + (door_state.arg_vector[i] ? door_state.arg_vector[i] : "null");
            return seen;
        });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.console, "\xFE Error reading file: QUILLO.CFG!\n\a\a");
    EXPECT_EQ(result.notes, "2|QUILLO|QUILLO.CFG|null");
}

TEST_F(EntryPointTest, ArgumentsReachTheKitUnchanged) {
    write_file("quillo.cfg", CONFIG);   // present, but not looked at: arguments were given
    write_file("other.cfg", "GAP\r\nC:\\\r\n");
    static char program[] = "QUILLO";
    static char config[] = "other.cfg";
    static char extra[] = "17x";
    static char* argv[] = {program, config, extra, nullptr};
    ChildResult result = run_in_child([] { return program_main(3, argv); },
                                      [] {
                                          return std::to_string(door_state.arg_count) + "|" +
                                                 (door_state.arg_vector == argv ? "same" : "other");
                                      });
    EXPECT_EQ(result.exit_code, 1);
    EXPECT_EQ(result.console, "\xFE Error reading file: OTHER.CFG!\n\a\a");
    EXPECT_EQ(result.notes, "3|same");
}

TEST_F(EntryPointTest, AVisitWithAMessageAndAnAbortedOne) {
    write_file("quillo.cfg", CONFIG + "0\r\n");   // no closing banner
    ::unsetenv("TMP");
    ChildResult result = run_in_child([] {
        pc::host::console_input("Ann Author\n");
        // Yes and an abort (the question comes again), Yes and a message, then Enter for No.
        pc::host::type_text("y/a\nYfirst |14line\n|B1second\n/S\n\n");
        static char program[] = "QUILLO";
        static char config[] = "quillo.cfg";
        static char local[] = "LOCAL";
        static char* argv[] = {program, config, local, nullptr};
        return program_main(3, argv) + static_cast<int>(pc::host::keys_queued());
    }, [] { return std::string(door_state.program_name); });
    EXPECT_EQ(result.exit_code, 0);
    EXPECT_EQ(result.notes, "Quillo 1.0");
    EXPECT_EQ(read_file("quillo.dat"), "Ann Author\r\nfirst |14line\r\n|B1second\r\n/S\r\n");
    EXPECT_EQ(files_in(), (std::vector<std::string>{"quillo.cfg", "quillo.dat"}));
    EXPECT_TRUE(blank_screen(result));
}
