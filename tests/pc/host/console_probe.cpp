// A small program on the stand-in PC for the whole-program tests of the console and the
// stdio line: "keys" shows every BIOS key code it reads (and runs a shell on 's' or 'd');
// "line" echoes COM1 in upper case; "colours" fills the screen with every attribute in turn
// and waits for Esc.
#include <cctype>
#include <cstdio>
#include <cstring>

#include "pc/pc.h"
#include "pc/program.h"

namespace {

void release() {
    pc::Regs r;
    r.ax = 0x1680;
    pc::int86(0x2F, r);
}

void put_text(int row, int column, const char* text, uint8_t attribute) {
    uint8_t* screen = pc::far_pointer(0xB800, 0);
    for (int i = 0; text[i]; ++i) {
        screen[((row - 1) * 80 + column - 1 + i) * 2] = static_cast<uint8_t>(text[i]);
        screen[((row - 1) * 80 + column - 1 + i) * 2 + 1] = attribute;
    }
}

int keys() {
    pc::console_puts("\xFE probe starting\n");
    put_text(1, 1, "READY", 0x1E);
    pc::Regs at;
    at.ax = 0x0200;
    at.dx = 0x0400;  // cursor to row 5
    pc::int86(0x10, at);
    int column = 1;
    for (;;) {
        pc::Regs r;
        r.ax = 0x0100;
        pc::int86(0x16, r);
        if (r.zero()) {
            release();
            continue;
        }
        r.ax = 0x0000;
        pc::int86(0x16, r);
        if (r.ax == 0x011B) break;
        if (r.ax == 0x1F73) {  // 's': a shell, and the screen back afterwards
            pc::spawn("COMMAND.COM /C echo child-ran; sleep 0.3");
            continue;
        }
        if (r.ax == 0x2064) {  // 'd': the DOS shell as the door hands over to it
            uint8_t* screen = pc::far_pointer(0xB800, 0);
            for (int i = 0; i < 80 * 25; ++i) {
                screen[i * 2] = ' ';
                screen[i * 2 + 1] = 0x07;
            }
            pc::Regs home;
            home.ax = 0x0200;
            home.dx = 0x0000;
            pc::int86(0x10, home);
            pc::console_puts("Type EXIT to return to the door.....\n");
            pc::spawn("COMMAND.COM");
            put_text(10, 1, "BACK", 0x07);
            continue;
        }
        char code[8];
        std::snprintf(code, sizeof code, "%04X", r.ax);
        put_text(3, column, code, 0x07);
        column += 5;
    }
    pc::console_puts("bye\n");
    return 0;
}

int colours() {
    uint8_t* screen = pc::far_pointer(0xB800, 0);
    for (int i = 0; i < 80 * 25; ++i) {
        screen[i * 2] = static_cast<uint8_t>('A' + i % 26);
        screen[i * 2 + 1] = static_cast<uint8_t>(i % 256);
    }
    for (;;) {
        pc::Regs r;
        r.ax = 0x0100;
        pc::int86(0x16, r);
        if (r.zero()) {
            release();
            continue;
        }
        r.ax = 0x0000;
        pc::int86(0x16, r);
        if (r.ax == 0x011B) return 0;
    }
}

int line() {
    pc::console_puts("startup message\n");
    const uint16_t base = 0x3F8;
    pc::outp(base + 4, 0x0B);
    for (const char* p = "OK>"; *p; ++p) pc::outp(base, static_cast<uint8_t>(*p));
    for (;;) {
        if (!(pc::inp(base + 6) & 0x80)) return 2;  // carrier gone
        if (pc::inp(base + 5) & 0x01) {
            int c = pc::inp(base);
            if (c == 'q') return 0;
            pc::outp(base, static_cast<uint8_t>(std::toupper(c)));
            continue;
        }
        release();
    }
}

}  // namespace

int program_main(int argc, char** argv) {
    if (argc > 1 && std::strcmp(argv[1], "line") == 0) return line();
    if (argc > 1 && std::strcmp(argv[1], "colours") == 0) return colours();
    return keys();
}
