// The host's sleep as the heartbeat takes it: nothing ready sleeps the whole time-out and
// reports none; a descriptor with input, or with room to write when that is asked, ends it
// at once and is the only one marked.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <vector>

#include "pc/host/os/host_os.h"

namespace {

namespace os = pc::host::os;
using Clock = std::chrono::steady_clock;

struct Pipe {
    int fds[2];
    Pipe() { EXPECT_EQ(pipe(fds), 0); }
    ~Pipe() {
        close(fds[0]);
        close(fds[1]);
    }
};

TEST(HostWait, SleepsTheTimeOutWhenNothingIsReadyAndWakesForWhatIs) {
    Pipe a, b;
    std::vector<os::Waitable> waits = {{a.fds[0], true, false}, {b.fds[0], true, false}};
    auto start = Clock::now();
    EXPECT_EQ(os::wait_for(waits, 30'000), 0);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(29));
    EXPECT_FALSE(waits[0].ready || waits[1].ready);

    ASSERT_EQ(write(b.fds[1], "k", 1), 1);
    start = Clock::now();
    EXPECT_EQ(os::wait_for(waits, 5'000'000), 1);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(waits[0].ready);
    EXPECT_TRUE(waits[1].ready);

    // Room to write counts only where it is asked for.
    std::vector<os::Waitable> out = {{a.fds[1], false, false}, {a.fds[1], false, true}};
    EXPECT_EQ(os::wait_for(out, 5'000'000), 1);
    EXPECT_FALSE(out[0].ready);
    EXPECT_TRUE(out[1].ready);
}

}  // namespace
