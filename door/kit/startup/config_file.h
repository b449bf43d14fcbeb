// The door configuration file, the shared line reader and the local logon.
#pragma once
#include <cstdio>

// Reads one line (at most size - 1 characters, its line feed removed) into buffer; nullptr at
// the end of the file.
char* door_get_line(std::FILE* file, char* buffer, int size);
// The next line of door_state.current_file into door_state.line_buffer; ends the program with
// "Error reading file" when there is none.
char* door_next_line();
// Lines 1-5 of the configuration file, then the local logon or the one drop-file reader.
void door_read_config();
// The local logon on the machine's console.
void door_local_logon();
