/*
 * Exercises the rider link from attaching to drawing: which locators are accepted, how a ridden
 * frame moves, steers, stops or kills the rider, and how the draw snap shifts its matrices. The
 * fixture gives each test a host with a three-locator model and a rider without one, and a test
 * links them before it steps or draws them. The frame length and the rider services are globals
 * the fixture resets, so a test that wants an aiming host installs its own query.
 */
#include "game/characters/Riders.h"

#include "game/characters/CharacterDraw.h"
#include "gameapi/charsys/CharInst.h"
#include "ry2api/rycore/rymaths.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/DrawnModelsTestSupport_test.h"
#include "game/characters/LocatorModelTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

namespace {

// The host's model has the locators 0..2; the rider's record has no model.
class RiderTest : public chartest::CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        // Keep is called before the table is overwritten, so it sees the value from before the
        // test.
        Keep(gRiderServices);
        gRiderServices = RiderServices{};
        // 1/64 is exact in a float, so summed frame times carry no rounding: 16 frames are exactly
        // a quarter of a second.
        Game_FrameTime = 1.0f / 64.0f;
        host_ = Take();
        rider_ = Take();
        host_->stateFlags = rider_->stateFlags = 3;
        host_->record = &hostModel_.record;
        rider_->record = nullptr;
        rider_->hitPoints = 3;
        // The host's locator 2 stands at (1, 2, 3).
        SetLocator(host_, 2, 1.0f, 2.0f, 3.0f);
    }
    // The host's model has its locators, or the host has no model.
    void HostModel(bool on) { host_->record = on ? &hostModel_.record : nullptr; }
    // Writes an identity matrix with its translation in elements 12 to 14 straight into the
    // character's locator array. It does not add a locator to the model, so a host locator still
    // has to exist in the record's model for an attach to accept it.
    static void SetLocator(CharacterInstance* c, int32_t i, float x, float y, float z)
    {
        float* m = c->typeBlock.locators[i];
        std::memset(m, 0, sizeof(float) * 16);
        m[0] = m[5] = m[10] = m[15] = 1.0f;
        m[12] = x;
        m[13] = y;
        m[14] = z;
    }
    CharacterInstance* host_ = nullptr;
    CharacterInstance* rider_ = nullptr;

private:
    // The host's record points into this model, so it has to live as long as the fixture does.
    game::test::LocatorModel hostModel_{3};
};

TEST_F(RiderTest, AttachingNeedsTheHostLocatorAndKeepsTheRiderLocatorOffset)
{
    CharacterInstance* h = host_;
    CharacterInstance* r = rider_;
    // Locator 7 is outside the model's 0..2, so the attach is refused and neither side is changed.
    Character_AttachRider(h, r, 7, 1);
    EXPECT_EQ(h->attachment.mode, kAttachNone);
    EXPECT_EQ(r->attachment.mode, kAttachNone);
    EXPECT_EQ(r->attachment.partner, nullptr);
    // A rider locator of -3 is stored as -1, the value for carrying by the centre, and leaves a
    // zero offset.
    Character_AttachRider(h, r, 2, -3);
    EXPECT_EQ(h->attachment.mode, kAttachHost);
    EXPECT_EQ(h->attachment.partner, r);
    EXPECT_EQ(h->attachment.hostLocator, -1);
    EXPECT_EQ(r->attachment.mode, kAttachRider);
    EXPECT_EQ(r->attachment.hostLocator, 2);
    EXPECT_EQ(r->attachment.riderLocator, -1);
    EXPECT_FLOAT_EQ(r->attachment.offset[0], 0.0f);
    EXPECT_FLOAT_EQ(r->attachment.offset[2], 0.0f);
    r->centre[0] = 1.0f;
    r->centre[1] = 5.0f;
    // The offset is the rider's centre minus its locator, in x and z only: 1.0 - 0.25 = 0.75 and 0
    // - (-0.5) = 0.5. Height is left out, so the 5 and the 9 still give 0.
    SetLocator(r, 4, 0.25f, 9.0f, -0.5f);
    // Set by hand before attaching again: a second attach has to keep this flag, while clearing
    // the link drops it.
    r->attachment.flags = kAttachHostPad;
    Character_AttachRider(h, r, 2, 4);
    EXPECT_EQ(r->attachment.riderLocator, 4);
    EXPECT_FLOAT_EQ(r->attachment.offset[0], 0.75f);
    EXPECT_FLOAT_EQ(r->attachment.offset[1], 0.0f);
    EXPECT_FLOAT_EQ(r->attachment.offset[2], 0.5f);
    EXPECT_EQ(r->attachment.flags, kAttachHostPad);
    Character_ClearAttachment(r);
    EXPECT_EQ(r->attachment.mode, kAttachNone);
    EXPECT_EQ(r->attachment.partner, nullptr);
    EXPECT_EQ(r->attachment.flags, 0);
}

// The rider's own type text decides whether it steers, and a locked yaw is left alone.
TEST_F(RiderTest, ADontRotateCoupledTypeRidesWithoutSteeringAndALockedYawStays)
{
    CharacterParams params;
    params.flagWords[kFlagWordF] = 1u << 17; // "dont_rotate_coupled"
    CharListEntry entry;
    entry.params = &params;
    CharacterInstance* r = rider_;
    r->entry = &entry;
    Character_AttachRider(host_, r, 2, -1);
    EXPECT_EQ(r->attachment.flags & kAttachNoSteer, kAttachNoSteer);
    host_->targetYaw = 0x3000;
    r->targetYaw = r->facingYaw = 0x100;
    ASSERT_EQ(Character_UpdateRider(r), 1);
    EXPECT_EQ(r->targetYaw, 0x100) << "a rider that does not steer does not follow the host";
    // Attaching again without the type entry drops the no-steer flag, so the flag is worked out
    // anew at each attach and not just added. The entry is also a local of this test and must not
    // stay linked.
    r->entry = nullptr;
    Character_AttachRider(host_, r, 2, -1);
    EXPECT_EQ(r->attachment.flags & kAttachNoSteer, 0);
    // Steering, but the facing lock keeps the target yaw.
    r->facingLock = 1;
    r->targetYaw = 0x200;
    HostModel(true);
    ASSERT_EQ(Character_UpdateRider(r), 1);
    EXPECT_EQ(r->targetYaw, 0x200);
    r->facingLock = 0;
    ASSERT_EQ(Character_UpdateRider(r), 1);
    EXPECT_NE(r->targetYaw, 0x200) << "unlocked, the rider steers";
}

TEST_F(RiderTest, ARiderWhoseHostDiesIsKilledInTheSameFrame)
{
    Character_AttachRider(host_, rider_, 2, -1);
    EXPECT_EQ(Character_UpdateRider(rider_), 1);
    EXPECT_EQ(rider_->hitPoints, 3);
    // The update still returns 1 for the rider of a dead host, so the caller skips the rider's own
    // movement in the frame that kills it.
    host_->stateFlags &= ~kCharActive;
    EXPECT_EQ(Character_UpdateRider(rider_), 1);
    EXPECT_EQ(rider_->hitPoints, 0) << "killed";
    EXPECT_EQ(Character_UpdateRider(host_), 0);
}

TEST_F(RiderTest, TheRiderIsMovedOntoTheHostLocatorAndStopped)
{
    CharacterInstance* r = rider_;
    Character_AttachRider(host_, r, 2, -1);
    // The old place and speed are set so that the step has something to replace: x = 9 must end up
    // in previousPosition, and the speed must drop to zero.
    r->velocity[0] = 4.0f;
    r->position[0] = 9.0f;
    ASSERT_EQ(Character_UpdateRider(r), 1);
    EXPECT_FLOAT_EQ(r->position[0], 1.0f);
    EXPECT_FLOAT_EQ(r->position[1], 2.0f);
    EXPECT_FLOAT_EQ(r->position[2], 3.0f);
    EXPECT_FLOAT_EQ(r->previousPosition[0], 9.0f);
    EXPECT_FLOAT_EQ(r->velocity[0], 0.0f);
    // The host's model lacks the locator: the rider keeps its place but is still stopped.
    HostModel(false);
    r->position[0] = 7.0f;
    r->velocity[2] = 1.0f;
    ASSERT_EQ(Character_UpdateRider(r), 1);
    EXPECT_FLOAT_EQ(r->position[0], 7.0f);
    EXPECT_FLOAT_EQ(r->velocity[2], 0.0f);
}

TEST_F(RiderTest, ThePlayerSteeredTurnFactorDecaysAtRest)
{
    CharacterInstance* r = rider_;
    r->stateFlags |= kCharPlayerControlled;
    GamePadState pad;
    r->typeBlock.control = &pad;
    Character_AttachRider(host_, r, 2, -1);
    r->attachment.turnSpeed = 1.0f;
    for (int i = 0; i < 16; ++i)
        Character_UpdateRider(r);
    // The factor falls by 3 per second: 16 frames take off 0.75 and leave 0.25. The next 32 frames
    // would take off 1.5, so they also check that it stops at 0.
    EXPECT_NEAR(r->attachment.turnSpeed, 1.0f - 3.0f * 16.0f / 64.0f, 1e-4f);
    for (int i = 0; i < 32; ++i)
        Character_UpdateRider(r);
    EXPECT_FLOAT_EQ(r->attachment.turnSpeed, 0.0f);
}

TEST_F(RiderTest, AComputerRiderAimsAtItsPadsLookAtPointWithinTheHostsArc)
{
    // The service entry is a plain function pointer, so its lambda cannot capture; the arc is
    // static to be reachable, and is reset because a static outlives one run.
    static uint16_t arc;
    arc = 0;
    gRiderServices.hostAims = [](const CharacterInstance*, int32_t* locator, uint16_t* a) {
        *locator = 2;
        *a = arc;
        return int32_t(1);
    };
    CharacterInstance* r = rider_;
    GamePadState pad;
    r->typeBlock.control = &pad;
    Character_AttachRider(host_, r, 2, -1);
    // The rider turns over several frames, so the yaw is checked only after 100 of them, about 1.6
    // seconds.
    auto settle = [r] {
        for (int i = 0; i < 100; ++i)
            Character_UpdateRider(r);
    };
    settle();
    EXPECT_EQ(r->facingYaw, 0) << "no look-at point: straight ahead";
    // A point off to the side of the host's aim locator at (1, 2, 3).
    const float point[3] = {11.0f, 2.0f, 3.0f};
    pad.lookAtPoint = point;
    settle();
    // The aim starts at the host's locator, not at the rider: from (1, 2, 3) to (11, 2, 3) is 10
    // along x and 0 along z.
    const uint16_t side = static_cast<uint16_t>(Angle_Diff16(host_->facingYaw, Action_YawTowards(10.0f, 0.0f)));
    EXPECT_NE(side, 0);
    EXPECT_EQ(r->facingYaw, side);
    // An arc of 0x2000 holds the aim within 0x1000 of straight ahead.
    arc = 0x2000;
    settle();
    // The signed cast lets a yaw clamped to either side pass, since a turn to the negative side
    // wraps to a large unsigned value.
    EXPECT_EQ(std::abs(static_cast<int16_t>(r->facingYaw)), 0x1000);
    // The pad holds only a pointer to the local array, so it is dropped before the array goes.
    pad.lookAtPoint = nullptr;
}

TEST_F(RiderTest, TheDrawSnapPutsTheRiderLocatorOnTheHostLocatorLine)
{
    CharacterInstance* r = rider_;
    Character_AttachRider(host_, r, 2, -1);
    r->model[12] = 0.5f;
    // The rider's locators have to move with its model: the model goes from x = 0.5 to 1.0, and
    // locator 0 moves by the same 0.5.
    SetLocator(r, 0, 0.5f, 0.0f, 0.0f);
    Character_PlaceRiderForDraw(r, host_);
    EXPECT_FLOAT_EQ(r->model[12], 1.0f);
    EXPECT_FLOAT_EQ(r->model[13], 2.0f);
    EXPECT_FLOAT_EQ(r->model[14], 3.0f);
    EXPECT_FLOAT_EQ(r->typeBlock.locators[0][12], 1.0f);
    EXPECT_FLOAT_EQ(r->typeBlock.locators[0][14], 3.0f);
    // With a rider locator: its own locator lands on the host locator's vertical line.
    r->attachment.riderLocator = 1;
    r->position[0] = 0.0f;
    r->position[1] = 0.0f;
    r->position[2] = 0.0f;
    SetLocator(r, 1, 0.0f, 1.0f, 0.5f); // half a unit ahead of its position
    SetLocator(host_, 2, 0.0f, 2.0f, 3.0f);
    Character_PlaceRiderForDraw(r, host_);
    // The locator is 0.5 ahead of the rider, so the model stops at z = 3 - 0.5 = 2.5. Height stays
    // at the rider's own 0 instead of 2 - 1 = 1, as only the vertical line is matched.
    EXPECT_NEAR(r->model[12], 0.0f, 1e-5f);
    EXPECT_NEAR(r->model[13], 0.0f, 1e-5f);
    EXPECT_NEAR(r->model[14], 2.5f, 1e-5f);
    // A null host must be accepted; nothing but the return of the call is checked.
    Character_PlaceRiderForDraw(r, nullptr);
}

// A character's draw places a rider on its host's locator before its model is
// drawn; the host itself is drawn where it stands.
TEST_F(RiderTest, DrawingARiderDrawsItOnItsHostsLocator)
{
    // Both are instances of a model whose draws the engine keeps.
    chartest::DrawnModels models;
    ASSERT_TRUE(models.Ok());
    CharRecord modelRecord;
    modelRecord.definition = models.Definition();
    CharacterInstance* h = host_;
    CharacterInstance* r = rider_;
    h->animation.instance = models.NewInstance();
    r->animation.instance = models.NewInstance();
    r->record = &modelRecord;
    h->layerMask = r->layerMask = chartest::DrawnModels::kLayers;
    std::memcpy(h->model, RyMtxIdentity, sizeof h->model);
    std::memcpy(r->model, RyMtxIdentity, sizeof r->model);
    // Host and rider get different matrices, so a rider drawn from its own unsnapped matrix would
    // show up at the origin.
    h->model[12] = 1.0f;
    Character_AttachRider(h, r, 2, -1);
    models.NextFrame();
    Character_Draw(h);
    Character_Draw(r);
    std::vector<std::array<float, 3>> drawnAt;
    for (const chartest::DrawnModels::Draw& d : models.Draws())
        drawnAt.push_back({d.matrix[12], d.matrix[13], d.matrix[14]});
    ASSERT_EQ(drawnAt.size(), 2u);
    EXPECT_EQ(drawnAt[0], (std::array<float, 3>{1.0f, 0.0f, 0.0f})) << "the host where it stands";
    EXPECT_EQ(drawnAt[1], (std::array<float, 3>{1.0f, 2.0f, 3.0f})) << "the rider on the host's locator 2";
    // The instances and the record belong to locals of this test, so the links are cut before the
    // fixture is torn down.
    h->animation.instance = r->animation.instance = nullptr;
    r->record = nullptr;
}

// The rider link asks the host's own model for its locators.
TEST_F(RiderTest, TheLocatorQueryIsTheHostModelsOwn)
{
    game::test::LocatorModel model(3); // locators 0..2
    CharacterInstance* h = host_;
    CharacterInstance* r = rider_;
    CharRecord* const own = h->record;
    h->record = &model.record;
    Character_AttachRider(h, r, 4, -1);
    EXPECT_EQ(r->attachment.mode, kAttachNone) << "the host type has no locator 4";
    Character_AttachRider(h, r, 2, -1);
    EXPECT_EQ(r->attachment.mode, kAttachRider);
    EXPECT_EQ(r->attachment.partner, h);
    // The record in use points into the local model, so the fixture's own is put back before that
    // model is destroyed.
    h->record = own;
}

} // namespace
