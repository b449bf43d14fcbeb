// The conversions the configuration and drop-file readers apply to the lines they read.
#pragma once
#include <cstdint>

// Decimal number at the start of a text: spaces and tabs skipped, an optional sign, then digits
// up to the first non-digit; no digits gives 0. Taken modulo 2^32 (or 2^16), so no text can
// overflow the conversion.
int32_t door_decimal32(const char* text);
int16_t door_decimal16(const char* text);

// Upper-cases ASCII a-z in place; code page 437 letters above 127 stay as they are.
void door_upper_case(char* text);
