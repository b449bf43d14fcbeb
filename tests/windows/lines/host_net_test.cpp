// The Windows back end's sockets and serial ports, under Wine as on Windows: a listening port
// takes one caller and is closed after it, a connection carries bytes both ways, failures say
// why in the system's words, and a socket this process made is adopted as it is.
// Winsock before the rest of Windows, as its header asks.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "pc/host/os/host_os.h"

namespace {

namespace os = pc::host::os;

SOCKET as_socket(int handle) { return static_cast<SOCKET>(handle); }

std::string port_of(int listener) {
    sockaddr_in address{};
    int size = sizeof address;
    getsockname(as_socket(listener), reinterpret_cast<sockaddr*>(&address), &size);
    return std::to_string(ntohs(address.sin_port));
}

std::string received(int handle, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t got = 0;
    while (got < size) {
        int n = recv(as_socket(handle), bytes.data() + got, static_cast<int>(size - got), 0);
        if (n <= 0) break;
        got += static_cast<std::size_t>(n);
    }
    return bytes.substr(0, got);
}

TEST(WindowsHostNet, AListeningPortTakesOneCallerAndConnectionsCarryBytesBothWays) {
    os::Opened listener = os::listen_tcp("127.0.0.1", "0");
    ASSERT_GE(listener.handle, 0) << listener.error;
    const std::string port = port_of(listener.handle);
    os::Opened out = os::connect_tcp("127.0.0.1", port, 5000);
    ASSERT_GE(out.handle, 0) << out.error;
    int caller = os::accept_one_caller(listener.handle);
    ASSERT_GE(caller, 0);

    ASSERT_EQ(send(as_socket(out.handle), "ring\xff", 5, 0), 5);
    EXPECT_EQ(received(caller, 5), "ring\xff");
    ASSERT_EQ(send(as_socket(caller), "hello", 5, 0), 5);
    EXPECT_EQ(received(out.handle, 5), "hello");

    // The port was closed once its caller came: a second caller finds nobody.
    os::Opened second = os::connect_tcp("127.0.0.1", port, 5000);
    EXPECT_LT(second.handle, 0);
    EXPECT_FALSE(second.error.empty());
    EXPECT_FALSE(second.host_unknown);

    // A socket of this process's own is used as it is; once closed it is no longer open.
    EXPECT_TRUE(os::handle_is_open(caller));
    EXPECT_EQ(os::adopt_handed_socket(caller), caller);
    closesocket(as_socket(caller));
    EXPECT_FALSE(os::handle_is_open(caller));
    closesocket(as_socket(out.handle));
}

TEST(WindowsHostNet, FailuresSayWhy) {
    os::Opened taken = os::listen_tcp("127.0.0.1", "0");
    ASSERT_GE(taken.handle, 0);
    const std::string port = port_of(taken.handle);
    struct Case {
        const char* what;
        os::Opened got;
        bool host_unknown, not_a_device;
    } cases[] = {
        {"a port already listened on", os::listen_tcp("127.0.0.1", port), false, false},
        {"a host that does not exist", os::connect_tcp("no.such.host.invalid", "23", 5000), true,
         false},
        {"a port nobody listens on", os::connect_tcp("127.0.0.1", "1", 5000), false, false},
        {"a COM port that is not there", os::open_serial_device("\\\\.\\COM250"), false, false},
        {"a device that is no serial port", os::open_serial_device("NUL"), false, true},
    };
    for (const Case& c : cases) {
        EXPECT_LT(c.got.handle, 0) << c.what;
        EXPECT_EQ(c.got.host_unknown, c.host_unknown) << c.what;
        EXPECT_EQ(c.got.not_a_device, c.not_a_device) << c.what;
        if (!c.not_a_device) {
            EXPECT_FALSE(c.got.error.empty()) << c.what;
        }
    }
    EXPECT_EQ(os::adopt_handed_socket(-1), -1);
    closesocket(as_socket(taken.handle));
}

}  // namespace
