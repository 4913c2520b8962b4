// The HUD's time with its target drawn on the real emulated device: the real
// printer in the built-in font, the quick-font coordinate mode the game's
// permanent start-up sets, the full viewport and screen camera the HUD stage
// draws under, one frame presented and read back.
#include "game/hud/Panel.h"
#include "game/hud/HudScreenDeviceTest_test.h"

#include <gtest/gtest.h>

namespace {

class PanelOnTheDevice : public HudScreenDeviceTest {
protected:
    // The lit pixels of one frame of the time: those whose green is about
    // three quarters of their red (orange), those whose green is at most a
    // quarter of it (red); the dim white target counts as neither.
    struct Counts {
        int orange = 0, red = 0, lit = 0;
    };
    Counts Draw(float time, float target)
    {
        Counts n;
        const bool framed = rig_.Frame(
            [&] {
                RyViewportSet(0.0f, 0.0f, 1.0f, 1.0f, 1);
                Ry2DCameraSet();
                Panel_DrawTimeWithTarget(nullptr, 0.0f, time, target, 1, 0, 1.0f);
            },
            true);
        EXPECT_TRUE(framed) << "one scene recorded";
        if (!framed || ry::test::g_presented.size() != size_t(kWidth) * size_t(kHeight))
            return n;
        for (uint32_t c : ry::test::g_presented) {
            const int r = int((c >> 16) & 0xFF), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
            if (r + g + b == 0)
                continue;
            ++n.lit;
            // Glyph edges and the half-opaque blend keep the text dim: the hue tells.
            if (r < 16 || b > r / 4)
                continue;
            if (g * 100 >= r * 55 && g * 100 <= r * 90)
                ++n.orange;
            else if (g * 4 <= r)
                ++n.red;
        }
        return n;
    }
};

TEST_F(PanelOnTheDevice, TheTimeIsOrangeBelowItsTargetAndRedOnceReached)
{
    ASSERT_TRUE(StartPrinting());

    const Counts below = Draw(59.0f, 60.0f);
    EXPECT_GT(below.orange, 40) << "the time below its target";
    EXPECT_EQ(below.red, 0);
    EXPECT_GT(below.lit, below.orange + 40) << "the dim target beside it";

    const Counts reached = Draw(60.0f, 60.0f);
    EXPECT_GT(reached.red, 40) << "the time once its target is reached";
    EXPECT_EQ(reached.orange, 0);

    const Counts alone = Draw(12.0f, 0.0f); // no target: orange, nothing beside it
    EXPECT_GT(alone.orange, 40);
    EXPECT_EQ(alone.red, 0);
    EXPECT_LT(alone.lit, below.lit);
}

} // namespace
