// The application's own option in the configuration file: line 6, the closing banner.
#pragma once
#include <cstdint>

// Non-zero: the closing banner ends the visit. Starts at 1; set only by read_banner_option.
extern int16_t show_closing_banner;

// Reads line 6 of the configuration file named by argv[1] into show_closing_banner; keeps the
// default when the file has no sixth line or cannot be opened.
void read_banner_option(char** argv);
