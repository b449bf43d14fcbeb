// The caller's line on Windows: a socket through Winsock's network events, a COM port through
// overlapped I/O and its modem status events.
// Winsock before the rest of Windows, as its header asks.
#include <winsock2.h>

#include <windows.h>

#include <cstring>
#include <string>

#include "pc/host/win32/line_channel.h"

namespace pc::host::win32 {

namespace {

int as_handle(HANDLE h) { return static_cast<int>(reinterpret_cast<INT_PTR>(h)); }

class SocketChannel : public LineChannel {
public:
    SocketChannel(int socket, bool owned)
        : socket_(static_cast<SOCKET>(socket)), owned_(owned), event_(WSACreateEvent()) {
        // Makes the socket non-blocking as well; a board does not use it while its door runs.
        if (WSAEventSelect(socket_, event_, FD_READ | FD_WRITE | FD_CLOSE) != 0) gone_ = true;
    }
    ~SocketChannel() override {
        WSAEventSelect(socket_, nullptr, 0);
        WSACloseEvent(event_);
        if (owned_) closesocket(socket_);
    }
    long read(uint8_t* bytes, std::size_t size) override {
        if (gone_) return -1;
        // The event stays set until its network events are taken; recv itself re-arms FD_READ.
        WSANETWORKEVENTS events;
        WSAEnumNetworkEvents(socket_, event_, &events);
        int n = recv(socket_, reinterpret_cast<char*>(bytes), static_cast<int>(size), 0);
        if (n > 0) return n;
        if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return 0;
        gone_ = true;
        return -1;
    }
    long write(const uint8_t* bytes, std::size_t size) override {
        if (gone_) return -1;
        int n = send(socket_, reinterpret_cast<const char*>(bytes), static_cast<int>(size), 0);
        if (n >= 0) return n;
        if (WSAGetLastError() == WSAEWOULDBLOCK) return 0;  // FD_WRITE comes when there is room
        gone_ = true;
        return -1;
    }
    void add_waits(std::vector<os::Waitable>& waits) override {
        if (!gone_) waits.push_back({as_handle(event_), true, true});
    }
    bool carrier() override { return !gone_; }
    void hang_up() override {
        shutdown(socket_, SD_BOTH);
        gone_ = true;
    }

private:
    SOCKET socket_;
    bool owned_;
    WSAEVENT event_;
    bool gone_ = false;
};

// A COM port: reads return at once with what the driver holds; a modem event (a byte, carrier
// or CTS changing) is waited for with an overlapped WaitCommEvent, output with an overlapped
// write of bytes kept here until it completes.
class ComChannel : public LineChannel {
public:
    explicit ComChannel(int port) : port_(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(port))) {
        status_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        written_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        reading_.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        COMMTIMEOUTS at_once{MAXDWORD, 0, 0, 0, 0};
        SetCommTimeouts(port_, &at_once);
        SetCommMask(port_, EV_RXCHAR | EV_RLSD | EV_CTS);
        DWORD status;
        modem_lines_ = GetCommModemStatus(port_, &status) != 0;
        set_line(38400, 0x03);
    }
    ~ComChannel() override {
        CancelIo(port_);
        CloseHandle(port_);
        CloseHandle(status_.hEvent);
        CloseHandle(written_.hEvent);
        CloseHandle(reading_.hEvent);
    }
    long read(uint8_t* bytes, std::size_t size) override {
        if (waiting_ && HasOverlappedIoCompleted(&status_)) waiting_ = false;
        DWORD got = 0;
        ResetEvent(reading_.hEvent);
        BOOL done = ReadFile(port_, bytes, static_cast<DWORD>(size), nullptr, &reading_);
        if (!done && GetLastError() != ERROR_IO_PENDING) return -1;
        if (!GetOverlappedResult(port_, &reading_, &got, TRUE)) return -1;  // returns at once
        if (got == 0) arm_status_wait();
        return static_cast<long>(got);
    }
    long write(const uint8_t* bytes, std::size_t size) override {
        if (writing_) {
            DWORD sent;
            if (!HasOverlappedIoCompleted(&written_)) return 0;
            writing_ = false;
            if (!GetOverlappedResult(port_, &written_, &sent, FALSE)) return -1;
        }
        if (size == 0) return 0;
        out_.assign(reinterpret_cast<const char*>(bytes), size);
        ResetEvent(written_.hEvent);
        if (!WriteFile(port_, out_.data(), static_cast<DWORD>(out_.size()), nullptr, &written_)) {
            if (GetLastError() != ERROR_IO_PENDING) return -1;
            writing_ = true;
        }
        return static_cast<long>(size);
    }
    bool sending() const override { return writing_ && !HasOverlappedIoCompleted(&written_); }
    void add_waits(std::vector<os::Waitable>& waits) override {
        arm_status_wait();
        if (waiting_) waits.push_back({as_handle(status_.hEvent)});
        if (writing_) waits.push_back({as_handle(written_.hEvent)});
    }
    bool carrier() override {
        DWORD status;
        return !modem_lines_ || (GetCommModemStatus(port_, &status) && (status & MS_RLSD_ON));
    }
    bool cts() override {
        DWORD status;
        return !modem_lines_ || (GetCommModemStatus(port_, &status) && (status & MS_CTS_ON));
    }
    void set_dtr(bool on) override { EscapeCommFunction(port_, on ? SETDTR : CLRDTR); }
    void set_rts(bool on) override { EscapeCommFunction(port_, on ? SETRTS : CLRRTS); }
    void set_line(unsigned bits_per_second, uint8_t lcr) override {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        if (!GetCommState(port_, &dcb)) return;
        dcb.BaudRate = bits_per_second;
        dcb.fBinary = TRUE;
        dcb.fOutxCtsFlow = dcb.fOutxDsrFlow = FALSE;  // the UART's program watches CTS itself
        dcb.fOutX = dcb.fInX = FALSE;
        dcb.fNull = FALSE;
        dcb.fAbortOnError = FALSE;
        dcb.ByteSize = static_cast<BYTE>(5 + (lcr & 0x03));
        dcb.StopBits = (lcr & 0x04) ? (dcb.ByteSize == 5 ? ONE5STOPBITS : TWOSTOPBITS) : ONESTOPBIT;
        const bool parity = lcr & 0x08, even = lcr & 0x10, stick = lcr & 0x20;
        dcb.fParity = parity;
        dcb.Parity = !parity ? NOPARITY
                     : stick ? (even ? SPACEPARITY : MARKPARITY)
                             : (even ? EVENPARITY : ODDPARITY);
        SetCommState(port_, &dcb);
    }

private:
    void arm_status_wait() {
        if (waiting_) return;
        ResetEvent(status_.hEvent);
        if (!WaitCommEvent(port_, &mask_, &status_)) {
            if (GetLastError() != ERROR_IO_PENDING) return;
        }
        waiting_ = true;
        // A byte that came between the read and the arming raises no event of its own.
        COMSTAT stat{};
        DWORD errors;
        if (ClearCommError(port_, &errors, &stat) && stat.cbInQue > 0) SetEvent(status_.hEvent);
    }

    HANDLE port_;
    OVERLAPPED status_{}, written_{}, reading_{};
    DWORD mask_ = 0;
    bool waiting_ = false, writing_ = false;
    bool modem_lines_ = false;
    std::string out_;
};

}  // namespace

std::unique_ptr<LineChannel> socket_channel(int socket, bool owned) {
    return std::make_unique<SocketChannel>(socket, owned);
}

std::unique_ptr<LineChannel> com_channel(int port) { return std::make_unique<ComChannel>(port); }

}  // namespace pc::host::win32
