// The caller's terminal's answers to the ANSI and RIP probes, from any bytes. The first byte
// picks the probe (bit 0) and the line speed (bits 1-2), the second how many of the rest the
// caller typed before the probe; the others are the answer, which comes after the query. The
// probe sends its query and nothing else, says yes exactly when the answer starts as the
// terminal's would, then has taken the whole answer, and otherwise leaves all but its first byte.
#include <algorithm>
#include <string>

#include "door/kit/serial/remote_probes.h"
#include "pc/pc.h"
#include "tests/door/kit/fuzz/fuzz_machine.h"

namespace {

constexpr std::size_t MAX_BYTES = 512;   // less than the receive ring holds
constexpr int32_t SPEEDS[] = {1200, 2400, 14400, 38400};
constexpr uint16_t MODEM_CONTROL = 0x3FC;
constexpr uint8_t RTS = 0x02;
const std::string ANSI_QUERY = "\x1b[6n\b \b\b \b\b \b\b \b";
const std::string RIP_QUERY = "\x1b[!\b \b\b \b\b \b";

// Long enough for that many bytes to cross the line at its speed (ten bits a byte) and for the
// FIFO's time-out after the last (four character times), in steps of a millisecond with
// machine calls between, during which the receive interrupt runs.
void let_line_deliver(std::size_t bytes, int32_t speed) {
    const uint64_t ms = (bytes + 8) * 10 * 1000 / static_cast<uint64_t>(speed) + 20;
    for (uint64_t i = 0; i < ms; ++i) {
        pc::host::advance_clock_ms(1);
        com_carrier();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 2 || size - 2 > MAX_BYTES) return -1;
    const bool ansi = (data[0] & 1) == 0;
    const int32_t speed = SPEEDS[(data[0] >> 1) & 3];
    std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    // XON and XOFF are the line's flow control, which the driver takes for itself (an XOFF
    // holds the query until the caller sends on): no part of an answer.
    rest.erase(std::remove_if(rest.begin(), rest.end(), [](char c) { return c == '\x11' || c == '\x13'; }),
               rest.end());
    const std::size_t typed_length = data[1] % (rest.size() + 1);
    const std::string typed = rest.substr(0, typed_length);
    const std::string answer = rest.substr(typed_length);

    pc::host::MemoryLine line = fuzz::start_visit(fuzz::Caller::Local);
    line.set_carrier(true);
    door_state.com_port = 1;
    door_state.connect_speed = speed;
    com_open(1);
    com_configure(speed, 8, 0, 1);
    line.take_received();

    line.send(typed);
    let_line_deliver(typed.size(), speed);
    // A modem holding the answer until the door raises RTS again, with the first byte it sends.
    pc::outp(MODEM_CONTROL, static_cast<uint8_t>(pc::inp(MODEM_CONTROL) & ~RTS));
    line.send(answer);

    const int16_t result = ansi ? com_probe_ansi() : com_probe_rip();
    if (line.take_received() != (ansi ? ANSI_QUERY : RIP_QUERY)) std::abort();
    const char start = ansi ? '\x1b' : 'R';
    const bool answered = !answer.empty() && answer[0] == start;
    if (result != (answered ? 1 : 0)) std::abort();

    let_line_deliver(answer.size(), speed);
    std::string left;
    while (com_byte_waiting()) left.push_back(static_cast<char>(com_read_byte()));
    if (left != (answered || answer.empty() ? std::string() : answer.substr(1))) std::abort();
    return 0;
}
