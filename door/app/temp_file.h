// The entry's temporary file: "ppp" and a number, in the directory TMP names when that exists,
// else the root of the current drive, else the current directory.
#pragma once
#include <cstddef>
#include <cstdio>

// Creates a fresh temporary file for reading and writing in text mode, exclusively (an existing
// name, or a link planted at it, is never opened), and writes its DOS path into path. Until
// remove_temp_file, a program end closes and removes it. nullptr when no directory takes one.
std::FILE* create_temp_file(char* path, std::size_t size);

// Closes the file; the result is fclose's (non-zero when written data could not be stored).
int close_temp_file(std::FILE* file);

// Removes the file and forgets it.
void remove_temp_file(const char* path);
