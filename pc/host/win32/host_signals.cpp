// The console's control events as the board's two requests: Ctrl-Break and Ctrl-C tell the
// door to end, as SIGTERM does on Linux; the window closed, the user logged off or the system
// shut down is the caller's line gone, as SIGHUP.
#include <windows.h>

#include <atomic>

#include "pc/host/os/host_os.h"
#include "pc/host/win32/end_request_event.h"

namespace pc::host::os {

namespace {
std::atomic<void (*)(EndRequest)> noted{nullptr};
std::atomic<bool> terminal_ignored{false};
bool handler_installed = false;
bool catching = false;

HANDLE wake_event() {
    static HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    return event;
}

BOOL WINAPI on_control(DWORD event) {
    void (*note)(EndRequest) = noted.load();
    switch (event) {
    case CTRL_C_EVENT:
        // A caller on the console types Ctrl-C as a byte of his own.
        if (terminal_ignored.load()) return TRUE;
        [[fallthrough]];
    case CTRL_BREAK_EVENT:
        if (note == nullptr) return FALSE;  // the system's own handling: the program ends
        note(EndRequest::Terminate);
        SetEvent(wake_event());
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        if (note == nullptr) return FALSE;
        note(EndRequest::HangUp);
        SetEvent(wake_event());
        // The system ends the process as soon as this returns: the door's own end (its files
        // written, the exit handler run) has until the system's time limit for it instead.
        Sleep(INFINITE);
        return TRUE;
    default: return FALSE;
    }
}

void keep_handler() {
    bool wanted = catching || terminal_ignored.load();
    if (wanted == handler_installed) return;
    SetConsoleCtrlHandler(on_control, wanted ? TRUE : FALSE);
    handler_installed = wanted;
}
}  // namespace

void* end_request_event() { return wake_event(); }

bool hold_interrupt_key(bool held) {
    bool was = terminal_ignored.exchange(held);
    keep_handler();
    return was;
}

void catch_end_requests(void (*note)(EndRequest)) {
    noted = note;
    catching = true;
    keep_handler();
}

void release_end_requests() {
    noted = nullptr;
    catching = false;
    keep_handler();
}

void ignore_terminal_keys() {
    terminal_ignored = true;
    keep_handler();
}

void restore_terminal_keys() {
    terminal_ignored = false;
    keep_handler();
}

}  // namespace pc::host::os
