// nrvsetup's needs of Windows: its files through the Win32 API, named in code page 437 as the
// sysop typed them (converted to the system's UTF-16 names), and its own directory.
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "setup/cp437.h"
#include "setup/host_system.h"
#include "setup/setup_files.h"

namespace {

constexpr char USAGE[] =
    "Usage: nrvsetup\n"
    "The sysop's setup program of the Quillo door, run in a console window in the door's\n"
    "directory: it writes quillo.cfg, resets quillo.dat and writes the batch file that starts\n"
    "the door. It reads nrvsetup.ini from that directory, else from the one nrvsetup.exe is in.\n"
    "\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

std::wstring wide_name(const std::string& name) {
    std::wstring wide;
    for (char c : name) {
        auto cp437_byte = static_cast<uint8_t>(c);
        wide += cp437_byte < 0x80 ? static_cast<wchar_t>(cp437_byte)
                                  : static_cast<wchar_t>(cp437_to_unicode(cp437_byte));
    }
    return wide;
}

// The reasons read as on the other systems: the C library's texts for the nearest errno.
std::string system_reason(DWORD error) {
    int number = EIO;
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
    case ERROR_INVALID_DRIVE: number = ENOENT; break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: number = EACCES; break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: number = ENOSPC; break;
    case ERROR_DIRECTORY: number = EISDIR; break;
    default: break;
    }
    return std::strerror(number);
}

bool ends_in(const std::string& name, const char* end) {
    std::size_t n = std::strlen(end);
    if (name.size() < n) return false;
    for (std::size_t i = 0; i < n; ++i) {
        char c = name[name.size() - n + i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != end[i]) return false;
    }
    return true;
}

}  // namespace

const char* nrvsetup_usage() { return USAGE; }

std::string program_directory(const char* /*argv0*/) {
    wchar_t path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH + 1);
    if (n == 0 || n > MAX_PATH) return "";
    std::string dir;
    for (DWORD i = 0; i < n; ++i) {
        int cp437_byte = path[i] < 0x80 ? path[i] : unicode_to_cp437(path[i]);
        if (cp437_byte < 0) return "";  // a name code page 437 cannot write: not one to open by
        dir += static_cast<char>(cp437_byte);
    }
    std::size_t slash = dir.find_last_of("\\/");
    return slash == std::string::npos ? "" : dir.substr(0, slash);
}

StartFileText start_file_for(const std::string& path, StartFile start,
                             const std::string& /*installed_dir*/) {
    // The door is in the directory the batch file changes to, where the command prompt finds it.
    if (ends_in(path, ".bat") || ends_in(path, ".cmd"))
        return {windows_batch_file_text(start), false, ""};
    return {windows_batch_file_text(start), false,
            "Wrote a batch file: Windows runs it only by a name ending in .bat or .cmd."};
}

std::string door_program_to_start(const std::string& /*program_dir*/,
                                  const std::string& program_file,
                                  const std::string& /*installed_dir*/) {
    return program_file;
}

std::string replace_file(const std::string& path, std::string_view text, bool /*executable*/) {
    if (path.empty()) return std::strerror(ENOENT);
    std::wstring target = wide_name(path);
    DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return std::strerror(EISDIR);
        if (attributes & FILE_ATTRIBUTE_READONLY) return std::strerror(EACCES);
    } else if (GetLastError() != ERROR_FILE_NOT_FOUND) {
        return system_reason(GetLastError());
    }

    // Written beside it under a name of its own, then moved over it: a failure leaves the old
    // file whole.
    std::wstring dir = target;
    std::size_t slash = dir.find_last_of(L"\\/");
    dir = slash == std::wstring::npos ? L"" : dir.substr(0, slash + 1);
    std::wstring temp;
    HANDLE file = INVALID_HANDLE_VALUE;
    for (unsigned attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        DWORD number = (GetTickCount() + GetCurrentProcessId() * 7 + attempt) % 100000;
        temp = dir + L"nrv" + std::to_wstring(number) + L".tmp";
        file = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS) {
            return system_reason(GetLastError());
        }
    }
    if (file == INVALID_HANDLE_VALUE) return system_reason(ERROR_FILE_EXISTS);

    DWORD failure = 0;
    std::string_view rest = text;
    while (failure == 0 && !rest.empty()) {
        DWORD chunk = rest.size() > 0x10000 ? 0x10000 : static_cast<DWORD>(rest.size());
        DWORD written = 0;
        if (!WriteFile(file, rest.data(), chunk, &written, nullptr)) {
            failure = GetLastError();
        } else if (written == 0) {
            failure = ERROR_DISK_FULL;
        } else {
            rest.remove_prefix(written);
        }
    }
    if (failure == 0 && !FlushFileBuffers(file)) failure = GetLastError();
    if (!CloseHandle(file) && failure == 0) failure = GetLastError();
    if (failure == 0 && !MoveFileExW(temp.c_str(), target.c_str(),
                                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        failure = GetLastError();
    }
    if (failure != 0) {
        DeleteFileW(temp.c_str());
        return system_reason(failure);
    }
    return "";
}

DeleteResult delete_file(const std::string& path, std::string& reason) {
    if (DeleteFileW(wide_name(path).c_str())) return DeleteResult::Deleted;
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return DeleteResult::Missing;
    reason = system_reason(error);
    return DeleteResult::Failed;
}
