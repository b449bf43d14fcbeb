// The video adapter and its BIOS (INT 10h): text modes, pages, the cursor, the teletype, and
// the CRT status bits; and the sysop's console drawn from video memory.
#include <cstring>

#include "pc/host/machine/machine_core.h"

namespace pc::host {

namespace {
constexpr int COLUMNS = 80, ROWS = 25;

uint8_t mode_control_for(uint8_t mode) {
    static constexpr uint8_t MODE_CONTROL[8] = {0x2C, 0x28, 0x2D, 0x29, 0x2A, 0x2E, 0x1E, 0x29};
    return mode < 8 ? MODE_CONTROL[mode] : 0x29;
}

bool mode_allowed(Adapter adapter, uint8_t mode) {
    switch (adapter) {
    case Adapter::Mono: return mode == 7;
    case Adapter::Cga: return mode <= 6;
    default: return mode <= 7 || (mode >= 0x0D && mode <= 0x13);
    }
}
}  // namespace

uint16_t Machine::video_segment() const {
    return memory.bda_byte(BDA_VIDEO_MODE) == 7 ? 0xB000 : 0xB800;
}

uint8_t* Machine::video_page(int page) {
    uint16_t size = memory.bda_word(BDA_PAGE_SIZE);
    if (video_segment() == 0xB000) page = 0;
    return memory.at(MemoryImage::linear(video_segment(), 0) + static_cast<uint32_t>(page & 7) * size);
}

bool Machine::video_changed_since_power_on() {
    const uint8_t* cells = video_page(memory.bda_byte(BDA_ACTIVE_PAGE));
    for (int i = 0; i < COLUMNS * ROWS * 2; i += 2)
        if (cells[i] != 0x20 || cells[i + 1] != 0x07) return true;
    return false;
}

void Machine::note_video_write() {
    if (video_written) return;
    video_written = true;
    // From here on the terminal is the PC's screen.
    if (console.has_terminal() && console.enter_screen()) draw_screen(true);
}

namespace {
DrawnScreen picture_of(const ScreenFrame& f) {
    DrawnScreen picture;
    std::memcpy(picture.cells.data(), f.cells, picture.cells.size());
    picture.cursor = {f.cursor_row, f.cursor_column, f.cursor_visible, f.block_cursor, f.blink, f.monochrome};
    return picture;
}
}  // namespace

bool Machine::screen_changed() {
    return !drawn || !(*drawn == picture_of(screen_frame()));
}

void Machine::draw_screen(bool force) {
    if (!console.screen_active()) return;
    ScreenFrame f = screen_frame();
    // Drawn only when the picture changed: a waiting program costs no comparison of cells
    // in curses and no terminal output.
    DrawnScreen now = picture_of(f);
    if (!force && !console.needs_full_redraw() && drawn && *drawn == now) return;
    if (!drawn) drawn = std::make_unique<DrawnScreen>();
    *drawn = now;
    console.draw(f);
}

ScreenFrame Machine::screen_frame() {
    ScreenFrame f;
    int page = memory.bda_byte(BDA_ACTIVE_PAGE) & 7;
    f.cells = video_page(page);
    f.cursor_column = memory.bda_byte(static_cast<uint16_t>(BDA_CURSOR_POS + 2 * page));
    f.cursor_row = memory.bda_byte(static_cast<uint16_t>(BDA_CURSOR_POS + 2 * page + 1));
    uint8_t start = memory.bda_byte(BDA_CURSOR_START), end = memory.bda_byte(BDA_CURSOR_END);
    f.cursor_visible = (start & 0x20) == 0 && start <= end;
    f.block_cursor = end - start >= 4;
    f.monochrome = memory.bda_byte(BDA_VIDEO_MODE) == 7;
    f.blink = config.adapter == Adapter::Cga ? (crt_mode_control & 0x20) != 0 : true;
    return f;
}

void Machine::set_video_mode(uint8_t mode_byte) {
    bool keep = (mode_byte & 0x80) != 0;
    uint8_t mode = mode_byte & 0x7F;
    if (!mode_allowed(config.adapter, mode)) return;
    bool mono = mode == 7;
    memory.set_bda_byte(BDA_VIDEO_MODE, mode);
    memory.set_bda_word(BDA_COLUMNS, mode <= 1 ? 40 : 80);
    memory.set_bda_word(BDA_PAGE_SIZE, mode <= 1 ? 2048 : 4096);
    memory.set_bda_word(BDA_PAGE_OFFSET, 0);
    for (int i = 0; i < 16; ++i) memory.set_bda_byte(static_cast<uint16_t>(BDA_CURSOR_POS + i), 0);
    memory.set_bda_byte(BDA_CURSOR_START, mono ? 0x0B : 0x06);
    memory.set_bda_byte(BDA_CURSOR_END, mono ? 0x0C : 0x07);
    memory.set_bda_byte(BDA_ACTIVE_PAGE, 0);
    memory.set_bda_word(BDA_CRTC_PORT, mono ? 0x3B4 : 0x3D4);
    memory.set_bda_byte(BDA_CRT_MODE_CONTROL, mode_control_for(mode));
    memory.set_bda_byte(BDA_CRT_PALETTE, mode == 6 ? 0x3F : 0x30);
    memory.set_bda_byte(BDA_ROWS, 24);
    uint8_t height = config.adapter == Adapter::Vga ? 16 : config.adapter == Adapter::Ega ? 14 : 8;
    memory.set_bda_byte(BDA_CHAR_HEIGHT, height);
    crt_mode_control = mode_control_for(mode);
    if (!keep) {
        uint8_t* base = memory.at(MemoryImage::linear(mono ? 0xB000 : 0xB800, 0));
        std::size_t size = mono ? 4096 : 32768;
        for (std::size_t i = 0; i < size; i += 2) {
            base[i] = 0x20;
            base[i + 1] = 0x07;
        }
    }
}

void Machine::scroll_up(int page, int top, int left, int bottom, int right, int count, uint8_t attr) {
    uint8_t* cells = video_page(page);
    int height = bottom - top + 1;
    if (count <= 0 || count > height) count = height;
    for (int r = top; r <= bottom; ++r) {
        for (int c = left; c <= right; ++c) {
            uint8_t* to = cells + (r * COLUMNS + c) * 2;
            if (r + count <= bottom) {
                const uint8_t* from = cells + ((r + count) * COLUMNS + c) * 2;
                to[0] = from[0];
                to[1] = from[1];
            } else {
                to[0] = ' ';
                to[1] = attr;
            }
        }
    }
}

void Machine::scroll_down(int page, int top, int left, int bottom, int right, int count, uint8_t attr) {
    uint8_t* cells = video_page(page);
    int height = bottom - top + 1;
    if (count <= 0 || count > height) count = height;
    for (int r = bottom; r >= top; --r) {
        for (int c = left; c <= right; ++c) {
            uint8_t* to = cells + (r * COLUMNS + c) * 2;
            if (r - count >= top) {
                const uint8_t* from = cells + ((r - count) * COLUMNS + c) * 2;
                to[0] = from[0];
                to[1] = from[1];
            } else {
                to[0] = ' ';
                to[1] = attr;
            }
        }
    }
}

void Machine::teletype(uint8_t c, int page) {
    page &= 7;
    uint16_t at = static_cast<uint16_t>(BDA_CURSOR_POS + 2 * page);
    int column = memory.bda_byte(at), row = memory.bda_byte(static_cast<uint16_t>(at + 1));
    uint8_t* cells = video_page(page);
    switch (c) {
    case 0x07: console.beep(); return;
    case 0x08: if (column > 0) --column; break;
    case 0x0A: ++row; break;
    case 0x0D: column = 0; break;
    default:
        if (row >= ROWS) row = ROWS - 1;
        if (column >= COLUMNS) column = COLUMNS - 1;
        cells[(row * COLUMNS + column) * 2] = c;  // the cell keeps its attribute
        if (++column >= COLUMNS) {
            column = 0;
            ++row;
        }
        break;
    }
    if (row >= ROWS) {
        // The new line takes the attribute of the cell the cursor is on.
        int c0 = column < COLUMNS ? column : COLUMNS - 1;
        uint8_t attr = cells[((ROWS - 1) * COLUMNS + c0) * 2 + 1];
        scroll_up(page, 0, 0, ROWS - 1, COLUMNS - 1, 1, attr);
        row = ROWS - 1;
    }
    memory.set_bda_byte(at, static_cast<uint8_t>(column));
    memory.set_bda_byte(static_cast<uint16_t>(at + 1), static_cast<uint8_t>(row));
}

void Machine::int10(Regs& r) {
    int page = r.bh() & 7;
    auto cursor_at = [&](int p) { return static_cast<uint16_t>(BDA_CURSOR_POS + 2 * (p & 7)); };
    switch (r.ah()) {
    case 0x00:
        set_video_mode(r.al());
        note_video_write();
        break;
    case 0x01:
        memory.set_bda_byte(BDA_CURSOR_START, r.ch());
        memory.set_bda_byte(BDA_CURSOR_END, r.cl());
        break;
    case 0x02:
        memory.set_bda_byte(cursor_at(page), r.dl());
        memory.set_bda_byte(static_cast<uint16_t>(cursor_at(page) + 1), r.dh());
        break;
    case 0x03:
        r.set_dl(memory.bda_byte(cursor_at(page)));
        r.set_dh(memory.bda_byte(static_cast<uint16_t>(cursor_at(page) + 1)));
        r.set_ch(memory.bda_byte(BDA_CURSOR_START));
        r.set_cl(memory.bda_byte(BDA_CURSOR_END));
        break;
    case 0x05: {
        int pages = video_segment() == 0xB000 ? 1 : 8;
        if (r.al() < pages) {
            memory.set_bda_byte(BDA_ACTIVE_PAGE, r.al());
            memory.set_bda_word(BDA_PAGE_OFFSET,
                                static_cast<uint16_t>(r.al() * memory.bda_word(BDA_PAGE_SIZE)));
        }
        break;
    }
    case 0x06:
    case 0x07: {
        int top = r.ch(), left = r.cl(), bottom = r.dh(), right = r.dl();
        if (bottom >= ROWS) bottom = ROWS - 1;
        if (right >= COLUMNS) right = COLUMNS - 1;
        if (top > bottom || left > right) break;
        int active = memory.bda_byte(BDA_ACTIVE_PAGE);
        if (r.ah() == 0x06) scroll_up(active, top, left, bottom, right, r.al(), r.bh());
        else scroll_down(active, top, left, bottom, right, r.al(), r.bh());
        note_video_write();
        break;
    }
    case 0x08: {
        int column = memory.bda_byte(cursor_at(page)), row = memory.bda_byte(static_cast<uint16_t>(cursor_at(page) + 1));
        const uint8_t* cell = video_page(page) + ((row % ROWS) * COLUMNS + column % COLUMNS) * 2;
        r.set_al(cell[0]);
        r.set_ah(cell[1]);
        break;
    }
    case 0x09:
    case 0x0A: {
        int column = memory.bda_byte(cursor_at(page)), row = memory.bda_byte(static_cast<uint16_t>(cursor_at(page) + 1));
        uint8_t* cells = video_page(page);
        int at = (row % ROWS) * COLUMNS + column % COLUMNS;
        for (int n = 0; n < r.cx && at < ROWS * COLUMNS; ++n, ++at) {
            cells[at * 2] = r.al();
            if (r.ah() == 0x09) cells[at * 2 + 1] = r.bl();
        }
        note_video_write();
        break;
    }
    case 0x0E:
        teletype(r.al(), memory.bda_byte(BDA_ACTIVE_PAGE));
        note_video_write();
        break;
    case 0x0F:
        r.set_al(memory.bda_byte(BDA_VIDEO_MODE));
        r.set_ah(static_cast<uint8_t>(memory.bda_word(BDA_COLUMNS)));
        r.set_bh(memory.bda_byte(BDA_ACTIVE_PAGE));
        break;
    case 0x12:
        // EGA/VGA configuration; an older adapter leaves BL as it was.
        if (r.bl() == 0x10 && (config.adapter == Adapter::Vga || config.adapter == Adapter::Ega)) {
            r.set_bh(memory.bda_byte(BDA_VIDEO_MODE) == 7 ? 1 : 0);
            r.set_bl(3);   // 256 KiB
            r.set_ch(0);
            r.set_cl(9);
        }
        break;
    case 0x1A:
        if (r.al() == 0x00 && config.adapter == Adapter::Vga) {
            r.set_al(0x1A);
            r.set_bl(memory.bda_byte(BDA_VIDEO_MODE) == 7 ? 7 : 8);
            r.set_bh(0);
        }
        break;
    default:
        break;
    }
}

uint8_t Machine::crt_status() {
    // 262 lines of 63.7 us at 60 Hz; 200 shown, each with 13.7 us of horizontal blanking.
    uint64_t ns = clock.now_us() * 1000 % (262ULL * 63'694);
    uint64_t line = ns / 63'694, in_line = ns % 63'694;
    uint8_t status = 0;
    if (line >= 200 || in_line >= 50'000) status |= 0x01;
    if (line >= 224 && line < 240) status |= 0x08;
    return status;
}

}  // namespace pc::host
