// The door's name as callers and the status line see it.
#pragma once

inline constexpr char PRODUCT_NAME[] = "Quillo 1.0";
inline constexpr char DEFAULT_CONFIG_FILE[] = "quillo.cfg";

#ifdef QUILLO_VERSION
#include <string_view>
// The build's version (the project's, which the package carries) is the one callers see.
static_assert(std::string_view(PRODUCT_NAME) == std::string_view("Quillo " QUILLO_VERSION),
              "PRODUCT_NAME and the project's version differ");
#endif
