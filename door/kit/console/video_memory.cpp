// Text video memory: choosing the adapter's segment and write discipline, and the cell
// operations on it (fill, save, restore, move, single cells and texts).
#include <cstring>

#include "door/kit/console/screen.h"
#include "pc/cpu.h"
#include "pc/memory.h"

uint16_t screen_segment = 0xB800;
int16_t direct_write = 1;

void video_memory_reset_for_tests() {
    screen_segment = 0xB800;
    direct_write = 1;
}

namespace {

constexpr int ROWS = SCREEN_ROWS;
constexpr int COLUMNS = SCREEN_COLUMNS;
constexpr int ROW_BYTES = COLUMNS * 2;

constexpr uint16_t CRT_STATUS = 0x3DA;
constexpr uint16_t CRT_MODE_CONTROL = 0x3D8;
constexpr uint8_t STATUS_HORIZONTAL_RETRACE = 0x01;
constexpr uint8_t STATUS_VERTICAL_RETRACE = 0x08;
constexpr uint8_t MODE_TEXT80_VIDEO_OFF = 0x25;

// A CGA status bit always toggles; the bound only keeps a missing or stuck status port from
// hanging the door (a port nobody answers reads FFh for ever).
constexpr long RETRACE_POLL_LIMIT = 100000;

uint8_t* cell_address(int row, int column) {
    return pc::far_pointer(screen_segment,
                           static_cast<uint16_t>((row - 1) * ROW_BYTES + (column - 1) * 2));
}

bool on_screen(int top, int left, int bottom, int right) {
    return top >= 1 && left >= 1 && bottom <= ROWS && right <= COLUMNS && top <= bottom &&
           left <= right;
}

void wait_for_status(uint8_t bit, bool set) {
    for (long i = 0; i < RETRACE_POLL_LIMIT; ++i)
        if (((pc::inp(CRT_STATUS) & bit) != 0) == set) return;
}

// On a CGA, block copies blank the picture from one vertical retrace until they are done,
// so that the copy causes no snow.
void begin_block() {
    if (direct_write) return;
    wait_for_status(STATUS_VERTICAL_RETRACE, true);
    pc::outp(CRT_MODE_CONTROL, MODE_TEXT80_VIDEO_OFF);
}

void end_block() {
    if (direct_write) return;
    pc::outp(CRT_MODE_CONTROL, pc::peekb(pc::BIOS_DATA_SEGMENT, pc::BDA_CRT_MODE_CONTROL));
}

// A single store on a CGA goes in at the start of a horizontal retrace.
void store_character(uint8_t* cell, uint8_t character) {
    if (direct_write) {
        cell[0] = character;
        return;
    }
    pc::disable();
    wait_for_status(STATUS_HORIZONTAL_RETRACE, false);
    wait_for_status(STATUS_HORIZONTAL_RETRACE, true);
    cell[0] = character;
    pc::enable();
}

void store_cell(uint8_t* cell, uint8_t character, uint8_t attribute) {
    if (direct_write) {
        cell[0] = character;
        cell[1] = attribute;
        return;
    }
    pc::disable();
    wait_for_status(STATUS_HORIZONTAL_RETRACE, false);
    wait_for_status(STATUS_HORIZONTAL_RETRACE, true);
    cell[0] = character;
    cell[1] = attribute;
    pc::enable();
}

int video_mode() {
    pc::Regs regs;
    regs.ax = 0x0F00;
    pc::int86(0x10, regs);
    return regs.al();
}

}  // namespace

void screen_init() {
    int mode = video_mode();
    if (mode != 2 && mode != 3 && mode != 7) {
        pc::Regs set_mode;
        set_mode.ax = 0x0003;
        pc::int86(0x10, set_mode);
    }
    pc::Regs page;
    page.ax = 0x0500;
    pc::int86(0x10, page);

    pc::Regs ega;
    ega.ax = 0x1200;
    ega.bx = 0x0010;
    pc::int86(0x10, ega);
    if (ega.bl() == 0x10) {
        // Neither EGA nor VGA answered: a monochrome adapter or a CGA.
        if (video_mode() == 7)
            screen_segment = 0xB000;
        else
            direct_write = 0;
    }
}

int screen_is_colour() {
    int mode = video_mode();
    return (mode == 0 || mode == 2 || mode == 7) ? 0 : 1;
}

// Rectangles partly off the screen are cut to it; the primitives never write outside the
// 80 x 25 cells.
void screen_fill(int top, int left, int bottom, int right, int character, int attribute) {
    if (top < 1) top = 1;
    if (left < 1) left = 1;
    if (bottom > ROWS) bottom = ROWS;
    if (right > COLUMNS) right = COLUMNS;
    if (!on_screen(top, left, bottom, right)) return;
    begin_block();
    for (int row = top; row <= bottom; ++row) {
        uint8_t* cell = cell_address(row, left);
        for (int column = left; column <= right; ++column, cell += 2) {
            cell[0] = static_cast<uint8_t>(character);
            cell[1] = static_cast<uint8_t>(attribute);
        }
    }
    end_block();
}

void screen_put_cell(int row, int column, int character, int attribute) {
    if (!on_screen(row, column, row, column)) return;
    store_cell(cell_address(row, column), static_cast<uint8_t>(character),
               static_cast<uint8_t>(attribute));
}

// The buffer holds the rectangle's cells row after row; a rectangle off the screen copies
// nothing, so a buffer sized for it is never overrun.
void screen_save(int top, int left, int bottom, int right, uint8_t* buffer) {
    if (!on_screen(top, left, bottom, right) || buffer == nullptr) return;
    const int width = (right - left + 1) * 2;
    begin_block();
    for (int row = top; row <= bottom; ++row, buffer += width)
        std::memcpy(buffer, cell_address(row, left), width);
    end_block();
}

void screen_restore(int top, int left, int bottom, int right, const uint8_t* buffer) {
    if (!on_screen(top, left, bottom, right) || buffer == nullptr) return;
    const int width = (right - left + 1) * 2;
    begin_block();
    for (int row = top; row <= bottom; ++row, buffer += width)
        std::memcpy(cell_address(row, left), buffer, width);
    end_block();
}

void screen_move(int top, int left, int bottom, int right, int dest_top, int dest_left) {
    const int height = bottom - top;
    const int width_cells = right - left;
    if (!on_screen(top, left, bottom, right) ||
        !on_screen(dest_top, dest_left, dest_top + height, dest_left + width_cells))
        return;
    const int width = (width_cells + 1) * 2;
    begin_block();
    // Copy from the end when the destination lies after the source, so that overlapping
    // rows are read before they are overwritten; memmove handles the overlap within a row.
    if (dest_top * COLUMNS + dest_left > top * COLUMNS + left) {
        for (int row = height; row >= 0; --row)
            std::memmove(cell_address(dest_top + row, dest_left), cell_address(top + row, left),
                         width);
    } else {
        for (int row = 0; row <= height; ++row)
            std::memmove(cell_address(dest_top + row, dest_left), cell_address(top + row, left),
                         width);
    }
    end_block();
}

// Characters only: each cell keeps its attribute. A long text runs on into the next row;
// cells before the start or past the end of the screen are skipped.
void screen_put_text(int row, int column, const char* text) {
    if (text == nullptr) return;
    long cell_index = static_cast<long>(row - 1) * COLUMNS + (column - 1);
    for (; *text != '\0' && cell_index < ROWS * COLUMNS; ++text, ++cell_index) {
        if (cell_index < 0) continue;
        store_character(cell_address(static_cast<int>(cell_index / COLUMNS) + 1,
                                     static_cast<int>(cell_index % COLUMNS) + 1),
                        static_cast<uint8_t>(*text));
    }
}

void screen_put_text_centred(int row, int column, const char* text) {
    if (text == nullptr) return;
    screen_put_text(row, column - static_cast<int>(std::strlen(text) / 2), text);
}
