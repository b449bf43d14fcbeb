// Pipe codes from any text, on both screens: the first byte picks the caller's terminal as
// the line is set for it, the rest is split at its zero bytes into texts written one after the
// other. Every pause the text asks for gets its key; whatever comes, the colours stay colours
// and the cursor stays on the screen. A text without a bar reaches the caller as it stands
// (with CR after each LF) on a terminal that wraps at once or one that answered nothing; on a
// terminal whose wrap waits, a 132-column one and one without auto-wrap, texts of characters
// and line ends read in columns 1-80 of every row as on the one that wraps at once, with
// nothing past column 80.
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "door/app/pipe_print.h"
#include "door/kit/console/door_output.h"
#include "tests/door/kit/fuzz/fuzz_machine.h"
#include "tests/support/terminal_model.h"

namespace {

struct Terminal {
    pc::host::LineWrap wrap;
    int columns;
};
constexpr Terminal TERMINALS[] = {
    {pc::host::LineWrap::AtOnce, 0}, {pc::host::LineWrap::Ask, 0},  {pc::host::LineWrap::Deferred, 0},
    {pc::host::LineWrap::Ask, 132},  {pc::host::LineWrap::None, 0},
};

bool characters_and_line_ends(const std::string& text) {
    return std::all_of(text.begin(), text.end(), [](char c) {
        const auto byte = static_cast<uint8_t>(c);
        return (byte >= 0x20 && byte != 0x7F && byte != '|') || byte == '\r' || byte == '\n';
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return -1;
    const Terminal terminal = TERMINALS[data[0] % 5];
    const bool unchanged = terminal.wrap == pc::host::LineWrap::AtOnce ||
                           (terminal.columns == 0 && terminal.wrap == pc::host::LineWrap::Ask);
    const std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    pc::host::MemoryLine line = fuzz::start_visit(fuzz::Caller::Remote, {.wrap = terminal.wrap, .columns = terminal.columns});
    fuzz::press_keys_for_pauses(std::count(input.begin(), input.end(), '|'));

    // Both screens start cleared with the cursor at the top left, as the visit's do.
    test_support::AtOnceTerminal reference(25);
    test_support::TerminalModel caller(25, terminal.columns ? terminal.columns : 80,
                                       test_support::TerminalModel::Charset::Cp437);
    caller.set_auto_wrap(terminal.wrap != pc::host::LineWrap::None);
    bool comparable = !unchanged;

    std::size_t at = 0;
    while (at <= input.size()) {
        std::size_t end = input.find('\0', at);
        if (end == std::string::npos) end = input.size();
        const std::string text = input.substr(at, end - at);
        line.take_received();
        pipe_print(text.c_str());
        const std::string received = line.take_received();
        if (text.find('|') == std::string::npos) {
            std::string expected;
            for (char c : text) {
                expected += c;
                if (c == '\n') expected += '\r';
            }
            if (unchanged && received != expected) std::abort();
            comparable = comparable && characters_and_line_ends(text);
            if (comparable) {
                reference.feed(expected);
                caller.feed(received);
                for (int r = 1; r <= 25; ++r) {
                    if (caller.cells(r, 1, 80) != reference.cells(r, 1, 80)) std::abort();
                    if (caller.cols() > 80 && caller.cells(r, 81, caller.cols()) != std::string(52, ' ')) std::abort();
                }
            }
        } else {
            comparable = false;
        }
        if (door_current_foreground() < 0 || door_current_foreground() > 15 ||
            door_current_background() < 0 || door_current_background() > 15)
            std::abort();
        if (cursor_row() < 1 || cursor_row() > 25 || cursor_column() < 1 || cursor_column() > 80)
            std::abort();
        at = end + 1;
    }
    return 0;
}
