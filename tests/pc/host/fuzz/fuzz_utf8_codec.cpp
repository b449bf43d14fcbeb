// The UTF-8 codec from any bytes a caller sends: read whole and in pieces (the first byte is
// the length of each piece, 1-16), the door gets the same bytes, never a control that the
// caller did not send as that control, and never more bytes than were sent. And every door
// byte, sent to the caller and read back, is the byte it was.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "pc/host/lines/utf8_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    if (size < 1) return -1;
    const std::size_t piece = data[0] % 16 + 1;
    const uint8_t* bytes = data + 1;
    const std::size_t length = size - 1;

    pc::host::Utf8Codec whole, pieces;
    std::string whole_door, pieces_door;
    whole.from_caller(bytes, length, whole_door);
    for (std::size_t at = 0; at < length; at += piece)
        pieces.from_caller(bytes + at, std::min(piece, length - at), pieces_door);
    if (whole_door != pieces_door || whole_door.size() > length) std::abort();
    // A control reaches the door only as the caller's own ASCII byte.
    const std::size_t sent_controls = std::count_if(bytes, bytes + length, [](uint8_t b) { return b < 0x20; });
    const std::size_t door_controls =
        std::count_if(whole_door.begin(), whole_door.end(), [](char c) { return static_cast<uint8_t>(c) < 0x20; });
    if (door_controls != sent_controls) std::abort();

    std::string wire, back;
    pc::host::Utf8Codec::to_caller(bytes, length, wire);
    pc::host::Utf8Codec reader;
    reader.from_caller(reinterpret_cast<const uint8_t*>(wire.data()), wire.size(), back);
    if (back != std::string(reinterpret_cast<const char*>(bytes), length)) std::abort();
    return 0;
}
