#include "game/gizmos/GizmoSecurityDoor.h"

#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class SecurityDoorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTable_ = securityDoorTypes;
        savedHooks_ = gSecurityDoor;
        std::memset(types_, 0, sizeof types_);
        for (int32_t i = 0; i < 4; ++i) {
            SecurityDoorType& t = types_[i];
            std::snprintf(t.name, sizeof t.name, "Type%d", i);
            t.frame = t.leftDoor = t.rightDoor = t.mobj = -1;
            t.leftHatch = 5;
            t.rightHatch = -1;
            t.hatchLength = 10.0f;
            t.hatchRate = 1.0f;
            t.doorLength = 20.0f;
            t.doorRate = 1.0f;
            t.standDistance = 1.0f;
            t.openSound = 3;
            t.closeSound = -1;
        }
        securityDoorTypes = {types_, 4};
        gSecurityDoor = {};
        gSecurityDoor.playSound = [](int32_t, const float*) { ++sounds; };
        sounds = 0;
        manager_ = static_cast<GizmoSecurityDoorManager*>(GizmoSecurityDoorManager_Create(nullptr));
    }
    void TearDown() override
    {
        delete manager_; // it frees its doors
        securityDoorTypes = savedTable_;
        gSecurityDoor = savedHooks_;
    }
    GizmoSecurityDoor* Add(int8_t type)
    {
        auto* d = static_cast<GizmoSecurityDoor*>(manager_->NewGizmo(nullptr, nullptr, 0));
        d->typeIndex = type;
        d->Reset(nullptr);
        manager_->gizmos.Append(d);
        doors_.push_back(d);
        return d;
    }
    // One frame: the manager clears the bits, the character (when here) sets them, the late update runs.
    void Frame(GizmoSecurityDoor* d, bool here, float dt = 1.0f / 60.0f)
    {
        manager_->Update(World(), dt);
        if (here)
            d->doorFlags |= kSecDoorCharacterHere;
        manager_->PostUpdate(World(), dt);
    }
    static WorldInfo* World() { return reinterpret_cast<WorldInfo*>(&worldStandIn); }

    static inline int sounds = 0;
    static inline int worldStandIn = 0;
    SecurityDoorType types_[4];
    SecurityDoorTypeTable savedTable_;
    SecurityDoorHooks savedHooks_;
    GizmoSecurityDoorManager* manager_ = nullptr;
    std::vector<GizmoSecurityDoor*> doors_;
};

TEST_F(SecurityDoorTest, ACharacterOpensTheHatchAndItClosesWhenItLeaves)
{
    GizmoSecurityDoor* d = Add(0);
    d->position[0] = 2.0f;
    d->angleY = 0x4000;
    d->Reset(nullptr);
    EXPECT_NEAR(d->standPoint[0], 3.0f, 1e-4f); // one unit along the door's heading
    EXPECT_NEAR(d->standPoint[2], 0.0f, 1e-4f);

    Frame(d, false);
    EXPECT_EQ(d->state, kSecClosed);
    Frame(d, true);
    EXPECT_EQ(d->state, kSecHatchOpening);
    for (int i = 0; i < 9 && d->state == kSecHatchOpening; ++i)
        Frame(d, true);
    EXPECT_EQ(d->state, kSecHatchOpen);
    EXPECT_FLOAT_EQ(d->partTime, 10.0f);
    EXPECT_EQ(sounds, 1);
    Frame(d, true);
    EXPECT_EQ(d->state, kSecHatchOpen) << "waits while a character is at the door";
    Frame(d, false);
    EXPECT_EQ(d->state, kSecGuardLeaving);
    Frame(d, false);
    EXPECT_EQ(d->state, kSecHatchClosing);
    EXPECT_LT(d->partTime, 10.0f) << "the hatch starts closing in the frame the guard has gone";
    for (int i = 0; i < 20 && d->state != kSecClosed; ++i)
        Frame(d, false);
    EXPECT_EQ(d->state, kSecClosed);
    EXPECT_FLOAT_EQ(d->partTime, 1.0f);
    EXPECT_EQ(d->GetOutput(0, 0) + d->GetOutput(1, 0) + d->GetOutput(2, 0), 0u);
}

TEST_F(SecurityDoorTest, TheOpenSoundPlaysOncePerGroupOfDoors)
{
    GizmoSecurityDoor* a = Add(0);
    GizmoSecurityDoor* b = Add(1);
    manager_->Update(World(), 0.0f);
    a->doorFlags |= kSecDoorCharacterHere;
    b->doorFlags |= kSecDoorCharacterHere;
    manager_->PostUpdate(World(), 1.0f / 60.0f);
    manager_->PostUpdate(World(), 1.0f / 60.0f);
    EXPECT_EQ(a->state, kSecHatchOpening);
    EXPECT_EQ(b->state, kSecHatchOpening);
    EXPECT_EQ(sounds, 1);
}

TEST_F(SecurityDoorTest, AGrantedDoorSavedInProgressComesBackOpenAndFinishes)
{
    GizmoSecurityDoor* a = Add(0);
    GizmoSecurityDoor* b = Add(2);
    a->doorFlags |= kSecDoorGranted;
    b->SetFlag(kGizmoVisible, 0);
    GizmoProgress* p = manager_->CreateProgress(World());
    ASSERT_NE(p, nullptr);
    ASSERT_EQ(p->count, 3);
    manager_->SaveProgress(World(), p);
    EXPECT_EQ(p->items[2]->GetBit(0), 1);
    EXPECT_EQ(p->items[2]->GetBit(1), 0);
    EXPECT_EQ(p->items[1]->GetBit(1), 0);

    a->doorFlags = 0;
    b->SetFlag(kGizmoVisible, 1);
    manager_->LoadProgress(World(), p);
    for (auto& t : types_) { // the level values of the test's types
        t.hatchLength = 10.0f;
        t.hatchRate = t.doorRate = 1.0f;
        t.doorLength = 20.0f;
    }
    EXPECT_EQ(a->state, kSecHatchClosing);
    EXPECT_EQ(a->GetOutput(2, 0), 1u);
    EXPECT_FALSE(b->flags & kGizmoVisible);
    Frame(a, false);
    EXPECT_EQ(a->state, kSecDoorsOpening);
    for (int i = 0; i < 30 && a->state == kSecDoorsOpening; ++i) {
        EXPECT_EQ(a->GetOutput(0, 0), 0u);
        Frame(a, false);
    }
    EXPECT_EQ(a->state, kSecFinished);
    EXPECT_EQ(a->GetOutput(0, 0), 1u);
    EXPECT_EQ(a->GetOutput(2, 0), 1u);
    delete p;

    GizmoProgress* defaults = manager_->CreateProgress(World());
    defaults->items[2]->SetAll(1);
    GizmoSecurityDoor_SetProgressDefaults(World(), defaults);
    EXPECT_EQ(defaults->items[0]->GetBit(1), 1);
    EXPECT_EQ(defaults->items[2]->GetBit(0), 0);
    delete defaults;
}

TEST_F(SecurityDoorTest, FailedEntryIsOutputOnlyInItsStateAndAStickyFailureReturnsAfterASecond)
{
    types_[1].flags = kSecurityStickOnFail;
    GizmoSecurityDoor* d = Add(1);
    d->state = kSecEntryFailed;
    d->partTime = 1.0f;
    EXPECT_EQ(d->GetOutput(1, 0), 1u);
    EXPECT_STREQ(d->GetOutputName(1), "Failed Entry");
    EXPECT_EQ(d->GetOutputName(3), nullptr);
    int frames = 0;
    while (d->state == kSecEntryFailed && frames < 200) {
        Frame(d, false);
        ++frames;
    }
    EXPECT_NEAR(frames, 60, 1);
    EXPECT_EQ(d->GetOutput(1, 0), 0u);
}

TEST_F(SecurityDoorTest, AGrantedDontCloseHatchDoorGoesStraightToFinished)
{
    types_[0].flags = kSecurityDontCloseHatch;
    GizmoSecurityDoor* d = Add(0);
    d->doorFlags |= kSecDoorGranted;
    Frame(d, true);
    EXPECT_EQ(d->state, kSecFinished);
}

TEST_F(SecurityDoorTest, AccessByTypeBitAllAccessAndSecondRecord)
{
    types_[2].flags = types_[3].flags = kSecurityCheckAccess;
    GizmoSecurityDoor* two = Add(2);
    GizmoSecurityDoor* three = Add(3);
    GizmoSecurityDoor* open = Add(0);
    SecurityDoorAccessView c;
    c.accessMask = 1u << 3;
    EXPECT_TRUE(SecurityDoor_HasAccess(c, three));
    EXPECT_FALSE(SecurityDoor_HasAccess(c, two));
    EXPECT_TRUE(SecurityDoor_HasAccess(c, open)) << "a type without check_access lets anyone in";
    SecurityDoorAccessView all;
    all.allAccess = true;
    EXPECT_TRUE(SecurityDoor_HasAccess(all, two));
    SecurityDoorAccessView alt;
    alt.hasAlt = true;
    alt.altAccessMask = 1u << 2;
    EXPECT_TRUE(SecurityDoor_HasAccess(alt, two));
}

TEST(SecurityDoorRegister, TheDescriptorNamesTheTypeAndKeepsItsIndex)
{
    GizmoTypeDescriptor descriptor{};
    const int32_t saved = GizmoSecurityDoor_TypeId;
    SecurityDoor_Register(7, &descriptor);
    EXPECT_EQ(GizmoSecurityDoor_TypeId, 7);
    EXPECT_EQ(descriptor.hooks.flags, 0x1C0u);
    EXPECT_EQ(descriptor.hooks.resetProgress, GizmoSecurityDoor_SetProgressDefaults);
    GizmoSecurityDoor_TypeId = saved;
}

} // namespace
