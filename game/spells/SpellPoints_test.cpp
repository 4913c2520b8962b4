// Spell points (which entry a point takes, replacement, reset) and the magic
// target's small tests against the target's own outputs.
#include "game/spells/SpellPoints.h"

#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/MagicTargetSetsTestSupport_test.h"
#include "game/spells/MagicCasting.h"

#include <gtest/gtest.h>

namespace {

class SpellPointsTest : public ::testing::Test {
protected:
    void SetUp() override { gSpellPoints = SpellPointTable{}; }
    void TearDown() override { gSpellPoints = SpellPointTable{}; }
};

TEST_F(SpellPointsTest, ThreeSourcesFromAnEmptyTableTakeEntriesZeroTwoAndOne)
{
    CharacterInstance a, b;
    a.index = 3;
    b.index = 7;
    const float p[3] = {1, 2, 3};
    EXPECT_EQ(SpellPoints_Add(&a, nullptr, 1.0f, 1, 0, 0, 0), 0);
    EXPECT_EQ(gSpellPoints.cursor, 1);
    EXPECT_EQ(SpellPoints_Add(&b, nullptr, 1.0f, 1, 0, 0, 0), 2);
    EXPECT_EQ(SpellPoints_Add(nullptr, p, 2.0f, 7, 5, 1, 1), 1);
    const SpellPoint& e = gSpellPoints.points[1];
    EXPECT_EQ(e.position, p);
    EXPECT_FLOAT_EQ(e.radius, 3.0f);
    EXPECT_FLOAT_EQ(e.radiusSquared, 9.0f);
    EXPECT_EQ(e.parameter, 5u);
    EXPECT_EQ(e.flags, kSpellPointFirstOption | kSpellPointSecondOption);
    EXPECT_EQ(gSpellPoints.points[0].position, a.position);
}

TEST_F(SpellPointsTest, TheSameCharacterReplacesItsPointAndAFullTableOverwritesAtTheCursor)
{
    CharacterInstance c[5];
    for (int i = 0; i < 5; ++i)
        c[i].index = static_cast<uint8_t>(i);
    EXPECT_EQ(SpellPoints_Add(&c[0], nullptr, 1.0f, 1, 0, 0, 0), 0);
    EXPECT_EQ(SpellPoints_Add(&c[0], nullptr, 2.0f, 2, 0, 0, 0), 0);
    EXPECT_EQ(gSpellPoints.points[0].kind, 2u);
    EXPECT_EQ(gSpellPoints.points[1].active, 0);

    gSpellPoints = SpellPointTable{};
    for (int i = 0; i < 4; ++i) {
        gSpellPoints.points[i].active = 1;
        gSpellPoints.points[i].character = &c[i];
    }
    gSpellPoints.cursor = 2;
    // Four held entries move n four times: back to the cursor.
    EXPECT_EQ(SpellPoints_Add(&c[4], nullptr, 1.0f, 1, 0, 0, 0), 2);
    EXPECT_EQ(gSpellPoints.cursor, 3);
    EXPECT_EQ(SpellPoints_Add(nullptr, nullptr, 1.0f, 1, 0, 0, 0), -1);
}

TEST_F(SpellPointsTest, ResetEmptiesEveryEntryButKeepsItsWord)
{
    CharacterInstance a;
    SpellPoints_Add(&a, nullptr, 1.0f, 1, 9, 1, 1);
    gSpellPoints.points[0].word = 42;
    gSpellPoints.points[0].flags |= kSpellPointReused;
    SpellPoints_Reset();
    const SpellPoint& e = gSpellPoints.points[0];
    EXPECT_EQ(e.active, 0);
    EXPECT_EQ(e.character, nullptr);
    EXPECT_EQ(e.position, nullptr);
    EXPECT_EQ(e.parameter, 0u);
    EXPECT_EQ(e.radius, 0.0f);
    EXPECT_EQ(e.word, 42u);
    EXPECT_EQ(e.flags, kSpellPointReused);
}

// The target's set at its start, between its poses and at its end, moved by the set's own routines.
TEST(MagicTargetQueries, CompleteAnswersAsTheCompleteOutputAndFinishIgnoresTheGates)
{
    WorldInfo level;
    gizmo_test::LevelAnimSets anims(level);
    GizmoMagic t;
    t.SetFlag(kGizmoActive, 1);
    t.animSet = gizmo_test::MakeMagicSet(level, anims, {{"slab", 10}});
    ASSERT_EQ(GizmoMagic_SetObjectCount(t.animSet), 1);
    enum Pose { kStart, kBetween, kEnd };
    const auto put = [&](Pose pose) {
        GameAnimSet_Reset(t.animSet); // stopped at its start
        if (pose == kBetween)
            gizmo_test::PlayPartway(anims, t.animSet);
        else if (pose == kEnd)
            GameAnimSet_JumpToEnd(t.animSet);
    };
    struct Case {
        Pose pose;
        uint32_t flags, magicState;
        float hold;
    } cases[] = {
        {kEnd, 0, 0, 0}, {kStart, 0, 0, 0}, {kBetween, 0, 0, 0}, {kStart, 0, kMagicFlipped, 0},
        {kEnd, 0, kMagicFlipped, 0}, {kEnd, kMagicReleaseAtOnce, 0, 0}, {kEnd, 0, 0, 1.0f},
        {kEnd, 0, kMagicHoldReached, 1.0f}, {kEnd, kMagicSwap, 0, 0}, {kEnd, kMagicSwap, kMagicSwapped, 0},
    };
    for (const Case& c : cases) {
        put(c.pose);
        const int32_t state = GizmoMagic_SetState(t.animSet);
        EXPECT_EQ(state == kGameAnimAtStart, c.pose == kStart) << state;
        EXPECT_EQ(state == kGameAnimAtEnd, c.pose == kEnd) << state;
        t.magicFlags = c.flags;
        t.magicState = c.magicState;
        t.holdTime = c.hold;
        EXPECT_EQ(GizmoMagic_IsComplete(&t), static_cast<int32_t>(t.GetOutput(6, 0)))
            << c.pose << " " << c.flags << " " << c.magicState;
        const bool atEnd = c.pose == ((c.magicState & kMagicFlipped) ? kStart : kEnd);
        EXPECT_EQ(GizmoMagic_IsAtFinish(&t), atEnd ? 1 : 0) << c.pose << " " << c.magicState;
    }
    put(kEnd);
    t.magicFlags = 0;
    t.magicState = kMagicDisabled;
    EXPECT_EQ(GizmoMagic_IsComplete(&t), 0);
    EXPECT_EQ(GizmoMagic_IsAtFinish(&t), 1);
    EXPECT_EQ(GizmoMagic_IsComplete(nullptr), 0);
    EXPECT_EQ(GizmoMagic_IsAtFinish(nullptr), 1);
    GizmoMagic still;
    still.SetFlag(kGizmoActive, 1);
    EXPECT_EQ(GizmoMagic_IsComplete(&still), 1); // a target that does not move
}

TEST(MagicTargetQueries, OnlyListedCharactersAndSwitchedOffEntriesDoNotCount)
{
    GizmoMagic t;
    CharacterInstance c;
    c.physicsObjectId = 12;
    t.targetList = {{kMagicTargetEntryOff, 12}, {0, 30}};
    EXPECT_EQ(GizmoMagic_TargetsCharacter(&t, &c), 0); // not a listing target
    t.targetsListedOnly = 1;
    EXPECT_EQ(GizmoMagic_TargetsCharacter(&t, &c), 0); // its entry is off
    t.targetList[0].flags = 0;
    EXPECT_EQ(GizmoMagic_TargetsCharacter(&t, &c), 1);
    c.physicsObjectId = -2;
    EXPECT_EQ(GizmoMagic_TargetsCharacter(&t, &c), 0);
    t.targetList.push_back({0, 77});
    EXPECT_EQ(GizmoMagic_TargetsCharacter(&t, &c), 0) << "a character without its own id stands on nothing listed";

    MagicCaster caster;
    const int32_t savedAction = gMagicCast.magicAction;
    caster.actionId = 40;
    caster.magicTarget = &t;
    EXPECT_EQ(Character_IsCastingMagicAt(&caster, &t), 0); // no "Magic" action
    gMagicCast.magicAction = 40;
    EXPECT_EQ(Character_IsCastingMagicAt(&caster, &t), 1);
    EXPECT_EQ(Character_IsCastingMagicAt(&caster, nullptr), 0);
    caster.actionId = 41;
    EXPECT_EQ(Character_IsCastingMagicAt(&caster, &t), 0);
    gMagicCast.magicAction = savedAction;
}

} // namespace
