// Running a child program: COMMAND.COM is the host's command interpreter. The sysop's
// terminal is the child's while it runs; the caller's line never is.
#include <cctype>
#include <string>
#include <vector>

#include "pc/dos.h"
#include "pc/host/machine/machine_core.h"
#include "pc/host/os/host_os.h"
#include "pc/host/util/host_signals.h"

namespace pc {

using host::Call;
using host::machine;

namespace {

// Splits at blanks and tabs; a run of them counts as one break, so no word is ever empty. Quotes
// have no special meaning, so an argument cannot contain a space.
std::vector<std::string> words(const char* text) {
    std::vector<std::string> out;
    std::string w;
    for (const char* p = text; *p; ++p) {
        if (*p == ' ' || *p == '\t') {
            if (!w.empty()) out.push_back(w);
            w.clear();
        } else {
            w.push_back(*p);
        }
    }
    if (!w.empty()) out.push_back(w);
    return out;
}

// The final test needs both strings to end together, so "COMMAND" does not match "COMMAND.COM".
// The casts matter because toupper is undefined for negative char values.
bool same_letters(const std::string& a, const char* b) {
    std::size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && b[i] == 0;
}

// Compares only what follows the last separator or drive colon: "C:\DOS\COMMAND.COM" and
// "C:COMMAND" both match.
bool is_command_interpreter(const std::string& program) {
    std::size_t slash = program.find_last_of("\\/:");
    std::string name = slash == std::string::npos ? program : program.substr(slash + 1);
    return same_letters(name, "COMMAND.COM") || same_letters(name, "COMMAND");
}

bool termination_asked() { return host::termination_requested(); }

}  // namespace

// Returns -1 for a null or blank command or a drive that does not exist, otherwise run_child's
// result. A missing file is not caught here, since resolve() checks only the drive.
int spawn(const char* program) {
    auto& m = machine();
    m.catch_up(Call::Act);
    if (!program) return -1;
    std::vector<std::string> argv_text = words(program);
    if (argv_text.empty()) return -1;

    // Tested before the drives are consulted, so COMMAND.COM need not exist on any of them.
    if (is_command_interpreter(argv_text[0])) {
        // COMMAND.COM /C line runs one command line.
        std::string line;
        bool one_line = argv_text.size() > 1 && same_letters(argv_text[1], "/C");
        // The words are rejoined with single blanks: "/C dir  a" gives "dir a". A bare "/C" passes
        // an empty line, not a null pointer.
        for (std::size_t i = 2; one_line && i < argv_text.size(); ++i) {
            if (!line.empty()) line.push_back(' ');
            line += argv_text[i];
        }
        argv_text =
            host::os::command_interpreter(m.config.command_interpreter, one_line ? &line : nullptr);
    } else {
        std::string path;
        if (!m.drives.resolve(argv_text[0], path)) return -1;
        argv_text[0] = path;
    }

    std::string directory = m.drives.current_host_directory();
    host::os::ChildStreams streams;
    streams.terminal_descriptor = m.console.child_terminal_fd();
    streams.sysop_terminal = m.console.has_terminal();
    bool stdio_is_line = false;
    for (const auto& c : m.config.com) stdio_is_line |= c.kind == host::LineKind::Stdio;
    // No sysop at a terminal: the child gets no input, and never the caller's line.
    streams.null_input = stdio_is_line || !m.config.host_process;
    streams.null_output = stdio_is_line;

    for (auto& line : m.lines)
        if (line) {
            line->service();
            line->drain(200);
        }
    // The console stays suspended for the whole run; afterwards it is resumed before the screen is
    // redrawn.
    m.console.suspend(m.screen_frame());
    int result = host::os::run_child(argv_text, directory, streams, termination_asked);
    m.console.resume();
    m.clock.sync();
    m.draw_screen(true);
    return result;
}

}  // namespace pc
