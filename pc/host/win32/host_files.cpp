// The host's files on Windows, through the wide-character calls: a host path is UTF-8 here.
#include <windows.h>

#include <cerrno>
#include <io.h>

#include "pc/host/os/host_os.h"
#include "pc/host/win32/wide_text.h"

namespace pc::host::os {

namespace {

int errno_of(DWORD error) {
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME: return ENOENT;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_INVALID_NAME:
    case ERROR_INVALID_HANDLE: return EINVAL;
    default: return EIO;
    }
}

DWORD attributes(const std::string& path) {
    std::wstring wide;
    if (!wide_from_utf8(path, wide)) return INVALID_FILE_ATTRIBUTES;
    return GetFileAttributesW(wide.c_str());
}

}  // namespace

bool path_exists(const std::string& path) { return attributes(path) != INVALID_FILE_ATTRIBUTES; }

bool is_directory(const std::string& path) { return path_kind(path) == PathKind::Directory; }

bool list_directory(const std::string& dir, std::vector<std::string>& names) {
    std::wstring pattern;
    if (!wide_from_utf8(dir, pattern)) return false;
    if (!pattern.empty() && pattern.back() != L'\\' && pattern.back() != L'/') pattern += L'\\';
    pattern += L'*';
    WIN32_FIND_DATAW found{};
    HANDLE h = FindFirstFileW(pattern.c_str(), &found);
    if (h == INVALID_HANDLE_VALUE)
        return GetLastError() == ERROR_FILE_NOT_FOUND && is_directory(dir);
    do {
        std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        std::string utf8;
        if (utf8_from_wide(name, utf8)) names.push_back(std::move(utf8));
    } while (FindNextFileW(h, &found));
    FindClose(h);
    return true;
}

PathKind path_kind(const std::string& path) {
    std::wstring wide;
    if (!wide_from_utf8(path, wide)) return PathKind::None;
    // Opened for no access at all: links are followed, and what is at the end is asked.
    HANDLE h = CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        // A file another program holds without sharing still is one.
        DWORD a = GetLastError() == ERROR_SHARING_VIOLATION ? GetFileAttributesW(wide.c_str())
                                                            : INVALID_FILE_ATTRIBUTES;
        if (a == INVALID_FILE_ATTRIBUTES) return PathKind::None;
        return (a & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Directory : PathKind::File;
    }
    PathKind kind = PathKind::Other;
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) == FILE_TYPE_DISK && GetFileInformationByHandle(h, &info)) {
        kind = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ? PathKind::Directory
                                                                  : PathKind::File;
    }
    CloseHandle(h);
    return kind;
}

int delete_file(const std::string& path) {
    std::wstring wide;
    if (!wide_from_utf8(path, wide)) return ENOENT;
    DWORD a = GetFileAttributesW(wide.c_str());
    if (a == INVALID_FILE_ATTRIBUTES) return errno_of(GetLastError());
    // A link to a directory is a directory entry too: RemoveDirectory takes it, not the target.
    if (a & FILE_ATTRIBUTE_DIRECTORY) {
        if (!(a & FILE_ATTRIBUTE_REPARSE_POINT)) return EISDIR;
        return RemoveDirectoryW(wide.c_str()) ? 0 : errno_of(GetLastError());
    }
    return DeleteFileW(wide.c_str()) ? 0 : errno_of(GetLastError());
}

int rename_path(const std::string& from, const std::string& to) {
    std::wstring wide_from, wide_to;
    if (!wide_from_utf8(from, wide_from) || !wide_from_utf8(to, wide_to)) return ENOENT;
    // As POSIX's rename: a file already at `to` is replaced.
    if (MoveFileExW(wide_from.c_str(), wide_to.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
    return errno_of(GetLastError());
}

int write_through(int host_file) {
    auto h = reinterpret_cast<HANDLE>(_get_osfhandle(host_file));
    if (h == INVALID_HANDLE_VALUE) return EBADF;
    return FlushFileBuffers(h) ? 0 : errno_of(GetLastError());
}

const char* null_device() { return "NUL"; }

}  // namespace pc::host::os
