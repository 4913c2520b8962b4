/*
 * Drives the punch update frame by frame on one player character whose model has only the
 * animations a test gives it, and reads the outcome from the action block. The fixture swaps the
 * world services, the frame time and the default camera for its own and restores them afterwards.
 * The last test needs no frames and calls the small rule functions directly on records it builds
 * itself.
 */
#include "game/actions/Punch.h"

#include "game/actions/Bolts.h"
#include "game/actions/Combo.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/basics/GameMaths.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/MeleeContact.h"
#include "game/camera/GameCamera.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

class PunchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWorld_ = gBoltWorldServices;
        savedFrame_ = Game_FrameTime;
        gBoltWorldServices = BoltWorldServices{};
        // At this frame time a punch of 0.35 s starts in one update and ends in the fourth after
        // it: 0.25, 0.15, 0.05, then below zero.
        Game_FrameTime = 0.1f;
        c = std::make_unique<CharacterInstance>();
        // Without a target only a player may start a punch, and only on the ground or in a
        // swimming zone, so both are set here.
        c->stateFlags |= kCharPlayerControlled;
        c->onGround = 1;
        c->typeBlock.action.id = -1;
        c->record = &model.record; // the type's loaded punches
        // The players' camera, which a punch out of pushing blends.
        keptCamera_ = gGameCamDefault;
        camera.mode = kCamModePlain;
        gGameCamDefault = &camera;
    }
    // The default camera points at a member of this fixture, so it must be put back before the
    // fixture is destroyed.
    void TearDown() override
    {
        gBoltWorldServices = savedWorld_;
        Game_FrameTime = savedFrame_;
        gGameCamDefault = keptCamera_;
    }
    // Autofire is off, so a chain goes on with nothing to hit, and the zero gate keeps the
    // cooldown out of play.
    void Update(int32_t pressed) { CharAction_PunchUpdate(c.get(), pressed, 0, 0, 0, 0, 0.0f); }
    // Runs frames with the attack pressed until the chain ends or leaves its first punch.
    int16_t PunchTwice()
    {
        Update(1);
        EXPECT_EQ(c->typeBlock.action.id, kActionPunch);
        EXPECT_EQ(c->typeBlock.action.animation, kAnimPunch1_1);
        // Ten frames are more than the first punch needs; the limit keeps a chain that never moves
        // on from hanging the test. The result is -1 if the chain ended.
        for (int i = 0; i < 10 && c->typeBlock.action.id == kActionPunch &&
                        c->typeBlock.action.animation == kAnimPunch1_1;
             ++i)
            Update(1);
        return c->typeBlock.action.id == kActionPunch ? c->typeBlock.action.animation : -1;
    }

    // The type's punches, each 0.35 s long.
    void Anims(std::initializer_list<int32_t> ids) { model.Have(ids, 0.35f); }

    // Declared before the character, so the record that the character points to is destroyed after
    // it.
    actiontest::TypeAnims model;
    std::unique_ptr<CharacterInstance> c;
    GameCamera camera{};

private:
    BoltWorldServices savedWorld_;
    float savedFrame_ = 0.0f;
    GameCamera* keptCamera_ = nullptr;
};

TEST_F(PunchTest, WithoutTheSecondPunchTheChainStopsAfterOne)
{
    Anims({kAnimPunch1_1});
    // A strike's contact test leaves its answer in the pad's last-contact bit: set, it shows the test ran.
    GamePadState pad;
    pad.requested = kPadLastContactLanded;
    c->typeBlock.control = &pad;
    EXPECT_EQ(PunchTwice(), -1);
    EXPECT_FALSE(pad.requested & kPadLastContactLanded) << "the first punch still strikes, at nothing";
    // The pad is local to this test while the character belongs to the fixture, so the pointer
    // must not stay behind.
    c->typeBlock.control = nullptr;
    EXPECT_NE(c->typeBlock.action.id, kActionPunch);

    Anims({kAnimPunch1_1, kAnimPunch1_2});
    c->typeBlock.action.id = -1;
    EXPECT_EQ(PunchTwice(), kAnimPunch1_2);
    // The count is raised when the second punch begins, not when the first one starts.
    EXPECT_EQ(c->comboHit, 1);
}

TEST_F(PunchTest, AttackStylesSevenAndSix)
{
    Anims({kAnimPunch1_1, kAnimPunch1_2});
    c->attackOverride = 7;
    Update(1);
    EXPECT_EQ(c->typeBlock.action.id, -1) << "style 7 never punches";
    c->attackOverride = 6;
    Update(1);
    EXPECT_EQ(c->typeBlock.action.id, -1) << "style 6 only holds, and the game has no hold rule";
    // Back to the plain style, so that only the missing press can hold the punch back.
    c->attackOverride = 0;
    Update(0);
    EXPECT_EQ(c->typeBlock.action.id, -1) << "no press, no punch";
    Update(1);
    EXPECT_EQ(c->typeBlock.action.id, kActionPunch);
}

TEST_F(PunchTest, AComputerCharacterWithoutATargetDoesNotPunch)
{
    Anims({kAnimPunch1_1});
    c->stateFlags &= ~kCharPlayerControlled;
    Update(1);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    c->attackMode = 5; // forces the press and the punch
    // The press is 0, so the punch can only come from mode 5, which also lifts the need for a
    // target.
    Update(0);
    EXPECT_EQ(c->typeBlock.action.id, kActionPunch);
}

} // namespace

namespace {

TEST_F(PunchTest, APunchOutOfPushingBlendsTheDefaultCamera)
{
    Anims({kAnimPunch1_1});
    Update(1);
    EXPECT_EQ(c->typeBlock.action.id, kActionPunch);
    EXPECT_EQ(camera.blendStarted, 0) << "from no action the camera stays";
    // Overwrites the running punch, so the next update goes through Start, where pushing is one of
    // the actions that let a punch begin.
    c->typeBlock.action.id = kActionPushObstacle;
    Update(1);
    EXPECT_EQ(c->typeBlock.action.id, kActionPunch);
    EXPECT_EQ(camera.blendStarted, 1);
    EXPECT_FLOAT_EQ(camera.blendDuration, 0.5f);
}

// The game's own rules: the type's "no_punch" flag refuses, pushing an
// obstacle lets a punch start, and a breakable whose type forbids punches is
// dropped as a target.
TEST(PunchRules, TheGamesRulesRefuseAllowAndDropTargets)
{
    CharacterParams params;
    CharListEntry entry{};
    entry.params = &params;
    CharacterInstance c;
    c.entry = &entry;
    c.typeBlock.action.id = -1;
    EXPECT_EQ(Punch_Refused(&c), 0);
    // The rule looks the flag up by name, so this also checks that the name leads to this bit.
    params.flagWords[kFlagWordE] |= 1u << 16; // "no_punch"
    EXPECT_EQ(Punch_Refused(&c), 1);

    c.typeBlock.action.id = kActionPushObstacle;
    EXPECT_EQ(Punch_ActionAllows(&c), 1);
    c.typeBlock.action.id = kActionPunch;
    EXPECT_EQ(Punch_ActionAllows(&c), 0) << "no object in use";

    BlowUpData data;
    BlowUp breakable;
    breakable.data = &data;
    EXPECT_EQ(Punch_ObjectForbids(&breakable), 0);
    // The constant for this bit is private to the punch code, so it is written out here.
    data.typeFlags |= 1u << 20;
    EXPECT_EQ(Punch_ObjectForbids(&breakable), 1);
    EXPECT_FALSE(Character_InFlaggedZone(&c)) << "no player camera, no swimming zone";
}

} // namespace
