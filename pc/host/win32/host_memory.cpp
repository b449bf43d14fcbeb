// The PC's memory from the system's zeroed pages.
#include <windows.h>

#include "pc/host/os/host_os.h"

namespace pc::host::os {

uint8_t* zeroed_pages(std::size_t size) {
    return static_cast<uint8_t*>(
        VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

bool zero_pages_again(uint8_t* pages, std::size_t size) {
    // Decommitted pages committed again read as zeros; the address range stays reserved.
    if (!VirtualFree(pages, size, MEM_DECOMMIT)) return false;
    return VirtualAlloc(pages, size, MEM_COMMIT, PAGE_READWRITE) == pages;
}

void release_pages(uint8_t* pages, std::size_t) { VirtualFree(pages, 0, MEM_RELEASE); }

}  // namespace pc::host::os
