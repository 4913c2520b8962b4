// The magic target's small tests over real targets and the sets the level's animation system plays.

#include "game/gizmos/GizmoMagic.h"

#include "game/characters/CharacterInstance.h"
#include "game/gizmos/MagicTargetSetsTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

// The target's set at its start, between its poses and at its end, moved by the set's own routines.
TEST(MagicTargetQueries, CompleteAnswersAsTheCompleteOutputAndFinishIgnoresTheGates)
{
    // The level and its animation sets are declared before the target, so they outlive it when the
    // test ends.
    WorldInfo level;
    gizmo_test::LevelAnimSets anims(level);
    GizmoMagic t;
    t.SetFlag(kGizmoActive, 1);
    t.animSet = gizmo_test::MakeMagicSet(level, anims, {{"slab", 10}});
    ASSERT_EQ(GizmoMagic_SetObjectCount(t.animSet), 1);
    enum Pose { kStart, kBetween, kEnd };
    // Resets first for each pose, so no case starts from where the previous one left the set.
    const auto put = [&](Pose pose) {
        GameAnimSet_Reset(t.animSet); // stopped at its start
        if (pose == kBetween)
            gizmo_test::PlayPartway(anims, t.animSet);
        else if (pose == kEnd)
            GameAnimSet_JumpToEnd(t.animSet);
    };
    // One pose with the flags, state and hold time that may gate completion. The release, hold and
    // swap rows at kEnd keep the target at its finish while it isn't complete, until the matching
    // state bit is set.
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
        // Proves that put really reached the pose before the answers are compared.
        EXPECT_EQ(state == kGameAnimAtStart, c.pose == kStart) << state;
        EXPECT_EQ(state == kGameAnimAtEnd, c.pose == kEnd) << state;
        t.magicFlags = c.flags;
        t.magicState = c.magicState;
        t.holdTime = c.hold;
        // IsComplete asks for output 6 with the force argument, so comparing it with the unforced
        // output only makes sense because the target was switched on above.
        EXPECT_EQ(GizmoMagic_IsComplete(&t), static_cast<int32_t>(t.GetOutput(6, 0)))
            << c.pose << " " << c.flags << " " << c.magicState;
        // Flipping exchanges the two ends: a flipped target is at its finish in the start pose and
        // not in the end pose.
        const bool atEnd = c.pose == ((c.magicState & kMagicFlipped) ? kStart : kEnd);
        EXPECT_EQ(GizmoMagic_IsAtFinish(&t), atEnd ? 1 : 0) << c.pose << " " << c.magicState;
    }
    put(kEnd);
    t.magicFlags = 0;
    // Disabling separates the two queries: the target stays at its finish but no longer counts as
    // complete.
    t.magicState = kMagicDisabled;
    EXPECT_EQ(GizmoMagic_IsComplete(&t), 0);
    EXPECT_EQ(GizmoMagic_IsAtFinish(&t), 1);
    EXPECT_EQ(GizmoMagic_IsComplete(nullptr), 0);
    EXPECT_EQ(GizmoMagic_IsAtFinish(nullptr), 1);
    // With no animation set there is nothing left to play, so the target counts as already at its
    // end.
    GizmoMagic still;
    still.SetFlag(kGizmoActive, 1);
    EXPECT_EQ(GizmoMagic_IsComplete(&still), 1); // a target that does not move
}

TEST(MagicTargetQueries, OnlyListedCharactersAndSwitchedOffEntriesDoNotCount)
{
    GizmoMagic t;
    CharacterInstance c;
    c.physicsObjectId = 12;
    // Both entries stay in the list throughout; the first names the character but is switched off.
    t.targetList = {{kMagicTargetEntryOff, 12}, {0, 30}};
    EXPECT_EQ(GizmoMagic_TargetsCharacter(&t, &c), 0); // not a listing target
    t.targetsListedOnly = 1;
    EXPECT_EQ(GizmoMagic_TargetsCharacter(&t, &c), 0); // its entry is off
    t.targetList[0].flags = 0;
    EXPECT_EQ(GizmoMagic_TargetsCharacter(&t, &c), 1);
    // The ids -1 and -2 are turned away before the list is searched, so adding entries can't make
    // them match.
    c.physicsObjectId = -2;
    EXPECT_EQ(GizmoMagic_TargetsCharacter(&t, &c), 0);
    t.targetList.push_back({0, 77});
    EXPECT_EQ(GizmoMagic_TargetsCharacter(&t, &c), 0) << "a character without its own id stands on nothing listed";
}

} // namespace
