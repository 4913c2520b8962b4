#include "ry2api/rycore/rystring.h"

namespace {

// Upper fold of one byte, as a signed 8-bit value for ordering.
int8_t FoldUpper(char c)
{
    uint8_t u = (uint8_t)c;
    if ((u >= 97 && u <= 122) || u >= 224)
        u = (uint8_t)(u - 32);
    return (int8_t)u;
}

}  // namespace

int32_t RyStrICmp(const char* a, const char* b)
{
    if (!a)
        return -1;
    if (!b)
        return 1;
    for (;; ++a, ++b) {
        int8_t x = FoldUpper(*a), y = FoldUpper(*b);
        if (x != y)
            return x < y ? -1 : 1;
        if (x == 0)
            return 0;
    }
}
