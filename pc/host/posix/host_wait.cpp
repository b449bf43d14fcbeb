// The host's sleep on a POSIX system: ppoll, to the microsecond.
#include <poll.h>

#include <ctime>

#include "pc/host/os/host_os.h"

namespace pc::host::os {

int wait_for(std::vector<Waitable>& waits, uint64_t timeout_us) {
    thread_local std::vector<pollfd> fds;  // kept from one sleep to the next
    fds.clear();
    for (const Waitable& w : waits)
        fds.push_back(
            {w.handle, static_cast<short>((w.input ? POLLIN : 0) | (w.output ? POLLOUT : 0)), 0});
    timespec ts{static_cast<time_t>(timeout_us / 1'000'000),
                static_cast<long>(timeout_us % 1'000'000) * 1000};
    int ready = ppoll(fds.data(), fds.size(), &ts, nullptr);
    for (std::size_t i = 0; i < waits.size(); ++i)
        waits[i].ready = ready > 0 && fds[i].revents != 0;
    return ready > 0 ? ready : 0;
}

}  // namespace pc::host::os
