// The host's sleep on a POSIX system: ppoll, to the microsecond.
#include <poll.h>

#include <ctime>

#include "pc/host/os/host_os.h"

namespace pc::host::os {

int wait_for(std::vector<Waitable>& waits, uint64_t timeout_us) {
    // On the stack for the few a machine has (four lines and the console): no allocation per
    // sleep, and nothing that could be gone when an exit handler sleeps.
    constexpr std::size_t ON_STACK = 16;
    pollfd few[ON_STACK];
    std::vector<pollfd> many(waits.size() > ON_STACK ? waits.size() : 0);
    pollfd* fds = many.empty() ? few : many.data();
    for (std::size_t i = 0; i < waits.size(); ++i) {
        const Waitable& w = waits[i];
        fds[i] = {w.handle, static_cast<short>((w.input ? POLLIN : 0) | (w.output ? POLLOUT : 0)), 0};
    }
    timespec ts{static_cast<time_t>(timeout_us / 1'000'000),
                static_cast<long>(timeout_us % 1'000'000) * 1000};
    int ready = ppoll(fds, waits.size(), &ts, nullptr);
    for (std::size_t i = 0; i < waits.size(); ++i) waits[i].ready = ready > 0 && fds[i].revents != 0;
    return ready > 0 ? ready : 0;
}

}  // namespace pc::host::os
