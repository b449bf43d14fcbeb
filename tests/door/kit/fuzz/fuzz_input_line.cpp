// The caller's keys into door_input_line: the first byte picks the buffer's size (0-96), the
// rest is what the caller types, ended by a CR. Every line read fits its buffer, ends in it and
// holds no CR or backspace; nothing past the size is touched; all the typing is taken.
#include <algorithm>
#include <string>

#include "door/kit/serial/key_input.h"
#include "tests/door/kit/fuzz/fuzz_machine.h"

namespace {

constexpr std::size_t MAX_TYPED = 900;   // less than the receive ring holds
constexpr int GUARD = 16;
constexpr char GUARD_BYTE = '\x5A';

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1 || size - 1 > MAX_TYPED) return -1;
    const int16_t buffer_size = static_cast<int16_t>(data[0] % 97);
    const std::string typed = std::string(reinterpret_cast<const char*>(data + 1), size - 1) + "\r";

    pc::host::MemoryLine line = fuzz::start_visit(fuzz::Caller::Remote);
    line.send(typed);
    char buffer[96 + GUARD];
    const std::size_t lines = buffer_size == 0 ? 1 : std::count(typed.begin(), typed.end(), '\r');
    for (std::size_t n = 0; n < lines; ++n) {
        std::memset(buffer, GUARD_BYTE, sizeof buffer);
        if (door_input_line(buffer, buffer_size) != buffer) std::abort();
        for (int i = buffer_size; i < buffer_size + GUARD; ++i)
            if (buffer[i] != GUARD_BYTE) std::abort();
        if (buffer_size == 0) continue;
        const std::size_t length = strnlen(buffer, buffer_size);
        if (length >= static_cast<std::size_t>(buffer_size)) std::abort();
        if (std::memchr(buffer, '\r', length) != nullptr || std::memchr(buffer, '\b', length) != nullptr)
            std::abort();
    }
    if (buffer_size != 0 && door_key_waiting()) std::abort();
    return 0;
}
