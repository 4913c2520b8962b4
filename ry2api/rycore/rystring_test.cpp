#include "ry2api/rycore/rystring.h"

#include <gtest/gtest.h>

TEST(RyStrICmp, FoldsAndOrders)
{
    struct Case {
        const char* a;
        const char* b;
        int32_t want;
    } cases[] = {
        {"abc", "ABD", -1},
        {"ABC", "abc", 0},
        {"\xC9t\xE9", "\xE9T\xC9", 0},  // Latin-1 letters fold too
        {"\xF7", "\xD7", 0},            // 247 folds to 215
        {"\xE9", "a", -1},              // bytes above 127 order first
        {"ab", "abc", -1},
        {"abc", "ab", 1},
        {"", "", 0},
        {nullptr, "x", -1},
        {nullptr, nullptr, -1},
        {"x", nullptr, 1},
        {"[", "a", 1},                  // '[' is not a letter: 91 against 'A' 65
    };
    for (const Case& c : cases)
        EXPECT_EQ(RyStrICmp(c.a, c.b), c.want) << (c.a ? c.a : "null") << " / "
                                                << (c.b ? c.b : "null");
}
