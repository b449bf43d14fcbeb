// A door that only takes the caller's socket from DOOR32.SYS, as the stand-in PC's Windows back
// end adopts it, for the stand-in board's own test: says whether the handed handle worked as it
// came or only as this process's own copy (Wine's sockets answer send and getsockopt only in
// the process that made them), then echoes one line in capitals and ends.
//
// Usage: handover_probe DROP_DIR
// Winsock before the rest of Windows, as its header asks.
#include <winsock2.h>

#include <windows.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "pc/host/os/host_os.h"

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
    SOCKET s = static_cast<SOCKET>(adopted);
    const char* how = s == handed ? "as handed" : "as its own copy";
    std::string reply = std::string("probe: the socket works ") + how + "\r\n";
    if (send(s, reply.data(), static_cast<int>(reply.size()), 0) != static_cast<int>(reply.size()))
        return 8;
    std::string typed;
    char c;
    while (recv(s, &c, 1, 0) == 1 && c != '\n')
        typed += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    typed += "\r\n";
    if (send(s, typed.data(), static_cast<int>(typed.size()), 0) != static_cast<int>(typed.size()))
        return 9;
    if (s != handed) closesocket(s);
    WSACleanup();
    return 0;
}
