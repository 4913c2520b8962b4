/*
 * Hashes a name without regard to a-z case, measuring it first and then mixing in its characters
 * and padding.
 */
#include "game/basics/StrHashUpper.h"

#include <initializer_list>

uint32_t RyStrHashUpper(const char* name)
{
    int32_t length = 0;
    while (name && length < 32 && name[length])
        ++length;
    // A null or empty name becomes four blanks; 25 characters or more keep 32.
    int32_t padded = 32;
    for (int32_t step : {4, 8, 12, 16, 24})
        if (length <= step) {
            padded = step;
            break;
        }
    uint32_t hash = 5381;
    for (int32_t i = 0; i < padded; ++i) {
        uint8_t c = i < length ? uint8_t(name[i]) : uint8_t(' ');
        if (c >= 'a' && c <= 'z')
            c = uint8_t(c - 32); // only a-z fold
        hash = hash * 79u + c;
    }
    return hash;
}
