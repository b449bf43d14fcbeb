// setup_print: nrvsetup's one way of writing its screens. A bar and one character select the
// text colour: "1"-"9" colours 1-9, "0" colour 10, "A"-"E" (either case) colours 11-15.
#pragma once

#include <string_view>

void setup_print(std::string_view text);

// The colour a code character selects, or -1 when it is not a code.
int setup_colour_code(char code);
