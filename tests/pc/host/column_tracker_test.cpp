// The caller's screen edge: what the line makes of the door's bytes reads on an 80-column
// terminal whose wrap waits, a 132-column one and an 80-column one without auto-wrap as the
// door's own bytes read on an 80-column terminal that wraps at once; that one gets the door's
// bytes unchanged. Each case ends by drawing X, which shows where the cursor was left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/host/lines/column_tracker.h"
#include "tests/support/terminal_model.h"

namespace {

using test_support::AtOnceTerminal;
using test_support::TerminalModel;

std::string through_tracker(const std::string& door_bytes, bool wrapping) {
    pc::host::ColumnTracker tracker;
    tracker.set_wrapping(wrapping);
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

TEST(ColumnTracker, EveryTerminalShowsWhatOneThatWrapsAtOnceShows) {
    const std::vector<Case> cases = {
        {"a full row, then text", ROW + "bcX"},
        {"two full rows without a line end", ROW + ROW + "X"},
        {"a full row, a colour, then text", ROW + "\x1b[1;33mX"},
        {"a full row, then a line end", ROW + "\r\nX"},
        {"a full row, then a line feed and text", ROW + "\nX"},
        {"a full row, then cursor down and text", ROW + "\x1b[BX"},
        {"a full row, then cursor up and text", "\x1b[5;1H" + ROW + "\x1b[AX"},
        {"a full row, cursor up, erase, text", "\x1b[5;1H" + ROW + "\x1b[A\x1b[KX"},
        {"a full row, cursor down, erase, text", "\x1b[5;1H" + ROW + "\x1b[B\x1b[KX"},
        {"a full row, then backspace", ROW + "\bX"},
        {"a full row, then blank over its last", ROW + "\b \bX"},
        {"a full row, then cursor back", ROW + "\x1b[3DX"},
        {"a full row, then cursor forward", ROW + "\x1b[2CX"},
        {"cursor forward past the edge", std::string(70, 'a') + "\x1b[20CX"},
        {"a column past the edge", "\x1b[3;1Hab\x1b[95GX"},
        {"a full row, then erase to its end", ROW + "\x1b[KX"},
        {"a full row, then erase below", "\x1b[2;1H" + ROW + "\x1b[JX"},
        {"a full row, then clear the screen", ROW + "\x1b[2J\x1b[HX"},
        {"a full row, then a tab", ROW + "\tX"},
        {"a tab near the end", std::string(75, 'a') + "\tX"},
        {"a tab in the row", "ab\tX"},
        {"a position, then to the edge and on", "\x1b[3;41H" + std::string(40, 'b') + "cX"},
        {"a full row, then a position", ROW + "\x1b[5;10HX"},
        {"a full row, then a private mode", ROW + "\x1b[?25lX"},
        {"a full row, then save and restore", "\x1b[4;1H" + ROW + "\x1b" "7\x1b[1;1Hz\x1b" "8X"},
        {"escapes in a run at the edge", ROW + "\x1b\x1b\x1b\x1b[1mX"},
        {"a line end inside a sequence", ROW + "\x1b[\r\n1mX"},
        {"the bottom row full, then text", "\x1b[25;1H" + ROW + "X"},
        {"the bottom row full, then a position", "\x1b[24;1Hup\x1b[25;1H" + ROW + "\x1b[1;1HX"},
        {"a full row and its line end at the bottom", "\x1b[25;1H" + ROW + "\r\nX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AtOnceTerminal reference(25);
        reference.feed(c.door);
        AtOnceTerminal at_once(25);
        at_once.feed(through_tracker(c.door, false));
        EXPECT_EQ(at_once.text(), reference.text());

        const std::string sent = through_tracker(c.door, true);
        TerminalModel deferred(25, 80, TerminalModel::Charset::Cp437);
        TerminalModel wide(25, 132, TerminalModel::Charset::Cp437);
        TerminalModel no_wrap(25, 80, TerminalModel::Charset::Cp437);
        no_wrap.set_auto_wrap(false);
        deferred.feed(sent);
        wide.feed(sent);
        no_wrap.feed(sent);
        for (int r = 1; r <= 25; ++r) {
            const std::string row = reference.cells(r, 1, 80);
            EXPECT_EQ(deferred.cells(r, 1, 80), row) << "row " << r << "\n" << deferred.text();
            EXPECT_EQ(wide.cells(r, 1, 80), row) << "row " << r << "\n" << wide.text();
            EXPECT_EQ(no_wrap.cells(r, 1, 80), row) << "row " << r << "\n" << no_wrap.text();
            EXPECT_EQ(wide.cells(r, 81, 132), std::string(52, ' ')) << "row " << r;
        }
    }
}

// Off, nothing is added or held, whatever comes; on, what the door's usual screens hold costs
// nothing but the line end after a full row, and nothing is held either.
TEST(ColumnTracker, BytesAddedAndNeverHeld) {
    const struct {
        std::string door, sent;
    } cases[] = {
        {"Hello\r\n", "Hello\r\n"},
        {ROW + "b", ROW + "\r\nb"},
        {ROW + "\x1b[0mb", ROW + "\r\n\x1b[0mb"},
        {ROW + "\r\n", ROW + "\r\n\r\n"},
        {ROW + "\b", ROW + "\r\n\b"},
        {ROW + "\x1b[2K", ROW + "\r\n\x1b[2K"},
        {std::string(75, 'a') + "\t", std::string(75, 'a') + "\x1b[4C"},
        {std::string(70, 'a') + "\x1b[20Cb", std::string(70, 'a') + "\x1b[20C\r\x1b[79Cb\r\n"},
        {"\x1b[85G", "\x1b[85G\r\x1b[79C"},
        // Not played into libvterm 0.1.4: a column past the screen corrupts its memory.
        {"\x1b[3;200Hb", "\x1b[3;200H\r\x1b[79Cb\r\n"},
        {"\x1b", "\x1b"},
        {std::string(79, 'a') + std::string(1000, '\x1b'), std::string(79, 'a') + std::string(1000, '\x1b')},
        {"\xC4\xFF\x7F", "\xC4\xFF\x7F"},
        // A form feed, the clear screen of a caller without ANSI, homes a board's terminal.
        {"ab\x0c" + ROW + "b", "ab\x0c" + ROW + "\r\nb"},
        {ROW + "\x1b[0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1mb",
         ROW + "\r\n\x1b[0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1;0;1mb"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(through_tracker(c.door, true), c.sent) << c.door;
        EXPECT_EQ(through_tracker(c.door, false), c.door);
    }
    // Every byte goes out as it comes: nothing waits for the next.
    pc::host::ColumnTracker tracker;
    tracker.set_wrapping(true);
    std::string out;
    for (char c : ROW + "\x1b[" + std::string(5000, '1')) {
        const std::size_t before = out.size();
        tracker.put(static_cast<uint8_t>(c), out);
        EXPECT_GT(out.size(), before);
    }
}

// The column is followed while wrapping is off, so that turning it on (a telnet window grown
// wider) adds the line end where the row it is on fills.
TEST(ColumnTracker, WrappingTurnedOnMidRow) {
    pc::host::ColumnTracker tracker;
    std::string out;
    for (char c : std::string(78, 'a') + "\x1b[1m") tracker.put(static_cast<uint8_t>(c), out);
    tracker.set_wrapping(true);
    out.clear();
    for (char c : std::string("bcd")) tracker.put(static_cast<uint8_t>(c), out);
    EXPECT_EQ(out, "bc\r\nd");
}
