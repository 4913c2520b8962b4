/*
 * Checks the two links between the actions and shared game state: the questions answered from the
 * character pool, and the effect ids taken from the effect slots. Each test plants a small, known
 * state in the real globals, calls the real functions and compares the results. The globals
 * outlive a test, so both tests put back what they replace.
 */
#include "game/actions/ActionAsks.h"
#include "game/actions/ActionServicesInstall.h"
#include "game/characters/BladeSweep.h"
#include "game/actions/DisabledStates.h"
#include "game/actions/HomingPart.h"
#include "game/actions/PotionEffects.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/TractorBeam.h"
#include "game/vehicles/VehicleLocomote.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/levels/EffectSlots.h"
#include "game/controls/GamePads.h"
#include "ry2api/ry3d/ryframestate.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

// The actions' questions answer from the real pool, player slots, clocks and words.
TEST(ActionServicesInstall, TheTablesReachThePoolSlotsAndClocks)
{
    ry::test::KeptGlobals kept;
    auto pool = std::make_unique<CharacterInstance[]>(4);
    pool[0].stateFlags = kCharInUse;
    // The gap in the middle of the pool: the list must close up over it, so pool[2] moves to list
    // position 1.
    pool[1].stateFlags = 0;
    pool[2].stateFlags = kCharInUse;
    pool[2].playerIndex = 1;
    pool[3].stateFlags = kCharInUse;
    pool[3].playerIndex = -1;
    kept(gCharacterInstances, pool.get());
    kept(gCharacterCount, 4);
    int32_t count = 0;
    CharacterInstance** list = ActionAsk_Characters(&count);
    ASSERT_EQ(count, 3) << "only the characters in use";
    EXPECT_EQ(list[0], &pool[0]);
    EXPECT_EQ(list[1], &pool[2]);
    EXPECT_EQ(list[2], &pool[3]);
    EXPECT_EQ(ActionAsk_HasPlayerSlot(&pool[2]), 1);
    EXPECT_EQ(ActionAsk_HasPlayerSlot(&pool[3]), 0);
    EXPECT_EQ(ActionAsk_HasAnim(&pool[0], 3), 0) << "no record: no animation";
    EXPECT_EQ(ActionAsk_AnimLengthLessBlendOut(&pool[0], 3), 0.0f);
    // Slots count from the start of the pool, unused characters included, so this is 2 although
    // the same character is at position 1 in the list.
    EXPECT_EQ(SpecialMove_PoolSlot(&pool[2]), 2);
    CharacterInstance outside;
    EXPECT_EQ(SpecialMove_PoolSlot(&outside), -1) << "not a pool character";
}

// The actions read the game's effect-id table as 16-bit entries over the
// effect slots: the blade rows take entries 184 to 206 (a row's three effects
// eight entries apart), the homing part's trail entry 290 and the tractor
// beam entry 314; an empty slot or a placed effect is no particle type.
TEST(ActionEffectIds, TheBladeRowsTheHomingTrailAndTheBeamComeFromTheEffectSlots)
{
    EffectRef savedSlots[kEffectSlots];
    std::memcpy(savedSlots, gEffectSlots, sizeof savedSlots);
    BladeColour savedRows[5];
    std::memcpy(savedRows, gBladeColours, sizeof savedRows);
    const int32_t savedHoming = gHomingPartTrailEffect;
    const int32_t savedBeam = gTractorBeamEffect;

    // All-ones bytes also set the placed flag, so a slot the test does not fill reads as -1.
    std::memset(gEffectSlots, 0xFF, sizeof gEffectSlots);
    // Slots 92 to 103 get types 12 to 23, all different, so a row that reads the wrong entry shows
    // a wrong number.
    for (int32_t slot = 92; slot <= 103; ++slot)
        gEffectSlots[slot] = EffectRef{uint16_t(slot - 80), 0};
    gEffectSlots[100].flags = kEffectRefVfx; // a placed effect
    gEffectSlots[103].index = kEffectNone;
    gEffectSlots[145] = EffectRef{7, 0};
    gEffectSlots[157] = EffectRef{9, 0};
    ActionEffectIds_Install();
    // Results are copied out first, so the globals are already restored when the checks run.
    const BladeColour red = gBladeColours[0], green = gBladeColours[1], purple = gBladeColours[3];
    const int32_t trail = gHomingPartTrailEffect, beam = gTractorBeamEffect;
    const int16_t odd = GameEffectId(185), past = GameEffectId(kGameEffectIdCount);

    std::memcpy(gEffectSlots, savedSlots, sizeof savedSlots);
    std::memcpy(gBladeColours, savedRows, sizeof savedRows);
    gHomingPartTrailEffect = savedHoming;
    gTractorBeamEffect = savedBeam;

    EXPECT_EQ(red.effects[0], 12) << "entry 184: slot 92";
    EXPECT_EQ(red.effects[1], 16) << "entry 192: slot 96";
    EXPECT_EQ(red.effects[2], -1) << "entry 200: a placed effect";
    // Green is one slot after red: entries 186 and 202 are slots 93 and 101, types 13 and 21.
    EXPECT_EQ(green.effects[0], 13);
    EXPECT_EQ(green.effects[2], 21);
    EXPECT_EQ(purple.effects[1], 19);
    EXPECT_EQ(purple.effects[2], -1) << "entry 206: an empty slot";
    EXPECT_EQ(trail, 7);
    EXPECT_EQ(beam, 9);
    EXPECT_EQ(odd, 0) << "an odd entry is the flag half";
    EXPECT_EQ(past, -1);
}

} // namespace

