#include "game/gizmos/GizmoSecurityDoor.h"

#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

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

// The character's side, with the game's ids and a character that has every animation.
class SecurityDoorUseTest : public SecurityDoorTest {
protected:
    void SetUp() override
    {
        SecurityDoorTest::SetUp();
        savedIds_ = gSecurityDoorIds;
        savedRedbrick_ = redbrickTypeIndex;
        savedCarried_ = redbrickCarriedObject;
        gSecurityDoorIds = {};
        gSecurityDoorIds.actionSecurity = 88;
        gSecurityDoorIds.animSecurity = 40;
        gSecurityDoorIds.animIdle = 41;
        redbrickTypeIndex = -1;
        redbrickCarriedObject = nullptr;
        gSecurityDoor.hasAnim = [](SecurityDoorCharacter*, int32_t) { return true; };
        gSecurityDoor.playRefusal = [](SecurityDoorCharacter*) { ++refusals; };
        refusals = 0;
        for (SecurityDoorType& t : types_) {
            t.flags = kSecurityNoGuard;
            t.entryAnimation = 30;
            t.failureAnimation = -1;
        }
        c_.hasPlayerSlot = true;
        c_.playerControlled = true;
        c_.actionAllowsUse = true;
        c_.hangDistance = 0.3f;
    }
    void TearDown() override
    {
        gSecurityDoorIds = savedIds_;
        redbrickTypeIndex = savedRedbrick_;
        redbrickCarriedObject = savedCarried_;
        SecurityDoorTest::TearDown();
    }
    // The character stands `away` units in front of the door's stand point.
    void Place(GizmoSecurityDoor* d, float away)
    {
        c_.searchPoint[0] = c_.position[0] = d->standPoint[0];
        c_.searchPoint[2] = c_.position[2] = d->standPoint[2] + away;
    }
    void CharacterFrame(float dt = 1.0f / 60.0f)
    {
        manager_->Update(World(), dt);
        Character_UpdateSecurityDoor(World(), manager_, &c_, dt);
        manager_->PostUpdate(World(), dt);
    }
    // Frames until the door reaches `state` (at most `limit`); true when it did.
    bool RunTo(GizmoSecurityDoor* d, uint16_t state, int limit = 400)
    {
        for (int i = 0; i < limit && d->state != state; ++i)
            CharacterFrame();
        return d->state == state;
    }
    static inline int refusals = 0;
    SecurityDoorIds savedIds_;
    int32_t savedRedbrick_ = -1;
    void* savedCarried_ = nullptr;
    SecurityDoorCharacter c_;
};

TEST_F(SecurityDoorUseTest, NearnessOpensTheHatchAndOnlyACloserPlayerIsPrompted)
{
    GizmoSecurityDoor* d = Add(0);
    Place(d, 0.5f + c_.hangDistance);
    CharacterFrame();
    EXPECT_EQ(d->state, kSecHatchOpening) << "marked: its hatch opens";
    EXPECT_FALSE(c_.moveFlags & kMoveUsePrompt);
    Place(d, 0.2f + c_.hangDistance);
    CharacterFrame();
    EXPECT_TRUE(c_.moveFlags & kMoveUsePrompt);
    EXPECT_TRUE(c_.moveFlags & kMovePromptAccess);
    EXPECT_EQ(c_.promptTypeIndex, 0);
    Place(d, 0.8f + c_.hangDistance);
    c_.moveFlags = 0;
    manager_->Update(World(), 0.0f);
    Character_UpdateSecurityDoor(World(), manager_, &c_, 0.0f);
    EXPECT_FALSE(d->doorFlags & kSecDoorCharacterHere) << "beyond r + 0.75 nothing is marked";
}

TEST_F(SecurityDoorUseTest, TwoDoorsAtEqualDistanceGiveTheFirstInListOrder)
{
    GizmoSecurityDoor* a = Add(0);
    GizmoSecurityDoor* b = Add(1);
    Place(a, 0.1f);
    manager_->Update(World(), 0.0f);
    Character_UpdateSecurityDoor(World(), manager_, &c_, 0.0f);
    EXPECT_TRUE(a->doorFlags & kSecDoorCharacterHere);
    EXPECT_FALSE(b->doorFlags & kSecDoorCharacterHere);
}

TEST_F(SecurityDoorUseTest, AccessToTypeThreeEntersTypeThreeButNotTypeTwo)
{
    types_[2].flags |= kSecurityCheckAccess;
    types_[3].flags |= kSecurityCheckAccess;
    c_.access.accessMask = 1u << 3;
    c_.statusBit0 = true;
    for (int8_t type : {int8_t(3), int8_t(2)}) {
        SCOPED_TRACE(type);
        c_ = [&] { SecurityDoorCharacter k = c_; k.action = -1; k.actionObject = nullptr; return k; }();
        GizmoSecurityDoor* d = Add(type);
        d->position[0] = 100.0f * type;
        d->Reset(World());
        Place(d, 0.1f);
        ASSERT_TRUE(RunTo(d, kSecHatchOpen));
        // The approach's animation ends at the open hatch; the character then presses use.
        c_.animPlayingActionAnim = true;
        for (int i = 0; i < 200 && c_.action == 88; ++i)
            CharacterFrame();
        ASSERT_EQ(c_.action, -1);
        const int refusedBefore = refusals;
        c_.padButtons = gSecurityDoorIds.useButton;
        CharacterFrame();
        c_.padButtons = 0;
        if (type == 3) {
            EXPECT_EQ(d->GetOutput(2, 0), 1u);
            EXPECT_EQ(c_.action, 88);
            EXPECT_EQ(c_.actionObject, d);
            EXPECT_TRUE(RunTo(d, kSecFinished));
            EXPECT_EQ(d->GetOutput(0, 0), 1u);
            CharacterFrame();
            EXPECT_EQ(c_.action, -1) << "the finished door ends the character's action";
            EXPECT_EQ(d->user, nullptr);
        } else {
            EXPECT_EQ(refusals, refusedBefore + 1) << "no access and no failure animation: refused";
            EXPECT_EQ(d->state, kSecHatchOpen);
            EXPECT_EQ(d->GetOutput(2, 0), 0u);
        }
        d->SetFlag(kGizmoActive, 0);
    }
}

TEST_F(SecurityDoorUseTest, AFailureWithItsAnimationHoldsTheUserOnlyWhileInTheAction)
{
    types_[1].flags |= kSecurityCheckAccess;
    types_[1].failureAnimation = 33;
    GizmoSecurityDoor* d = Add(1);
    d->state = kSecHatchOpen;
    d->partTime = types_[1].hatchLength;
    SecurityDoor_TryEnter(&c_, d);
    EXPECT_EQ(d->state, kSecEntryFailed);
    EXPECT_EQ(d->user, &c_);
    EXPECT_EQ(c_.action, 88);
    EXPECT_EQ(c_.actionAnim, 33);
    EXPECT_EQ(c_.facing, d->angleY);
    manager_->PostUpdate(World(), 1.0f / 60.0f);
    EXPECT_EQ(d->state, kSecEntryFailed);
    c_.action = -1;
    manager_->PostUpdate(World(), 1.0f / 60.0f);
    EXPECT_EQ(d->state, kSecHatchOpen);
    EXPECT_EQ(d->user, nullptr);
}

TEST_F(SecurityDoorUseTest, AnOutPhaseFailureRunsTheSecondPhase)
{
    gSecurityDoorIds.animSecurity3 = 50;
    types_[1].flags |= kSecurityCheckAccess | kSecurityAddOutPhase;
    types_[1].failureAnimation = 33;
    GizmoSecurityDoor* d = Add(1);
    d->state = kSecHatchOpen;
    d->partTime = types_[1].hatchLength;
    SecurityDoor_TryEnter(&c_, d);
    ASSERT_EQ(d->state, kSecEntryFailed);
    c_.actionAnimLength = 0.0f; // its action's animation ended
    manager_->PostUpdate(World(), 1.0f / 60.0f);
    EXPECT_EQ(d->state, kSecSecondPhase);
    EXPECT_EQ(c_.actionAnim, 50);
    EXPECT_EQ(c_.stateBits & 0x30000u, 0x20000u);
    manager_->PostUpdate(World(), 1.0f / 60.0f);
    EXPECT_EQ(d->state, kSecClosed);
    EXPECT_EQ(c_.stateBits & 0x30000u, 0u);
    EXPECT_EQ(d->user, nullptr);
}

TEST_F(SecurityDoorUseTest, AKnockingTypeOpensItsHatchWhenTheKnockEndsAndThenAsksForEntry)
{
    types_[0].flags |= kSecurityKnockFirst;
    GizmoSecurityDoor* d = Add(0);
    Place(d, 0.1f);
    c_.padButtons = gSecurityDoorIds.useButton;
    CharacterFrame();
    c_.padButtons = 0;
    EXPECT_EQ(d->state, kSecClosed) << "a knocking type waits for the knock";
    ASSERT_EQ(c_.action, 88);
    c_.animPlayingActionAnim = true;
    c_.statusBit0 = true;
    ASSERT_TRUE(RunTo(d, kSecEntryGranted, 200)) << "the knock ends, the hatch opens, entry is asked at once";
    EXPECT_EQ(c_.actionAnim, gSecurityDoorIds.animIdle) << "a knocking type's granted animation is idle";
}

TEST_F(SecurityDoorUseTest, ALetterDeliveryWithEverythingCollectedSpawnsStudsOnce)
{
    static int studs = 0;
    static int hidden = 0;
    static int menus = 0;
    studs = hidden = menus = 0;
    gSecurityDoor.spawnRewardStuds = [](const float* from, const float* dir, float speed) {
        EXPECT_NEAR(from[1], 0.21f, 1e-5f);
        EXPECT_GT(dir[1], 0.5f); // thrown up and out of the door
        EXPECT_FLOAT_EQ(speed, 2.0f);
        ++studs;
        return true;
    };
    gSecurityDoor.hideCarriedItem = [](void*) { ++hidden; };
    gSecurityDoor.pushMenu = [](int32_t m) { menus += m == 18; };
    types_[2].flags |= kSecurityRedbrick;
    redbrickTypeIndex = 2;
    GizmoSecurityDoor* plain = Add(0);
    GizmoSecurityDoor* letter = Add(2);
    letter->position[0] = 5.0f;
    letter->Reset(World());
    int item = 0;
    c_.actionAllowsUse = false;
    c_.carriesLetter = true;
    c_.actionSubState = 1;
    c_.actionObject = &item;
    Place(plain, 0.1f);
    EXPECT_FALSE(SecurityDoor_LetterDoorInReach(manager_, &c_));
    manager_->Update(World(), 0.0f);
    Character_UpdateSecurityDoor(World(), manager_, &c_, 0.0f);
    EXPECT_FALSE(plain->doorFlags & kSecDoorCharacterHere) << "carrying the letter, only the letter door is sought";
    Place(letter, 0.1f);
    EXPECT_TRUE(SecurityDoor_LetterDoorInReach(manager_, &c_));
    letter->state = kSecHatchOpen;
    letter->partTime = types_[2].hatchLength;
    c_.padButtons = gSecurityDoorIds.useButton;
    CharacterFrame();
    EXPECT_EQ(redbrickCarriedObject, &item);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(letter->doorFlags & 0xC, kSecDoorRewardDue) << "nothing left to collect: studs are due";
    c_.padButtons = 0;
    c_.carriesLetter = false;
    letter->engineObjects[0] = 7; // with its frame special the letter door opens the menu
    for (int i = 0; i < 400 && letter->state != kSecFinished; ++i)
        manager_->PostUpdate(World(), 1.0f / 60.0f);
    EXPECT_EQ(letter->state, kSecFinished);
    EXPECT_EQ(studs, 1);
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(letter->doorFlags & 0xC, kSecDoorRewardDue | kSecDoorRewardGiven);
    redbrickCarriedObject = nullptr;
}

TEST_F(SecurityDoorUseTest, MovementReleaseFadeAndThePromptsCloseness)
{
    GizmoSecurityDoor* d = Add(0);
    c_.position[0] = d->standPoint[0] - 1.0f;
    EXPECT_FALSE(SecurityAction_Move(&c_));
    c_.actionObject = d;
    EXPECT_TRUE(SecurityAction_Move(&c_));
    EXPECT_FLOAT_EQ(c_.moveVelocity[0], 5.0f);

    float at[3] = {d->standPoint[0], d->standPoint[1], d->standPoint[2]};
    EXPECT_FLOAT_EQ(SecurityDoor_PromptCloseness(d, at), 1.0f);
    at[2] += 2.0f;
    EXPECT_FLOAT_EQ(SecurityDoor_PromptCloseness(d, at), 0.0f);
    at[2] -= 1.0f;
    EXPECT_FLOAT_EQ(SecurityDoor_PromptCloseness(d, at), 0.75f);

    c_.action = 88;
    d->user = &c_;
    d->state = kSecEntryGranted;
    d->doorFlags |= kSecDoorGranted;
    Character_ReleaseSecurityDoor(&c_);
    EXPECT_EQ(d->state, kSecClosed);
    EXPECT_EQ(d->user, nullptr);
    EXPECT_EQ(d->GetOutput(2, 0), 0u);

    static int fades = 0;
    fades = 0;
    gSecurityDoor.startFadeOut = [] { ++fades; };
    types_[1].flags |= kSecurityFadeAtEnd;
    GizmoSecurityDoor* f = Add(1);
    f->doorFlags |= kSecDoorGranted;
    f->state = kSecDoorsOpening;
    for (int i = 0; i < 100 && f->state == kSecDoorsOpening; ++i)
        manager_->PostUpdate(World(), 1.0f / 60.0f);
    EXPECT_EQ(f->state, kSecFadeOut);
    manager_->PostUpdate(World(), 1.0f / 60.0f);
    EXPECT_EQ(f->state, kSecFinished);
    EXPECT_EQ(fades, 1);
}

TEST_F(SecurityDoorUseTest, OnlyTheEnemyTypeAddsTheKnockToTheLevelsSounds)
{
    static std::vector<int32_t> added;
    added.clear();
    std::snprintf(types_[1].name, sizeof types_[1].name, "Enemy");
    std::snprintf(types_[0].openSoundName, sizeof types_[0].openSoundName, "hatch_open");
    gSecurityDoor.sampleIndex = [](const char* n) {
        return std::strcmp(n, "knock_panel_single") == 0 ? 9 : std::strcmp(n, "hatch_open") == 0 ? 4 : -1;
    };
    gSecurityDoor.addSound = [](int32_t s) { added.push_back(s); };
    Add(0);
    manager_->PreloadSounds(World(), 0, 0, 0);
    EXPECT_EQ(added, (std::vector<int32_t>{4}));
    EXPECT_EQ(securityDoorKnockSound, 9);
    Add(1);
    added.clear();
    manager_->PreloadSounds(World(), 0, 0, 0);
    EXPECT_EQ(added, (std::vector<int32_t>{4, 9}));
    std::snprintf(types_[1].name, sizeof types_[1].name, "enemy");
    added.clear();
    manager_->PreloadSounds(World(), 0, 0, 0);
    EXPECT_EQ(added, (std::vector<int32_t>{4})) << "the name is compared with its case";
    securityDoorKnockSound = -1;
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
