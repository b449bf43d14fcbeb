// The caller's keys into door_input_line: the first byte picks the buffer's size (0-96), the
// rest is what the caller types, ended by a CR. Every line read fits its buffer, ends in it and
// holds no control key and no DEL; nothing past the size is touched; all the typing is taken, a
// line for each Enter (CR, or LF alone; the LF or NUL of a CR LF or CR NUL is the CR's). XON and
// XOFF are the serial driver's flow control and never keys, so a CR XON LF is one Enter.
#include <string>

#include "door/kit/serial/key_input.h"
#include "tests/door/kit/fuzz/fuzz_machine.h"

namespace {

constexpr std::size_t MAX_TYPED = 900;   // less than the receive ring holds
constexpr int GUARD = 16;
constexpr char GUARD_BYTE = '\x5A';
constexpr char XON = '\x11', XOFF = '\x13';

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1 || size - 1 > MAX_TYPED) return -1;
    const int16_t buffer_size = static_cast<int16_t>(data[0] % 97);
    const std::string typed = std::string(reinterpret_cast<const char*>(data + 1), size - 1) + "\r";

    pc::host::MemoryLine line = fuzz::start_visit(fuzz::Caller::Remote);
    line.send(typed);
    char buffer[96 + GUARD];
    std::size_t lines = 0;
    bool after_cr = false;
    for (const char byte : typed) {
        if (byte == XON || byte == XOFF) continue;
        if (after_cr && (byte == '\n' || byte == '\0')) {
            after_cr = false;
            continue;
        }
        after_cr = byte == '\r';
        if (byte == '\r' || byte == '\n') ++lines;
    }
    if (buffer_size == 0) lines = 1;
    for (std::size_t n = 0; n < lines; ++n) {
        std::memset(buffer, GUARD_BYTE, sizeof buffer);
        if (door_input_line(buffer, buffer_size) != buffer) std::abort();
        for (int i = buffer_size; i < buffer_size + GUARD; ++i)
            if (buffer[i] != GUARD_BYTE) std::abort();
        if (buffer_size == 0) continue;
        const std::size_t length = strnlen(buffer, buffer_size);
        if (length >= static_cast<std::size_t>(buffer_size)) std::abort();
        for (std::size_t i = 0; i < length; ++i) {
            const auto byte = static_cast<uint8_t>(buffer[i]);
            if (byte < 0x20 || byte == 0x7F) std::abort();
        }
    }
    if (buffer_size != 0 && door_key_waiting()) std::abort();
    return 0;
}
