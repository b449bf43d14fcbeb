// The host's sleep on Windows: one wait on the handles the lines and the console hand over.
#include <windows.h>

#include "pc/host/os/host_os.h"

namespace pc::host::os {

int wait_for(std::vector<Waitable>& waits, uint64_t timeout_us) {
    HANDLE handles[MAXIMUM_WAIT_OBJECTS];
    DWORD count = 0;
    for (Waitable& w : waits) {
        w.ready = false;
        if (count < MAXIMUM_WAIT_OBJECTS)
            handles[count++] = reinterpret_cast<HANDLE>(static_cast<INT_PTR>(w.handle));
    }
    // Rounded up: a wait that ends early would only be made again at once.
    const uint64_t ms = (timeout_us + 999) / 1000;
    const DWORD limit = ms >= INFINITE ? INFINITE - 1 : static_cast<DWORD>(ms);
    DWORD woke =
        count ? WaitForMultipleObjects(count, handles, FALSE, limit) : (Sleep(limit), WAIT_TIMEOUT);
    if (woke >= WAIT_OBJECT_0 + count) return 0;
    // The first one signalled woke the wait; any others ready too are seen without waiting.
    int ready = 0;
    for (DWORD i = 0; i < count; ++i)
        if (i == woke - WAIT_OBJECT_0 || WaitForSingleObject(handles[i], 0) == WAIT_OBJECT_0) {
            waits[i].ready = true;
            ++ready;
        }
    return ready;
}

}  // namespace pc::host::os
