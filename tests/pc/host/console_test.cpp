// The program's console and the sysop's keys.
#include <curses.h>

#include "machine_fixture.h"
#include "pc/host/console/bios_keys.h"
#include "pc/host/posix/curses_keys.h"
#include "pc/host/util/cp437.h"

class Console : public MachineTest {};

TEST_F(Console, PlainUntilVideoMemoryIsWrittenThenTheTeletype) {
    pc::console_puts("\xFE ERROR: quillo.cfg not found!\a\a\n");
    EXPECT_FALSE(pc::host::video_in_use());
    EXPECT_EQ(pc::host::video_row(1), std::string(80, ' '));
    uint8_t* screen = pc::far_pointer(0xB800, 0);
    screen[2 * 80 * 23] = 'S';                  // the status line, written directly
    screen[2 * 80 * 23 + 1] = 0x70;
    call(0x10, 0x0200, 0, 0, 0x0500);           // cursor to row 6
    pc::console_printf("%s %d\n", "Not enough memory", 7);
    EXPECT_TRUE(pc::host::video_in_use());
    EXPECT_EQ(pc::host::video_row(6).substr(0, 19), "Not enough memory 7");
    EXPECT_EQ(pc::host::cursor_row(), 7);        // LF went out as CR LF
    EXPECT_EQ(pc::host::cursor_column(), 1);
    EXPECT_EQ(pc::host::console_output(),
              "\xFE ERROR: quillo.cfg not found!\a\a\nNot enough memory 7\n");
    pc::host::clear_console_output();
    EXPECT_EQ(pc::host::console_output(), "");
}

TEST_F(Console, LinesFromTheQueueAndItsEnd) {
    pc::host::console_input("first\r\nsecond line\nrest");
    char buffer[8];
    EXPECT_STREQ(pc::console_read_line(buffer, sizeof buffer), "first");
    EXPECT_STREQ(pc::console_read_line(buffer, sizeof buffer), "second ");   // cut at size - 1
    pc::host::console_input_end();
    EXPECT_STREQ(pc::console_read_line(buffer, sizeof buffer), "rest");
    EXPECT_EQ(pc::console_read_line(buffer, sizeof buffer), nullptr);
}

TEST(BiosKeys, TerminalKeysBecomeBiosCodes) {
    using pc::host::bios_code_for_curses_key;
    using pc::host::bios_code_for_terminal_char;
    struct Case {
        uint16_t got, want;
    } cases[] = {
        {bios_code_for_terminal_char('a', false), 0x1E61},
        {bios_code_for_terminal_char('A', false), 0x1E41},
        {bios_code_for_terminal_char('1', false), 0x0231},
        {bios_code_for_terminal_char('?', false), 0x353F},
        {bios_code_for_terminal_char(' ', false), 0x3920},
        {bios_code_for_terminal_char('\r', false), 0x1C0D},
        {bios_code_for_terminal_char(0x7F, false), 0x0E08},   // the Backspace key sends DEL
        {bios_code_for_terminal_char(0x08, false), 0x0E08},
        {bios_code_for_terminal_char(0x1B, false), 0x011B},
        {bios_code_for_terminal_char('\t', false), 0x0F09},
        {bios_code_for_terminal_char(0x03, false), 0x2E03},   // Ctrl-C
        {bios_code_for_terminal_char('d', true), 0x2000},     // Alt-D
        {bios_code_for_terminal_char('X', true), 0x2D00},
        {bios_code_for_terminal_char('1', true), 0x7800},
        {bios_code_for_terminal_char(U'é', false), 0x0082},   // typed in code page 437
        {bios_code_for_curses_key(KEY_F(1)), 0x3B00},
        {bios_code_for_curses_key(KEY_F(6)), 0x4000},
        {bios_code_for_curses_key(KEY_F(9)), 0x4300},
        {bios_code_for_curses_key(KEY_F(10)), 0x4400},
        {bios_code_for_curses_key(KEY_F(12)), 0x8600},
        {bios_code_for_curses_key(KEY_F(13)), 0x5400},        // Shift-F1
        {bios_code_for_curses_key(KEY_UP), 0x4800},
        {bios_code_for_curses_key(KEY_DOWN), 0x5000},
        {bios_code_for_curses_key(KEY_LEFT), 0x4B00},
        {bios_code_for_curses_key(KEY_RIGHT), 0x4D00},
        {bios_code_for_curses_key(KEY_HOME), 0x4700},
        {bios_code_for_curses_key(KEY_END), 0x4F00},
        {bios_code_for_curses_key(KEY_PPAGE), 0x4900},
        {bios_code_for_curses_key(KEY_NPAGE), 0x5100},
        {bios_code_for_curses_key(KEY_IC), 0x5200},
        {bios_code_for_curses_key(KEY_DC), 0x5300},
        {bios_code_for_curses_key(KEY_BTAB), 0x0F00},
        {bios_code_for_curses_key(KEY_ENTER), 0x1C0D},
        {bios_code_for_curses_key(KEY_BACKSPACE), 0x0E08},
        {bios_code_for_curses_key(KEY_MOUSE), 0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << std::hex << c.want;
}

TEST(CodePage437, GlyphsBothWays) {
    EXPECT_EQ(pc::host::cp437_glyph(0xFE), U'■');
    EXPECT_EQ(pc::host::cp437_glyph(0xC4), U'─');
    EXPECT_EQ(pc::host::cp437_glyph(0x01), U'☺');
    EXPECT_EQ(pc::host::cp437_from_unicode(U'▄'), 0xDC);
    std::string out;
    for (uint8_t b : std::initializer_list<uint8_t>{0xFE, 0x20, 0x41, 0x07, 0x0A}) pc::host::append_utf8_text(out, b);
    EXPECT_EQ(out, "\u25A0 A\a\n");
}
