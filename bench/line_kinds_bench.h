// The built door's figures on each kind of caller's line (line_kinds_bench.cpp).
#pragma once

void line_kind_figures();
