// A caller's socket as the Windows lines carry it: the sleep waits for the caller's bytes and
// wakes for them, reads take what came and nothing more, output goes, and the caller's
// hang-up wakes the sleep and reads as gone; the door's hang-up ends the caller's end.
// Winsock before the rest of Windows, as its header asks.
#include <winsock2.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "pc/host/os/host_os.h"
#include "pc/host/win32/line_channel.h"

namespace {

namespace os = pc::host::os;
using Clock = std::chrono::steady_clock;

SOCKET as_socket(int handle) { return static_cast<SOCKET>(handle); }

// A connected pair: the caller's end and the door's.
void connected(int& caller, int& door) {
    os::Opened listener = os::listen_tcp("127.0.0.1", "0");
    ASSERT_GE(listener.handle, 0) << listener.error;
    sockaddr_in address{};
    int size = sizeof address;
    getsockname(as_socket(listener.handle), reinterpret_cast<sockaddr*>(&address), &size);
    os::Opened out = os::connect_tcp("127.0.0.1", std::to_string(ntohs(address.sin_port)), 5000);
    ASSERT_GE(out.handle, 0) << out.error;
    caller = out.handle;
    door = os::accept_one_caller(listener.handle);
    ASSERT_GE(door, 0);
}

// Sleeps on the channel as the heartbeat would: whether it woke before the time-out.
bool woke(pc::host::win32::LineChannel& channel, uint64_t timeout_us) {
    std::vector<os::Waitable> waits;
    channel.add_waits(waits);
    return os::wait_for(waits, timeout_us) > 0;
}

TEST(WindowsLineChannel, ASocketWakesTheSleepForBytesAndForTheCallersHangUp) {
    int caller = -1, door = -1;
    connected(caller, door);
    auto channel = pc::host::win32::socket_channel(door, true);
    uint8_t buffer[64];
    EXPECT_EQ(channel->read(buffer, sizeof buffer), 0);
    auto start = Clock::now();
    EXPECT_FALSE(woke(*channel, 50'000));
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(45));

    ASSERT_EQ(send(as_socket(caller), "abc", 3, 0), 3);
    EXPECT_TRUE(woke(*channel, 5'000'000));
    EXPECT_EQ(channel->read(buffer, sizeof buffer), 3);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 3), "abc");
    EXPECT_EQ(channel->read(buffer, sizeof buffer), 0);
    // Read to the end, the sleep lasts again.
    EXPECT_FALSE(woke(*channel, 30'000));

    EXPECT_EQ(channel->write(reinterpret_cast<const uint8_t*>("hello\xff"), 6), 6);
    char got[8] = {};
    EXPECT_EQ(recv(as_socket(caller), got, sizeof got, 0), 6);

    closesocket(as_socket(caller));
    EXPECT_TRUE(woke(*channel, 5'000'000));
    EXPECT_EQ(channel->read(buffer, sizeof buffer), -1);
    EXPECT_FALSE(channel->carrier());
    EXPECT_EQ(channel->write(buffer, 1), -1);
}

TEST(WindowsLineChannel, TheDoorsHangUpEndsTheCallersConnection) {
    int caller = -1, door = -1;
    connected(caller, door);
    auto channel = pc::host::win32::socket_channel(door, true);
    channel->hang_up();
    EXPECT_FALSE(channel->carrier());
    char got[4];
    EXPECT_EQ(recv(as_socket(caller), got, sizeof got, 0), 0);
    closesocket(as_socket(caller));
}

}  // namespace
