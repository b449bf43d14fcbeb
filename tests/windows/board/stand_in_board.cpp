// A stand-in for a Windows board, for the tests: listens on 127.0.0.1, accepts one caller,
// writes DOOR32.SYS for a telnet caller (comm type 2, the socket handle on line 2) and starts
// the door with that socket, handed over as the boards do it: by inheritance (the handle made
// inheritable, CreateProcess with bInheritHandles) or by DuplicateHandle into the started
// door before it runs. The test is the caller: it connects to the port the board prints.
//
// Usage: stand_in_board [--duplicate] [--port N] [--handle NAME] [--minutes N] DROP_DIR
//                       PROGRAM [ARGUMENT...]
// Prints "port N" once listening and "door exited N" when the door has ended; then closes the
// caller's connection, as a board does when the door returns.
// Winsock before the rest of Windows, as its header asks.
#include <winsock2.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

int fail(const char* what, unsigned long code) {
    std::fprintf(stderr, "stand_in_board: %s failed (%lu)\n", what, code);
    return 2;
}

// A command line the child's C run time splits back into these words.
std::string quoted(const std::string& word) {
    if (!word.empty() && word.find_first_of(" \t\"") == std::string::npos) return word;
    std::string out = "\"";
    std::size_t backslashes = 0;
    for (char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        out.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        out += c;
    }
    out.append(backslashes * 2, '\\');
    return out + "\"";
}

bool write_door32_sys(const std::string& dir, unsigned long long handle, const std::string& name,
                      const std::string& minutes) {
    const std::string path = dir + "\\DOOR32.SYS";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    std::fprintf(out,
                 "2\r\n%llu\r\n38400\r\nStand-in Board 1.0\r\n17\r\nAnn "
                 "Caller\r\n%s\r\n110\r\n%s\r\n1\r\n1\r\n",
                 handle, name.c_str(), minutes.c_str());
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool duplicate = false;
    int port = 0;
    std::string name = "Ann", minutes = "45";
    int at = 1;
    for (; at + 1 < argc && std::strncmp(argv[at], "--", 2) == 0; ++at) {
        const std::string option = argv[at];
        if (option == "--duplicate")
            duplicate = true;
        else if (option == "--port")
            port = std::atoi(argv[++at]);
        else if (option == "--handle")
            name = argv[++at];
        else if (option == "--minutes")
            minutes = argv[++at];
        else
            return fail(argv[at], 0);
    }
    if (argc - at < 2) {
        std::fprintf(stderr,
                     "usage: stand_in_board [--duplicate] [--port N] [--handle NAME] "
                     "[--minutes N] DROP_DIR PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    const std::string drop_dir = argv[at++];
    std::string command;
    for (; at < argc; ++at) command += (command.empty() ? "" : " ") + quoted(argv[at]);

    WSADATA wsa;
    if (WSAStartup(MAKEWORD(2, 2), &wsa) != 0) return fail("WSAStartup", 0);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (listener == INVALID_SOCKET) return fail("socket", WSAGetLastError());
    // Sockets are inheritable when made: only the caller's, and only when meant, goes down.
    SetHandleInformation(reinterpret_cast<HANDLE>(listener), HANDLE_FLAG_INHERIT, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    int size = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        listen(listener, 1) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return fail("listen", WSAGetLastError());
    std::printf("port %u\n", ntohs(address.sin_port));
    std::fflush(stdout);

    SOCKET caller = accept(listener, nullptr, nullptr);
    if (caller == INVALID_SOCKET) return fail("accept", WSAGetLastError());
    closesocket(listener);
    HANDLE socket_handle = reinterpret_cast<HANDLE>(caller);
    SetHandleInformation(socket_handle, HANDLE_FLAG_INHERIT, duplicate ? 0 : HANDLE_FLAG_INHERIT);

    // The standard streams go down either way (the door's errors reach the test); the socket
    // only by inheritance, or by a handle made in the door before it starts.
    // Inherited, the handle is the board's own, and the drop file is written before the door
    // starts; a duplicated one is known only once the door exists, held suspended till then.
    if (!duplicate &&
        !write_door32_sys(drop_dir, reinterpret_cast<unsigned long long>(socket_handle), name,
                          minutes))
        return fail("writing DOOR32.SYS", GetLastError());
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    std::vector<char> line(command.begin(), command.end());
    line.push_back('\0');
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, TRUE,
                        duplicate ? CREATE_SUSPENDED : 0, nullptr, nullptr, &startup, &child))
        return fail("CreateProcess", GetLastError());
    HANDLE door_handle = socket_handle;
    if (duplicate && !DuplicateHandle(GetCurrentProcess(), socket_handle, child.hProcess,
                                      &door_handle, 0, FALSE, DUPLICATE_SAME_ACCESS)) {
        TerminateProcess(child.hProcess, 2);
        return fail("DuplicateHandle", GetLastError());
    }
    if (duplicate && !write_door32_sys(drop_dir, reinterpret_cast<unsigned long long>(door_handle),
                                       name, minutes)) {
        TerminateProcess(child.hProcess, 2);
        return fail("writing DOOR32.SYS", GetLastError());
    }
    if (duplicate) ResumeThread(child.hThread);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(child.hProcess, &code);
    std::printf("door exited %lu\n", code);
    std::fflush(stdout);
    shutdown(caller, SD_BOTH);
    closesocket(caller);
    WSACleanup();
    return 0;
}
