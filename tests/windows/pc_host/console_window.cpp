// The sysop's console on Windows as a program: draws a PC screen of code page 437's glyphs in
// the 16 colours with the cursor at row 6, column 11, then writes the BIOS code of each key to
// the file named on its command line, one a line in hex, until F10.
#include <windows.h>

#include <cstdio>
#include <deque>
#include <vector>

#include "pc/host/console/sysop_console.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    pc::host::SysopConsole console;
    pc::host::ConsoleSetup setup;
    setup.want_terminal = std::getenv("QUILLO_CONSOLE") == nullptr;
    setup.host_process = true;
    console.start(setup);
    const char before[] = "plain \xB0\xB1\xB2 before the screen\r\n";
    console.write_plain(before, sizeof before - 1);
    if (!console.enter_screen()) return 3;
    std::vector<uint8_t> cells(pc::host::SCREEN_ROWS * pc::host::SCREEN_COLUMNS * 2);
    for (std::size_t k = 0; k < cells.size(); k += 2) {
        cells[k] = ' ';
        cells[k + 1] = 0x07;
    }
    auto put = [&](int row, int column, const char* text, uint8_t attr) {
        for (int k = 0; text[k] != 0; ++k) {
            std::size_t at =
                static_cast<std::size_t>((row * pc::host::SCREEN_COLUMNS + column + k) * 2);
            cells[at] = static_cast<uint8_t>(text[k]);
            cells[at + 1] = attr;
        }
    };
    put(0, 0, "\xC9\xCD\xCD\xBB Quillo \xB0\xB1\xB2\xDB \x01\x03", 0x1E);  // yellow on blue
    for (int colour = 0; colour < 16; ++colour) {
        char sample[2] = {static_cast<char>('A' + colour), 0};
        put(2, colour, sample, static_cast<uint8_t>(colour));  // the 16 colours on black
    }
    put(24, 0, "status line", 0x70);  // black on grey
    pc::host::ScreenFrame frame;
    frame.cells = cells.data();
    frame.cursor_row = 5;
    frame.cursor_column = 10;
    console.draw(frame);

    std::FILE* out = std::fopen(argv[1], "w");
    if (out == nullptr) return 4;
    std::fprintf(out, "ready\n");
    std::fflush(out);
    std::deque<uint16_t> keys;
    for (;;) {
        HANDLE input = console.key_wait_object();
        if (input == nullptr) return 5;
        WaitForSingleObject(input, 200);
        console.read_keys(keys, 16);
        bool escape = false;
        while (!keys.empty()) {
            std::fprintf(out, "%04X\n", keys.front());
            escape = escape || keys.front() == 0x4400;
            keys.pop_front();
        }
        std::fflush(out);
        if (escape) break;
    }
    std::fclose(out);
    console.stop();
    return 0;
}
