// The two arguments a Linux user expects of any program: --help and --version as the only
// argument. Every other first argument is the configuration file's name, as it always was.
#pragma once

// Prints the usage or the version on the console and returns true when argv[1] asks for one.
bool show_help_or_version(int argc, char* argv[]);
