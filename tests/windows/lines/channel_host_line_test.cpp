// Windows' host line on a caller's socket, as line setup makes it, under Wine: the caller's
// bytes reach the port after the sleep woke for them, the port's bytes reach the caller, a
// telnet line sends its offers, keeps the caller's negotiation out of the port's bytes and
// takes a doubled FFh as one byte, and the caller's hang-up drops carrier.
// Winsock before the rest of Windows, as its header asks.
#include <winsock2.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/host/lines/os_lines.h"
#include "pc/host/os/host_os.h"

// The host's clock for this test alone: the rest of the Windows back end is not built yet.
namespace pc::host::os {
uint64_t monotonic_us() {
    LARGE_INTEGER now, rate;
    QueryPerformanceCounter(&now);
    QueryPerformanceFrequency(&rate);
    return static_cast<uint64_t>(now.QuadPart / rate.QuadPart * 1'000'000 +
                                 now.QuadPart % rate.QuadPart * 1'000'000 / rate.QuadPart);
}
LocalTime local_time_now() { return {}; }
}  // namespace pc::host::os

namespace {

namespace os = pc::host::os;
SOCKET as_socket(int handle) { return static_cast<SOCKET>(handle); }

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

// Sleeps as the heartbeat does, then services the line.
void sleep_and_serve(pc::host::HostLine& line) {
    std::vector<os::Waitable> waits;
    line.send_pending();
    line.add_waits(waits);
    ASSERT_GT(os::wait_for(waits, 5'000'000), 0) << "the sleep never woke";
    line.service();
}

std::string taken(pc::host::HostLine& line) {
    std::string out;
    for (int c; (c = line.take()) >= 0;) out += static_cast<char>(c);
    return out;
}

TEST(WindowsHostLine, ASocketLineCarriesBothWaysAndDropsCarrierOnTheCallersHangUp) {
    int caller = -1, door = -1;
    connected(caller, door);
    auto line = pc::host::socket_line(door);
    ASSERT_TRUE(line && line->carrier());
    ASSERT_EQ(send(as_socket(caller), "key", 3, 0), 3);
    sleep_and_serve(*line);
    EXPECT_EQ(taken(*line), "key");
    for (char c : std::string("Hi\r\n")) line->transmit(static_cast<uint8_t>(c));
    line->send_pending();
    char got[8] = {};
    EXPECT_EQ(recv(as_socket(caller), got, sizeof got, 0), 4);
    EXPECT_EQ(std::string(got, 4), "Hi\r\n");
    closesocket(as_socket(caller));
    sleep_and_serve(*line);
    EXPECT_FALSE(line->carrier());
}

TEST(WindowsHostLine, ATelnetSocketLineAnswersAndUndoublesFFh) {
    int caller = -1, door = -1;
    connected(caller, door);
    auto line = pc::host::socket_line(door);
    line->set_translation(true, false);
    line->send_pending();
    // The line's own offers come first.
    char offers[64];
    const int offered = recv(as_socket(caller), offers, sizeof offers, 0);
    ASSERT_GT(offered, 0);
    EXPECT_EQ(static_cast<uint8_t>(offers[0]), 0xFF);
    // The caller's negotiation (DO ECHO) stays out of the port's bytes.
    const char bytes[] =
        "\xff\xfd\x01"
        "a\xff\xff"
        "b";
    ASSERT_EQ(send(as_socket(caller), bytes, 7, 0), 7);
    sleep_and_serve(*line);
    EXPECT_EQ(taken(*line), std::string("a\xff"
                                        "b"));
    closesocket(as_socket(caller));
}

}  // namespace
