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
// True when the command line asks for the local logon (its second argument, upper-cased by
// door_read_config, is LOCAL).
bool door_local_logon_chosen();

// ---- The reading core, which never ends the program (tests and fuzzing run it) ----

// Where the readers take their lines from: door_next_line, or door_try_next_line, which
// returns nullptr at the end of the file instead of ending the program.
using DoorLineSource = char* (*)();
char* door_try_next_line();

inline constexpr int DOOR_TYPE_SIZE = 260;   // the board type keyword of line 1

// Lines 1-5 of door_state.current_file: the type into type, the rest into drop_file_dir,
// bbs_name, sysop_name and locked_speed. false when the file ends first.
bool door_read_config_lines(char (&type)[DOOR_TYPE_SIZE], DoorLineSource next_line);
// Gives drop_file_dir its final backslash and upper-cases it.
void door_finish_drop_file_dir();
// The drop-file reader of an upper-cased board type keyword; nullptr for an unknown one.
using DoorDropFileReader = void (*)();
DoorDropFileReader door_bbs_type_reader(const char* type);
