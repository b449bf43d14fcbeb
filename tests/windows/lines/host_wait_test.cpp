// The host's sleep on Windows: nothing signalled sleeps the whole time-out and reports none; a
// signalled handle ends it at once, and every signalled one is marked.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "pc/host/os/host_os.h"

namespace {

namespace os = pc::host::os;
using Clock = std::chrono::steady_clock;

int as_handle(HANDLE h) { return static_cast<int>(reinterpret_cast<INT_PTR>(h)); }

TEST(WindowsHostWait, SleepsTheTimeOutWhenNothingIsSignalledAndWakesForWhatIs) {
    HANDLE a = CreateEventW(nullptr, TRUE, FALSE, nullptr),
           b = CreateEventW(nullptr, TRUE, FALSE, nullptr),
           c = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::vector<os::Waitable> waits = {{as_handle(a)}, {as_handle(b)}, {as_handle(c)}};
    auto start = Clock::now();
    EXPECT_EQ(os::wait_for(waits, 30'000), 0);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(29));

    SetEvent(b);
    SetEvent(c);
    start = Clock::now();
    EXPECT_EQ(os::wait_for(waits, 5'000'000), 2);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1));
    EXPECT_FALSE(waits[0].ready);
    EXPECT_TRUE(waits[1].ready && waits[2].ready);
    CloseHandle(a);
    CloseHandle(b);
    CloseHandle(c);
}

}  // namespace
