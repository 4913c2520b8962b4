#include "game/actions/Transformations.h"
#include "game/characters/CharacterPotions.h"

#include "game/characters/MagicEffects.h"
#include "game/actions/PotionEffects.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoPotionTable.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include "game/basics/GameRandomTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Transformations over real characters of loaded types (a type is ready
// while its record is loaded; the change is the character system's own) and
// a particle system with the two trail types of the test's own file.
class TransformTest : public chartest::CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        std::memcpy(savedRecords_, gTransformRecords, sizeof savedRecords_);
        Game_FrameTime = 0.125f;
        draw_.Set(0); // the game's next random number
        // The drinks last a quarter of a second on every type.
        for (int32_t type = 0; type < 4; ++type)
            for (int32_t anim : {kAnimDrinkA, kAnimDrinkB}) {
                CharAnimInfo drink;
                drink.time = 0.25f;
                drink.fps = 32.0f;
                chartest::DeclareAnim(type, anim, drink);
            }
        TransformRecords_Reset();
        TransformRecords_ResetTrails();

        // The character fixture's effect slot has the particle system running below its data root.
        ASSERT_NE(ry::test::TestFileRoot(), nullptr);
        ASSERT_GE(ptltest::LoadPlainTypes(ry::test::TestFileRoot()->root(), "stuff\\trails.ptl", {"TrailOne", "TrailTwo"}, 1),
                  0);
        trailOne_ = Particles_FindType("TrailOne");
        trailTwo_ = Particles_FindType("TrailTwo");
        ASSERT_GT(trailOne_, 0);
        ASSERT_GT(trailTwo_, 0);
    }
    void TearDown() override
    {
        std::memcpy(gTransformRecords, savedRecords_, sizeof savedRecords_);
        CharacterMakeTest::TearDown();
    }
    CharacterInstance* Player(int32_t type, int32_t slot = -1)
    {
        CharacterInstance* c = Make(type);
        EXPECT_NE(c, nullptr);
        if (c && slot >= 0)
            PlayerSlots[slot] = c;
        return c;
    }
    // The trail type's emitter, null before its first burst.
    static ParticleEmitter* EmitterOf(int32_t type)
    {
        for (int32_t i = 0; i < particleModule.emitterCount; ++i)
            if (ParticleEmitter* e = Particles_EmitterAt(i); e && e->inUse && e->type == type)
                return e;
        return nullptr;
    }
    // Whether the type burst since the last ask: each ask marks the burst origin, a new burst moves it.
    static bool BurstSinceLastAsk(int32_t type)
    {
        ParticleEmitter* e = EmitterOf(type);
        if (!e)
            return false;
        const bool moved = e->spawnOrigin[0] != kMark;
        e->spawnOrigin[0] = kMark;
        return moved;
    }
    static constexpr float kMark = -1000.0f;
    // Enough particles a second that every trail point bursts in a frame of 0.125 s.
    static constexpr int32_t kPerEmission = 40;

    int32_t trailOne_ = -1, trailTwo_ = -1;
    game::test::NextDraw draw_; // the game's draws, its seed kept

private:
    TransformRecord savedRecords_[kTransformRecords];
};

TEST_F(TransformTest, AFourthTransformationDoesNothing)
{
    CharacterInstance* c[4] = {Player(0), Player(1), Player(2), Player(0)};
    for (CharacterInstance* x : c)
        Character_StartPotionTransformation(x, 3, 0, 0);
    for (int32_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c[i]->transformRecord, i);
        EXPECT_EQ(c[i]->typeBlock.action.id, kActionPotionTransformation);
        EXPECT_EQ(c[i]->takeOverState & kTransformStateMask, kTransforming);
        EXPECT_EQ(gTransformRecords[i].ownType, c[i]->typeId);
    }
    EXPECT_EQ(c[3]->transformRecord, -1);
    EXPECT_NE(c[3]->typeBlock.action.id, kActionPotionTransformation);
    EXPECT_EQ(c[3]->takeOverState, 0u);
}

TEST_F(TransformTest, ATargetThatNeverLoadsIsTakenPastTheGiveUpTime)
{
    SetLoaded(3, false);
    CharacterInstance* c = Player(1, 0);
    Character_StartPotionTransformation(c, 3, 0, 1);
    EXPECT_NE(c->takeOverState & kTransformFlag, 0u);
    int32_t frames = 0;
    while ((c->takeOverState & kTransformStateMask) == kTransforming && frames < 200) {
        Transformations_Update(trailOne_, trailTwo_, 1);
        ++frames;
    }
    // 0.25 s of drink, then down to below -5.0 at 0.125 s a frame.
    EXPECT_EQ(frames, 2 + 40 + 1 + 1);
    EXPECT_EQ(c->takeOverState & kTransformStateMask, kTransformed);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_EQ(c->typeId, 1) << "a type never loaded cannot be taken on";

    // Loaded: it completes as soon as the drink is over, in the new type.
    CharacterInstance* d = Player(2, 1);
    Character_StartPotionTransformation(d, 0, 0, 0);
    frames = 0;
    while ((d->takeOverState & kTransformStateMask) == kTransforming && frames < 200) {
        Transformations_Update(trailOne_, trailTwo_, 1);
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    EXPECT_EQ(d->typeId, 0);
    EXPECT_EQ(d->entry, &world.entries[0]);
}

TEST_F(TransformTest, AHeldPotionWithoutDurationsGivesThirtySecondsAndRestoreTurnsBack)
{
    PotionRecord type;
    std::memset(&type, 0, sizeof type);
    PotionObject potion{0.0f, &type};
    CharacterInstance* c = Player(1, 0);
    c->heldPotion = &potion;
    Character_StartPotionTransformation(c, 3, 1, 0);
    Transformations_Update(trailOne_, trailTwo_, 1);
    Transformations_Update(trailOne_, trailTwo_, 1);
    ASSERT_EQ(c->takeOverState & kTransformStateMask, kTransformed);
    EXPECT_EQ(c->typeId, 3);
    EXPECT_FLOAT_EQ(c->heldPotionTime, 30.0f);

    TakeOver_RestoreCharacter(c);
    EXPECT_EQ(c->typeId, 1);
    EXPECT_EQ(c->entry, &world.entries[1]);
    EXPECT_EQ(c->takeOverState, 0u);
    EXPECT_EQ(c->heldPotion, nullptr);
    EXPECT_EQ(gTransformRecords[0].inUse, 0);
    // The record is free again.
    Character_StartPotionTransformation(Player(2), 3, 1, 0);
    EXPECT_EQ(gTransformRecords[0].inUse, 1);
}

// Restored while still drinking, the character has not changed yet: it keeps
// its own type, and the update that follows has nothing left to complete.
TEST_F(TransformTest, RestoringBeforeTheChangeKeepsTheOwnType)
{
    CharacterInstance* c = Player(1, 0);
    Character_StartPotionTransformation(c, 3, 0, 0);
    ASSERT_EQ(c->takeOverState & kTransformStateMask, kTransforming);
    ASSERT_EQ(c->typeId, 1);
    TakeOver_RestoreCharacter(c);
    EXPECT_EQ(c->typeId, 1);
    EXPECT_EQ(c->entry, &world.entries[1]);
    EXPECT_EQ(c->takeOverState & kTransformStateMask, 0u);
    EXPECT_EQ(gTransformRecords[0].inUse, 0);
    for (int i = 0; i < 4; ++i)
        Transformations_Update(trailOne_, trailTwo_, 1);
    EXPECT_EQ(c->typeId, 1);
}

TEST_F(TransformTest, RestoringDropsAHeldObjectOfEitherKind)
{
    PotionRecord type;
    std::memset(&type, 0, sizeof type);
    PotionObject potion{0.0f, &type};
    for (int32_t kind : {2, 1}) {
        type.abilityId = kind;
        CharacterInstance* c = Player(1, 0);
        c->heldPotion = &potion;
        Character_StartPotionTransformation(c, 3, 1, 0);
        Transformations_Update(trailOne_, trailTwo_, 1);
        Transformations_Update(trailOne_, trailTwo_, 1);
        ASSERT_EQ(c->typeId, 3) << kind;
        TakeOver_RestoreCharacter(c);
        EXPECT_EQ(c->heldPotion, nullptr) << kind;
        EXPECT_EQ(c->heldPotionTime, 0.0f) << kind;
        EXPECT_EQ(c->typeId, 1) << kind;
    }
}

TEST_F(TransformTest, ATagTrailEmitsForHalfASecondThenStops)
{
    CharacterInstance* from = Player(1);
    const float fromAt[3] = {0.0f, 1.0f, 0.0f};
    Character_SetPosition(from, fromAt);
    Character_UpdateCentrePoint(from);
    CharacterInstance* to = Player(2, 1);
    const float toAt[3] = {4.0f, 0.0f, 0.0f};
    Character_SetPosition(to, toAt);
    Character_UpdateCentrePoint(to);
    ASSERT_FLOAT_EQ(to->centre[0], 4.0f);
    TagTrail_Start(1, from);
    // Each trail starts at its fraction (0.4 to 0.8) of the old character's height.
    for (int32_t t = 0; t < 3; ++t) {
        const TransformRecord& r = gTransformRecords[1];
        const float height = from->boxMax[1] - from->boxMin[1];
        EXPECT_FLOAT_EQ(r.points[t][1], from->position[1] + r.fractions[t] * height);
        EXPECT_GE(r.fractions[t], 0.4f);
        EXPECT_LT(r.fractions[t], 0.8f);
    }
    for (int32_t frame = 0; frame < 4; ++frame) {
        Transformations_Update(trailOne_, trailTwo_, kPerEmission);
        EXPECT_TRUE(BurstSinceLastAsk(trailTwo_)) << "the second player's particle type, frame " << frame;
    }
    EXPECT_EQ(EmitterOf(trailOne_), nullptr);
    // At 0.5 s every trail has arrived.
    EXPECT_FLOAT_EQ(gTransformRecords[1].points[0][0], 4.0f);
    EXPECT_FLOAT_EQ(gTransformRecords[1].points[1][0], 4.0f);
    for (int32_t frame = 0; frame < 4; ++frame) {
        Transformations_Update(trailOne_, trailTwo_, kPerEmission);
        EXPECT_FALSE(BurstSinceLastAsk(trailTwo_)) << "frame " << frame;
    }
    // Without a character in the slot the trail goes idle.
    TagTrail_Start(2, from);
    Transformations_Update(trailOne_, trailTwo_, kPerEmission);
    EXPECT_FLOAT_EQ(gTransformRecords[2].trailTimer, kTrailTime);
    EXPECT_FALSE(BurstSinceLastAsk(trailTwo_));
    EXPECT_EQ(EmitterOf(trailOne_), nullptr);
}

} // namespace
