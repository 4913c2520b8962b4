/*
 * Checks entering and leaving Float, the splash at the surface and the small helper routines on
 * one hand-built character. Each test sets a body 1.0 high against a water height and calls the
 * update directly, so one call stands for one frame of 1/60 s. The fixture changes global settings
 * and puts them back afterwards.
 */
#include "game/characters/Water.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/actions/Jumping.h"

#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/Terrain.h"
#include "game/sound/GameSoundTestSupport_test.h"
#include "game/chartypes/CharKeywordsTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {


class WaterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gWaterServices;
        savedFrame = Game_FrameTime;
        // A fixed step makes frame counts predictable: 0.6 s is 36 updates.
        Game_FrameTime = 1.0f / 60.0f;
        gWaterServices = WaterServices{};
        // The type's body runs from its position up 1.0; layer 3 is water.
        entry.bottom = 0.0f;
        entry.top = 1.0f;
        entry.params = &params;
        // The layer table is global, so its flags are kept and restored for later tests.
        keptLayerFlags = gLayers[3].flags;
        gLayers[3].flags |= 0x8u;
        c = std::make_unique<CharacterInstance>();
        c->stateFlags = kCharPlayerControlled;
        c->scale = 1.0f;
        c->typeBlock.control = &pad;
        c->waterSurfaceType = 3;
        c->entry = &entry;
        // The ground lies far below, and the character is not marked as standing on it, so the
        // rules for standing in water stay out of play.
        c->groundHeight = -5.0f;
        Character_SetAction(&c->typeBlock.action, -1);
    }
    void TearDown() override
    {
        gWaterServices = saved;
        Game_FrameTime = savedFrame;
        gLayers[3].flags = keptLayerFlags;
    }
    bool Floating() const { return c->typeBlock.action.id == gFixedActions.floatAction; }
    // The body (height 1) with its bottom at y, the water at height w.
    void Place(float y, float w)
    {
        // The old height becomes the previous one, so two calls in a row describe a crossing: 0.1
        // and then -0.1 passes through a surface at 0.
        c->previousPosition[1] = c->position[1];
        c->position[1] = y;
        c->waterHeight = w;
        c->boxMin[1] = y;
        c->boxMax[1] = y + 1.0f;
    }

    GameActionsInUse actions;
    CharacterParams params;
    CharListEntry entry;
    uint32_t keptLayerFlags = 0;
    GamePadState pad;
    std::unique_ptr<CharacterInstance> c;
    WaterServices saved;
    float savedFrame = 0.0f;
};

TEST_F(WaterTest, WithWaterOffNobodyEntersOrLeavesTheFloat)
{
    // A depth of 2.0 would start Float and a surface without water would end it, so both halves
    // would fail if the switch were read too late.
    gWaterServices.waterOff = 1;
    Place(-2.0f, 0.0f);
    Character_UpdateWater(c.get());
    EXPECT_FALSE(Floating());
    Character_SetAction(&c->typeBlock.action, gFixedActions.floatAction);
    c->waterSurfaceType = 0; // no water at all
    Character_UpdateWater(c.get());
    EXPECT_TRUE(Floating());
}

TEST_F(WaterTest, OnlyAFastCrossingOfTheSurfaceSplashes)
{
    // The splash sounds on the real sound system: into the water (deep or shallow) and out of it.
    GameSoundBeside sound;
    sound.MapSound(100, "hit");
    sound.MapSound(102, "flat");
    sound.MapSound(101, "far");
    sound.MapSound(103, "wobble");
    // The limit is strict: falling at exactly 1.0 makes no splash, 1.5 does.
    for (float vy : {-1.0f, -1.5f}) {
        // Counted afresh in each pass, because voices from the earlier pass may remain. Only
        // sounds of going in are counted, since the same update also leaves Float at depth 0.1,
        // under the 0.25 limit, and splashes outwards.
        const int32_t before = sound.Voices("hit") + sound.Voices("flat");
        Character_SetAction(&c->typeBlock.action, gFixedActions.floatAction); // skip the entry
        Place(0.1f, 0.0f);
        c->velocity[1] = vy;
        Place(-0.1f, 0.0f);
        Character_UpdateWater(c.get());
        const int32_t in = sound.Voices("hit") + sound.Voices("flat") - before; // splashes into the water
        EXPECT_EQ(in, vy < -1.0f ? 1 : 0) << vy;
    }
}

TEST_F(WaterTest, DeepEnoughWaterStartsTheFloatAndTheExactDepthDoesNot)
{
    Place(-(0.625f + 0.0125f), 0.0f); // depth exactly f x height + 0.0125
    Character_UpdateWater(c.get());
    EXPECT_FALSE(Floating());
    // Depth 0.7 is above the 0.6375 limit.
    Place(-0.7f, 0.0f);
    Character_UpdateWater(c.get());
    ASSERT_TRUE(Floating());
    EXPECT_EQ(c->typeBlock.action.animation, 1); // nothing else: "idle"
}

TEST_F(WaterTest, HoldingJumpEarlyInTheFloatDoesNotJumpOut)
{
    params.runSpeed = 4.0f;
    params.jumpSpeed = 4.0f;
    Place(-0.7f, 0.0f);
    Character_UpdateWater(c.get());
    ASSERT_TRUE(Floating());
    pad.words[1] = 0x40;
    // Depth 0.8 is under the 0.875 limit for jumping out yet above 0.25, so the character does not
    // simply drop out of Float.
    c->waterHeight = -0.7f + 0.8f; // shallow enough to jump out
    int frames = 0;
    // The cap of 60 ends the loop if the jump never comes.
    while (Floating() && frames < 60) {
        Character_UpdateWater(c.get());
        ++frames;
    }
    EXPECT_EQ(c->typeBlock.action.id, gFixedActions.jump);
    // One frame of slack allows for rounding in the summed frame times.
    EXPECT_NEAR(frames, 36, 1); // 0.6 s
    // The jump-out speed from the settings stands here, not the type's jump speed of 4.0.
    EXPECT_EQ(c->velocity[1], 1.9f);
    EXPECT_TRUE(c->padPressBits & kPressJumpDisabled);
}

TEST_F(WaterTest, SmallRoutines)
{
    EXPECT_EQ(Character_GetFloatFraction(c.get()), 0.625f);
    chartypes::test::SetKeyword(entry, "float_high");
    EXPECT_EQ(Character_GetFloatFraction(c.get()), 0.2f);
    EXPECT_EQ(Character_CanDive(c.get()), 0);
    chartypes::test::SetKeyword(entry, "float_high", false);
    chartypes::test::SetKeyword(entry, "diver");
    EXPECT_EQ(Character_CanDive(c.get()), 1);
    params.runSpeed = 3.0f;
    // Without a swim animation the speed is two thirds of the run speed.
    EXPECT_FLOAT_EQ(Character_GetSwimSpeed(c.get()), 2.0f);
    // Left unset on purpose of the call: all three parts are written by it.
    float d[3];
    c->desiredVelocity[0] = 0.5f;
    EXPECT_EQ(Character_GetMoveInput(c.get(), d), 1);
    EXPECT_EQ(d[0], 0.5f);
}

} // namespace
