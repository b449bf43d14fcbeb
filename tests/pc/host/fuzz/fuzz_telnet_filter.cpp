// The telnet filter from any bytes a caller sends. The bytes are read whole, and by a second
// filter in pieces (the first byte is the length of each piece, 1-16): both give the door the
// same data and the caller the same answers. And the rest read as the door's data, framed for
// the wire and read back by a fresh filter, comes back as it was, CR and the bytes after it
// included.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "pc/host/lines/telnet_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return -1;
    const std::size_t piece = data[0] % 16 + 1;
    const uint8_t* bytes = data + 1;
    const std::size_t length = size - 1;

    pc::host::TelnetFilter whole, pieces;
    std::string whole_door, whole_caller, pieces_door, pieces_caller;
    whole.from_caller(bytes, length, whole_door, whole_caller);
    for (std::size_t at = 0; at < length; at += piece)
        pieces.from_caller(bytes + at, std::min(piece, length - at), pieces_door, pieces_caller);
    if (whole_door != pieces_door || whole_caller != pieces_caller) std::abort();

    std::string door(reinterpret_cast<const char*>(bytes), length);
    pc::host::TelnetFilter sender, receiver;
    std::string wire, back, answers;
    sender.to_caller(reinterpret_cast<const uint8_t*>(door.data()), door.size(), wire);
    receiver.from_caller(reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), back, answers);
    if (back != door || !answers.empty()) std::abort();
    return 0;
}
