#include "game/app/DovanConfig.h"
#include "game/spells/TargetRules.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/Bolts.h"
#include "game/characters/BoltFiring.h"
#include "game/actions/BoltTypes.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/spells/SpellChoice.h"
#include "game/actions/Targets.h"

#include "game/actions/AimingTestSupport_test.h"
#include "game/spells/IdentityViewTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

TEST(TargetRules, ScreenEdgeIsInside)
{
    struct Case {
        float x, y;
        bool on;
    };
    const Case cases[] = {{1.2f, 0.0f, true}, {-1.2f, 1.2f, true}, {1.21f, 0.0f, false}, {0.0f, -1.21f, false}};
    for (const Case& c : cases) {
        const float p[2] = {c.x, c.y};
        EXPECT_EQ(Target_ProjectedOnScreen(p), c.on) << c.x << " " << c.y;
    }
    IdentityView view;
    const float at[3] = {1.2f, 0.5f, 0.0f};
    const float past[3] = {1.21f, 0.5f, 0.0f};
    EXPECT_EQ(Target_IsOnScreen(nullptr, at), 1);
    EXPECT_EQ(Target_IsOnScreen(nullptr, past), 0);
    view.Remove(); // no view
    EXPECT_EQ(Target_IsOnScreen(nullptr, at), 0);
}

TEST(TargetRules, LockOnStopsAtTwoAndAHalf)
{
    CharacterInstance caster, candidate;
    candidate.position[0] = 2.5f; // squared distance exactly 6.25
    EXPECT_EQ(Target_CanLockOn(&caster, &candidate), 0);
    candidate.position[0] = 2.49f;
    EXPECT_EQ(Target_CanLockOn(&caster, &candidate), 1);
    // A ghost is never locked on, however near.
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    candidate.entry = &entry;
    params.attributeP |= 0x80;
    EXPECT_EQ(Target_CanLockOn(&caster, &candidate), 0);
    candidate.entry = nullptr;
}

TEST(TargetRules, ConeDefaultsAndAimWindow)
{
    const ConeRanges r = Target_DefaultConeRanges(0x1555);
    EXPECT_FLOAT_EQ(r.nearRange, 6.25f);
    EXPECT_FLOAT_EQ(r.farRange, 100.0f);
    EXPECT_EQ(r.angles[0], 0x1555);
    EXPECT_EQ(r.angles[1], 0x2000);
    EXPECT_EQ(r.angles[2], 0x1555);
    EXPECT_FALSE(Target_AimQualifies(0.1f, 0.0f));
    EXPECT_FALSE(Target_AimQualifies(-0.1f, 0.0f));
    EXPECT_TRUE(Target_AimQualifies(0.099f, 0.199f));
    EXPECT_FALSE(Target_AimQualifies(0.0f, 0.2f));
}

// The pointer aim over a screen that is the world's x and y (the view projects by the identity),
// aim at 0. The scene's characters are the pool's, each in use.
struct PickScene {
    std::vector<CharacterInstance> characters = std::vector<CharacterInstance>(3);
    CharacterParams params;
    CharListEntry entry;
};

class TargetPick : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gPickServices;
        for (CharacterInstance& c : scene_.characters) {
            c.centre[0] = 5.0f; // off the aim window unless moved
            c.stateFlags = kCharInUse;
        }
        savedPool_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        gCharacterInstances = scene_.characters.data();
        gCharacterCount = int32_t(scene_.characters.size());
        // The pointer device's aim: the middle of the screen.
        gPickServices.aimPoint = [](const CharacterInstance*, float out[2]) {
            out[0] = out[1] = 0.0f;
            return 1;
        };
        // The caster's spell abilities are its record's mask.
        scene_.entry.params = &scene_.params;
        Caster().entry = &scene_.entry;
    }
    void TearDown() override
    {
        gPickServices = saved_;
        gCharacterInstances = savedPool_;
        gCharacterCount = savedCount_;
    }
    CharacterInstance* savedPool_ = nullptr;
    int32_t savedCount_ = 0;
    CharacterInstance& Caster() { return scene_.characters[0]; }
    // A live, visible character at (x, y) on the screen: the character pass takes it.
    static void Live(CharacterInstance& c, float x = 0.0f, float y = 0.0f)
    {
        c.stateFlags = 3u;
        c.visible = 1;
        c.centre[0] = x;
        c.centre[1] = y;
    }
    PickServices saved_;
    PickScene scene_;
    int world_ = 0;
    IdentityView view_;
    // The level's collision, empty unless a test adds a wall: the sight rays are real.
    SightWalls walls_;
};

TEST_F(TargetPick, TheWindowIsOpenBelowATenthAcross)
{
    TargetRecord out;
    EXPECT_EQ(Target_PickOnScreen(nullptr, &Caster(), nullptr, &out), 0);
    Live(scene_.characters[1], 0.1f, 0.0f);
    Live(scene_.characters[2], 0.0f, 0.2f);
    EXPECT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 0);
    EXPECT_EQ(out.word, 1u); // cleared to no target
    scene_.characters[2].centre[0] = 0.099f;
    scene_.characters[2].centre[1] = 0.0f;
    EXPECT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 1);
    EXPECT_EQ(out.object, &scene_.characters[2]);
    EXPECT_EQ(out.word & kTargetKindMask, 2u);
    EXPECT_FLOAT_EQ(out.position[0], 0.099f);
    // Without an aim point nothing is picked.
    gPickServices.aimPoint = nullptr;
    EXPECT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 0);
}

TEST_F(TargetPick, TheNearestToTheAimWinsAndNeverTheCaster)
{
    Live(scene_.characters[1], 0.05f);
    Live(scene_.characters[2], 0.0f, 0.01f);
    TargetRecord out;
    ASSERT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 1);
    EXPECT_EQ(out.object, &scene_.characters[2]);
    EXPECT_EQ(out.bolt, kBoltAutomatic);
    EXPECT_EQ(out.value, -1);
    scene_.characters[1].centre[0] = 0.001f;
    ASSERT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 1);
    EXPECT_EQ(out.object, &scene_.characters[1]);
    // The caster is never its own target, however near the aim.
    Caster().centre[0] = 0.0f;
    ASSERT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 1);
    EXPECT_EQ(out.object, &scene_.characters[1]);
}

TEST_F(TargetPick, AWinnerFartherThanTwentyFromTheEyeIsRejected)
{
    CharacterInstance& t = scene_.characters[1];
    Live(t);
    t.centre[2] = 20.5f;
    Caster().centre[0] = 1.0f; // off the window itself
    TargetRecord out;
    EXPECT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 0);
    EXPECT_EQ(out.word >> kTargetViewShift & 3, 2u);
    t.centre[2] = 19.5f;
    EXPECT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 1);
    EXPECT_EQ(out.word >> kTargetViewShift & 3, 0u);
}

// The game's own view classes: the sight ray from the eye, then from the camera the caster is
// seen through, both meeting a wall of the level's collision.
TEST_F(TargetPick, TheDefaultClassesASightRayFromTheEyeThenFromTheCamera)
{
    GameCamera* const savedCamera = gGameCamDefault;
    CharacterInstance& seen = scene_.characters[1];
    Live(seen);
    seen.centre[0] = 0.0f;
    seen.centre[2] = 4.0f;
    seen.scaledRadius = 0.5f;
    Caster().centre[0] = 1.0f; // off the window itself
    TargetRecord out;
    SightWalls& walls = walls_;
    ASSERT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 1) << "nothing blocks";
    EXPECT_EQ(out.object, &seen);
    EXPECT_EQ(out.word & (kTargetFromCamera | 3u << kTargetViewShift), 0u);
    // A wall up to a height of 10 just in front of the caster.
    walls.Add(0.5f, 0.0f, 1.0f, 3.0f, 10.0f, 0.1f);
    // Blocked from the eye, without a camera: nothing.
    gGameCamDefault = nullptr;
    EXPECT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 0);
    // A camera high above the wall sees it.
    GameCamera camera{};
    camera.eye[1] = 60.0f;
    gGameCamDefault = &camera;
    ASSERT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 1);
    EXPECT_NE(out.word & kTargetFromCamera, 0u);
    // A camera lower than the wall's top does not.
    camera.eye[1] = 5.0f;
    EXPECT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 0);
    gGameCamDefault = savedCamera;
}

TEST_F(TargetPick, TheDefaultCharacterPassTakesVisibleLiveTeamMatesAndLessonTargetsInModeTwo)
{
    CharacterInstance& t = scene_.characters[1];
    t.centre[0] = 0.0f;
    t.playerIndex = -1;
    TargetRecord out;
    EXPECT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 0); // not alive
    t.stateFlags = 3;
    EXPECT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 0); // not visible
    t.visible = 1;
    ASSERT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 1);
    EXPECT_EQ(out.object, &t);
    EXPECT_EQ(out.bolt, kBoltAutomatic);
    // Another team: only a non-player without a side passes.
    t.sideFlags = 0x100;
    EXPECT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 1);
    t.sideFlags = 0x101;
    EXPECT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 0);
    t.sideFlags = 0;
    // In spell mode 2 a winner the caster may lock on is a levitation-lesson target.
    Caster().spellMode = 2;
    ASSERT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 1);
    EXPECT_EQ(out.bolt, kBoltLesson);
    t.position[0] = 3.0f; // too far to lock on
    ASSERT_EQ(Target_PickOnScreen(&world_, &Caster(), nullptr, &out), 1);
    EXPECT_EQ(out.bolt, kBoltAutomatic);
    Caster().spellMode = 0;
}

} // namespace

namespace {


class ConeSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gTargetServices;
        savedSpell_ = gSpellServices;
        gSpellServices = SpellServices{}; // no bolt types: the defaults
        gTargetServices = TargetServices{};
        // The search runs over the pool's characters in use.
        savedPool_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        gCharacterInstances = pool_;
        gCharacterCount = 3;
        caster_.playerIndex = 0;
        a_.playerIndex = b_.playerIndex = -1;
        a_.visible = b_.visible = 1;
        a_.stateFlags = b_.stateFlags = 3u; // in use and alive
    }
    void TearDown() override
    {
        gTargetServices = saved_;
        gSpellServices = savedSpell_;
        gCharacterInstances = savedPool_;
        gCharacterCount = savedCount_;
    }
    // A point at distance d, deg degrees off the +z facing.
    static void Place(CharacterInstance& c, float d, float deg)
    {
        const float r = deg * 3.14159265f / 180.0f;
        c.position[0] = d * std::sin(r);
        c.position[2] = d * std::cos(r);
    }
    CharacterInstance* Find(int32_t useFacing = 1)
    {
        const float origin[3] = {}, dir[3] = {0.0f, 0.0f, 1.0f};
        return Target_FindInCone(&caster_, origin, dir, 50.0f, 40.0f, 0.0f, useFacing, 1, 7, 0x0800, 0, 0, 0);
    }
    TargetServices saved_;
    SpellServices savedSpell_;
    CharacterInstance* savedPool_ = nullptr;
    int32_t savedCount_ = 0;
    CharacterInstance pool_[3];
    CharacterInstance& caster_ = pool_[0];
    CharacterInstance& a_ = pool_[1];
    CharacterInstance& b_ = pool_[2];
};

TEST_F(ConeSearch, WithoutABoltTypeTheDefaultRangesPickTheAngle)
{
    b_.visible = 0;
    Place(a_, 2.0f, 30.0f); // inside 6.25 (squared): the narrow cone angle
    EXPECT_EQ(Find(), nullptr);
    EXPECT_EQ(Find(0), &a_); // without facing the near band takes the second angle
    Place(a_, 5.0f, 30.0f); // up to 100: the 45-degree angle
    EXPECT_EQ(Find(), &a_);
    Place(a_, 11.0f, 35.0f); // beyond 100: the 30-degree angle
    EXPECT_EQ(Find(), nullptr);
    Place(a_, 11.0f, 25.0f);
    EXPECT_EQ(Find(), &a_);
    gTargetServices.frozen = 1;
    EXPECT_EQ(Find(), nullptr);
}

TEST_F(ConeSearch, NearestOfTheCastersSideAndNeverAnotherPlayer)
{
    Place(a_, 6.0f, 0.0f);
    Place(b_, 4.0f, 0.0f);
    EXPECT_EQ(Find(), &b_);
    b_.sideFlags = 0x1; // another side
    EXPECT_EQ(Find(), &a_);
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    b_.entry = &entry;
    params.traits |= kTypeAlwaysTargetable; // aimed at by every side
    EXPECT_EQ(Find(), &b_);
    b_.playerIndex = 1; // a player caster never targets a player
    EXPECT_EQ(Find(), &a_);
    b_.playerIndex = -1;
    b_.visible = 0;
    EXPECT_EQ(Find(), &a_);
    // A wraith answers spell mode 6 only.
    gSpellServices.wraithTypes[1] = 51;
    a_.typeId = b_.typeId = 51;
    EXPECT_EQ(Find(), nullptr);
    caster_.spellMode = 6;
    EXPECT_EQ(Find(), &a_);
    b_.entry = nullptr;
}

} // namespace

namespace {

class TargetLists : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gDovanMagic.masterSwitches[2];
        c_.targetList = &list_;
        list_.entries = entries_;
        list_.capacity = 3;
        gDovanMagic.masterSwitches[2] = 1; // the targeting switch
    }
    void TearDown() override
    {
        gDovanMagic.masterSwitches[2] = saved_;
    }
    TargetRecord Record(int id, uint32_t kind, uint8_t bolt = 0)
    {
        TargetRecord r;
        r.object = &objects_[id];
        r.word = kind;
        r.bolt = bolt;
        return r;
    }
    void* Object(int id) { return &objects_[id]; }
    uint8_t saved_ = 0;
    TargetList list_;
    TargetListEntry entries_[3];
    int objects_[8] = {};
    CharacterInstance c_;
};

TEST_F(TargetLists, HeldRecordsGoBeforeTheLastOrReplaceAHeldLast)
{
    TargetRecord a = Record(0, 2), b = Record(1, 8), d = Record(2, 9), e = Record(3, 2, kBoltLesson);
    EXPECT_EQ(TargetList_Add(&c_, &a, nullptr), 1);
    EXPECT_EQ(TargetList_Add(&c_, &b, nullptr), 0); // held, inserted before the last
    EXPECT_NE(b.word & kTargetHeld, 0u);
    ASSERT_EQ(list_.count, 2);
    EXPECT_EQ(entries_[0].object, Object(1));
    EXPECT_EQ(entries_[1].object, Object(0));
    EXPECT_EQ(TargetList_Add(&c_, &d, nullptr), 0);
    ASSERT_EQ(list_.count, 3);
    EXPECT_EQ(entries_[1].object, Object(2));
    EXPECT_EQ(entries_[2].object, Object(0));
    // Full: the oldest goes.
    EXPECT_EQ(TargetList_Add(&c_, &e, nullptr), 0);
    ASSERT_EQ(list_.count, 3);
    EXPECT_EQ(entries_[0].object, Object(2));
    EXPECT_EQ(entries_[1].object, Object(3));
    EXPECT_EQ(entries_[2].object, Object(0));
    // A held last entry is replaced.
    TargetRecord f = Record(4, 10), g = Record(5, 11);
    list_.count = 1;
    entries_[0] = TargetListEntry{Object(6), 8 | kTargetHeld, 0.0f};
    EXPECT_EQ(TargetList_Add(&c_, &f, nullptr), 1);
    EXPECT_EQ(list_.count, 1);
    EXPECT_EQ(entries_[0].object, Object(4));
    // A one-entry list drops its only entry for the new one.
    list_.capacity = 1;
    entries_[0].word = 2;
    EXPECT_EQ(TargetList_Add(&c_, &g, nullptr), 0);
    EXPECT_EQ(list_.count, 1);
    EXPECT_EQ(entries_[0].object, Object(5));
}

TEST_F(TargetLists, MarkingAndRemovingTheHeldKinds)
{
    TargetRecord character = Record(0, 2), lesson = Record(1, 2, kBoltLesson), magic = Record(2, 10);
    TargetList_MarkHeld(nullptr, &character);
    TargetList_MarkHeld(nullptr, &lesson);
    EXPECT_EQ(TargetList_MarkHeld(nullptr, &magic), 1);
    EXPECT_EQ(character.word & kTargetHeld, 0u);
    EXPECT_NE(lesson.word & kTargetHeld, 0u);
    EXPECT_NE(magic.word & kTargetHeld, 0u);

    entries_[0] = TargetListEntry{Object(0), 2, 0.0f};
    entries_[1] = TargetListEntry{Object(1), 8 | kTargetHeld, 0.0f};
    entries_[2] = TargetListEntry{Object(2), 5, 0.0f};
    list_.count = 3;
    c_.hudSpell = 4;
    TargetList_RemoveHeld(&c_);
    EXPECT_EQ(c_.hudSpell, 255);
    ASSERT_EQ(list_.count, 2);
    EXPECT_EQ(entries_[1].object, Object(2));
    // Without a list the single current target of such a kind is cleared.
    c_.targetRecord = Record(3, 9);
    c_.targetList = nullptr;
    TargetList_RemoveHeld(&c_);
    EXPECT_EQ(c_.targetRecord.word, 1u);
    EXPECT_EQ(c_.targetRecord.object, nullptr);
    // With the targeting switch off the held kinds stay.
    gDovanMagic.masterSwitches[2] = 0;
    c_.targetRecord = Record(3, 9);
    TargetList_RemoveHeld(&c_);
    EXPECT_EQ(c_.targetRecord.object, Object(3));
}

} // namespace

namespace {

TEST_F(ConeSearch, TheBasicSearchTakesTheNarrowConeThenTheWideOne)
{
    TargetRecord& current = caster_.targetRecord;
    b_.visible = 0;
    // The caster aims from its muzzle along its yaw: +z. No level: no gizmo is between the cones.
    Place(a_, 2.0f, 20.0f); // inside the narrow cone (0x1555 is 30 degrees)
    current = TargetRecord{};
    EXPECT_EQ(Target_FindBasic(&caster_, 0, 0x1555, 30.0f), 1);
    EXPECT_EQ(current.object, &a_);
    Place(a_, 2.0f, 40.0f); // outside it, inside the wide band's 45 degrees
    current = TargetRecord{};
    EXPECT_EQ(Target_FindBasic(&caster_, 0, 0x1555, 30.0f), 1);
    EXPECT_EQ(current.object, &a_);
    Place(a_, 2.0f, 80.0f);
    EXPECT_EQ(Target_FindBasic(&caster_, 0, 0x1555, 30.0f), 0);
    EXPECT_EQ(current.word, 1u);
}

// The search's own defaults: the found character becomes the caster's aimed target, with its
// centre as the aim point.
TEST_F(ConeSearch, TheBasicSearchAimsTheCasterAtTheCharacterItFinds)
{
    b_.visible = 0;
    Place(a_, 2.0f, 20.0f);
    a_.centre[0] = a_.position[0];
    a_.centre[1] = 0.5f;
    a_.centre[2] = a_.position[2];
    EXPECT_EQ(Target_FindBasic(&caster_, 0, 0x1555, 30.0f), 1);
    EXPECT_EQ(caster_.targetRecord.object, &a_);
    EXPECT_EQ(caster_.targetRecord.word & kTargetKindMask, uint32_t(kTargetCharacter));
    EXPECT_EQ(caster_.aimPoint[1], 0.5f);
    Place(a_, 2.0f, 120.0f); // behind: nothing found clears the target
    EXPECT_EQ(Target_FindBasic(&caster_, 0, 0x1555, 30.0f), 0);
    EXPECT_EQ(caster_.targetRecord.object, nullptr);
}

// The game's own candidate rules: the dead, the excluded and those in an
// action nobody aims at are passed over; an always-targetable type is aimed at
// across sides; a ghost cannot be locked on.
TEST_F(ConeSearch, TheGamesRulesPassOverTheDeadTheExcludedAndTheUntargetable)
{
    // No collision world: every sight ray is clear.
    a_.stateFlags = b_.stateFlags = 3u;
    Place(a_, 6.0f, 0.0f);
    Place(b_, 4.0f, 0.0f);
    EXPECT_EQ(Find(), &b_);
    b_.stateFlags |= 0x01000000u; // dying
    EXPECT_EQ(Find(), &a_);
    b_.stateFlags = 3u;
    b_.exclusionWord = 1u;
    EXPECT_EQ(Find(), &a_);
    b_.exclusionWord = 0;
    ActionType rows[2];
    rows[1].flags = 0x8000u;
    ActionType* const savedTypes = gActionTypes;
    const int32_t savedCount = gActionTypeCount;
    gActionTypes = rows;
    gActionTypeCount = 2;
    b_.typeBlock.action.id = 1;
    EXPECT_EQ(Find(), &a_);
    EXPECT_EQ(Target_CanLockOn(&caster_, &b_), 0);
    b_.typeBlock.action.id = -1;
    gActionTypes = savedTypes;
    gActionTypeCount = savedCount;

    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    b_.entry = &entry;
    b_.sideFlags = 0x1; // another side
    EXPECT_EQ(Find(), &a_);
    params.traits |= kTypeAlwaysTargetable;
    EXPECT_EQ(Find(), &b_);
    Place(b_, 1.0f, 0.0f);
    EXPECT_EQ(Target_CanLockOn(&caster_, &b_), 1);
    params.attributeP |= 0x80; // a ghost
    EXPECT_EQ(Target_CanLockOn(&caster_, &b_), 0);
    b_.entry = nullptr;
}

// The basic search's own aim: the caster's muzzle and aim; without a level no
// gizmo is found and the wide cone takes the character to the side.
TEST_F(ConeSearch, TheBasicSearchAimsFromTheCastersOwnMuzzle)
{
    b_.visible = 0;
    caster_.stateFlags = 3u;
    caster_.facing[2] = 1.0f;
    float origin[3] = {9, 9, 9}, direction[3] = {};
    // Where the search aims from: the muzzle, along the generic spell's aim.
    Character_GetMuzzlePosition(&caster_, origin);
    Character_GetAimYaw(&caster_, direction, BoltType_Get(gTargetServices.genericBolt));
    EXPECT_NEAR(direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2], 1.0f, 1e-4f);
    TargetRecord gizmo;
    uint32_t flags = 7;
    EXPECT_EQ(Target_FindGizmoTarget(&caster_, -1, 30.0f, &gizmo, &flags), 0);
    const float ahead[3] = {origin[0] + 2.0f * direction[0], 0.0f, origin[2] + 2.0f * direction[2]};
    a_.position[0] = ahead[0], a_.position[1] = 0.0f, a_.position[2] = ahead[2];
    std::memcpy(a_.centre, a_.position, sizeof a_.centre);
    EXPECT_EQ(Target_FindBasic(&caster_, 0, 0x1555, 30.0f), 1);
    EXPECT_EQ(caster_.targetRecord.object, &a_);
}

} // namespace
