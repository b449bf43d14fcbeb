/*
 * Converts whole strings between UTF-8 and UTF-16, each direction asking the system twice: first
 * with no buffer to learn the length, then to fill a string of exactly that size.
 */
#include "pc/host/win32/wide_text.h"

#include <windows.h>

namespace pc::host::os {

bool wide_from_utf8(const std::string& utf8, std::wstring& wide) {
    wide.clear();
    // The system's converter refuses a length of zero, so empty text succeeds here with an empty
    // result.
    if (utf8.empty()) return true;
    int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                                static_cast<int>(utf8.size()), nullptr, 0);
    if (n <= 0) return false;
    wide.resize(static_cast<std::size_t>(n));
    // Lengths are passed explicitly, so no terminating zero is counted.
    return MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(),
                               static_cast<int>(utf8.size()), wide.data(), n) == n;
}

bool utf8_from_wide(const std::wstring& wide, std::string& utf8) {
    utf8.clear();
    if (wide.empty()) return true;
    int n = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(),
                                static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
    if (n <= 0) return false;
    utf8.resize(static_cast<std::size_t>(n));
    return WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, wide.data(),
                               static_cast<int>(wide.size()), utf8.data(), n, nullptr,
                               nullptr) == n;
}

}  // namespace pc::host::os
