#include "gameapi/ai/AIRandomRange.h"

#include <gtest/gtest.h>

namespace {

// The draw stays inside [a, b] whatever the engine's random gives, and an
// empty range gives its one value.
TEST(AIRandomRange, DrawsStayInsideTheRange)
{
    bool belowTop = false;
    for (int i = 0; i < 200; ++i) {
        const float v = AI_RandomRange(2.0f, 5.0f);
        EXPECT_GE(v, 2.0f);
        EXPECT_LE(v, 5.0f);
        belowTop = belowTop || v < 5.0f;
    }
    EXPECT_TRUE(belowTop) << "every draw at the top: the random part is lost";
    EXPECT_EQ(AI_RandomRange(3.0f, 3.0f), 3.0f);
}

} // namespace
