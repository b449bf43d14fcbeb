// The caller's connections and serial ports on Windows: Winsock sockets and COM devices.
// Winsock before the rest of Windows, as its header asks.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <windows.h>

#include <string>

#include "pc/host/os/host_os.h"

namespace pc::host::os {

namespace {

// Winsock for the run: started on first use, never stopped (the sockets live until exit).
bool winsock_ready() {
    static const bool ready = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

std::string system_words(DWORD code) {
    char text[256];
    DWORD size =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                       MAKELANGID(LANG_ENGLISH, SUBLANG_DEFAULT), text, sizeof text, nullptr);
    while (size > 0 && (text[size - 1] == '\n' || text[size - 1] == '\r' || text[size - 1] == '.'))
        --size;
    return size ? std::string(text, size) : "error " + std::to_string(code);
}

int as_handle(SOCKET s) { return static_cast<int>(s); }
SOCKET as_socket(int handle) { return static_cast<SOCKET>(handle); }

void set_no_delay(SOCKET s) {
    // A caller's key and its echo are single bytes: they leave at once.
    BOOL on = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), sizeof on);
}

// Sockets made here are not inherited: a child program (the DOS shell) must not hold the
// caller's connection open.
SOCKET new_socket(const addrinfo* a) {
    return WSASocketW(a->ai_family, a->ai_socktype, a->ai_protocol, nullptr, 0,
                      WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
}

addrinfo* resolve(const std::string& host, const std::string& port, bool passive, Opened& out) {
    if (!winsock_ready()) {
        out.error = system_words(static_cast<DWORD>(WSAGetLastError()));
        return nullptr;
    }
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (passive ? AI_PASSIVE : 0);
    addrinfo* found = nullptr;
    int rc = getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
    if (rc != 0) {
        out.host_unknown = true;
        out.error = system_words(static_cast<DWORD>(rc));
        return nullptr;
    }
    return found;
}

}  // namespace

Opened listen_tcp(const std::string& host, const std::string& port) {
    Opened out;
    addrinfo* found = resolve(host, port, true, out);
    if (!found) return out;
    int error = 0;
    for (addrinfo* a = found; a; a = a->ai_next) {
        SOCKET s = new_socket(a);
        if (s == INVALID_SOCKET) {
            error = WSAGetLastError();
            continue;
        }
        // No SO_REUSEADDR: on Windows it would let another program take the port from under
        // this one; a port in TIME_WAIT is free to listen on here without it.
        if (bind(s, a->ai_addr, static_cast<int>(a->ai_addrlen)) == 0 && listen(s, 1) == 0) {
            freeaddrinfo(found);
            out.handle = as_handle(s);
            return out;
        }
        error = WSAGetLastError();
        closesocket(s);
    }
    freeaddrinfo(found);
    out.error = system_words(static_cast<DWORD>(error));
    return out;
}

Opened connect_tcp(const std::string& host, const std::string& port, int timeout_ms) {
    Opened out;
    addrinfo* found = resolve(host, port, false, out);
    if (!found) return out;
    int error = WSAETIMEDOUT;
    for (addrinfo* a = found; a; a = a->ai_next) {
        SOCKET s = new_socket(a);
        if (s == INVALID_SOCKET) {
            error = WSAGetLastError();
            continue;
        }
        u_long non_blocking = 1;
        ioctlsocket(s, FIONBIO, &non_blocking);
        int rc = connect(s, a->ai_addr, static_cast<int>(a->ai_addrlen));
        if (rc != 0 && WSAGetLastError() == WSAEWOULDBLOCK) {
            fd_set writable, failed;
            FD_ZERO(&writable);
            FD_ZERO(&failed);
            FD_SET(s, &writable);
            FD_SET(s, &failed);
            timeval limit{timeout_ms / 1000, (timeout_ms % 1000) * 1000};
            int ready = select(0, nullptr, &writable, &failed, &limit);
            int size = sizeof error;
            if (ready > 0 && FD_ISSET(s, &writable))
                rc = 0;
            else if (ready > 0)
                getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
            else
                error = WSAETIMEDOUT;
        } else if (rc != 0) {
            error = WSAGetLastError();
        }
        if (rc == 0) {
            non_blocking = 0;
            ioctlsocket(s, FIONBIO, &non_blocking);
            set_no_delay(s);
            freeaddrinfo(found);
            out.handle = as_handle(s);
            return out;
        }
        closesocket(s);
    }
    freeaddrinfo(found);
    out.error = system_words(static_cast<DWORD>(error));
    return out;
}

int accept_one_caller(int listener) {
    SOCKET caller = accept(as_socket(listener), nullptr, nullptr);
    closesocket(as_socket(listener));
    if (caller == INVALID_SOCKET) return -1;
    SetHandleInformation(reinterpret_cast<HANDLE>(caller), HANDLE_FLAG_INHERIT, 0);
    set_no_delay(caller);
    return as_handle(caller);
}

bool handle_is_open(int handle) {
    DWORD flags;
    return handle >= 0 &&
           GetHandleInformation(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(handle)), &flags);
}

int adopt_handed_socket(int handle) {
    if (handle < 0 || !winsock_ready()) return -1;
    SOCKET handed = as_socket(handle);
    int type = 0, size = sizeof type;
    if (getsockopt(handed, SOL_SOCKET, SO_TYPE, reinterpret_cast<char*>(&type), &size) == 0)
        return handle;
    // Wine answers send and getsockopt only on sockets the process made itself, though an
    // inherited or duplicated one reads: a copy made here from the handed one works whole.
    if (WSAGetLastError() != WSAENOTSOCK) return -1;
    WSAPROTOCOL_INFOW info;
    if (WSADuplicateSocketW(handed, GetCurrentProcessId(), &info) != 0) return -1;
    SOCKET own = WSASocketW(FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, FROM_PROTOCOL_INFO, &info, 0,
                            WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    return own == INVALID_SOCKET ? -1 : as_handle(own);
}

Opened open_serial_device(const std::string& path) {
    Opened out;
    HANDLE port = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_FLAG_OVERLAPPED, nullptr);
    if (port == INVALID_HANDLE_VALUE) {
        out.error = system_words(GetLastError());
        return out;
    }
    DCB state{};
    state.DCBlength = sizeof state;
    if (!GetCommState(port, &state)) {
        CloseHandle(port);
        out.not_a_device = true;
        return out;
    }
    out.handle = static_cast<int>(reinterpret_cast<INT_PTR>(port));
    return out;
}

}  // namespace pc::host::os
