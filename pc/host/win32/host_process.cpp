// The running program on Windows: its number, standard error, the console, its working
// directory and the handles it was started with.
// Winsock before the rest of Windows, as its header asks.
#include <winsock2.h>

#include <windows.h>

#include <cstdlib>

#include "pc/host/os/host_os.h"
#include "pc/host/win32/wide_text.h"

namespace pc::host::os {

namespace {

HANDLE as_handle(int handle) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(handle)); }

}  // namespace

char** environment() { return _environ; }

// Either slash ends a directory, and the name keeps no ".exe".
std::string program_name(const char* argv0) {
    if (argv0 == nullptr) return "quillo";
    std::string name = argv0;
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    if (name.size() > 4) {
        std::string tail = name.substr(name.size() - 4);
        for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
        if (tail == ".exe") name.resize(name.size() - 4);
    }
    return name;
}

int process_id() { return static_cast<int>(GetCurrentProcessId()); }

void write_standard_error(const std::string& text) {
    HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD wrote = 0;
        const DWORD chunk =
            static_cast<DWORD>(text.size() - done > 65536 ? 65536 : text.size() - done);
        if (!WriteFile(err, text.data() + done, chunk, &wrote, nullptr) || wrote == 0) break;
        done += wrote;
    }
}

// The standard streams may be the console; a socket or COM port handle never is a terminal
// whose keys raise anything.
bool is_terminal(int handle) {
    if (handle != 0 && handle != 1) return false;
    DWORD mode = 0;
    return GetConsoleMode(GetStdHandle(handle == 0 ? STD_INPUT_HANDLE : STD_OUTPUT_HANDLE),
                          &mode) != 0;
}

// The host's sleep waits on handles with a deadline of its own; nothing to ask for.
void sleep_precisely() {}

// Winsock reports a lost reader to the writer and sends no signal.
void survive_lost_readers() {}

std::string current_directory() {
    const DWORD size = GetCurrentDirectoryW(0, nullptr);
    if (size == 0) return {};
    std::wstring wide(size, L'\0');
    const DWORD length = GetCurrentDirectoryW(size, wide.data());
    if (length == 0 || length >= size) return {};
    wide.resize(length);
    std::string utf8;
    return utf8_from_wide(wide, utf8) ? utf8 : std::string();
}

// Windows has no permission to run: a file that is there may be started.
bool is_executable(const std::string& path) {
    std::wstring wide;
    if (!wide_from_utf8(path, wide)) return false;
    const DWORD attributes = GetFileAttributesW(wide.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void close_handle(int handle) {
    if (handle < 0) return;
    if (closesocket(static_cast<SOCKET>(handle)) == 0) return;
    CloseHandle(as_handle(handle));
}

// Windows cannot list what a process inherited: every handle is kept.
std::vector<int> open_handles_above_standard() { return {}; }

}  // namespace pc::host::os
