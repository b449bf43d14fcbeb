#include "pc/host/memory/memory_image.h"

#include <algorithm>
#include <new>
#include <sys/mman.h>

namespace pc::host {

MemoryImage::MemoryImage() {
    void* p = ::mmap(nullptr, MEMORY_SIZE, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    bytes_ = static_cast<uint8_t*>(p);
}

MemoryImage::~MemoryImage() {
    ::munmap(bytes_, MEMORY_SIZE);
}

void MemoryImage::clear() {
    // A private anonymous page given back reads as zeros at its next touch.
    if (::madvise(bytes_, MEMORY_SIZE, MADV_DONTNEED) != 0) std::memset(bytes_, 0, MEMORY_SIZE);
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
