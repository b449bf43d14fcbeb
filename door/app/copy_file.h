// Binary file copy.
#pragma once
#include <cstdio>

// Copies source to destination (created, or replaced when it exists). 0 on success, otherwise
// the system's error number; 12 (ENOMEM) when no copy buffer can be had.
int copy_file(const char* source, const char* destination);

// Copies what is left of source onto destination, both open in binary mode, and leaves both
// open. 0 on success, otherwise the system's error number.
int copy_open_file(std::FILE* source, std::FILE* destination);

// errno when the failed call set it, else fallback (some failures leave errno at 0).
int error_number_or(int fallback);
