// BIOS and DOS services behind int86, and who the machine says it is.
#include "machine_fixture.h"

using pc::host::Adapter;
using pc::host::Multitasker;

struct AdapterCase {
    Adapter adapter;
    uint8_t mode;
    bool answers_ega_query;
    uint16_t segment;
};

// Shown in test listings and failure messages instead of the bytes of the case.
void PrintTo(const AdapterCase& c, std::ostream* os) { *os << (c.adapter == Adapter::Vga ? "Vga" : c.adapter == Adapter::Ega ? "Ega" : c.adapter == Adapter::Cga ? "Cga" : "Mono"); }

std::string adapter_name(const ::testing::TestParamInfo<AdapterCase>& test) {
    static const char* names[] = {"Vga", "Ega", "Cga", "Mono"};
    return names[static_cast<int>(test.param.adapter)];
}

class VideoAdapter : public MachineTest, public ::testing::WithParamInterface<AdapterCase> {
protected:
    void configure(pc::host::Config& c) override { c.adapter = GetParam().adapter; }
};

TEST_P(VideoAdapter, ModeConfigurationAndVideoMemory) {
    pc::Regs r = call(0x10, 0x0F00);
    EXPECT_EQ(r.al(), GetParam().mode);
    EXPECT_EQ(r.ah(), 80);
    EXPECT_EQ(r.bh(), 0);
    r = call(0x10, 0x1200, 0x0010);
    EXPECT_EQ(r.bl() != 0x10, GetParam().answers_ega_query);
    pc::pokew(GetParam().segment, 2 * 81, 0x1E41);   // row 2, column 2
    EXPECT_EQ(pc::host::video_char(2, 2), 'A');
    EXPECT_EQ(pc::host::video_attribute(2, 2), 0x1E);
}

INSTANTIATE_TEST_SUITE_P(Adapters, VideoAdapter,
                         ::testing::Values(AdapterCase{Adapter::Vga, 3, true, 0xB800},
                                           AdapterCase{Adapter::Ega, 3, true, 0xB800},
                                           AdapterCase{Adapter::Cga, 3, false, 0xB800},
                                           AdapterCase{Adapter::Mono, 7, false, 0xB000}),
                         adapter_name);

class Bios : public MachineTest {};

TEST_F(Bios, CursorPositionShapeAndPage) {
    call(0x10, 0x0200, 0x0000, 0, 0x0409);          // row 4, column 9 from 0
    EXPECT_EQ(pc::host::cursor_row(), 5);
    EXPECT_EQ(pc::host::cursor_column(), 10);
    pc::Regs r = call(0x10, 0x0300);
    EXPECT_EQ(r.dx, 0x0409);
    EXPECT_EQ(r.cx, 0x0607);
    EXPECT_TRUE(pc::host::cursor_visible());
    call(0x10, 0x0100, 0, 0x2000);
    EXPECT_FALSE(pc::host::cursor_visible());
    EXPECT_EQ(call(0x10, 0x0300).ch(), 0x20);
    call(0x10, 0x0501);
    EXPECT_EQ(call(0x10, 0x0F00).bh(), 1);
    EXPECT_EQ(pc::peekw(0x40, 0x4E), 0x1000);
    EXPECT_EQ(pc::peekb(0x40, 0x65), 0x29);          // the CRT mode byte of mode 3
}

TEST_F(Bios, TeletypeKeepsAttributesWrapsAndScrolls) {
    pc::pokew(0xB800, 0, 0x4F20);                   // a red cell at row 1, column 1
    call(0x10, 0x0E41);
    EXPECT_EQ(pc::host::video_char(1, 1), 'A');
    EXPECT_EQ(pc::host::video_attribute(1, 1), 0x4F);
    EXPECT_EQ(pc::host::cursor_column(), 2);
    call(0x10, 0x0200, 0, 0, 0x184F);               // row 25, column 80
    call(0x10, 0x0E42);
    EXPECT_EQ(pc::host::video_char(24, 80), 'B');   // scrolled up one row
    EXPECT_EQ(pc::host::video_char(1, 1), ' ');
    EXPECT_EQ(pc::host::cursor_row(), 25);
    EXPECT_EQ(pc::host::cursor_column(), 1);
    call(0x10, 0x0E08);
    EXPECT_EQ(pc::host::cursor_column(), 1);        // backspace stops at the margin
}

TEST_F(Bios, KeyboardStatusAndRead) {
    EXPECT_TRUE(call(0x16, 0x0100).zero());
    pc::host::press_key(0x2000);                     // Alt-D
    pc::host::type_text("a\r");
    pc::Regs r = call(0x16, 0x0100);
    EXPECT_FALSE(r.zero());
    EXPECT_EQ(r.ax, 0x2000);
    EXPECT_EQ(pc::host::keys_queued(), 3u);          // status leaves the key there
    EXPECT_EQ(call(0x16, 0x0000).ax, 0x2000);
    EXPECT_EQ(call(0x16, 0x0000).ax, 0x1E61);
    EXPECT_EQ(call(0x16, 0x0000).ax, 0x1C0D);
    EXPECT_TRUE(call(0x16, 0x0100).zero());
}

TEST_F(Bios, VectorsThroughDosAndTheMachine) {
    static int runs = 0;
    runs = 0;
    pc::FarAddress original = pc::getvect(0x60);
    pc::setvect(0x60, [] { ++runs; });
    pc::FarAddress installed = pc::getvect(0x60);
    EXPECT_NE(installed, original);
    pc::Regs r = call(0x21, 0x3560);
    EXPECT_EQ(r.es, installed.segment);
    EXPECT_EQ(r.bx, installed.offset);
    call(0x60, 0);
    EXPECT_EQ(runs, 1);
    pc::Regs set;
    set.ax = 0x2560;
    set.ds = original.segment;
    set.dx = original.offset;
    pc::int86(0x21, set);
    EXPECT_EQ(pc::getvect(0x60), original);
    call(0x60, 0);
    EXPECT_EQ(runs, 1);
}

struct HostCase {
    Multitasker host;
    uint8_t windows_al;      // INT 2Fh/1600h
    uint8_t release_al;      // INT 2Fh/1680h
    uint16_t dos_version;    // INT 21h/30h AX
    bool desqview;
};

void PrintTo(const HostCase& c, std::ostream* os) {
    static const char* names[] = {"Windows", "None", "DesqView", "Os2Box20", "Os2Box30"};
    *os << names[static_cast<int>(c.host)];
}

std::string host_name(const ::testing::TestParamInfo<HostCase>& test) {
    static const char* names[] = {"Windows", "None", "DesqView", "Os2Box20", "Os2Box30"};
    return names[static_cast<int>(test.param.host)];
}

class MultitaskingHost : public MachineTest, public ::testing::WithParamInterface<HostCase> {
protected:
    void configure(pc::host::Config& c) override { c.multitasker = GetParam().host; }
};

TEST_P(MultitaskingHost, AnswersAsThatHost) {
    const HostCase& h = GetParam();
    EXPECT_EQ(call(0x2F, 0x1600).al(), h.windows_al);
    uint64_t before = pc::host::clock_ms();
    EXPECT_EQ(call(0x2F, 0x1680).al(), h.release_al);
    EXPECT_EQ(pc::host::clock_ms() - before, h.release_al == 0 ? 10u : 0u);
    EXPECT_EQ(call(0x21, 0x3000).ax, h.dos_version);
    EXPECT_EQ(call(0x21, 0x2B01, 0, 0x4445, 0x5351).al() != 0xFF, h.desqview);
    pc::Regs r = call(0x15, 0x1000);
    EXPECT_EQ(r.carry(), !h.desqview);
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, MultitaskingHost,
    ::testing::Values(HostCase{Multitasker::Windows, 0x03, 0x00, 0x1606, false},
                      HostCase{Multitasker::None, 0x00, 0x80, 0x1606, false},
                      HostCase{Multitasker::DesqView, 0x00, 0x80, 0x1606, true},
                      HostCase{Multitasker::Os2Box20, 0x00, 0x00, 0x0014, false},
                      HostCase{Multitasker::Os2Box30, 0x00, 0x00, 0x1E14, false}),
    host_name);

class Fossil : public MachineTest {
protected:
    void configure(pc::host::Config& c) override {
        c.fossil = true;
        c.com[1].kind = pc::host::LineKind::Memory;
    }
};

TEST_F(Fossil, SignatureAndFunctionsOverTheLine) {
    pc::FarAddress entry = pc::getvect(0x14);
    EXPECT_EQ(pc::peekw(entry.segment, static_cast<uint16_t>(entry.offset + 6)), 0x1954);
    auto line = pc::host::memory_line(2);
    pc::Regs r = call(0x14, 0x0400, 0, 0, 1);
    EXPECT_EQ(r.ax, 0x1954);
    EXPECT_TRUE(line.dtr());
    call(0x14, 0x0043, 0, 0, 1);                  // 300 bit/s, 8N1
    EXPECT_EQ(pc::host::uart_divisor(2), 384);
    call(0x14, 0x0023, 0, 0, 1);                  // 38,400 bit/s
    EXPECT_EQ(pc::host::uart_divisor(2), 3);
    EXPECT_EQ(pc::host::uart_register(2, 3), 0x03);
    call(0x14, 0x0F03, 0, 0, 1);                  // XON/XOFF on transmit, CTS/RTS
    r = call(0x14, 0x0300, 0, 0, 1);
    EXPECT_EQ(r.al() & 0x88, 0x88);                // carrier, and bit 3 always set
    EXPECT_EQ(r.ah() & 0x61, 0x60);                // room to send, nothing received
    call(0x14, 0x0148, 0, 0, 1);
    call(0x14, 0x0169, 0, 0, 1);
    EXPECT_EQ(line.take_received(), "Hi");
    line.send("\x13Y");                            // XOFF is flow control, not input
    r = call(0x14, 0x0300, 0, 0, 1);
    EXPECT_EQ(r.ah() & 0x21, 0x01);                // a byte waits; sending is paused
    EXPECT_EQ(call(0x14, 0x0200, 0, 0, 1).ax, 'Y');
    line.send("\x11");
    EXPECT_EQ(call(0x14, 0x0300, 0, 0, 1).ah() & 0x21, 0x20);
    call(0x14, 0x0600, 0, 0, 1);
    EXPECT_FALSE(line.dtr());
    line.set_carrier(false);
    EXPECT_EQ(call(0x14, 0x0300, 0, 0, 1).al() & 0x80, 0);
    EXPECT_EQ(call(0x14, 0x0200, 0, 0, 1).ah() & 0x80, 0x80);   // no byte, no carrier: time-out
    call(0x14, 0x0500, 0, 0, 1);
}

TEST_F(Bios, NoFossilWithoutTheSetting) {
    pc::FarAddress entry = pc::getvect(0x14);
    EXPECT_NE(pc::peekw(entry.segment, static_cast<uint16_t>(entry.offset + 6)), 0x1954);
}
