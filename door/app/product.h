// The door's name as callers and the status line see it.
#pragma once

inline constexpr char PRODUCT_NAME[] = "Quillo 1.0";
inline constexpr char DEFAULT_CONFIG_FILE[] = "quillo.cfg";
