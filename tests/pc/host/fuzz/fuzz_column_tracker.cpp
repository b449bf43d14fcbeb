// The column tracker against the terminals it draws for. The first byte picks the caller's
// terminal (one that wraps at once, one whose wrap waits, 132 columns, no auto-wrap); the rest
// make the door's bytes, two bytes a piece: text, line ends, backspace, tab, form feed, cursor
// moves, positions (past column 80 on the wide one), erases, colours, saved and restored
// cursors, a lone or doubled ESC before a sequence, controls inside one. What the tracker sends,
// played into that terminal, reads in columns 1-80 of every row as the door's own bytes read on
// the terminal that wraps at once, and nothing is past column 80; with the cursor where that
// one has it (an X drawn last shows it). For the terminal that wraps at once the bytes pass
// unchanged. The fast path and put() alone send the same bytes.
#include <cstdlib>
#include <memory>
#include <string>

#include "pc/host/lines/column_tracker.h"
#include "tests/support/terminal_model.h"

namespace {

std::string number(int n) { return std::to_string(n); }

// The door's bytes from the fuzzer's.
std::string door_bytes(const uint8_t* data, std::size_t size, int widest_column) {
    std::string out;
    for (std::size_t i = 0; i + 1 < size; i += 2) {
        const int n = data[i + 1];
        switch (data[i] % 20) {
        case 0:
        case 1:
        case 2: out += std::string(static_cast<std::size_t>(n % 100 + 1), static_cast<char>('a' + n % 26)); break;
        case 3: out += static_cast<char>(0xB0 + n % 0x30); break;
        case 4: out += "\r\n"; break;
        case 5: out += n % 2 ? "\r" : "\n"; break;
        case 6: out += n % 2 ? "\b" : "\t"; break;
        case 7: out += "\x1b[" + number(n % 90) + "ABCD"[n % 4]; break;
        case 8: out += "\x1b[" + number(n % 25 + 1) + ";" + number(n % widest_column + 1) + (n % 2 ? "H" : "f"); break;
        case 9: out += "\x1b[" + number(n % widest_column + 1) + "G"; break;
        case 10: out += std::string("\x1b[") + (n % 2 ? "01"[n / 2 % 2] + std::string("J") : "012"[n / 2 % 3] + std::string("K")); break;
        case 11: out += "\x1b[2J\x1b[H"; break;  // as the door clears: not every terminal homes on 2J
        case 12: out += "\x1b[0;1;" + number(30 + n % 8) + ";" + number(40 + n % 8) + "m"; break;
        case 13: out += n % 2 ? "\x1b" "7" : "\x1b" "8"; break;
        case 14: out += n % 2 ? "\x1b\x1b[" + number(n % 9) + "C" : "\x1b[?25" + std::string(n % 4 ? "l" : "h"); break;
        case 15: out += "\x1b[" + std::string(n % 2 ? "\r" : "\b") + number(n % 5) + "D"; break;
        case 16: out += "\x1b[" + number(n % 3 + 1) + (n % 2 ? "E" : "F"); break;
        case 17: out += "\x0c"; break;
        case 18: out += std::string(static_cast<std::size_t>(80 - n % 3), '=') ; break;
        default: out += "\x1b[" + number(n % 120) + "C"; break;
        }
    }
    return out + "X";
}

std::string through(const std::string& door, bool wrapping, bool fast) {
    pc::host::ColumnTracker tracker;
    tracker.set_wrapping(wrapping);
    std::string out;
    for (char c : door) {
        const auto byte = static_cast<uint8_t>(c);
        if (fast && tracker.put_plain(byte)) out.push_back(c);
        else tracker.put(byte, out);
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return -1;
    const int kind = data[0] % 4;
    const int cols = kind == 2 ? 132 : 80;
    // libvterm 0.1.4 writes past its screen for a position beyond it: none goes there.
    const std::string door = door_bytes(data + 1, size - 1, cols);
    const bool wrapping = kind != 0;
    const std::string sent = through(door, wrapping, true);
    if (sent != through(door, wrapping, false)) std::abort();
    if (!wrapping && sent != door) std::abort();

    test_support::AtOnceTerminal reference(25);
    reference.feed(door);
    std::unique_ptr<test_support::CallerScreen> terminal;
    if (kind == 0) {
        terminal = std::make_unique<test_support::AtOnceTerminal>(25);
    } else {
        auto model = std::make_unique<test_support::TerminalModel>(25, cols, test_support::TerminalModel::Charset::Cp437);
        model->set_auto_wrap(kind != 3);
        model->set_form_feed_clears(true);
        terminal = std::move(model);
    }
    terminal->feed(sent);
    for (int r = 1; r <= 25; ++r) {
        if (terminal->cells(r, 1, 80) != reference.cells(r, 1, 80)) std::abort();
        if (cols > 80 && terminal->cells(r, 81, cols) != std::string(static_cast<std::size_t>(cols - 80), ' '))
            std::abort();
    }
    return 0;
}
