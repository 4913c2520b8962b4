/*
 * Checks the attack search and the cone search on characters placed around the searcher c. The
 * distances are chosen so that the nearest candidate is often the one a rule must drop, and the
 * result then shows the rule rather than the distance. The globals holding the distance and the
 * behind mark are read straight after the search that set them.
 */
#include "game/characters/AttackTargets.h"
#include "game/actions/ComboTestSupport_test.h"

#include <gtest/gtest.h>

namespace {

class AttackSearchTest : public ComboTest {};

TEST_F(AttackSearchTest, TheAttackSearchTakesTheNearestInFrontOnly)
{
    c->targetYaw = 0; // facing +z
    // Nearer than the two made below, so only its place behind keeps it from winning.
    CharacterInstance* behind = Make(0.0f, -1.0f);
    EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 0, 0, 0), nullptr);
    EXPECT_EQ(gAttackTargetDistSq, 1e8f);
    CharacterInstance* far = Make(0.0f, 3.0f);
    CharacterInstance* near = Make(1.0f, 1.0f);
    EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 0, 0, 0), near);
    EXPECT_FLOAT_EQ(gAttackTargetDistSq, 2.0f);
    // The limit is 1.2 squared, 1.44, and near stands at 2. That leaves the one behind at 1 for
    // the kind 1 checks.
    EXPECT_EQ(Character_FindAttackTarget(c, 1.2f, 0.0f, 0, 0, 0), nullptr) << "out of range";
    // Kind 1 takes one behind when the attacker can hit behind ("punch_behind").
    EXPECT_EQ(Character_FindAttackTarget(c, 1.2f, 0.0f, 1, 0, 0), nullptr);
    model.Add(kAnimPunchBehind, 0.5f);
    EXPECT_EQ(Character_FindAttackTarget(c, 1.2f, 0.0f, 1, 0, 0), behind);
    EXPECT_EQ(gAttackTargetBehind, 1u);
    (void)far;

    gCharacterCount = 0; // nobody in the level
    // Set to 0 first, so that the 1e8 below proves the search wrote it.
    gAttackTargetDistSq = 0.0f;
    EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 0, 0, 0), nullptr);
    EXPECT_EQ(gAttackTargetDistSq, 1e8f) << "an empty list";
    EXPECT_EQ(Character_FindNearestInCone(c, 5.0f, 8192), nullptr);
    EXPECT_EQ(gConeTargetDistSq, 1e8f);
}

TEST_F(AttackSearchTest, TheAttackSearchsSideHeightAndLaterHitRules)
{
    c->targetYaw = 0;
    c->boxMax[1] = 2.0f;
    CharacterInstance* friendPlayer = Make(0.0f, 1.0f);
    friendPlayer->playerIndex = 1;
    friendPlayer->stateFlags |= kCharPlayerControlled;
    CharacterInstance* baddie = Make(0.5f, 2.0f);
    baddie->sideFlags |= kCharSideBaddie;
    // The friend is nearer, 1 against 4.25, so the baddie wins only through the filter.
    EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 0, 1, 0), baddie) << "filter 1 passes players not on the other side";
    EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 0, 2, 0), friendPlayer) << "filter 2 takes players only";

    CharacterInstance* above = Make(0.0f, 0.5f);
    above->boxMin[1] = 2.5f;
    // It is the nearest on the ground, but its box starts at 2.5, over the searcher's top of 2.0.
    EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 0, 0, 0), friendPlayer) << "one standing over the head is out";

    // A computer searcher looks at the whole list; a later combo hit takes one behind.
    CharacterInstance* ai = Make(0.0f, -1.0f);
    ai->targetYaw = 0;
    ai->boxMax[1] = 2.0f;
    ai->sideFlags |= kCharSideBaddie; // not on the player's team
    EXPECT_EQ(Character_FindAttackTarget(ai, 5.0f, 0.0f, 1, 0, 0), c);
    c->typeBlock.action.id = kActionCombo;
    c->comboHit = 1;
    CharacterInstance* left = Make(-1.0f, 0.0f);
    // Filter 2 needs a player slot, so without an index this one would be dropped.
    left->playerIndex = 2;
    left->stateFlags |= kCharPlayerControlled;
    for (CharacterInstance* o : {friendPlayer, baddie, above, ai})
        o->position[1] = 10.0f; // out of range
    EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 1, 2, 0), left) << "a later combo hit takes one behind";
}

TEST_F(AttackSearchTest, NeitherSearchTakesOneBeingEatenTakenOverOrGettingIn)
{
    // The ids are shared globals: the test gives each rule an id of its own and puts the old ones
    // back at the end.
    const FixedActionIds saved = gFixedActions;
    gFixedActions.eaten = 120;
    gFixedActions.beenTakenOver = 121;
    gFixedActions.getIn = 122;
    c->targetYaw = 0;
    CharacterInstance* o = Make(0.0f, 1.0f);
    for (int16_t id : {int16_t(120), int16_t(121), int16_t(122)}) {
        o->typeBlock.action.id = id;
        EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 0, 0, 0), nullptr) << id;
        EXPECT_EQ(Character_FindNearestInCone(c, 5.0f, 8192), nullptr) << id;
    }
    // The same character in the same place is now taken, so its action alone had kept it out.
    o->typeBlock.action.id = -1;
    EXPECT_EQ(Character_FindAttackTarget(c, 5.0f, 0.0f, 0, 0, 0), o);
    EXPECT_EQ(Character_FindNearestInCone(c, 5.0f, 8192), o);
    gFixedActions = saved;
}

TEST_F(AttackSearchTest, TheConeSearchKeepsWithinItsHalfAngle)
{
    c->targetYaw = 0;
    // Both stand at a squared distance of 10, so the angle alone decides. They are about 13030 and
    // 3360 units off the yaw, which puts one inside 8192 and neither inside 1000.
    Make(3.0f, 1.0f);                              // about 72 degrees off
    CharacterInstance* inCone = Make(1.0f, 3.0f); // about 18 degrees off
    EXPECT_EQ(Character_FindNearestInCone(c, 5.0f, 8192), inCone);
    EXPECT_FLOAT_EQ(gConeTargetDistSq, 10.0f);
    EXPECT_EQ(Character_FindNearestInCone(c, 5.0f, 1000), nullptr);
}

} // namespace
