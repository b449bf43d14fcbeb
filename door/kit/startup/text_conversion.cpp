#include "door/kit/startup/text_conversion.h"

int32_t door_decimal32(const char* text) {
    while (*text == ' ' || *text == '\t') ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    // Unsigned arithmetic wraps where a signed overflow would be undefined.
    uint32_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) value = value * 10u + uint32_t(*text - '0');
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
}

int16_t door_decimal16(const char* text) {
    return static_cast<int16_t>(static_cast<uint16_t>(door_decimal32(text)));
}

void door_upper_case(char* text) {
    for (; *text != '\0'; ++text)
        if (*text >= 'a' && *text <= 'z') *text = static_cast<char>(*text - 'a' + 'A');
}
