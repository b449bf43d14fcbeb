// The PC's memory from the kernel's zero pages.
#include <sys/mman.h>

#include "pc/host/os/host_os.h"

namespace pc::host::os {

uint8_t* zeroed_pages(std::size_t size) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}

bool zero_pages_again(uint8_t* pages, std::size_t size) {
    // A private anonymous page given back reads as zeros at its next touch.
    return ::madvise(pages, size, MADV_DONTNEED) == 0;
}

void release_pages(uint8_t* pages, std::size_t size) { ::munmap(pages, size); }

}  // namespace pc::host::os
