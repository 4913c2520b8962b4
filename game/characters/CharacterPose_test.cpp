#include "game/characters/CharacterPose.h"

#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/app/KuboGameFramework.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using chartest::Calls;
using chartest::CharacterLevelTest;

// A mark in the last element of an instance's world matrix: the character
// system has not posed it since the mark was set (a pose copies the matrix in).
constexpr float kUnposed = -7.0f;

class CharacterPoseTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        GiveLocators(6);
        gFixedActions.specialMoveAttacker = 30;
        gFixedActions.beenTakenOver = 31;
    }
    CharacterInstance* Posable(float x)
    {
        CharacterInstance* c = Take();
        c->stateFlags = kCharStateMask;
        c->position[0] = c->centre[0] = x;
        c->centre[1] = 1.0f;
        for (int32_t i = 0; i < 16; ++i)
            c->model[i] = i % 5 == 0 ? 1.0f : 0.0f;
        c->model[12] = x;
        c->typeBlock.action.id = -1;
        c->animation.instance = Character_NewCharInst(takenRecord->definition, c);
        c->animation.instance->world[15] = kUnposed;
        return c;
    }
    // The matrix the character system posed the character at since the poses
    // were last forgotten, or null.
    static const float* Find(const CharacterInstance* c)
    {
        const CharInst* inst = c->animation.instance;
        return inst && inst->world[15] != kUnposed ? inst->world : nullptr;
    }
    void ForgetPoses()
    {
        for (int32_t i = 0; i < kCharacterPoolSize; ++i)
            if (CharInst* inst = pool->instances[i].animation.instance)
                inst->world[15] = kUnposed;
    }
};

TEST_F(CharacterPoseTest, ThePassPosesEveryCharacterAndMarksItsLocatorsCached)
{
    // The type's pose callback.
    entries[0].callbacks[2] = [](CharacterInstance* c) { Calls().push_back("hook " + std::to_string(c->index)); };
    Keep(gGameFramework);
    Keep(gKuboGameFramework.frame.paused);
    gGameFramework = &gKuboGameFramework;
    gKuboGameFramework.frame.paused = 0;
    CharacterInstance* a = Posable(1.0f);
    a->layerMask = 0x3;
    CharacterInstance* hidden = Posable(2.0f);
    hidden->sideFlags |= kCharBodyOutOfScene;
    CharacterInstance* riding = Posable(3.0f);
    riding->sideFlags |= kCharBodyOutOfScene;
    riding->typeBlock.partner = a;
    Characters_PosePass();
    ASSERT_NE(Find(a), nullptr);
    EXPECT_EQ(Find(hidden), nullptr);
    EXPECT_NE(Find(riding), nullptr) << "out of the scene but riding";
    EXPECT_EQ(a->animation.instance->layerMask, 0x3u) << "posed with the character's layers";
    EXPECT_EQ(a->layerMask, 0x3u) << "and keeps what its triggers leave";
    EXPECT_TRUE(a->typeBlock.flags3804 & kCharLocatorsCached);
    EXPECT_EQ(a->boxLocatorOn, 1);
    EXPECT_EQ(Find(a)[12], 1.0f);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"hook 0", "hook 2"}));
    gKuboGameFramework.frame.paused = 1;
    Calls().clear();
    Characters_PosePass();
    EXPECT_TRUE(Calls().empty()) << "no pose callback while paused";
}

TEST_F(CharacterPoseTest, TheControlledCharacterSitsOnTheRideLocatorOrAtTheCentre)
{
    CharacterInstance* mount = Posable(0.0f);
    CharacterInstance* rider = Posable(9.0f);
    mount->typeBlock.controller = rider;
    mount->typeBlock.flags3804 |= kCharLocatorsCached;
    mount->typeBlock.locators[5][12] = 4.0f;
    mount->typeBlock.locators[5][13] = 2.5f;
    params[0].namedLocators[kNamedLocatorRide] = 5;
    Character_PlaceRider(mount);
    ASSERT_NE(Find(rider), nullptr);
    EXPECT_EQ(Find(rider)[12], 4.0f);
    EXPECT_EQ(Find(rider)[13], 2.5f);

    // Without the locator: the mount's matrix moved to its centre point.
    ForgetPoses();
    params[0].namedLocators[kNamedLocatorRide] = 7;
    Character_PlaceRider(mount);
    ASSERT_NE(Find(rider), nullptr);
    EXPECT_EQ(Find(rider)[13], 1.0f);
    EXPECT_EQ(Find(rider)[0], 1.0f);

    // A rider flagged as driving itself, or a type that hides riders: not posed here.
    for (int32_t k = 0; k < 2; ++k) {
        ForgetPoses();
        mount->riding = k == 0 ? 1 : 0;
        params[0].riderFlags = k == 1 ? kRiderDontDraw : 0;
        Character_PlaceRider(mount);
        EXPECT_EQ(Find(rider), nullptr) << k;
    }
}

TEST_F(CharacterPoseTest, AVictimFacesItsAttackerAtItsOffset)
{
    // A move that overrides the victim's drawing, with its victim locator.
    Keep(gSpecialMoves);
    Keep(gSpecialMoveActions);
    SpecialMove move;
    move.flags = kSmOverrideDraw;
    move.victimCollisionLocator = 2;
    gSpecialMoves = SpecialMoveTable{&move, 1};
    gSpecialMoveActions.attacker = 30;
    gSpecialMoveActions.victim = gFixedActions.specialMoveVictim = 32;
    CharacterInstance* attacker = Posable(1.0f);
    CharacterInstance* victim = Posable(8.0f);
    attacker->typeBlock.action.id = 30;
    attacker->typeBlock.action.target = victim;
    attacker->specialMove.move = 0;
    // The locator's third row points along +x: the victim turns to face -x.
    attacker->typeBlock.locators[2][8] = 1.0f;
    victim->typeBlock.action.victimOffset[0] = 0.5f;
    victim->typeBlock.action.victimOffset[2] = -0.25f;
    Character_PlaceRider(attacker);
    const float* p = Find(victim);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p[12], 1.5f, 1e-6f);
    EXPECT_NEAR(p[14], -0.25f, 1e-6f);
    // Forward (row 2) of a yaw of three quarters of a turn.
    EXPECT_NEAR(p[8], -1.0f, 1e-4f);
    EXPECT_NEAR(p[10], 0.0f, 1e-4f);

    // The pass leaves the victim to its attacker.
    victim->typeBlock.action.id = 32;
    victim->specialMove.move = 0;
    ForgetPoses();
    Character_PoseOne(victim);
    EXPECT_EQ(Find(victim), nullptr);

    // A move that does not place its victim leaves it alone, and the pass poses it.
    ForgetPoses();
    move.flags = 0;
    Character_PlaceRider(attacker);
    EXPECT_EQ(Find(victim), nullptr);
    Character_PoseOne(victim);
    EXPECT_NE(Find(victim), nullptr);
}

TEST_F(CharacterPoseTest, ACarriedCharacterHangsOnTheWeaponLocatorOrInFront)
{
    CharacterInstance* carrier = Posable(0.0f);
    CharacterInstance* carried = Posable(5.0f);
    carrier->typeBlock.flags3804 |= 0x4 | kCharLocatorsCached;
    carrier->typeBlock.action.target = carried;
    carrier->halfWidth = 0.4f;
    carrier->boxMin[1] = 0.0f;
    carrier->boxMax[1] = 2.0f;
    carrier->yaw = 0x4000; // facing +x
    Character_PlaceRider(carrier);
    const float* p = Find(carried);
    ASSERT_NE(p, nullptr);
    EXPECT_NEAR(p[12], 0.7f, 1e-5f);
    EXPECT_NEAR(p[13], 1.2f, 1e-5f);
    EXPECT_NEAR(p[14], 0.0f, 1e-5f);

    ForgetPoses();
    params[0].weaponLocators[0] = 5;
    carrier->typeBlock.locators[5][12] = 3.0f;
    Character_PlaceRider(carrier);
    ASSERT_NE(Find(carried), nullptr);
    EXPECT_EQ(Find(carried)[12], 3.0f);
}

TEST_F(CharacterPoseTest, AShrunkDragbombIsPosedAtHalfSize)
{
    static int32_t gShrink;
    gShrink = 1; // every run of the test starts shrunk
    gCharacterServices.shrinkActive = [] { return gShrink; };
    params[0].traits = kTypeDragBomb;
    CharacterInstance* c = Posable(2.0f);
    Character_PoseOne(c);
    ASSERT_NE(Find(c), nullptr);
    EXPECT_EQ(Find(c)[0], 0.5f);
    EXPECT_EQ(Find(c)[5], 0.5f);
    EXPECT_EQ(Find(c)[12], 2.0f) << "the translation stays";
    ForgetPoses();
    gShrink = 0;
    Character_PoseOne(c);
    EXPECT_EQ(Find(c)[0], 1.0f);
}

} // namespace
