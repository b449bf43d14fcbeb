// What nrvsetup needs of the operating system it runs on besides its files (setup_files.h) and
// its console (system_console.h). Each system has a file of its own, which the build picks:
// host_posix.cpp (Linux, and DOS through DJGPP's POSIX layer) and host_windows.cpp.
#pragma once

#include <string>

// The --help text, naming the files as a sysop on this system sees them.
const char* nrvsetup_usage();

// The directory the running program was started from, "" when the system does not say.
std::string program_directory(const char* argv0);
