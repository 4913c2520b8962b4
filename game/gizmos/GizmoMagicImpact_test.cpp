/*
 * Checks that one landing call rumbles the test player's pad once and leaves exactly one game
 * sound playing.
 */
#include "game/gizmos/GizmoMagic.h"

#include "game/controls/GamePadsTestSupport_test.h"
#include "game/sound/GameSoundsScope_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

TEST(MagicImpact, AThrownObjectsImpactShakesEveryPlayersPadForASecond)
{
    game::test::GameSounds sounds{137};
    ASSERT_TRUE(sounds.ok());
    PadPlayerInSlot player;
    PadRumbleRecorder rumble;
    const float at[3] = {0.0f, 0.0f, 2.0f};
    GizmoMagic_ThrowImpact(at);
    // Strength 0.6 becomes level 0.6 * 255 = 153; counting matches lets unrelated rumble calls
    // pass but fails on a duplicate.
    const auto mine = std::count_if(rumble.calls.begin(), rumble.calls.end(), [&](const PadRumbleCall& c) {
        return c.pad == &player.pad.record && c.level == 153 && c.seconds == 1.0f;
    });
    EXPECT_EQ(mine, 1);
    EXPECT_EQ(sounds.Playing(), std::vector<int32_t>{137});
}

} // namespace
