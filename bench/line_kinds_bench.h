// The built door's figures on each kind of caller's line (line_kinds_bench.cpp).
#pragma once
#include <string>

void line_kind_figures();

// About 64 KB of message: lines of text with box drawing and blocks among it.
std::string long_message();
