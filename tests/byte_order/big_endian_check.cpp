// The stand-in PC's little-endian layouts built and run on a big-endian machine (s390x under
// qemu-s390x): a word, a far address or a register half read in the host's own order instead
// of assembled from bytes comes out with its bytes swapped here, and on no little-endian host.
// A plain program, since the test framework is not built for that machine.
#include <bit>
#include <cstdio>

#include "pc/cpu.h"
#include "pc/host/memory/memory_image.h"

namespace {

int failures = 0;

void check(bool ok, const char* what) {
    if (!ok) {
        std::printf("FAILED: %s\n", what);
        ++failures;
    }
}

}  // namespace

int main() {
    // Not on a big-endian host, this program proves nothing.
    check(std::endian::native == std::endian::big, "the host is big-endian");

    pc::host::MemoryImage memory;
    struct Word {
        uint32_t address;
        uint16_t value;
    } words[] = {{0x500, 0x1234}, {0x511, 0xABCD}, {0x1FFFE, 0x00FF}, {0x90100, 0xFF00}};
    for (const Word& w : words) {
        memory.set_word(w.address, w.value);
        check(memory.byte(w.address) == (w.value & 0xFF), "a word's low byte comes first");
        check(memory.byte(w.address + 1) == w.value >> 8, "a word's high byte comes second");
        memory.set_byte(w.address, static_cast<uint8_t>(w.value >> 8));
        memory.set_byte(w.address + 1, static_cast<uint8_t>(w.value));
        check(memory.word(w.address) == static_cast<uint16_t>(w.value << 8 | w.value >> 8),
              "two bytes make a word, low byte first");
    }

    memory.set_vector(0x60, pc::FarAddress{0xABCD, 0x1234});
    const uint8_t want[4] = {0x34, 0x12, 0xCD, 0xAB};
    for (uint32_t i = 0; i < 4; ++i)
        check(memory.byte(0x60 * 4 + i) == want[i], "a vector is offset, then segment, low bytes first");
    check(memory.vector(0x60) == (pc::FarAddress{0xABCD, 0x1234}), "a vector reads back whole");

    memory.set_bda_word(0x6C, 0x5678);
    memory.set_bda_word(0x6E, 0x0012);
    check(memory.byte(0x46C) == 0x78 && memory.byte(0x46D) == 0x56 && memory.byte(0x46E) == 0x12 &&
              memory.byte(0x46F) == 0x00,
          "the tick count's double word lies low word first");

    pc::Regs r;
    r.ax = 0x1234;
    check(r.ah() == 0x12 && r.al() == 0x34, "AH and AL are the high and low bytes of AX");
    r.set_al(0x56);
    r.set_ah(0x9A);
    check(r.ax == 0x9A56, "setting AL and AH makes AX");

    std::printf("%s\n", failures == 0 ? "all layouts little-endian on a big-endian host" : "");
    return failures == 0 ? 0 : 1;
}
