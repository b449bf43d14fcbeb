// The caller's screen edge: what the line makes of the door's bytes reads the same on an
// 80-column terminal with auto-wrap, a 132-column one and an 80-column one without auto-wrap.
// Each case ends by drawing X, which shows where the cursor was left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/host/lines/column_tracker.h"
#include "tests/support/terminal_model.h"

namespace {

using test_support::TerminalModel;

std::string through_tracker(const std::string& door_bytes) {
    pc::host::ColumnTracker tracker;
    std::string out;
    for (char c : door_bytes) {
        const auto byte = static_cast<uint8_t>(c);
        if (tracker.put_plain(byte)) out.push_back(c);
        else tracker.put(byte, out);
    }
    return out;
}

const std::string ROW(80, 'a');

struct Case {
    const char* name;
    std::string door;
};

}  // namespace

TEST(ColumnTracker, EveryWidthShowsWhatAnEightyColumnTerminalShows) {
    const std::vector<Case> cases = {
        {"a full row, then text", ROW + "bcX"},
        {"two full rows without a line end", ROW + ROW + "X"},
        {"a full row, a colour, then text", ROW + "\x1b[1;33mX"},
        {"a full row, then a line end", ROW + "\n\rX"},
        {"a full row, then a line feed and text", ROW + "\nX"},
        {"a full row, then cursor down and text", ROW + "\x1b[BX"},
        {"a full row, then backspace", ROW + "\bX"},
        {"a full row, then blank over its last", ROW + "\b \bX"},
        {"a full row, then cursor back", ROW + "\x1b[3DX"},
        {"a full row, then cursor forward", ROW + "\x1b[2CX"},
        {"cursor forward past the edge", std::string(70, 'a') + "\x1b[20CX"},
        {"a full row, then erase to its end", ROW + "\x1b[KX"},
        {"a full row, then erase below", "\x1b[2;1H" + ROW + "\x1b[JX"},
        {"a full row, then clear the screen", ROW + "\x1b[2J\x1b[HX"},
        {"a full row, then a tab", ROW + "\tX"},
        {"a tab near the end", std::string(75, 'a') + "\tX"},
        {"a tab in the row", "ab\tX"},
        {"a position, then to the edge and on", "\x1b[3;41H" + std::string(40, 'b') + "cX"},
        {"a full row, then a position", ROW + "\x1b[5;10HX"},
        {"a full row, then a private mode", ROW + "\x1b[?25lX"},
        {"a full row, then a two-byte sequence", ROW + "\x1b" "7X"},
        {"the bottom row full, then text", "\x1b[25;1H" + ROW + "X"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string sent = through_tracker(c.door);
        TerminalModel narrow(25, 80, TerminalModel::Charset::Cp437);
        TerminalModel wide(25, 132, TerminalModel::Charset::Cp437);
        TerminalModel no_wrap(25, 80, TerminalModel::Charset::Cp437);
        no_wrap.set_auto_wrap(false);
        // The reference: an 80-column terminal given the door's own bytes.
        TerminalModel reference(25, 80, TerminalModel::Charset::Cp437);
        reference.feed(c.door);
        narrow.feed(sent);
        wide.feed(sent);
        no_wrap.feed(sent);
        for (int r = 1; r <= 25; ++r) {
            const std::string row = reference.cells(r, 1, 80);
            EXPECT_EQ(narrow.cells(r, 1, 80), row) << "row " << r;
            EXPECT_EQ(wide.cells(r, 1, 80), row) << "row " << r << "\n" << wide.text();
            EXPECT_EQ(no_wrap.cells(r, 1, 80), row) << "row " << r << "\n" << no_wrap.text();
            EXPECT_EQ(wide.cells(r, 81, 132), std::string(52, ' ')) << "row " << r;
        }
    }
}

// What the door's usual screens hold costs nothing: rows that end before the edge or with a
// line end, and the row after one that filled the screen's width.
TEST(ColumnTracker, BytesAreAddedOnlyWhereARowRunsOn) {
    const struct {
        std::string door, sent;
    } cases[] = {
        {"Hello\n\r", "Hello\n\r"},
        {ROW + "\n\r" + ROW + "\n\r", ROW + "\n\r" + ROW + "\n\r"},
        {ROW + "\x1b[0;1;37;40m\n\r", ROW + "\x1b[0;1;37;40m\n\r"},
        {ROW + "b", ROW + "\r\nb"},
        {ROW + "\x1b[0mb", ROW + "\x1b[0m\r\nb"},
        {ROW + "\b", ROW + "\r\x1b[79C\b"},
        {ROW + "\x1b[K", ROW + "\r\x1b[79C\x1b[K"},
        {ROW + "\x1b[2K", ROW + "\x1b[2K"},
        {ROW + "\nb", ROW + "\n\r\x1b[79Cb"},
        {std::string(75, 'a') + "\t", std::string(75, 'a') + "\x1b[4C"},
        {std::string(70, 'a') + "\x1b[20Cb", std::string(70, 'a') + "\x1b[20C\r\x1b[79Cb"},
        {"\x1b", "\x1b"},              // a lone ESC before the edge goes at once
        {ROW + "\x1b", ROW},            // one at the edge waits for what it begins
        {"\xC4\xFF\x7F", "\xC4\xFF\x7F"},
        // A form feed, the clear screen of a caller without ANSI, homes a board's terminal.
        {"ab\x0c" + ROW + "b", "ab\x0c" + ROW + "\r\nb"},
        // These two are not played into libvterm 0.1.4: a column past the screen or more than
        // 16 parameters corrupt its memory.
        {"\x1b[3;200Hb", "\x1b[3;200H\r\x1b[79Cb"},
        {ROW + "\x1b[0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1mb",
         ROW + "\r\x1b[79C\x1b[0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1mb"},
    };
    for (const auto& c : cases) EXPECT_EQ(through_tracker(c.door), c.sent) << c.door;
}
