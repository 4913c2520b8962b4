/*
 * Runs the start-up look-up against a small sample table and then against a null interface.
 */
#include "game/sound/GameSounds.h"

#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

TEST(GameSounds, TheStartUpSoundsAreLookedUpByName)
{
    RyMemInit();
    // The second name differs in case from the one looked up and must still give index 1; the
    // splash's name is absent and must give -1.
    auto sound = ry::test::SampleTableOf({"Other", "phy_kuboslide", "KuboSingle"});
    GameSounds_LookUp(sound.get());
    EXPECT_EQ(gPhysicsSounds[0].sample, 2);
    EXPECT_EQ(gPhysicsSounds[1].sample, 1);
    EXPECT_EQ(gSplashSound.sample, -1);
    EXPECT_EQ(gPhysicsSounds[0].volume, 1.0f);
    GameSounds_LookUp(nullptr);
    EXPECT_EQ(gPhysicsSounds[0].sample, -1);
}

} // namespace
