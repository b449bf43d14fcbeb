#include "pc/host/memory/memory_image.h"

#include <algorithm>
#include <new>

#include "pc/host/os/host_os.h"

namespace pc::host {

MemoryImage::MemoryImage() {
    bytes_ = os::zeroed_pages(MEMORY_SIZE);
    if (bytes_ == nullptr) throw std::bad_alloc();
}

MemoryImage::~MemoryImage() { os::release_pages(bytes_, MEMORY_SIZE); }

void MemoryImage::clear() {
    if (!os::zero_pages_again(bytes_, MEMORY_SIZE)) std::memset(bytes_, 0, MEMORY_SIZE);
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

VectorTarget MemoryImage::resolve(FarAddress a, int* index, InterruptHandler* handler) const {
    uint32_t at = linear(a.segment, a.offset);
    uint32_t stubs = linear(ROM_SEGMENT, ROM_STUBS);
    if (at >= stubs && at < stubs + 16 * 256 && (at - stubs) % 16 == 0) {
        *index = static_cast<int>((at - stubs) / 16);
        return VectorTarget::Builtin;
    }
    if (at == linear(ROM_SEGMENT, FOSSIL_ENTRY)) return VectorTarget::Fossil;
    uint32_t programs = linear(HANDLER_SEGMENT, 0);
    if (at >= programs && (at - programs) % 16 == 0 && (at - programs) / 16 < handlers_.size()) {
        *handler = handlers_[(at - programs) / 16];
        return VectorTarget::Program;
    }
    return VectorTarget::Unknown;
}

}  // namespace pc::host
