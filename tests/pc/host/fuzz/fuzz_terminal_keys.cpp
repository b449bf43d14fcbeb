// The sysop's terminal key decoder from any events. Each byte is a character from the terminal,
// except F0h (the next three bytes are one wide character), F1h (the next two a key ncurses
// knew, high byte first) and F2h (the escape wait passes and the decoder settles). Decoded
// twice: with a look at the clock after every event (too soon to settle anything) and
// without; both give the same keys, never more than two for an event, none of them 0, and
// nothing stays pending once the wait has passed.
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <vector>

#include "pc/host/console/terminal_keys.h"

namespace {

using pc::host::TerminalKeyDecoder;

std::deque<uint16_t> decode(const uint8_t* data, std::size_t size, bool look_each_time,
                            std::size_t& events) {
    TerminalKeyDecoder decoder;
    std::deque<uint16_t> out;
    uint64_t now = 1;
    events = 0;
    for (std::size_t i = 0; i < size; ++i, ++events) {
        ++now;
        const uint8_t b = data[i];
        if (b == 0xF0 && i + 3 < size) {
            const uint32_t wide = (uint32_t(data[i + 1]) << 16 | data[i + 2] << 8 | data[i + 3]) % 0x110000;
            decoder.put_char(wide, now, out);
            i += 3;
        } else if (b == 0xF1 && i + 2 < size) {
            decoder.put_key(static_cast<uint16_t>(data[i + 1] << 8 | data[i + 2]), now, out);
            i += 2;
        } else if (b == 0xF2) {
            now += TerminalKeyDecoder::ESCAPE_WAIT_US;
            decoder.settle(now, out);
        } else {
            decoder.put_char(b, now, out);
        }
        if (look_each_time) decoder.settle(now, out);
    }
    now += TerminalKeyDecoder::ESCAPE_WAIT_US;
    decoder.settle(now, out);
    if (decoder.pending()) std::abort();
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    std::size_t events = 0;
    const std::deque<uint16_t> looked = decode(data, size, true, events);
    const std::deque<uint16_t> plain = decode(data, size, false, events);
    if (looked != plain) std::abort();
    if (plain.size() > 2 * events + 1) std::abort();
    for (uint16_t code : plain)
        if (code == 0) std::abort();
    return 0;
}
