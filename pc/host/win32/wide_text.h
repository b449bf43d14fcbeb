// UTF-8, the host's text in the PC's strings, and the UTF-16 of Windows' wide calls.
#pragma once

#include <string>

namespace pc::host::os {

// False for bytes that are not UTF-8 (or UTF-16 that is not whole): no name is guessed.
bool wide_from_utf8(const std::string& utf8, std::wstring& wide);
bool utf8_from_wide(const std::wstring& wide, std::string& utf8);

}  // namespace pc::host::os
