// Host files as C streams in DOS text mode (CR LF for LF, Ctrl-Z ends a read) or binary mode.
#pragma once
#include <cstdio>
#include <string>

namespace pc::host {

// mode is the C library's ("r", "w+", "ab", "wx", ...). Only a regular file opens (a character
// device too when device_allowed: the NUL device); anything else fails at once with EACCES.
// Returns nullptr with errno set.
std::FILE* open_stream(const std::string& host_path, const char* mode, bool device_allowed = false);
// The descriptor under a stream this layer opened, or -1.
int stream_descriptor(std::FILE* file);

}  // namespace pc::host
