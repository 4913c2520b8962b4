/*
 * Runs security doors frame by frame without a real level and checks their states, outputs,
 * sounds, saved progress and rewards. A frame has a fixed order: the manager's Update clears the
 * marks on the doors, the character's side sets them, and PostUpdate moves the doors on. The first
 * fixture sets the marks by hand, the one derived from it drives a whole character through
 * Character_UpdateSecurityDoor, and a third checks the studs that are thrown. Types, ids and menus
 * are globals, so they are saved and put back around the tests that change them.
 */
#include "game/gizmos/GizmoSecurityDoor.h"

#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"
#include "game/gizmos/GizmoCharactersTestSupport_test.h"

#include "game/characters/SocialActions.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"
#include "game/items/GizItem.h"
#include "game/levels/GameWorld.h"
#include "game/sound/GameSfx.h"
#include "game/levels/LevelHelpers.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/charsys/CharInstTestSupport_test.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "game/pickups/PickupTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The doors over the framework's sound thing: the open sound is its "hit" sample.
class SecurityDoorTest : public ry::test::SoundPlayerTest {
protected:
    void SetUp() override
    {
        // The base fixture has to come first, because Index("hit") below looks in the sample table
        // that it sets up.
        SoundPlayerTest::SetUp();
        savedTable_ = securityDoorTypes;
        // Clearing the array also clears the flags, so a test starts with types that have no
        // special behaviour and adds just the flags it needs.
        std::memset(types_, 0, sizeof types_);
        for (int32_t i = 0; i < 4; ++i) {
            SecurityDoorType& t = types_[i];
            std::snprintf(t.name, sizeof t.name, "Type%d", i);
            t.frame = t.leftDoor = t.rightDoor = t.mobj = -1;
            t.leftHatch = 5;
            t.rightHatch = -1;
            // The hatch gets 10 frames and the doors 20, so the loops in the tests can tell which
            // part is moving by how long it takes.
            t.hatchLength = 10.0f;
            t.hatchRate = 1.0f;
            t.doorLength = 20.0f;
            t.doorRate = 1.0f;
            t.standDistance = 1.0f;
            t.openSound = static_cast<int16_t>(Index("hit"));
            t.closeSound = -1;
        }
        // The global table points straight at the fixture's array, so a test can change a type
        // after its doors are made.
        securityDoorTypes = {types_, 4};
        manager_ = static_cast<GizmoSecurityDoorManager*>(GizmoSecurityDoorManager_Create(nullptr));
    }
    void TearDown() override
    {
        // The doors go while the table still holds their types, and the sound side is taken down
        // last.
        delete manager_; // it frees its doors
        securityDoorTypes = savedTable_;
        SoundPlayerTest::TearDown();
    }
    GizmoSecurityDoor* Add(int8_t type)
    {
        auto* d = static_cast<GizmoSecurityDoor*>(manager_->NewGizmo(nullptr, nullptr, 0));
        // The type must be set before Reset, which works out the stand point from the type's stand
        // distance.
        d->typeIndex = type;
        d->Reset(nullptr);
        manager_->gizmos.Append(d);
        // These are plain pointers for the tests; the manager owns the doors and deletes them.
        doors_.push_back(d);
        return d;
    }
    // One frame: the manager clears the bits, the character (when here) sets them, the late update runs.
    void Frame(GizmoSecurityDoor* d, bool here, float dt = 1.0f / 60.0f)
    {
        manager_->Update(World(), dt);
        // The mark has to be set after Update, which would clear it, and before PostUpdate, which
        // reads it.
        if (here)
            d->doorFlags |= kSecDoorCharacterHere;
        manager_->PostUpdate(World(), dt);
    }
    WorldInfo* World() { return &world_; }
    // The door sounds started.
    int32_t Sounds() const { return Voices("hit"); }

    WorldInfo world_;
    SecurityDoorType types_[4];
    SecurityDoorTypeTable savedTable_;
    GizmoSecurityDoorManager* manager_ = nullptr;
    std::vector<GizmoSecurityDoor*> doors_;
};

// Follows one full cycle without a request for entry: hatch opening, open, guard leaving, hatch
// closing, closed.
TEST_F(SecurityDoorTest, ACharacterOpensTheHatchAndItClosesWhenItLeaves)
{
    GizmoSecurityDoor* d = Add(0);
    d->position[0] = 2.0f;
    d->angleY = 0x4000;
    // The door was moved and turned after Add, so the stand point must be worked out again. A
    // heading of 0x4000 is a quarter turn and points along x, hence 2 + 1 = 3.
    d->Reset(nullptr);
    EXPECT_NEAR(d->standPoint[0], 3.0f, 1e-4f); // one unit along the door's heading
    EXPECT_NEAR(d->standPoint[2], 0.0f, 1e-4f);

    Frame(d, false);
    EXPECT_EQ(d->state, kSecClosed);
    Frame(d, true);
    EXPECT_EQ(d->state, kSecHatchOpening);
    // The limit matters: a hatch of length 10 at rate 1 must be open after at most nine more
    // frames.
    for (int i = 0; i < 9 && d->state == kSecHatchOpening; ++i)
        Frame(d, true);
    EXPECT_EQ(d->state, kSecHatchOpen);
    EXPECT_FLOAT_EQ(d->partTime, 10.0f);
    EXPECT_EQ(Sounds(), 1);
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
    // Nobody asked for entry, so after the whole cycle the finished, failed and granted outputs
    // are all still zero.
    EXPECT_EQ(d->GetOutput(0, 0) + d->GetOutput(1, 0) + d->GetOutput(2, 0), 0u);
}

TEST_F(SecurityDoorTest, TheOpenSoundPlaysOncePerGroupOfDoors)
{
    GizmoSecurityDoor* a = Add(0);
    GizmoSecurityDoor* b = Add(1);
    // Update runs once with no time passing, just to clear the marks; the two calls of PostUpdate
    // below then see the same marks.
    manager_->Update(World(), 0.0f);
    a->doorFlags |= kSecDoorCharacterHere;
    b->doorFlags |= kSecDoorCharacterHere;
    manager_->PostUpdate(World(), 1.0f / 60.0f);
    manager_->PostUpdate(World(), 1.0f / 60.0f);
    EXPECT_EQ(a->state, kSecHatchOpening);
    EXPECT_EQ(b->state, kSecHatchOpening);
    // Both doors open in the same frame with the same sample, and a second frame does not start it
    // again.
    EXPECT_EQ(Sounds(), 1);
}

// The saved bits are ordered by property first and by door second: item 2 holds the granted bits
// and item 1 the visible ones, with door a at bit 0 and door b at bit 1.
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

    // Both doors are put into the opposite condition first, so the checks after loading can only
    // pass if the load restored them.
    a->doorFlags = 0;
    b->SetFlag(kGizmoVisible, 1);
    manager_->LoadProgress(World(), p);
    for (auto& t : types_) { // the level values of the test's types
        t.hatchLength = 10.0f;
        t.hatchRate = t.doorRate = 1.0f;
        t.doorLength = 20.0f;
    }
    // A granted door does not come back finished. It resumes at the closing hatch and still has to
    // open its doors, so output 2 is set at once and output 0 only at the end.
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
    // The caller owns what CreateProgress returns.
    delete p;

    GizmoProgress* defaults = manager_->CreateProgress(World());
    // All granted bits are set beforehand, to show that the defaults really clear them and do not
    // just find them at zero.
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
    // In this state the part time counts down in seconds: 1.0 at steps of 1/60 gives about 60
    // frames, and the tolerance of one allows for rounding.
    d->partTime = 1.0f;
    EXPECT_EQ(d->GetOutput(1, 0), 1u);
    EXPECT_STREQ(d->GetOutputName(1), "Failed Entry");
    EXPECT_EQ(d->GetOutputName(3), nullptr);
    int frames = 0;
    // The upper limit of 200 lets the test fail instead of hanging if the door stays in its state.
    while (d->state == kSecEntryFailed && frames < 200) {
        Frame(d, false);
        ++frames;
    }
    EXPECT_NEAR(frames, 60, 1);
    EXPECT_EQ(d->GetOutput(1, 0), 0u);
}

// The door is still closed when the granted bit is set by hand; with this flag one frame takes it
// to the end, with no hatch or door movement in between.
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
    // The bit number is the type index: 1 << 3 is 8 and opens type 3, while type 2 would need the
    // bit with the value 4.
    c.accessMask = 1u << 3;
    EXPECT_TRUE(SecurityDoor_HasAccess(c, three));
    EXPECT_FALSE(SecurityDoor_HasAccess(c, two));
    EXPECT_TRUE(SecurityDoor_HasAccess(c, open)) << "a type without check_access lets anyone in";
    SecurityDoorAccessView all;
    all.allAccess = true;
    EXPECT_TRUE(SecurityDoor_HasAccess(all, two));
    SecurityDoorAccessView alt;
    // The second mask needs its own switch; its bit 2 then opens type 2 although the first mask
    // was not filled in.
    alt.hasAlt = true;
    alt.altAccessMask = 1u << 2;
    EXPECT_TRUE(SecurityDoor_HasAccess(alt, two));
}

// The character's side, with the game's ids and a character whose definition
// has every animation; its refusal is its own shrug.
class SecurityDoorUseTest : public SecurityDoorTest {
protected:
    static constexpr int16_t kShrug = 7;
    static constexpr int32_t kShrugAnim = 55;
    void SetUp() override
    {
        SecurityDoorTest::SetUp();
        static const char* const* const kNames = gizmo_test::NumberedActionNames(60);
        CharAnim_SetActionNameTables(kNames, 60, nullptr);
        // Numbering starts at 1, so action 0 has no animation; 1 to 59 all count as loaded, which
        // covers the ids 30, 33, 40, 41, 50 and 55 used here.
        for (int32_t a = 1; a < 60; ++a)
            anims_.Add({.action = a, .entryFrame = 0, .exitFrame = 10, .fps = 30, .blendIn = 0.1f, .blendOut = 0.1f,
                        .cycle = 0})
                ->loaded = 1;
        record_.definition = &anims_.definition;
        character_.record = &record_;
        // The character starts with no action, so a shrug found later must come from the refusal
        // under test.
        character_.typeBlock.action.id = -1;
        // The view leads to the character, its record and its definition in turn, all of them
        // members of the fixture, so the links hold for the whole test.
        c_.character = &character_;
        savedSocial_ = gSocialActions;
        gSocialActions.shrug = kShrug;
        gSocialActions.animShrug = kShrugAnim;
        savedIds_ = gSecurityDoorIds;
        savedRedbrick_ = redbrickTypeIndex;
        savedCarried_ = redbrickCarriedObject;
        // The ids are cleared first so that nothing left from elsewhere can take part; the tests
        // add just those they need.
        gSecurityDoorIds = {};
        gSecurityDoorIds.actionSecurity = 88;
        gSecurityDoorIds.animSecurity = 40;
        gSecurityDoorIds.animIdle = 41;
        redbrickTypeIndex = -1;
        redbrickCarriedObject = nullptr;
        for (SecurityDoorType& t : types_) {
            // No guard is set up here, and without this flag the choice of entry animations would
            // fail for lack of a guard animation.
            t.flags = kSecurityNoGuard;
            t.entryAnimation = 30;
            t.failureAnimation = -1;
        }
        c_.hasPlayerSlot = true;
        c_.playerControlled = true;
        c_.actionAllowsUse = true;
        // With 0.3 the prompt reaches to 0.55 and the marking to 1.05; the distances in the tests
        // are picked around these two limits.
        c_.hangDistance = 0.3f;
    }
    void TearDown() override
    {
        // The ids and letter state go back before the base fixture takes down the doors and the
        // table.
        gSecurityDoorIds = savedIds_;
        redbrickTypeIndex = savedRedbrick_;
        redbrickCarriedObject = savedCarried_;
        gSocialActions = savedSocial_;
        CharAnim_SetActionNameTables(nullptr, 0, nullptr);
        SecurityDoorTest::TearDown();
    }
    // The character stands `away` units in front of the door's stand point.
    void Place(GizmoSecurityDoor* d, float away)
    {
        // Both points move together: the search for a door uses the search point, the walk towards
        // it the position.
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
        // The state is tested before a frame is run, so a door already in the wanted state costs
        // no frame.
        for (int i = 0; i < limit && d->state != state; ++i)
            CharacterFrame();
        return d->state == state;
    }
    // The character shrugged: the door turned it away.
    bool Shrugged() const { return character_.typeBlock.action.id == kShrug; }
    charsys::test::CharWorld anims_;
    CharRecord record_;
    CharacterInstance character_;
    SocialActionIds savedSocial_;
    SecurityDoorIds savedIds_;
    int32_t savedRedbrick_ = -1;
    void* savedCarried_ = nullptr;
    SecurityDoorCharacter c_;
};

TEST_F(SecurityDoorUseTest, NearnessOpensTheHatchAndOnlyACloserPlayerIsPrompted)
{
    GizmoSecurityDoor* d = Add(0);
    // At 0.8 the character is inside the marking ring of 1.05 but outside the prompt ring of 0.55;
    // 0.5 below is inside both, and 1.1 is outside both.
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
    // PostUpdate is left out here so that the mark can be checked just as the character's side
    // left it.
    manager_->Update(World(), 0.0f);
    Character_UpdateSecurityDoor(World(), manager_, &c_, 0.0f);
    EXPECT_FALSE(d->doorFlags & kSecDoorCharacterHere) << "beyond r + 0.75 nothing is marked";
}

TEST_F(SecurityDoorUseTest, TwoDoorsAtEqualDistanceGiveTheFirstInListOrder)
{
    GizmoSecurityDoor* a = Add(0);
    GizmoSecurityDoor* b = Add(1);
    // Neither door was moved, so the two stand points are the same; the search replaces its best
    // only for a smaller distance and keeps the first.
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
        // The second pass needs a character free of the first door, so its action and object are
        // cleared while the access and the other settings stay.
        c_ = [&] { SecurityDoorCharacter k = c_; k.action = -1; k.actionObject = nullptr; return k; }();
        GizmoSecurityDoor* d = Add(type);
        // The doors stand 100 units apart, at 300 and 200, so only the one under test can be in
        // reach.
        d->position[0] = 100.0f * type;
        d->Reset(World());
        Place(d, 0.1f);
        ASSERT_TRUE(RunTo(d, kSecHatchOpen));
        // The approach's animation ends at the open hatch; the character then presses use.
        c_.animPlayingActionAnim = true;
        for (int i = 0; i < 200 && c_.action == 88; ++i)
            CharacterFrame();
        ASSERT_EQ(c_.action, -1);
        character_.typeBlock.action.id = -1;
        // The button is held for a single frame, so what follows comes from one request and not
        // from repeated ones.
        c_.padButtons = gSecurityDoorIds.useButton;
        CharacterFrame();
        c_.padButtons = 0;
        if (type == 3) {
            EXPECT_EQ(d->GetOutput(2, 0), 1u);
            EXPECT_EQ(c_.action, 88);
            EXPECT_EQ(c_.actionObject, d);
            EXPECT_TRUE(RunTo(d, kSecFinished));
            EXPECT_EQ(d->GetOutput(0, 0), 1u);
            // The action ends one frame after the door finishes, when the character's update next
            // looks at the door's state.
            CharacterFrame();
            EXPECT_EQ(c_.action, -1) << "the finished door ends the character's action";
            EXPECT_EQ(d->user, nullptr);
        } else {
            EXPECT_TRUE(Shrugged()) << "no access and no failure animation: refused";
            // A plain refusal leaves the door as it was: the hatch stays open and nothing is
            // granted.
            EXPECT_EQ(d->state, kSecHatchOpen);
            EXPECT_EQ(d->GetOutput(2, 0), 0u);
        }
        // An inactive door is left out of the search, so this one cannot be chosen during the next
        // pass.
        d->SetFlag(kGizmoActive, 0);
    }
}

TEST_F(SecurityDoorUseTest, AFailureWithItsAnimationHoldsTheUserOnlyWhileInTheAction)
{
    types_[1].flags |= kSecurityCheckAccess;
    types_[1].failureAnimation = 33;
    GizmoSecurityDoor* d = Add(1);
    // The door is put straight into the open state with its full hatch time, the point at which a
    // request is decided.
    d->state = kSecHatchOpen;
    d->partTime = types_[1].hatchLength;
    SecurityDoor_TryEnter(&c_, d);
    EXPECT_EQ(d->state, kSecEntryFailed);
    EXPECT_EQ(d->user, &c_);
    EXPECT_EQ(c_.action, 88);
    EXPECT_EQ(c_.actionAnim, 33);
    // Without the turn flag the character takes the door's own heading, not the opposite one.
    EXPECT_EQ(c_.facing, d->angleY);
    manager_->PostUpdate(World(), 1.0f / 60.0f);
    EXPECT_EQ(d->state, kSecEntryFailed);
    // Leaving the action is what frees the door: one frame earlier, with the action still on, it
    // stayed in the failed state and kept its user.
    c_.action = -1;
    manager_->PostUpdate(World(), 1.0f / 60.0f);
    EXPECT_EQ(d->state, kSecHatchOpen);
    EXPECT_EQ(d->user, nullptr);
}

// With the extra phase a failure goes on to a second animation before the door closes, in place of
// going back to the open hatch.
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
    // The action time is still zero, so a length of zero makes the animation count as over at the
    // next door update.
    c_.actionAnimLength = 0.0f; // its action's animation ended
    manager_->PostUpdate(World(), 1.0f / 60.0f);
    EXPECT_EQ(d->state, kSecSecondPhase);
    EXPECT_EQ(c_.actionAnim, 50);
    // The two bits work as one small field that holds 0x20000 during the second phase and must be
    // back at zero once the door has closed.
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
    // The button is pressed at a closed door, which starts the approach animation and claims the
    // door but opens nothing yet.
    c_.padButtons = gSecurityDoorIds.useButton;
    CharacterFrame();
    c_.padButtons = 0;
    EXPECT_EQ(d->state, kSecClosed) << "a knocking type waits for the knock";
    ASSERT_EQ(c_.action, 88);
    // The action's time only runs while its animation plays, so without this the knock would not
    // end and the hatch would stay shut.
    c_.animPlayingActionAnim = true;
    c_.statusBit0 = true;
    ASSERT_TRUE(RunTo(d, kSecEntryGranted, 200)) << "the knock ends, the hatch opens, entry is asked at once";
    EXPECT_EQ(c_.actionAnim, gSecurityDoorIds.animIdle) << "a knocking type's granted animation is idle";
}

TEST_F(SecurityDoorUseTest, ALetterDeliveryWithEverythingCollectedOpensTheLetterMenuAndOwesStuds)
{
    // The letter menu, registered as the front end does.
    const auto savedMenus = std::make_unique<MenuSystem>(gMenuSystem);
    const MenuRegistration letterMenu[] = {{18, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0}};
    Menu_RegisterGameMenus(letterMenu, 1, 0, 0, 0);
    Menu_ResetStack();
    types_[2].flags |= kSecurityRedbrick;
    redbrickTypeIndex = 2;
    GizmoSecurityDoor* plain = Add(0);
    GizmoSecurityDoor* letter = Add(2);
    letter->position[0] = 5.0f;
    letter->Reset(World());
    GizItem item; // the carried letter, still in its carrier's hands
    item.flags |= kGizmoActive | kGizmoVisible;
    item.status = kGizItemInPlug | kGizItemBeingPickedUp | kGizItemLoaded;
    // The right to use ordinary doors is tested first and would win, so it must be off for the
    // letter-only search to apply.
    c_.actionAllowsUse = false;
    c_.carriesLetter = true;
    c_.actionSubState = 1;
    c_.actionObject = &item;
    Place(plain, 0.1f);
    // The letter door is 5 units off, far beyond the reach of 0.55, and the plain door beside the
    // character does not count.
    EXPECT_FALSE(SecurityDoor_LetterDoorInReach(manager_, &c_));
    manager_->Update(World(), 0.0f);
    Character_UpdateSecurityDoor(World(), manager_, &c_, 0.0f);
    EXPECT_FALSE(plain->doorFlags & kSecDoorCharacterHere) << "carrying the letter, only the letter door is sought";
    Place(letter, 0.1f);
    EXPECT_TRUE(SecurityDoor_LetterDoorInReach(manager_, &c_));
    // Opening the letter door by hand skips the hatch movement, so the single frame with the
    // button pressed already delivers the letter.
    letter->state = kSecHatchOpen;
    letter->partTime = types_[2].hatchLength;
    c_.padButtons = gSecurityDoorIds.useButton;
    CharacterFrame();
    EXPECT_EQ(redbrickCarriedObject, &item);
    EXPECT_FALSE(item.flags & (kGizmoVisible | kGizmoActive)) << "the letter leaves the level";
    EXPECT_EQ(item.status, kGizItemLoaded) << "and its carrier's hands";
    // The mask 0xC covers the due and the given bit together, so this also checks that the reward
    // is not yet marked as paid.
    EXPECT_EQ(letter->doorFlags & 0xC, kSecDoorRewardDue) << "nothing left to collect: studs are due";
    c_.padButtons = 0;
    c_.carriesLetter = false;
    letter->engineObjects[0] = 7; // with its frame special the letter door opens the menu
    // Only the door's side runs here; the delivered door has to reach its end without help from
    // the character's update.
    for (int i = 0; i < 400 && letter->state != kSecFinished; ++i)
        manager_->PostUpdate(World(), 1.0f / 60.0f);
    EXPECT_EQ(letter->state, kSecFinished);
    EXPECT_EQ(Menu_GetCurrentId(), 18) << "the letter menu opens";
    EXPECT_EQ(Menu_Depth(), 1);
    EXPECT_EQ(letter->doorFlags & 0xC, kSecDoorRewardDue) << "no reward value set: nothing thrown";
    redbrickCarriedObject = nullptr;
    gMenuSystem = *savedMenus;
}

TEST_F(SecurityDoorUseTest, MovementReleaseFadeAndThePromptsCloseness)
{
    GizmoSecurityDoor* d = Add(0);
    c_.position[0] = d->standPoint[0] - 1.0f;
    // Without a door as the action's object there is nowhere to go, so the call reports false.
    EXPECT_FALSE(SecurityAction_Move(&c_));
    c_.actionObject = d;
    EXPECT_TRUE(SecurityAction_Move(&c_));
    EXPECT_FLOAT_EQ(c_.moveVelocity[0], 5.0f);

    float at[3] = {d->standPoint[0], d->standPoint[1], d->standPoint[2]};
    EXPECT_FLOAT_EQ(SecurityDoor_PromptCloseness(d, at), 1.0f);
    // Two units away is a squared distance of 4, just outside the range, so the value is 0; one
    // unit gives 1 - 1 / 4 = 0.75.
    at[2] += 2.0f;
    EXPECT_FLOAT_EQ(SecurityDoor_PromptCloseness(d, at), 0.0f);
    at[2] -= 1.0f;
    EXPECT_FLOAT_EQ(SecurityDoor_PromptCloseness(d, at), 0.75f);

    c_.action = 88;
    d->user = &c_;
    d->state = kSecEntryGranted;
    d->doorFlags |= kSecDoorGranted;
    // A release undoes the grant at once: the door is closed in the same call, with no closing
    // movement and no output left.
    Character_ReleaseSecurityDoor(&c_);
    EXPECT_EQ(d->state, kSecClosed);
    EXPECT_EQ(d->user, nullptr);
    EXPECT_EQ(d->GetOutput(2, 0), 0u);

    // The screen's fade, uncovered before the door finishes.
    ScreenFade_RegisterKinds(&gScreenFadeTable);
    ScreenFade_StartKind(0, 2, 0.0f);
    types_[1].flags |= kSecurityFadeAtEnd;
    GizmoSecurityDoor* f = Add(1);
    f->doorFlags |= kSecDoorGranted;
    // Starting with the doors already opening leaves just the last steps to run: opening, fade,
    // finished.
    f->state = kSecDoorsOpening;
    for (int i = 0; i < 100 && f->state == kSecDoorsOpening; ++i)
        manager_->PostUpdate(World(), 1.0f / 60.0f);
    // The fade is a state of its own that lasts one frame here; the screen's fade is still the old
    // one and changes in the next update.
    EXPECT_EQ(f->state, kSecFadeOut);
    EXPECT_EQ(ScreenFade_GetDirection(&gScreenFadeTable), 2);
    manager_->PostUpdate(World(), 1.0f / 60.0f);
    EXPECT_EQ(f->state, kSecFinished);
    EXPECT_EQ(ScreenFade_GetState(&gScreenFadeTable), 0) << "the plain fade";
    EXPECT_EQ(ScreenFade_GetDirection(&gScreenFadeTable), 1) << "covering";
    EXPECT_FLOAT_EQ(ScreenFade_CurrentLevel(), 1.0f) << "fully covered at once";
    ScreenFade_ClearCurrent();
}

// The level being loaded lists the samples its doors play, found by name in
// the sound thing's sample table; only the "Enemy" type adds the knock.
TEST_F(SecurityDoorTest, OnlyTheEnemyTypeAddsTheKnockToTheLevelsSounds)
{
    // Both names use the same sound file, so the lists must be compared by sample index.
    Load("BasePath sfx\\\n"
         "Sample name hatch_open fname hit.wav\n"
         "Sample name knock_panel_single fname hit.wav\n");
    const int32_t hatch = Index("hatch_open");
    const int32_t knock = Index("knock_panel_single");
    ASSERT_GE(hatch, 0);
    ASSERT_GE(knock, 0);
    WorldInfo* const savedLoading = gLoadingWorld;
    gLoadingWorld = World();
    auto listed = [&] {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < kLevelSfxEntries; ++i)
            if (world_.levelSfx.entries[i].sample != kLevelSfxFree)
                out.push_back(world_.levelSfx.entries[i].sample);
        // Sorted, because the test is about which samples are listed and not about their order.
        std::sort(out.begin(), out.end());
        return out;
    };
    std::snprintf(types_[1].name, sizeof types_[1].name, "Enemy");
    std::snprintf(types_[0].openSoundName, sizeof types_[0].openSoundName, "hatch_open");
    Add(0);
    manager_->PreloadSounds(World(), 0, 0, 0);
    // A type called "Enemy" is in the table, but no door of it has been placed, so the knock must
    // not be listed.
    EXPECT_EQ(listed(), std::vector<int32_t>{hatch});
    EXPECT_EQ(securityDoorKnockSound, knock);
    EXPECT_EQ(types_[0].openSound, hatch);
    EXPECT_EQ(types_[1].openSound, -1) << "no name: no sound";
    Add(1);
    // Emptied before each new preload, or the entries of the one before would still be counted.
    LevelSfxList_Clear(&world_.levelSfx);
    manager_->PreloadSounds(World(), 0, 0, 0);
    EXPECT_EQ(listed(), (std::vector<int32_t>{std::min(hatch, knock), std::max(hatch, knock)}));
    std::snprintf(types_[1].name, sizeof types_[1].name, "enemy");
    LevelSfxList_Clear(&world_.levelSfx);
    manager_->PreloadSounds(World(), 0, 0, 0);
    EXPECT_EQ(listed(), std::vector<int32_t>{hatch}) << "the name is compared with its case";
    // The knock's index belongs to this test's sample table and would mean nothing to later tests.
    securityDoorKnockSound = -1;
    gLoadingWorld = savedLoading;
}

TEST(SecurityDoorRegister, TheDescriptorNamesTheTypeAndKeepsItsIndex)
{
    GizmoTypeDescriptor descriptor{};
    // The type id is a global that registering overwrites, so it is kept and put back.
    const int32_t saved = GizmoSecurityDoor_TypeId;
    SecurityDoor_Register(7, &descriptor);
    EXPECT_EQ(GizmoSecurityDoor_TypeId, 7);
    EXPECT_EQ(descriptor.hooks.flags, 0x1C0u);
    EXPECT_EQ(descriptor.hooks.resetProgress, GizmoSecurityDoor_SetProgressDefaults);
    GizmoSecurityDoor_TypeId = saved;
}

} // namespace

namespace {

// A granted door with its reward due throws the reward value's studs out of
// the doorway as flying pickups of the level, once.
class SecurityDoorRewardTest : public pickup_test::PickupFixture {
protected:
    void SetUp() override
    {
        PickupFixture::SetUp();
        savedTable_ = securityDoorTypes;
        savedIds_ = gSecurityDoorIds;
        std::memset(&type_, 0, sizeof type_);
        // All parts and sounds are absent and the lengths below are 1, so only the reward can have
        // a visible effect.
        type_.frame = type_.leftDoor = type_.rightDoor = type_.mobj = type_.leftHatch = type_.rightHatch = -1;
        type_.hatchLength = type_.hatchRate = type_.doorLength = type_.doorRate = type_.standDistance = 1.0f;
        type_.openSound = type_.closeSound = -1;
        securityDoorTypes = {&type_, 1};
        doors_ = static_cast<GizmoSecurityDoorManager*>(GizmoSecurityDoorManager_Create(nullptr));
    }
    void TearDown() override
    {
        // The doors are deleted while the table still points at the fixture's type.
        delete doors_;
        securityDoorTypes = savedTable_;
        gSecurityDoorIds = savedIds_;
        PickupFixture::TearDown();
    }
    // The live flying parts and whether each rises away from the door.
    std::vector<const EffectPart*> Flying() const
    {
        std::vector<const EffectPart*> out;
        for (int32_t i = 0; i < effectParts.count; ++i)
            if (effectParts.parts[i].flags & PART_STATE_LIVE)
                out.push_back(&effectParts.parts[i]);
        return out;
    }

    SecurityDoorType type_;
    GizmoSecurityDoorManager* doors_ = nullptr;
    SecurityDoorTypeTable savedTable_;
    SecurityDoorIds savedIds_;
};

TEST_F(SecurityDoorRewardTest, TheRewardStudsFlyOutOfTheDoorOnce)
{
    gSecurityDoorIds.rewardValue = 20;
    auto* d = static_cast<GizmoSecurityDoor*>(doors_->NewGizmo(&world, nullptr, 0));
    d->typeIndex = 0;
    d->position[1] = 2.0f;
    d->Reset(&world);
    doors_->gizmos.Append(d);
    // The state a successful letter delivery leaves behind is set by hand, so no character is
    // needed.
    d->state = kSecEntryGranted;
    d->doorFlags |= kSecDoorGranted | kSecDoorRewardDue;
    ASSERT_TRUE(Flying().empty());
    doors_->PostUpdate(&world, 1.0f / 60.0f);
    // The due bit stays after the payment; it is the given bit beside it that stops a second one.
    EXPECT_EQ(d->doorFlags & 0xC, kSecDoorRewardDue | kSecDoorRewardGiven);
    const std::vector<const EffectPart*> studs = Flying();
    ASSERT_FALSE(studs.empty()) << "the reward's studs fly";
    for (const EffectPart* p : studs) {
        // The door stands at a height of 2, so the studs start 0.21 above it.
        EXPECT_NEAR(p->position[1], 2.21f, 1e-4f) << "from just above the door's foot";
        EXPECT_GT(p->velocity[1], 0.0f) << "thrown up";
    }
    const size_t thrown = studs.size();
    for (int i = 0; i < 5; ++i)
        doors_->PostUpdate(&world, 1.0f / 60.0f);
    // Not an exact match, because studs may end their flight during these frames; only an increase
    // would mean a second payment.
    EXPECT_LE(Flying().size(), thrown) << "no second reward";

    // Without a reward value nothing is thrown and the reward stays owed.
    Parts_Reset();
    gSecurityDoorIds.rewardValue = 0;
    d->state = kSecEntryGranted;
    // The given bit is cleared too, so the missing reward value is the only thing left that can
    // prevent the throw.
    d->doorFlags = (d->doorFlags | kSecDoorGranted | kSecDoorRewardDue) & ~kSecDoorRewardGiven;
    doors_->PostUpdate(&world, 1.0f / 60.0f);
    EXPECT_TRUE(Flying().empty());
    EXPECT_EQ(d->doorFlags & 0xC, kSecDoorRewardDue);
}

} // namespace
