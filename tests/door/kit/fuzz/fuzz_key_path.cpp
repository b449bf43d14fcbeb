// The whole way of a caller's keys, from the line into door_input_line: the first byte picks
// the line (bit 0 telnet, bit 1 UTF-8), the second the buffer's size (0-79); the rest comes in
// pieces, each a gap (0-254 ms after the piece before), a length (1-16) and its bytes, and a CR
// ends it all (unless the line's telnet takes it into a command the input left open). The line's
// telnet and UTF-8 translation, the UART and its flow control, the Enter fold and the terminal-key
// sequences with their timing all lie on the way.
//
// What the door promises: a line for each Enter of what reaches the kit (CR, or LF alone; the
// LF or NUL of a CR LF or CR NUL is the CR's; XON and XOFF are flow control), each line within
// its buffer and free of control keys and DEL, nothing past the size touched, nothing left
// over; and both screens show exactly the line kept: the caller's echo is its characters, each
// erase as BS, blank, BS, and the line end, nothing else; the sysop's row reads the line.
#include <string>

#include "door/kit/console/door_output.h"
#include "door/kit/serial/key_input.h"
#include "pc/host/lines/telnet_filter.h"
#include "pc/host/lines/utf8_codec.h"
#include "tests/door/kit/fuzz/fuzz_machine.h"

namespace {

constexpr std::size_t MAX_BYTES = 900;  // less than the receive ring holds
constexpr int MAX_SIZE = 80;            // a line of 78 at most: the echo never reaches column 80
constexpr int GUARD = 16;
constexpr char GUARD_BYTE = '\x5A';
constexpr char XON = '\x11', XOFF = '\x13';

const uint8_t* bytes_of(const std::string& text) {
    return reinterpret_cast<const uint8_t*>(text.data());
}

// What the kit reads of the caller's bytes, as the line's translation gives them.
std::string through_the_line(const std::string& sent, fuzz::LineOptions options) {
    std::string data = sent;
    if (options.telnet) {
        pc::host::TelnetFilter filter;
        std::string answers;
        data.clear();
        filter.from_caller(bytes_of(sent), sent.size(), data, answers);
    }
    if (options.utf8) {
        pc::host::Utf8Codec codec;
        std::string decoded;
        codec.from_caller(bytes_of(data), data.size(), decoded);
        data = decoded;
    }
    return data;
}

struct Enters {
    std::size_t count = 0;
    bool keys_after_the_last = false;  // the line's telnet took the final CR into a command
};

Enters enters_in(const std::string& keys) {
    Enters enters;
    bool after_cr = false;
    for (const char byte : keys) {
        if (byte == XON || byte == XOFF) continue;
        if (after_cr && (byte == '\n' || byte == '\0')) {
            after_cr = false;
            continue;
        }
        after_cr = byte == '\r';
        enters.keys_after_the_last = byte != '\r' && byte != '\n';
        if (!enters.keys_after_the_last) ++enters.count;
    }
    return enters;
}

// The caller's view of the door's output, as a client would read it back.
std::string as_the_caller_reads(const std::string& received, fuzz::LineOptions options) {
    std::string text = received;
    if (options.telnet) {
        pc::host::TelnetFilter client;
        std::string answers;
        text.clear();
        client.from_caller(bytes_of(received), received.size(), text, answers);
    }
    if (options.utf8) {
        pc::host::Utf8Codec codec;
        std::string decoded;
        codec.from_caller(bytes_of(text), text.size(), decoded);
        text = decoded;
    }
    return text;
}

// The line the echo shows: every character but the erases and the line end, which must be
// all there is.
std::string echoed_line(const std::string& echo) {
    if (echo.size() < 2 || echo.compare(echo.size() - 2, 2, "\n\r") != 0) std::abort();
    std::string line;
    for (std::size_t i = 0; i + 2 < echo.size(); ++i) {
        const auto byte = static_cast<uint8_t>(echo[i]);
        if (byte == '\b') {
            if (echo.compare(i, 3, "\b \b") != 0 || line.empty()) std::abort();
            line.pop_back();
            i += 2;
        } else if (byte < 0x20 || byte == 0x7F) {
            std::abort();
        } else {
            line += static_cast<char>(byte);
        }
    }
    return line;
}

// A line the door never ends waits for the idle limit, which ends the program: a fault here.
bool reading = false;
void never_inside_a_read() {
    if (reading) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2) return -1;
    static const bool guarded = std::atexit(never_inside_a_read) == 0;
    (void)guarded;
    const fuzz::LineOptions options{(data[0] & 1) != 0, (data[0] & 2) != 0};
    const auto buffer_size = static_cast<int16_t>(data[1] % MAX_SIZE);

    pc::host::MemoryLine line = fuzz::start_visit(fuzz::Caller::Remote, options);
    uint64_t at = pc::host::clock_ms() + 1;
    std::string sent;
    for (std::size_t i = 2; i + 1 < size;) {
        at += static_cast<uint64_t>(data[i] % 128) * 2;
        const std::size_t length = data[i + 1] % 16 + 1;
        i += 2;
        const std::string piece(reinterpret_cast<const char*>(data + i),
                                std::min(length, size - i));
        i += piece.size();
        if (sent.size() + piece.size() > MAX_BYTES) return -1;
        line.send_at_ms(at, piece);
        sent += piece;
    }
    line.send_at_ms(at, "\r");
    sent += '\r';

    const Enters enters = enters_in(through_the_line(sent, options));
    const std::size_t lines = buffer_size == 0 ? 1 : enters.count;
    char buffer[MAX_SIZE + GUARD];
    reading = true;
    for (std::size_t n = 0; n < lines; ++n) {
        std::memset(buffer, GUARD_BYTE, sizeof buffer);
        if (door_input_line(buffer, buffer_size) != buffer) std::abort();
        for (int i = buffer_size; i < buffer_size + GUARD; ++i)
            if (buffer[i] != GUARD_BYTE) std::abort();
        if (buffer_size == 0) continue;
        const std::size_t length = strnlen(buffer, static_cast<std::size_t>(buffer_size));
        if (length >= static_cast<std::size_t>(buffer_size)) std::abort();
        const std::string kept(buffer, length);
        for (const char c : kept)
            if (static_cast<uint8_t>(c) < 0x20 || c == '\x7f') std::abort();
        if (echoed_line(as_the_caller_reads(line.take_received(), options)) != kept) std::abort();
        const std::string row = pc::host::video_row(pc::host::cursor_row() - 1);
        if (row != kept + std::string(SCREEN_COLUMNS - kept.size(), ' ')) std::abort();
    }
    reading = false;
    if (buffer_size == 0 || enters.keys_after_the_last) return 0;
    pc::host::advance_clock_ms(300);
    if (door_key_waiting()) std::abort();
    return 0;
}
