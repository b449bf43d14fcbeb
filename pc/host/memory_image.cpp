#include "pc/host/memory_image.h"

#include <algorithm>

namespace pc::host {

void MemoryImage::clear() {
    std::fill(bytes_.begin(), bytes_.end(), 0);
    handlers_.clear();
    forget_resolved();
}

FarAddress MemoryImage::handler_address(InterruptHandler handler) {
    auto it = std::find(handlers_.begin(), handlers_.end(), handler);
    std::size_t k = static_cast<std::size_t>(it - handlers_.begin());
    if (it == handlers_.end()) {
        handlers_.push_back(handler);
        forget_resolved();  // an address that was nothing may now be this handler
        set_byte(linear(HANDLER_SEGMENT, static_cast<uint16_t>(16 * k)), 0xCF);  // IRET
    }
    return {HANDLER_SEGMENT, static_cast<uint16_t>(16 * k)};
}

}  // namespace pc::host
