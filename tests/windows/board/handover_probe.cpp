// A door that only takes the caller's socket from DOOR32.SYS, as the stand-in PC's Windows back
// end adopts it and carries it (asleep between the caller's bytes), for the stand-in board's own
// test: says whether the handed handle worked as it came or only as this process's own copy (Wine's
// sockets answer send and getsockopt only in the process that made them), then echoes one line in
// capitals and ends.
//
// Usage: handover_probe DROP_DIR
// Winsock before the rest of Windows, as its header asks.
#include <winsock2.h>

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <vector>

#include "pc/host/os/host_os.h"
#include "pc/host/win32/line_channel.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::string path = std::string(argv[1]) + "\\DOOR32.SYS";
    FILE* in = std::fopen(path.c_str(), "rb");
    char line[64];
    if (!in || !std::fgets(line, sizeof line, in) || std::atoi(line) != 2 ||
        !std::fgets(line, sizeof line, in))
        return 3;
    std::fclose(in);
    SOCKET handed = static_cast<SOCKET>(std::strtoull(line, nullptr, 10));

    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return 4;
    const int adopted = pc::host::os::adopt_handed_socket(static_cast<int>(handed));
    if (adopted < 0) return 5;
    const char* how = adopted == static_cast<int>(handed) ? "as handed" : "as its own copy";
    // Through the channel the Windows lines use, asleep between the caller's bytes.
    auto channel = pc::host::win32::socket_channel(adopted, adopted != static_cast<int>(handed));
    const std::string reply = std::string("probe: the socket works ") + how + "\r\n";
    if (channel->write(reinterpret_cast<const uint8_t*>(reply.data()), reply.size()) !=
        static_cast<long>(reply.size()))
        return 8;
    std::string typed;
    while (typed.empty() || typed.back() != '\n') {
        std::vector<pc::host::os::Waitable> waits;
        channel->add_waits(waits);
        // The caller types within seconds: a wait that runs out never woke for him.
        if (pc::host::os::wait_for(waits, 10'000'000) == 0) return 11;
        uint8_t bytes[64];
        long n;
        while ((n = channel->read(bytes, sizeof bytes)) > 0)
            for (long i = 0; i < n; ++i) typed += static_cast<char>(std::toupper(bytes[i]));
        if (n < 0) return 9;
    }
    typed.pop_back();
    typed += "\r\n";
    if (channel->write(reinterpret_cast<const uint8_t*>(typed.data()), typed.size()) !=
        static_cast<long>(typed.size()))
        return 10;
    channel.reset();
    WSACleanup();
    return 0;
}
