// The first megabyte at power-on: the BIOS data area, every vector on its built-in entry, the
// ROM stubs behind them and the FOSSIL's header.
#include "pc/host/machine/machine_core.h"

#include "pc/fossil.h"

namespace pc::host {

void lay_out_memory(Machine& m) {
    const Config& config = m.config;
    m.memory.clear();
    reset_bios_data_area(m);
    for (int n = 0; n < 256; ++n)
        m.memory.set_vector(static_cast<uint8_t>(n), MemoryImage::builtin_address(static_cast<uint8_t>(n)));
    // Every built-in entry is an IRET in ROM. The FOSSIL's entry carries its signature.
    for (int n = 0; n < 256; ++n) {
        FarAddress a = MemoryImage::builtin_address(static_cast<uint8_t>(n));
        m.memory.set_byte(MemoryImage::linear(a.segment, a.offset), 0xCF);
    }
    uint32_t fossil = MemoryImage::linear(ROM_SEGMENT, FOSSIL_ENTRY);
    m.memory.set_byte(fossil, 0xEB);      // JMP SHORT over the header
    m.memory.set_byte(fossil + 1, 0x08);
    m.memory.set_word(fossil + FOSSIL_SIGNATURE_OFFSET, FOSSIL_SIGNATURE);
    m.memory.set_byte(fossil + 8, FOSSIL_HIGHEST_FUNCTION);
    m.memory.set_byte(fossil + 10, 0xCF);
    if (config.fossil) m.memory.set_vector(SERIAL_INTERRUPT, {ROM_SEGMENT, FOSSIL_ENTRY});
}

void reset_bios_data_area(Machine& m) {
    MemoryImage& mem = m.memory;
    for (int i = 0; i < 4; ++i)
        mem.set_bda_word(static_cast<uint16_t>(BDA_COM_BASES + 2 * i), COM_PORT_BASES[i]);
    bool mono = m.config.adapter == Adapter::Mono;
    // Equipment: four serial ports, initial video 80x25 colour or monochrome.
    mem.set_bda_word(BDA_EQUIPMENT, static_cast<uint16_t>((4 << 9) | (mono ? 0x30 : 0x20)));
    mem.set_bda_word(BDA_MEMORY_KB, 640);
    mem.set_bda_word(0x1A, 0x1E);  // keyboard buffer head and tail
    mem.set_bda_word(0x1C, 0x1E);
    mem.set_bda_word(0x80, 0x1E);
    mem.set_bda_word(0x82, 0x3E);
    m.set_video_mode(mono ? 7 : 3);
}

}  // namespace pc::host
