// The PC's memory is little-endian whatever the host is: every word and far address lies low
// byte first, and the byte halves of the registers are the high and low eight bits. Each case
// is checked both ways, through the words and through the bytes, so that code reading a word
// in the host's own order fails here on a big-endian host and on none of the others.
#include "machine_fixture.h"

namespace {

class ByteOrder : public MachineTest {};

TEST_F(ByteOrder, WordsInMemoryLieLowByteFirst) {
    struct Case {
        uint16_t segment, offset, word;
    } cases[] = {
        {0x0050, 0x0000, 0x1234},
        {0x0050, 0x0011, 0xABCD},   // an odd address
        {0x1000, 0xFFFE, 0x00FF},   // the last word of a segment
        {0x9000, 0x0100, 0xFF00},
    };
    for (const Case& c : cases) {
        pc::pokew(c.segment, c.offset, c.word);
        EXPECT_EQ(pc::peekb(c.segment, c.offset), c.word & 0xFF) << std::hex << c.word;
        EXPECT_EQ(pc::peekb(c.segment, static_cast<uint16_t>(c.offset + 1)), c.word >> 8);
        const uint8_t* bytes = pc::far_pointer(c.segment, c.offset);
        EXPECT_EQ(bytes[0] | bytes[1] << 8, c.word);
        // And the other way: two bytes make the word.
        pc::pokeb(c.segment, c.offset, static_cast<uint8_t>(c.word >> 8));
        pc::pokeb(c.segment, static_cast<uint16_t>(c.offset + 1), static_cast<uint8_t>(c.word));
        EXPECT_EQ(pc::peekw(c.segment, c.offset), static_cast<uint16_t>(c.word << 8 | c.word >> 8));
    }
}

TEST_F(ByteOrder, AVectorIsOffsetThenSegmentEachLowByteFirst) {
    const pc::FarAddress address{0xABCD, 0x1234};
    pc::setvect(0x60, address);
    const uint8_t* entry = pc::far_pointer(0, 0x60 * 4);
    const uint8_t want[4] = {0x34, 0x12, 0xCD, 0xAB};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(entry[i], want[i]) << "byte " << i;
    // A vector written byte by byte, as a program of the time may, reads back whole.
    uint8_t* other = pc::far_pointer(0, 0x61 * 4);
    const uint8_t bytes[4] = {0x78, 0x56, 0x00, 0xF0};
    for (int i = 0; i < 4; ++i) other[i] = bytes[i];
    EXPECT_EQ(pc::getvect(0x61), (pc::FarAddress{0xF000, 0x5678}));
}

TEST_F(ByteOrder, TheTickCountIsADoubleWordLowWordFirst) {
    call(0x21, 0x2D00, 0, 0x0C00, 0);   // DOS set time 12:00:00.00: over 65535 ticks
    const uint8_t* bytes = pc::far_pointer(pc::BIOS_DATA_SEGMENT, pc::BDA_TICK_COUNT);
    uint32_t from_bytes = static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                          static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
    uint32_t from_words = pc::peekw(pc::BIOS_DATA_SEGMENT, pc::BDA_TICK_COUNT) |
                          static_cast<uint32_t>(pc::peekw(pc::BIOS_DATA_SEGMENT, pc::BDA_TICK_COUNT + 2)) << 16;
    // 12 hours at 1193182 / 65536 ticks a second.
    EXPECT_NEAR(static_cast<double>(from_bytes), 12 * 3600 * 1193182.0 / 65536, 2.0);
    EXPECT_EQ(from_words, from_bytes);
}

TEST(RegisterHalves, AreTheHighAndLowEightBitsOfTheWord) {
    pc::Regs r;
    r.ax = 0x1234;
    r.bx = 0x5678;
    r.cx = 0x9ABC;
    r.dx = 0xDEF0;
    EXPECT_EQ(r.ah(), 0x12);
    EXPECT_EQ(r.al(), 0x34);
    EXPECT_EQ(r.bh(), 0x56);
    EXPECT_EQ(r.bl(), 0x78);
    EXPECT_EQ(r.ch(), 0x9A);
    EXPECT_EQ(r.cl(), 0xBC);
    EXPECT_EQ(r.dh(), 0xDE);
    EXPECT_EQ(r.dl(), 0xF0);
    r.set_ah(0xA1);
    r.set_bl(0xB2);
    r.set_ch(0xC3);
    r.set_dl(0xD4);
    EXPECT_EQ(r.ax, 0xA134);
    EXPECT_EQ(r.bx, 0x56B2);
    EXPECT_EQ(r.cx, 0xC3BC);
    EXPECT_EQ(r.dx, 0xDED4);
}

}  // namespace
