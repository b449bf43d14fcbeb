// Power-on leaves the whole of memory the same each time, whatever the last program left in it:
// the vector table, the BIOS data area, the ROM entries and video memory set up again, and
// every other byte zero.
#include <cstring>
#include <vector>

#include "machine_fixture.h"

namespace {

class MemoryReset : public MachineTest {
protected:
    // Every byte segment:offset reaches, 0000:0000 to FFFF:FFFF.
    static std::vector<uint8_t> all_memory() {
        std::vector<uint8_t> bytes;
        for (uint32_t segment = 0; segment <= 0xF000; segment += 0x1000) {
            const uint8_t* p = pc::far_pointer(static_cast<uint16_t>(segment), 0);
            bytes.insert(bytes.end(), p, p + 0x10000);
        }
        const uint8_t* top = pc::far_pointer(0xFFFF, 0x0010);
        bytes.insert(bytes.end(), top, top + 0xFFF0);
        return bytes;
    }
    static void fill_all_memory(uint8_t value) {
        for (uint32_t segment = 0; segment <= 0xF000; segment += 0x1000)
            std::memset(pc::far_pointer(static_cast<uint16_t>(segment), 0), value, 0x10000);
        std::memset(pc::far_pointer(0xFFFF, 0x0010), value, 0xFFF0);
    }
    static void handler() {}
};

TEST_F(MemoryReset, APowerOnAfterAnyUseLeavesMemoryAsTheFirstDid) {
    const std::vector<uint8_t> first = all_memory();
    // What power-on sets up is there, and the rest is zero.
    EXPECT_EQ(pc::peekw(0xB800, 0), 0x0720);
    EXPECT_EQ(pc::peekb(0x9000, 0x1234), 0);
    EXPECT_EQ(pc::peekb(0xFFFF, 0xFFFF), 0);

    for (uint8_t value : {uint8_t{0xA5}, uint8_t{0x00}, uint8_t{0xFF}}) {
        fill_all_memory(value);
        pc::setvect(0x60, &handler);  // a program handler, whose entry lies in memory too
        pc::host::power_off();
        pc::host::power_on(pc::host::test_config(dir));
        const std::vector<uint8_t> again = all_memory();
        ASSERT_EQ(again.size(), first.size());
        std::size_t differ = 0;
        while (differ < first.size() && again[differ] == first[differ]) ++differ;
        EXPECT_EQ(differ, first.size()) << "filled with " << int{value} << ": first difference at "
                                        << std::hex << differ;
    }
}

}  // namespace
