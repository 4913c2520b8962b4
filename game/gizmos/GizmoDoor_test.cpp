/*
 * Runs doors through their whole life: geometry, crossing, reading and writing their section,
 * lookups, exit choice, and travel into the next level. A chain of fixtures builds the scenes,
 * each adding state to the one below: DoorTest has the gizmo system and recorded hooks, and the
 * lookup, level and travel fixtures add areas, actions and a clean travel record, while
 * DoorGameTest goes straight from DoorTest to its own level table. Much of the state is global, so
 * fixtures and tests save it first and put it back afterwards. Pointers to doors hold only until
 * Fresh rebuilds the gizmo system.
 */
#include "game/app/SpecialDrawsTestSupport_test.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoDoorGame.h"
#include "game/actions/ActionTypes.h"
#include "game/builder/BuilderEditor.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderRunEnd.h"
#include "game/builder/BuilderScreens.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/PlayerStart.h"
#include "game/characters/Players.h"
#include "game/hud/WorldText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/app/KuboGameFramework.h"
#include "game/app/PlayModes.h"
#include "game/levels/WorldLoad.h"
#include "game/gizmos/GizmoDoorNetworks.h"
#include "game/gizmos/GizmoSecurityDoor.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"
#include "game/gizmos/GizmoSteps.h"

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/DoorTablesTestSupport_test.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/app/GameServices.h"
#include "game/levels/DrawnLinesTestSupport_test.h"
#include "game/levels/SpecialNames.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/BufferedDataFile.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <array>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

// A row's position is its type id: the test gizmo is 0, the door 1 and the security door 2, which
// the two constants below repeat. The null row ends the table.
constexpr GizmoTypeTableRow kDoorTypes[] = {
    {RegisterTestA, nullptr}, {Door_Register, nullptr}, {SecurityDoor_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeDoor = 1;
constexpr int32_t kTypeSecurityDoor = 2;

// Filled by the enter hook that DoorTest installs, one element for each door really used; a
// refused crossing adds nothing.
std::vector<GizmoDoor*> gEntered;

// Names take exactly 32 bytes in the section. Shorter ones are filled up with zeros, and a longer
// one would be cut without a terminator.
Giz Name32(const std::string& s)
{
    std::string f = s;
    f.resize(32, '\0');
    return Giz().raw(f.data(), 32);
}

void Append(Giz& to, const Giz& from) { to.raw(from.bytes.data(), from.bytes.size()); }

// The type data of one door of section version v, without the common record.
Giz DoorData(int32_t v, const std::string& level, int32_t entries = 1, int16_t names = -1)
{
    Giz g;
    // Sections before version 6 carry a 16-byte string and three floats ahead of the sizes.
    if (v < 6) {
        std::string fixed = "olddoor";
        fixed.resize(16, '\0');
        g.raw(fixed.data(), 16).vec(1, 2, 3);
    }
    // From version 6 on, three floats, one byte and two 16-bit values come before the entry count,
    // which therefore starts at byte 17.
    g.f32(3.0f).f32(1.5f).f32(2.0f).i8(0).i16(0x4000).i16(0).i32(entries);
    // An entry takes 16 bytes, and its number is also its x coordinate, so a test can tell which
    // entry it got.
    for (int32_t i = 0; i < entries; ++i)
        g.i16(static_cast<int16_t>(i)).vec(static_cast<float>(i), 0, 1).i16(0x100);
    // Version 1 stores the three levels as 16-bit numbers, later versions as names. The third name
    // is missing from the test's level table on purpose.
    if (v == 1) {
        g.i16(0).i16(0).i16(0);
    } else {
        Append(g, Name32(level));
        Append(g, Name32(""));
        Append(g, Name32("nowhere"));
    }
    g.i8(1).u8(7).u16(kDoorOneWay | kDoorShowsMarker);
    if (v >= 4 && v != 1)
        Append(g, Name32("None"));
    // A count of -1 has no names after it and stands for the default mask, unlike a list of names
    // that may or may not be known.
    if (v >= 5) {
        g.i16(names);
        for (int16_t i = 0; i < names; ++i)
            Append(g, Name32(i == 0 ? "HERO" : "nobody"));
    }
    if (v >= 7)
        g.vec(0, 0, 0);
    if (v >= 8)
        g.i16(0x200).i16(0x300);
    if (v >= 9)
        g.i16(0x400);
    // The string that came with version 7 stays last, so the angles of versions 8 and 9 go in
    // front of it.
    if (v >= 7)
        g.str("");
    return g;
}

// Follows the type data and gives the door its name. A reader that loses its place in the type
// data would get the wrong name, so the name checks also prove the record's length.
Giz CommonRecord(const std::string& name) { return Giz().str(name).vec(7, 8, 9).u8(1).u8(0).i32(0).u8(0); }

// Base of the door tests: the doors stand in a real gizmo system, and the hooks are replaced by a
// single one that records used doors.
class DoorTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kDoorTypes; }
    void SetUp() override
    {
        saved_ = gGizmoDoor;
        savedId_ = GizmoDoor_TypeId;
        // Hooks left out here stay empty, so a test that needs one sets it itself.
        gGizmoDoor = GizmoDoorHooks{};
        gGizmoDoor.enter = [](GizmoDoor* d, WorldInfo*, void*) { gEntered.push_back(d); };
        // Bits 0 and 2, a pattern the tests can recognise wherever a door falls back to the
        // default characters.
        gGizmoDoor.defaultMask[0] = 0x5;
        gEntered.clear();
        gLevelChangePending = 0; // a door used by a test asks for a level change
        GizmoFixture::SetUp();
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        gGizmoDoor = saved_;
        GizmoDoor_TypeId = savedId_;
        gLevelChangePending = keptPending_;
        gCurrentLevelIndex = keptIndex_;
        gLevelSelection = keptSelection_;
        Game_SetLoading(0);
        gEntered.clear();
        // Doors used by a test leave their travel record behind.
        auto networks = std::move(theDoorSystem.networks);
        theDoorSystem = DoorSystem{};
        theDoorSystem.networks = std::move(networks);
    }
    GizmoManager* Doors() { return GizmoSys_GetManager(sys, kTypeDoor); }
    // The set-up runs after size and flags are in place. A test that later changes the shape, size
    // or angles has to run GizmoDoor_Setup again before it looks at the geometry.
    GizmoDoor* Make(float size, uint16_t doorFlags = 0)
    {
        auto* g = static_cast<GizmoDoor*>(GizmoManager::CreateGizmo(Doors(), &world, nullptr, 0, 0));
        g->size = size;
        g->doorFlags = doorFlags;
        GizmoDoor_Setup(g);
        return g;
    }
    // Wraps the records in a door section and a whole file, loads it, and returns the last door,
    // or null when none was read. The count may promise more records than there are, which the cut
    // section test uses.
    GizmoDoor* Read(int32_t version, const Giz& records, int32_t count = 1)
    {
        Giz section;
        section.i32(version).i32(count).raw(records.bytes.data(), records.bytes.size());
        Giz file;
        file.i32(11).section("Door", section).i32(0).u8(0);
        LoadGizBytes(file.bytes);
        return dynamic_cast<GizmoDoor*>(Doors()->gizmos.Last());
    }
    // Starts again with an empty gizmo system, as a level change does. Door pointers taken before
    // this call no longer point to anything.
    void Fresh()
    {
        GizmoSys_Destroy(sys);
        sys = CreateGizmoSys(&world, &cursor, &end);
    }

    // The levels the doors name and the character table's entry 33.
    DoorTablesScope tables_{{{3, "castle"}, {5, "garden"}}, {{33, "hero"}}};

private:
    GizmoDoorHooks saved_{};
    int32_t savedId_ = -1;
    // These three are captured when the fixture is constructed, before SetUp clears the pending
    // change.
    const int32_t keptPending_ = gLevelChangePending;
    const int32_t keptIndex_ = gCurrentLevelIndex;
    const LevelSelectionState keptSelection_ = gLevelSelection;
};

// A size of 2 is the full side, so the corners lie 1 unit from the centre. They run from bottom
// left up and over to bottom right, and the normal points to +z.
TEST_F(DoorTest, SquareDoorGeometry)
{
    GizmoDoor* d = Make(2.0f);
    const float expected[4][3] = {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}, {1, -1, 0}};
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(d->corners[i][k], expected[i][k], 1e-5f) << i << "," << k;
    EXPECT_NEAR(d->normal[0], 0.0f, 1e-5f);
    EXPECT_NEAR(d->normal[1], 0.0f, 1e-5f);
    EXPECT_NEAR(d->normal[2], 1.0f, 1e-5f);

    // A rectangle turned a quarter about y faces along x.
    d->shape = 1;
    d->width = 4.0f;
    d->height = 2.0f;
    // 0x4000 is a quarter of the 0x10000 steps in a full turn. The width of 4 then runs along z
    // between corners 1 and 2, and the height of 2 puts the top corner at y 1.
    d->angleY = 0x4000;
    GizmoDoor_Setup(d);
    EXPECT_NEAR(std::fabs(d->normal[0]), 1.0f, 1e-4f);
    EXPECT_NEAR(std::fabs(d->corners[2][2] - d->corners[1][2]), 4.0f, 1e-4f);
    EXPECT_NEAR(d->corners[2][1], 1.0f, 1e-4f);
}

// One walk through a door: the door's flags, the walk's start and end on z, the expected return
// value, and whether the door counts as used.
struct CrossCase {
    uint16_t doorFlags;
    float fromZ, toZ;
    int32_t result;
    bool used;
};

// A one-way door lets characters through along its normal, from negative to positive z, and
// ignores the way back; a door without the flag takes both.
TEST_F(DoorTest, CrossingDirectionsOneWayAndTwoWay)
{
    const CrossCase cases[] = {
        {kDoorOneWay, -1.0f, 1.0f, 1, true},  // back to front
        {kDoorOneWay, 1.0f, -1.0f, 0, false}, // front to back refused
        {0, -1.0f, 1.0f, 1, true},
        {0, 1.0f, -1.0f, 1, true},
        {0, 1.0f, 2.0f, 0, false}, // no crossing
        {kDoorDisabled, -1.0f, 1.0f, 0, false},
    };
    for (const CrossCase& c : cases) {
        gEntered.clear();
        // Every case gets a door of its own, so the used output of an earlier case cannot show up
        // in a later one.
        GizmoDoor* d = Make(2.0f, c.doorFlags);
        DoorCrosser who;
        who.playerControlled = true;
        who.hasPlayerSlot = true;
        const float from[3] = {0.5f, 0.2f, c.fromZ};
        const float to[3] = {0.5f, 0.2f, c.toZ};
        // The 1 is the permission to use the door; with 0 a player is refused, as the next test
        // shows.
        EXPECT_EQ(GizmoDoor_CheckCrossing(d, &who, 1, from, to), c.result) << c.doorFlags << " " << c.fromZ;
        EXPECT_EQ(gEntered.size(), c.used ? 1u : 0u);
        EXPECT_EQ(d->GetOutput(1, 0), c.used ? 1u : 0u);
    }
    // Outside the rectangle and through a zero-size door nothing happens.
    GizmoDoor* d = Make(2.0f);
    DoorCrosser who;
    who.playerControlled = true;
    // With a size of 2 the door ends at x 1, so a walk at x 1.5 passes beside it.
    const float from[3] = {1.5f, 0, -1}, to[3] = {1.5f, 0, 1};
    EXPECT_EQ(GizmoDoor_CheckCrossing(d, &who, 1, from, to), 0);
    d->shape = 7;
    GizmoDoor_Setup(d);
    // The path goes through the very centre, so the result 0 comes from the shape and not from the
    // place.
    const float at[3] = {0, 0, -1}, through[3] = {0, 0, 1};
    EXPECT_EQ(GizmoDoor_CheckCrossing(d, &who, 1, at, through), 0);
}

TEST_F(DoorTest, RefusedPlayerIsPushedBackOut)
{
    GizmoDoor* d = Make(2.0f);
    DoorCrosser who;
    who.playerControlled = true;
    who.hasPlayerSlot = true;
    const float from[3] = {0, 0, -1}, to[3] = {0, 0, 1};
    // The result is 1 although no door is entered: it tells that the crossing was dealt with, not
    // that the door was used.
    EXPECT_EQ(GizmoDoor_CheckCrossing(d, &who, 0, from, to), 1);
    EXPECT_TRUE(who.putBack);
    EXPECT_TRUE(gEntered.empty());
    // The push has a speed of 10 and points against the walk, here towards -z.
    EXPECT_NEAR(who.pushVelocity[2], -10.0f, 1e-5f);
    // Backward: the normal turns half a turn and stays turned; the push is again against the walk.
    DoorCrosser back;
    back.playerControlled = true;
    back.hasPlayerSlot = true;
    // The same path in the other direction, from z 1 to -1. The door is not one-way, so this
    // counts as a crossing and is refused as well.
    EXPECT_EQ(GizmoDoor_CheckCrossing(d, &back, 0, to, from), 1);
    EXPECT_NEAR(d->normal[2], -1.0f, 1e-5f);
    EXPECT_NEAR(back.pushVelocity[2], 10.0f, 1e-5f);
    // A non-player without permission just passes.
    DoorCrosser npc;
    const float f2[3] = {0, 0, 1}, t2[3] = {0, 0, -1};
    // Result 0 means neither used nor pushed: only players are put back.
    EXPECT_EQ(GizmoDoor_CheckCrossing(d, &npc, 1, f2, t2), 0);
    // Non-players may use a flag-0x20 door.
    GizmoDoor* open = Make(2.0f, kDoorNonPlayers);
    EXPECT_EQ(GizmoDoor_CheckCrossing(open, &npc, 1, from, to), 1);
    // The list was still empty before this crossing, so the single element is the non-player's
    // use.
    EXPECT_EQ(gEntered.size(), 1u);
}

// The output is counted down by later crossing tests, not by time: after the crossing it still
// reads 1 through two more calls and drops to 0 on the third.
TEST_F(DoorTest, TriggeredOutputLastsTwoMoreTests)
{
    GizmoDoor* d = Make(2.0f);
    DoorCrosser who;
    who.playerControlled = true;
    const float from[3] = {0, 0, -1}, to[3] = {0, 0, 1}, still[3] = {0, 0, 2};
    ASSERT_EQ(GizmoDoor_CheckCrossing(d, &who, 1, from, to), 1);
    EXPECT_EQ(d->GetOutput(2, 0), 1u);
    // This path runs from z 1 to 2 and never meets the door, so the calls only count the output
    // down.
    GizmoDoor_CheckCrossing(d, &who, 1, to, still);
    EXPECT_EQ(d->GetOutput(2, 0), 1u);
    GizmoDoor_CheckCrossing(d, &who, 1, to, still);
    EXPECT_EQ(d->GetOutput(2, 0), 1u);
    GizmoDoor_CheckCrossing(d, &who, 1, to, still);
    EXPECT_EQ(d->GetOutput(2, 0), 0u);
    EXPECT_STREQ(d->GetOutputName(1), "Was Used");
    // Indices after the last output get a fixed text instead of null.
    EXPECT_STREQ(d->GetOutputName(3), "Unknown!");
}

// With a second argument of 1 nothing is switched, and the result tells whether the switch would
// change anything. An active door answers 1 to disabling and 0 to enabling; once it is disabled,
// enabling answers 1.
TEST_F(DoorTest, SetDisabledQueryAndSwitch)
{
    GizmoDoor* d = Make(2.0f);
    EXPECT_EQ(d->SetDisabled(1, 1), 1u);
    EXPECT_EQ(d->SetDisabled(0, 1), 0u);
    EXPECT_EQ(d->SetDisabled(1, 0), 1u);
    EXPECT_EQ(d->flags & kGizmoActive, 0u);
    EXPECT_EQ(d->SetDisabled(0, 1), 1u);
    d->SetDisabled(0, 0);
    EXPECT_NE(d->flags & kGizmoActive, 0u);
}

TEST_F(DoorTest, SectionVersionsLevelsMasksAndMarker)
{
    // Version 9 with one character name; an unknown level reads as level 0, the empty one as none.
    Giz v9 = DoorData(9, "castle", 2, 1);
    // The door's name comes from the common record, which has to follow the type data directly.
    Append(v9, CommonRecord("gate"));
    GizmoDoor* d = Read(9, v9);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "gate");
    EXPECT_EQ(d->level, 3);
    EXPECT_EQ(d->alternativeLevel, -1);
    EXPECT_EQ(d->otherLevel, 3); // "nowhere" reads 0, and an other level of 0 follows the level
    EXPECT_EQ(d->entryCount, 2);
    EXPECT_EQ(d->entries[1].position[0], 1.0f);
    // Each mask word holds 32 characters, so entry 33 is bit 1 of word 1, the value 2. The name
    // "HERO" is matched to "hero" without regard to case.
    EXPECT_EQ(d->characterMask[1], 2u); // table entry 33
    EXPECT_EQ(d->characterMask[0], 0u);
    EXPECT_EQ(d->markerAngles[2], 0x400);
    // The word "None" in the file is read as no cutscene at all.
    EXPECT_EQ(d->cutsceneName[0], 0);
    EXPECT_EQ(d->doorFlags, kDoorOneWay | kDoorShowsMarker);

    // Version 4: the cutscene name but no character names: the default mask.
    Fresh();
    d = Read(4, DoorData(4, "garden"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->level, 5);
    // The version has no character list, so the door takes the mask of the hooks, 0x5.
    EXPECT_EQ(d->characterMask[0], 0x5u);
    // Marker fields come with later versions; until then the angle stays at -1.
    EXPECT_EQ(d->markerAngles[0], -1);

    // Version 8 leaves the marker's z angle at -1.
    Fresh();
    Giz v8 = DoorData(8, "unknown_level");
    Append(v8, CommonRecord("eight"));
    d = Read(8, v8);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->level, 0);
    EXPECT_EQ(d->markerAngles[1], 0x200);
    EXPECT_EQ(d->markerAngles[2], -1);
    // An unknown level name is not reported as a load error.
    EXPECT_EQ(sys->errorText[0], 0);
}

// The door keeps at most 8 entries, yet the reader has to step over the rest: of 11 entries the
// last 3, 48 bytes, are read and thrown away so that the names behind them are found.
TEST_F(DoorTest, EntryCountsBeyondEightAndNegative)
{
    Giz many = DoorData(9, "castle", 11);
    Append(many, CommonRecord("many"));
    GizmoDoor* d = Read(9, many);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->entryCount, 8);
    EXPECT_STREQ(d->name, "many"); // the extras were read past
    EXPECT_EQ(d->level, 3);

    Fresh();
    Giz none = DoorData(9, "castle", 0);
    // Patch the count to -5.
    const size_t countAt = 12 + 1 + 4;
    // The bytes ahead of the count are three floats (12), one byte, and two 16-bit values (4). No
    // entries were written, so a reader that takes -5 as 0 stays in step.
    int32_t negative = -5;
    std::memcpy(&none.bytes[countAt], &negative, 4);
    Append(none, CommonRecord("none"));
    d = Read(9, none);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->entryCount, 0);
    EXPECT_STREQ(d->name, "none");

    // A cut section ends the read cleanly.
    Fresh();
    Giz cut;
    cut.f32(1).f32(2);
    // The section promises three doors but holds only two floats. At most the door that was begun
    // may remain, and the load must come back.
    Read(9, cut, 3);
    int32_t n = 0;
    for (GizmoBase* it = Doors()->gizmos.First(); it; it = CSListHeader<GizmoBase>::Next(it))
        ++n;
    EXPECT_LE(n, 1);
}

// Saves two doors and loads them into an empty system. The first has values unlike the defaults,
// the second is left almost plain so that the default mask is written too.
TEST_F(DoorTest, WriteReadRoundTripKeepsNoneAndNames)
{
    ry::test::FileLayerRoot root;
    GizmoDoor* d = Make(2.0f, kDoorNonPlayers);
    std::strcpy(d->name, "round");
    d->shape = 1;
    d->width = 3.0f;
    d->level = 5;
    d->alternativeLevel = -1; // "none" survives a re-save
    d->otherLevel = 3;
    // Word 1, bit 1 is character 33, the one entry that has a name in the fixture's table, so it
    // can be written by name and found again.
    d->characterMask[1] = 2;
    d->entryCount = 1;
    d->entries[0].angle = 0x1234;
    d->markerAngles[2] = 0x99;
    std::strcpy(d->cutsceneName, "intro");
    GizmoDoor* plain = Make(1.0f);
    std::strcpy(plain->name, "plain");
    // A mask equal to the default is saved as the count -1 and takes whatever default is in force
    // when it is read.
    plain->characterMask[0] = gGizmoDoor.defaultMask[0];

    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    const std::string bytes = root.Read("lvl");
    // The old doors go first, so the count of 2 below can only come from the file.
    Fresh();
    LoadGizBytes(bytes);
    ASSERT_EQ(Doors()->gizmos.count, 2u);
    auto* back = static_cast<GizmoDoor*>(Doors()->gizmos.First());
    EXPECT_STREQ(back->name, "round");
    EXPECT_EQ(back->shape, 1);
    EXPECT_EQ(back->width, 3.0f);
    EXPECT_EQ(back->level, 5);
    EXPECT_EQ(back->alternativeLevel, -1);
    EXPECT_EQ(back->otherLevel, 3);
    EXPECT_EQ(back->characterMask[1], 2u);
    EXPECT_EQ(back->entries[0].angle, 0x1234);
    EXPECT_EQ(back->markerAngles[2], 0x99);
    EXPECT_STREQ(back->cutsceneName, "intro");
    EXPECT_EQ(back->doorFlags, kDoorNonPlayers);
    auto* second = static_cast<GizmoDoor*>(Doors()->gizmos.Last());
    EXPECT_EQ(second->characterMask[0], 0x5u); // written as -1, the default
    EXPECT_EQ(second->level, -1);
}

// One door is switched off before the save and on again before the load. The load has to switch
// that one off and leave the other alone, which shows that each door has its own bits.
TEST_F(DoorTest, ProgressKeepsActiveAndVisible)
{
    GizmoDoor* a = Make(2.0f);
    GizmoDoor* b = Make(2.0f);
    GizmoProgress* progress = Doors()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    b->SetActive(0);
    Doors()->SaveProgress(&world, progress);
    b->SetActive(1);
    Doors()->LoadProgress(&world, progress);
    EXPECT_NE(a->flags & kGizmoActive, 0u);
    EXPECT_EQ(b->flags & kGizmoActive, 0u);
    // The progress object belongs to the caller and not to the manager.
    delete progress;
}
// Follows the choice of destination step by step. In plain play it is the level, or the
// alternative once the level's progress has bit 2 and both lie in one area; outside plain play it
// is the other level.
TEST_F(DoorTest, DestinationByProgressAreaAndPlay)
{
    DoorTablesScope tables{{{7, "last"}}};
    // Levels 0 to 3 lie in area 1 and levels 4 to 7 in area 2, so alternative 2 shares the area of
    // level 1 and alternative 5 does not.
    for (int32_t i = 0; i < 8; ++i)
        tables.Level(i).areaIndex = i < 4 ? 1 : 2;
    const PlayState keptPlay = gPlayState;
    gPlayState.freePlay = 0;
    gPlayState.challengeMode = 0;
    GizmoDoor* d = Make(2.0f);
    d->level = 1;
    d->alternativeLevel = 2;
    d->otherLevel = 6;
    EXPECT_EQ(GizmoDoor_GetDestLevel(d), 1);
    tables.SetProgress(1, 4); // same area, bit 2: the alternative
    EXPECT_EQ(GizmoDoor_GetDestLevel(d), 2);
    d->alternativeLevel = 5; // other area
    EXPECT_EQ(GizmoDoor_GetDestLevel(d), 1);
    gPlayState.freePlay = 1; // not plain play: the other level
    EXPECT_EQ(GizmoDoor_GetDestLevel(d), 6);
    gPlayState.freePlay = 0;
    // With this flag bit 0 of the progress decides: the value 4 from above lacks it and gives
    // level 1, while the value 1 gives level 6.
    d->doorFlags = kDoorByProgress;
    EXPECT_EQ(GizmoDoor_GetDestLevel(d), 1);
    tables.SetProgress(1, 1);
    EXPECT_EQ(GizmoDoor_GetDestLevel(d), 6);
    gPlayState = keptPlay;
}

TEST_F(DoorTest, LevelSetupDerivesTheMarkerAndFindsTheLinkedGizmo)
{
    GizmoDoor* d = Make(2.0f);
    d->position[0] = 4.0f;
    d->angleY = 0x2000;
    d->angleXDoor = 0x1000;
    d->linked = new DoorLinkedGizmo();
    std::strcpy(d->linked->name, "lever");
    // The linked gizmo is placed after the door names it. That works because the name is looked up
    // at level set-up, not when the door is made.
    TestGizmo* lever = Place(0, "lever");
    GizmoDoorManager_SetupLevel(static_cast<GizmoDoorManager*>(Doors()), &world);
    EXPECT_EQ(d->markerPosition[0], 4.0f);
    EXPECT_EQ(d->markerAngles[1], 0x2000);
    // The marker's x angle is the door's turned back by a quarter: 0x1000 - 0x4000 in 16 bits is
    // 0xD000.
    EXPECT_EQ(d->markerAngles[0], 0xD000);
    EXPECT_EQ(d->linked->gizmo, lever);
    // Switching the door switches the linked gizmo with it.
    d->SetActive(0);
    EXPECT_EQ(lever->flags & kGizmoActive, 0u);
    d->SetActive(1);
    EXPECT_NE(lever->flags & kGizmoActive, 0u);
}
} // namespace

namespace {
// Sets the fields only. The geometry from Make is not computed again, so a test that crosses the
// door has to run GizmoDoor_Setup itself.
GizmoDoor* Named(GizmoDoor* d, const char* name, float x, int16_t level)
{
    std::strcpy(d->name, name);
    d->position[0] = x;
    d->level = level;
    return d;
}

// Adds places to the doors: the world is level 9 in area 1, level 3 lies in the same area, and
// level 5 in area 2, which the hook makes reachable from area 1 and from nowhere else.
class DoorLookupTest : public DoorTest {
protected:
    void SetUp() override
    {
        DoorTest::SetUp();
        tables_.Level(3).areaIndex = 1;
        tables_.Level(5).areaIndex = 2;
        world.levelIndex = 9;
        world.areaIndex = 1;
        gGizmoDoor.areaReachable = [](int32_t from, int32_t to) { return from == 1 && to == 2; };
        // GizmoDoor_ChooseExit takes the world from the manager, so the manager needs it before
        // that call.
        static_cast<GizmoDoorManager*>(Doors())->world = &world;
    }
};

// Three doors at x 0, 10 and 20, the last one disabled. The lookups by name and distance still see
// the disabled door, the lookup by destination does not.
TEST_F(DoorLookupTest, NamesDistancesAndDestinations)
{
    GizmoDoor* a = Named(Make(1.0f), "exit", 0.0f, 3);
    GizmoDoor* b = Named(Make(1.0f), "EXIT", 10.0f, 5);
    GizmoDoor* off = Named(Make(1.0f, kDoorDisabled), "off", 20.0f, 3);
    EXPECT_EQ(GizmoDoor_FindByName(0, &world, "Exit"), a); // the first of equal names
    EXPECT_EQ(DoorManager_FindByName(static_cast<GizmoDoorManager*>(Doors()), "off"), off);
    EXPECT_EQ(GizmoDoor_FindByName(0, nullptr, "exit"), nullptr);
    const float near[3] = {19.0f, 0.0f, 0.0f};
    // From x 19 the disabled door is 1 unit away and the next one 9.
    EXPECT_EQ(GizmoDoor_FindNearest(0, &world, near), off); // disabled doors count here

    EXPECT_EQ(GizmoDoor_FindForLevel(0, &world, -1, -1, nullptr), nullptr);
    EXPECT_EQ(GizmoDoor_FindForLevel(0, &world, -1, 5, nullptr), b);
    EXPECT_EQ(GizmoDoor_FindForLevel(0, &world, 1, -1, nullptr), a);
    // Door a matches by its level 3 and door b by its area 2; without a point the first in the
    // list is taken.
    EXPECT_EQ(GizmoDoor_FindForLevel(0, &world, 2, 3, nullptr), a); // its level or its area
    // Both match again, but b is 9 units away and a is 19. The disabled door leads to level 3 and
    // is nearer still, yet it is left out.
    EXPECT_EQ(GizmoDoor_FindForLevel(0, &world, 2, 3, near), b);
    // Door b stands at x 10, exactly 1000 units from here. Its squared distance equals the limit,
    // and the comparison is strict.
    const float far[3] = {1010.0f, 0.0f, 0.0f};
    EXPECT_EQ(GizmoDoor_FindForLevel(0, &world, -1, 5, far), nullptr); // 1000 units away or more
}

TEST_F(DoorLookupTest, TheExitIsTheNearestReachableDoorWithoutAWeightHook)
{
    GizmoDoor* behind = Named(Make(1.0f), "behind", -2.0f, 3);
    GizmoDoor* ahead = Named(Make(1.0f), "ahead", 3.0f, 5);
    // This door and the next are nearer than the two real candidates. One leads to an area the
    // hook refuses, the other to the level being played, so neither may be chosen.
    Named(Make(1.0f), "unreachable", 1.0f, 7);
    Named(Make(1.0f), "here", 0.5f, 9);
    const float from[3] = {0.0f, 0.0f, 0.0f}, heading[3] = {1.0f, 0.0f, 0.0f};
    float d = 0.0f;
    int32_t level = 0;
    GizmoDoorManager* manager = static_cast<GizmoDoorManager*>(Doors());
    EXPECT_EQ(GizmoDoor_ChooseExit(manager, from, heading, &d, &level), behind); // whatever the heading
    // The distance comes back squared: 2 units give 4, against 9 for the door ahead.
    EXPECT_FLOAT_EQ(d, 4.0f);
    EXPECT_EQ(level, 3);
    // With the weight hook, the door ahead weighs less.
    gGizmoDoor.exitWeight = [](WorldInfo*, GizmoDoor*) { return 1.0f; };
    EXPECT_EQ(GizmoDoor_ChooseExit(manager, from, heading, &d, &level), ahead);
    // The door ahead weighs 0.5 and counts as 9 * 0.25 = 2.25. The one behind weighs 1.5 and
    // counts as 4 * 2.25 = 9, so the farther door wins.
    EXPECT_FLOAT_EQ(d, 9.0f * 0.25f);
    // The two are closed in different ways, one switched off and the other by its no-exit flag.
    // With no candidate left the outputs fall back to their starting values.
    behind->SetActive(0);
    ahead->doorFlags |= 0x4000;
    EXPECT_EQ(GizmoDoor_ChooseExit(manager, from, heading, &d, &level), nullptr);
    EXPECT_EQ(d, 1.0e9f);
    EXPECT_EQ(level, -1);
}

// The streaming decision looks from the first player's character, along its
// facing, to the exit the door manager chooses; without a player it streams nothing.
TEST_F(DoorLookupTest, StreamingTakesTheExitAheadOfTheFirstPlayer)
{
    Named(Make(1.0f), "behind", -2.0f, 3);
    Named(Make(1.0f), "ahead", 3.0f, 5);
    // The hook has to be set for the heading to matter; without it the nearest door would win both
    // times.
    gGizmoDoor.exitWeight = [](WorldInfo*, GizmoDoor*) { return 1.0f; };
    static CharacterInstance hero;
    // The object is static and keeps its state between runs, so it is reset before use.
    hero = CharacterInstance{};
    hero.stateFlags |= kCharPlayerControlled;
    hero.runSpeedOverride = 2.0f;
    hero.facing[0] = 1.0f; // standing still, it looks the way it faces
    CharacterInstance* const savedSlot = PlayerSlots[0];
    const int32_t savedCount = gPlayerTable.count;
    PlayerSlots[0] = &hero;
    gPlayerTable.count = 1;
    EXPECT_EQ(Level_ChooseStreamLevel(&world), 5);
    // Turned round, the door at -2 counts as 4 * 0.25 = 1 and the one at 3 as 9 * 2.25 = 20.25.
    hero.facing[0] = -1.0f;
    EXPECT_EQ(Level_ChooseStreamLevel(&world), 3);
    PlayerSlots[0] = nullptr;
    // The slot is emptied while the player count stays 1, so the empty slot itself has to be
    // handled.
    EXPECT_EQ(Level_ChooseStreamLevel(&world), -1);
    PlayerSlots[0] = savedSlot;
    gPlayerTable.count = savedCount;
}
} // namespace

namespace {

// Player 1 in the middle of a potion's change of form, with the game's action table.
struct PotionPlayer {
    PotionPlayer()
    {
        // The saved pointers below are member initialisers and run before this body, so they hold
        // the table from before the install.
        ActionTypes_Install();
        player.typeBlock.action.id = int16_t(ActionType_FindByName("Potion Transformation"));
        PlayerSlots[0] = &player;
    }
    ~PotionPlayer()
    {
        PlayerSlots[0] = savedSlot;
        gActionTypes = savedTypes;
        gActionTypeCount = savedTypeCount;
    }
    // Slot 0 points into this object and the destructor puts the old slot back, so a copy would
    // restore the globals twice.
    PotionPlayer(const PotionPlayer&) = delete;
    PotionPlayer& operator=(const PotionPlayer&) = delete;
    ActionType* const savedTypes = gActionTypes;
    const int32_t savedTypeCount = gActionTypeCount;
    CharacterInstance* const savedSlot = PlayerSlots[0];
    CharacterInstance player;
};

// Adds the action ids the doors ask for. 41 is the one the crossing test gives its character to
// show that a teleporting character may not use doors.
class DoorLevelTest : public DoorLookupTest {
protected:
    void SetUp() override
    {
        DoorLookupTest::SetUp();
        gGizmoDoor.doomedAction = 40;
        gGizmoDoor.teleportAction = 41;
    }
};

TEST_F(DoorLevelTest, TheStartDoorIsTheFirstFlaggedOneOrThePendingName)
{
    // Without the start flag this door is passed over, though it comes first and leads to the same
    // level.
    Named(Make(1.0f), "a", 0.0f, 3);
    GizmoDoor* first = Named(Make(1.0f, kDoorStartDoor), "b", 1.0f, 3);
    GizmoDoor* named = Named(Make(1.0f, kDoorStartDoor), "c", 2.0f, 3);
    // The level start's gizmo set-up runs the doors'.
    Level_SetupGizmoTypes(&world);
    EXPECT_EQ(world.startDoor, first);
    // The pending name wins over the first flagged door and is compared without case. It is used
    // up by the set-up, so the next level start does not see it again.
    std::strcpy(gPendingStartDoorName, "C");
    Doors_SetupLevel(0, &world);
    EXPECT_EQ(world.startDoor, named);
    EXPECT_EQ(gPendingStartDoorName[0], '\0');
    // The world must not keep a pointer to a door that the tear-down destroys.
    world.startDoor = nullptr;
}

// A door's pending fade queues its cutscene with the level's cutscenes; while
// that cutscene still plays it cannot be queued and the fade stays pending.
TEST_F(DoorLevelTest, APendingFadeQueuesTheCutsceneOnceItCanBeQueued)
{
    char outroName[] = "outro";
    CutsceneDef def;
    def.name = outroName;
    LevelCutscene outro;
    outro.def = &def;
    // The set, the cutscene and its definition are all local, so the world gets its old set back
    // before the test ends.
    LevelCutscene* objects[] = {&outro};
    LevelCutsceneSet set;
    set.objects = objects;
    set.count = 1;
    LevelCutsceneSet* const savedSet = world.cutscenes;
    const CutsceneState savedState = gCutscenes;
    world.cutscenes = &set;
    gCutscenes = CutsceneState{};
    gCutscenes.current = &outro; // still playing

    GizmoDoor* d = Named(Make(1.0f), "a", 0.0f, 3);
    std::strcpy(d->cutsceneName, "outro");
    d->fadePending = 1;
    // Bit 0 is the touch of the current frame. The update moves it up one place, so 1 turns into
    // 2.
    d->networkTouchBits = 1;
    Doors()->Update(&world, 0.0f);
    EXPECT_EQ(d->fadePending, 1);
    EXPECT_EQ(d->networkTouchBits, 2u); // touched in the previous frame
    EXPECT_EQ(gCutscenes.queueCount, 0);
    gCutscenes.current = nullptr;
    // Nothing on the door was touched since the first update; the fade was kept and is tried again
    // by itself.
    Doors()->Update(&world, 0.0f);
    EXPECT_EQ(d->fadePending, 0);
    ASSERT_EQ(gCutscenes.queueCount, 1);
    EXPECT_EQ(gCutscenes.queue[0], &outro);

    // The queue now points to the local cutscene and has to be replaced along with the rest of the
    // state.
    gCutscenes = savedState;
    world.cutscenes = savedSet;
}

// Covers the path from permission to use: who may use doors, a crossing refused during a change of
// form, the same crossing accepted, and the touch of a network door, which replaces the crossing.
TEST_F(DoorLevelTest, CharactersCrossDoorsOrTouchNetworkDoors)
{
    DoorCrosser k;
    EXPECT_EQ(Character_MayUseDoors(&k), 0);
    k.playerControlled = true;
    EXPECT_EQ(Character_MayUseDoors(&k), 1);
    // 41 is the teleport action of the fixture; player control alone is no longer enough while it
    // runs.
    k.actionId = 41;
    EXPECT_EQ(Character_MayUseDoors(&k), 0);
    k.actionId = -1;
    EXPECT_EQ(Character_MayUseDoors(nullptr), 0);

    GizmoDoor* d = Named(Make(2.0f), "gate", 0.0f, 3);
    GizmoDoor_Setup(d);
    // The last and the current position lie on both sides of the door at z 0, which makes the step
    // a crossing along the normal.
    k.lastPosition[2] = -0.5f;
    k.position[2] = 0.5f;
    k.raise = 0.5f;
    {
        // Refused while player 1 changes form: the door is not used.
        PotionPlayer potion;
        ASSERT_GE(potion.player.typeBlock.action.id, 0);
        Character_CheckDoors(static_cast<GizmoDoorManager*>(Doors()), &k);
        EXPECT_TRUE(gEntered.empty());
    }
    // The refusal marked the character as put back. The mark is cleared so that the second try
    // starts like the first.
    k.putBack = false;
    Character_CheckDoors(static_cast<GizmoDoorManager*>(Doors()), &k);
    ASSERT_EQ(gEntered.size(), 1u);
    EXPECT_EQ(gEntered[0], d);
    EXPECT_EQ(gLevelChangePending, 1) << "the crossing asks for level 3";
    gLevelChangePending = 0; // while a change is pending no door is tested

    // A network door is touched from its approach area, and that ends the test.
    DoorNetwork net;
    // A network of mode 0 has its approach point 0.6 units against the normal, at z -0.6 for this
    // door.
    d->network = &net;
    k.inputRequest = true;
    k.position[2] = -0.6f; // on the approach point, in front of the door's back
    k.lastPosition[2] = -0.6f;
    Character_CheckDoors(static_cast<GizmoDoorManager*>(Doors()), &k);
    EXPECT_EQ(d->networkTouchBits & 1, 1u);
    // The count is still that of the earlier crossing: touching a network door does not use it.
    EXPECT_EQ(gEntered.size(), 1u);
    // The network is a local object, so the door lets go of it before the test ends.
    d->network = nullptr;
}
} // namespace

namespace {
// The marker is the world's thing 496, drawn where the door keeps it; the approach is a closed loop of
// its four corners in the debug lines.
TEST_F(DoorLevelTest, MarkersAndTheNetworkOverlay)
{
    // The value 7 only has to turn up again in the door's markerEmitter.
    gGizmoDoor.startMarkerEmitter = [](const float*) { return 7; };
    game::test::SpecialDraws<1> marker; // the engine's draws of the marker thing, read back
    // Returns the heights of the marker draws since the last call and forgets them, so each check
    // sees only its own Draw. The text form has six decimals.
    const auto markerDraws = [&] {
        std::vector<std::string> out;
        for (const game::test::SpecialDraw& m : marker.Draws())
            out.push_back("marker " + std::to_string(m.At()[1]));
        marker.Clear();
        return out;
    };
    std::vector<uint8_t> names(kSpecialNamePoolBytes + 64);
    uint8_t* nameCursor = names.data();
    SpecialNames_Init(kBuiltInSpecialNames, &nameCursor, names.data() + names.size(), kSpecialNameCapacity,
                      kSpecialNamePoolBytes);
    // The marker is found by its index, so the name list has to reach beyond 496.
    ASSERT_GT(SpecialNames_Count(), kDoorMarkerThing);
    std::vector<SpecialHandle> things(static_cast<size_t>(SpecialNames_Count()));
    // Only this one thing counts as loaded; the last part of the test takes the mark away again.
    things[kDoorMarkerThing].resolved = 1;
    things[kDoorMarkerThing].special = marker.Handle(0);
    SpecialHandle* const keptThings = world.specialHandles;
    world.specialHandles = things.data();
    level_test::DrawnLines lines;
    std::vector<uint8_t> textPool(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    uint8_t* cursor = textPool.data();
    uint8_t* const poolEnd = textPool.data() + textPool.size();
    WorldTextEntry* const keptPool = gWorldTextPool;
    ASSERT_EQ(WorldText_AllocPool(&cursor, &poolEnd), 1);
    // Collects the texts of the entries in use. Labels add up over several draws, so later checks
    // compare counts.
    const auto labels = [] {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            if (gWorldTextPool[i].inUse)
                texts.push_back(gWorldTextPool[i].text);
        return texts;
    };
    GameFramework* const keptFramework = gGameFramework;
    const int32_t keptPaused = gKuboGameFramework.frame.paused;
    gGameFramework = &gKuboGameFramework;
    // The game is paused for the first draw, since the marker's wobble would make its matrix
    // unpredictable.
    gKuboGameFramework.frame.paused = 1;
    GizmoDoor* d = Named(Make(1.0f, kDoorShowsMarker), "gate", 0.0f, 3);
    d->markerPosition[1] = 2.0f;
    DoorNetwork net;
    d->network = &net;
    // The touch of the current frame puts the dashes round the name in the label.
    d->networkTouchBits = 1;
    Doors()->Draw(&world, 0.0f);
    EXPECT_EQ(markerDraws(), (std::vector<std::string>{"marker 2.000000"}));
    const std::vector<std::array<float, 3>> loop = lines.Points();
    // The loop repeats its first corner at the end, and its points must match the corners
    // GizmoDoor_GetApproach gives for the same door.
    ASSERT_EQ(loop.size(), 5u) << "four corners, closed";
    EXPECT_EQ(loop.front(), loop.back());
    float corners[4][3], approach[3];
    ASSERT_TRUE(GizmoDoor_GetApproach(approach, d, corners, nullptr, nullptr));
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(loop[i], (std::array<float, 3>{corners[i][0], corners[i][1], corners[i][2]})) << i;
    EXPECT_EQ(labels(), (std::vector<std::string>{"-gate-"})) << "the touched door's name, marked";
    EXPECT_EQ(d->markerEmitter, 7);
    // Element 5 is the marker's upright axis on y: exactly 1 while it stands straight, and less as
    // soon as it tilts.
    EXPECT_NEAR(d->markerMatrix[5], 1.0f, 1e-6f) << "paused, the marker stands still";
    gKuboGameFramework.frame.paused = 0;
    Doors()->Draw(&world, 0.0f);
    EXPECT_LT(d->markerMatrix[5], 0.9999f) << "it wobbles while the game runs";
    // Element 13 is the height, taken from the marker position, and the wobble leaves it alone.
    EXPECT_EQ(d->markerMatrix[13], 2.0f);
    gGameFramework = keptFramework;
    gKuboGameFramework.frame.paused = keptPaused;
    d->SetActive(0);
    d->network = nullptr;
    // Throws away the draw made while the game ran, so the next check starts from nothing.
    markerDraws();
    // The counts are taken just before the draw of the inactive door, which must add neither a
    // label nor a line.
    const size_t shown = labels().size();
    const size_t drawnPoints = lines.Points().size();
    Doors()->Draw(&world, 0.0f);
    EXPECT_TRUE(markerDraws().empty());
    EXPECT_EQ(lines.Points().size(), drawnPoints);
    EXPECT_EQ(labels().size(), shown) << "a door without a network has no label";
    // The door is active and shows its marker again, so the missing draw can only come from the
    // thing not being loaded.
    things[kDoorMarkerThing].resolved = 0;
    d->SetActive(1);
    Doors()->Draw(&world, 0.0f);
    EXPECT_TRUE(markerDraws().empty()) << "no marker while the world has not loaded its thing";
    d->SetActive(0);
    // Both the thing table and the text pool live in local vectors, so the globals must stop
    // pointing to them here.
    world.specialHandles = keptThings;
    SpecialNames_Reset();
    gWorldTextPool = keptPool;
    gWorldTextCursor = 0;
}
} // namespace

namespace {
// The level a change was requested to (-2 while none is).
int32_t RequestedLevel()
{
    if (!gLevelChangePending)
        return -2;
    // While a change is pending gCurrentLevelIndex already names the destination. An index without
    // a record gives -1, which keeps it apart from no request at all.
    const LevelRecord* record = LevelTable_GetRecord(gCurrentLevelIndex);
    return record ? record->index : -1;
}

// Starts each test with an empty travel record and empty door placements, which the travel
// functions write and the next level's arrival reads.
class DoorTravelTest : public DoorLevelTest {
protected:
    void SetUp() override
    {
        DoorLevelTest::SetUp();
        // The program's networks are set aside, so a test that reads networks finds only its own.
        savedNetworks_ = std::move(theDoorSystem.networks);
        theDoorSystem = DoorSystem{};
        for (DoorPlacement& p : gDoorPlacements)
            p = DoorPlacement{};
    }
    void TearDown() override
    {
        theDoorSystem = DoorSystem{};
        theDoorSystem.networks = std::move(savedNetworks_);
        // Placements point into the entries of doors, so they are cleared before the base
        // tear-down destroys those doors.
        for (DoorPlacement& p : gDoorPlacements)
            p = DoorPlacement{};
        gDoorTravellerCount = 0;
        DoorLevelTest::TearDown();
    }
    // Entry i stands at x 10 + i with the angle 100 * i, so both position and angle tell which
    // entry was used.
    GizmoDoor* WithEntries(const char* name, int16_t level, int32_t entries)
    {
        GizmoDoor* d = Named(Make(1.0f), name, 0.0f, level);
        d->entryCount = static_cast<int8_t>(entries);
        for (int32_t i = 0; i < entries; ++i) {
            d->entries[i].position[0] = 10.0f + i;
            d->entries[i].angle = 100 * i;
        }
        return d;
    }

private:
    std::vector<DoorNetwork*> savedNetworks_;
};

TEST_F(DoorTravelTest, ADoorToAnotherLevelPlacesThePlayersAtTheEntriesOfItsNamesake)
{
    // Level 9 (here): the door "gate" leads to level 3.
    GizmoDoor* gate = WithEntries("gate", 3, 1);
    int character = 0;
    GizmoDoor_Enter(gate, &world, &character, 0, 0, 0);
    EXPECT_EQ(RequestedLevel(), 3);
    EXPECT_STREQ(theDoorSystem.arrivalDoorName, "gate");
    EXPECT_STREQ(theDoorSystem.usedDoorName, "gate");
    // The record keeps the door itself besides its name, but only the name is of use after the
    // next Fresh.
    EXPECT_EQ(theDoorSystem.usedDoor, gate);

    // Level 3 starts: its door "GATE" has three entries.
    Fresh();
    static_cast<GizmoDoorManager*>(Doors())->world = nullptr;
    // The namesake differs in case and leads back to level 9, which the arrival does not look at.
    GizmoDoor* there = WithEntries("GATE", 9, 3);
    EXPECT_EQ(Doors_SetupArrival(0, &world), 1);
    // Pointers are compared here: a placement refers to the door's entry and holds no copy, so it
    // is good only as long as the door.
    EXPECT_EQ(gDoorPlacements[0].position, there->entries[0].position);
    EXPECT_EQ(gDoorPlacements[1].position, there->entries[1].position);
    EXPECT_EQ(gDoorPlacements[4].position, there->entries[1].position); // 4 mod 3
    // Entry 2 has the angle 2 * 100, so angle and position come from the same entry.
    EXPECT_EQ(gDoorPlacements[2].angle, 200);
    there->entryCount = 1;
    Doors_SetupArrival(0, &world);
    // With a single entry every player slot shares it.
    for (const DoorPlacement& p : gDoorPlacements)
        EXPECT_EQ(p.position, there->entries[0].position);

    // A name that names no door is cleared and leaves the placements as they were.
    for (DoorPlacement& p : gDoorPlacements)
        p = DoorPlacement{};
    std::strcpy(theDoorSystem.arrivalDoorName, "nowhere");
    // The result 0 tells the level start that no door placed the players, and the cleared name
    // keeps a later start from looking again.
    EXPECT_EQ(Doors_SetupArrival(0, &world), 0);
    EXPECT_EQ(theDoorSystem.arrivalDoorName[0], 0);
    EXPECT_EQ(gDoorPlacements[0].position, nullptr);
}

TEST_F(DoorTravelTest, APendingLevelChangeAndSameLevelTeleports)
{
    GizmoDoor* gate = WithEntries("gate", 3, 2);
    // With a change already pending the door must leave everything as it is: the destination, the
    // record, its own used mark and the enter hook.
    gLevelChangePending = 1;
    gCurrentLevelIndex = 9;
    GizmoDoor_Enter(gate, &world, nullptr, 0, 0, 0);
    EXPECT_EQ(gCurrentLevelIndex, 9) << "no second change is asked for";
    EXPECT_EQ(theDoorSystem.usedDoor, nullptr);
    EXPECT_EQ(gate->wasUsed, 0);
    EXPECT_TRUE(gEntered.empty());
    gLevelChangePending = 0;

    // A flag-0x20 door to the current level moves its user to the first entry.
    GizmoDoor* hop = WithEntries("hop", 9, 2);
    hop->doorFlags |= kDoorNonPlayers;
    static CharacterInstance npc;
    npc = CharacterInstance{};
    npc.velocity[0] = 3.0f;
    GizmoDoor_Enter(hop, &world, &npc, 0, 0, 0);
    // Entry 0 stands at x 10; the second entry is not used for a single user.
    EXPECT_EQ(std::vector<float>(npc.position, npc.position + 3), (std::vector<float>{10.0f, 0.0f, 0.0f}));
    EXPECT_EQ(npc.velocity[0], 0.0f) << "it arrives standing";
    EXPECT_EQ(RequestedLevel(), -2);
}

TEST_F(DoorTravelTest, TheStopBitTheLevelChoiceAndTheAreaEntryMenu)
{
    // Static, so that the hook lambdas below can use them without a capture.
    static int choiceMain, choiceOther;
    static bool stop;
    choiceMain = choiceOther = -1, stop = true;
    gGizmoDoor.stopsAfterTravellers = [](void*) { return stop; };
    GizmoDoor* gate = WithEntries("gate", 3, 1);
    int character = 0;
    GizmoDoor_Enter(gate, &world, &character, 0, 0, 0);
    EXPECT_EQ(RequestedLevel(), -2) << "a character with the stop bit goes nowhere";
    stop = false;

    // Both levels finished, a flag-0x40 door: the area's level choice opens instead of a change.
    tables_.SetProgress(3, 1);
    tables_.SetProgress(4, 1);
    gGizmoDoor.openLevelChoice = [](WorldInfo*, GizmoDoor*, int32_t main, int32_t other) {
        choiceMain = main, choiceOther = other;
    };
    gate->doorFlags |= kDoorByProgress;
    gate->otherLevel = 4;
    GizmoDoor_Enter(gate, &world, &character, 0, 0, 0);
    EXPECT_EQ(choiceMain, 3);
    EXPECT_EQ(choiceOther, 4);
    EXPECT_EQ(RequestedLevel(), -2);
    // The placements are filled although no change was asked for yet, so they are ready when the
    // player has chosen.
    EXPECT_EQ(gDoorPlacements[0].position, gate->entries[0].position);
    choiceMain = -1;
    // The last argument asks for the main level outright and skips the choice, although both
    // levels are still completed.
    GizmoDoor_Enter(gate, &world, &character, 0, 0, 1); // the main level is asked for: no choice
    EXPECT_EQ(choiceMain, -1);
    EXPECT_EQ(RequestedLevel(), 3);

    // The area's entry menu may drop the change.
    gLevelChangePending = 0;
    gate->doorFlags &= ~kDoorByProgress;
    // A negative answer from the menu cancels the travel, even though the door itself has a valid
    // destination.
    gGizmoDoor.areaEntryMenu = [](WorldInfo*, GizmoDoor*, int32_t) { return -1; };
    GizmoDoor_Enter(gate, &world, &character, 0, 0, 0);
    EXPECT_EQ(RequestedLevel(), -2);
}
} // namespace

namespace {
TEST_F(DoorTravelTest, TheTravelRecordAndItsTravellers)
{
    GizmoDoor* gate = WithEntries("gate", 3, 1);
    // An arbitrary value that only has to arrive in the record's copy of the word.
    gate->travelWord = 0x55;
    gate->doorFlags |= kDoorCameraBlend;
    DoorDest_Set(&theDoorSystem, gate);
    EXPECT_EQ(theDoorSystem.valid, 0u); // neither a spline nor a spline name
    std::strcpy(gate->splineName, "arrive");
    DoorDest_Set(&theDoorSystem, gate);
    EXPECT_EQ(theDoorSystem.valid, 1u);
    EXPECT_EQ(theDoorSystem.travelWordCopy, 0x55u);
    EXPECT_EQ(theDoorSystem.cameraBlend, 1u);
    EXPECT_STREQ(theDoorSystem.splineName, "arrive");
    // The spline is looked up by name in the new world. A failed lookup voids the record, so no
    // blend starts along a spline that is not there.
    DoorDest_ResolveSpline(&theDoorSystem, &world); // the next level has no such spline
    EXPECT_EQ(theDoorSystem.valid, 0u);
    EXPECT_EQ(theDoorSystem.splineName[0], 0);
    theDoorSystem.usedDoor = gate;
    // Clearing also drops the pointer to the used door, and the door value goes back to -1, not to
    // 0.
    DoorDest_Clear(&theDoorSystem);
    EXPECT_EQ(theDoorSystem.usedDoor, nullptr);
    EXPECT_EQ(theDoorSystem.doorValue, -1);

    // Players first, then non-players, two at most; riders count as what they ride, and a vehicle
    // (slot 1) does not travel by itself.
    CharacterInstance* const keptSlots[kMaxPlayers] = {PlayerSlots[0], PlayerSlots[1], PlayerSlots[2], PlayerSlots[3],
                                                       PlayerSlots[4], PlayerSlots[5], PlayerSlots[6], PlayerSlots[7]};
    static CharacterInstance slots[4], mount;
    CharListEntry vehicle;
    vehicle.kindFlags = 0x2000;
    mount = CharacterInstance{};
    mount.typeId = 99;
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        // Slots 4 to 7 stay empty and have to be passed over.
        PlayerSlots[i] = nullptr;
        if (i >= 4)
            continue;
        slots[i] = CharacterInstance{};
        // All four characters are active (0x2), but only slot 2 is controlled by a player. The
        // type ids 10 to 13 show which slot a traveller came from.
        slots[i].stateFlags |= 0x2 | (i == 2 ? kCharPlayerControlled : 0u);
        slots[i].typeId = int16_t(10 + i);
        slots[i].playerIndex = int8_t(i);
        PlayerSlots[i] = &slots[i];
    }
    // Slot 0 rides the mount, so the mount's type 99 should be recorded in place of its own 10.
    slots[0].riding = 1;
    slots[0].typeBlock.controller = &mount;
    slots[1].entry = &vehicle;
    DoorTravel_GatherTravellers();
    // The slots are put back before the checks, since the record already holds all that is
    // compared.
    std::copy(std::begin(keptSlots), std::end(keptSlots), PlayerSlots);
    EXPECT_EQ(gDoorTravellerCount, 2);
    // Slot 2 is the player and comes first with type 12. Slot 0 follows as its mount, slot 1 is a
    // vehicle, and slot 3 finds both places taken.
    EXPECT_EQ(theDoorSystem.travellerTypeIds[0], 12);
    EXPECT_EQ(theDoorSystem.travellerTypeIds[1], 99);
    // The slot recorded is the rider's, although the type is the mount's.
    EXPECT_EQ(theDoorSystem.travellerSlots[1], 0);
    DoorTravel_ClearTravellers();
    EXPECT_EQ(gDoorTravellerCount, 0);
}
} // namespace

namespace {
// Goes the whole way through files: networks and security door types are read, two levels are
// saved, the first is loaded and left through its door, and the second is loaded and entered. The
// namesake doors tie the two levels together.
TEST_F(DoorTravelTest, APlayerWalksThroughADoorOfOneLevelAndArrivesInTheNext)
{
    ry::test::FileLayerRoot root;
    root.Write("levels\\door_networks.txt", "door_network_start\nname hub\ndoor lobby level castle\ndoor_network_end\n");
    root.Write("Stuff\\SecurityDoorTypes.txt", "securitydoortype_start\nname Enemy\nsecuritydoortype_end\n"
                                             "securitydoortype_start\nname Vault\nflags check_access\n"
                                             "securitydoortype_end\n");
    const SecurityDoorTypeTable savedTypes = securityDoorTypes;
    const int32_t savedRedbrick = redbrickTypeIndex;
    // The permanent-data load's two steps.
    DoorSystem_InitPerm();
    SecurityDoorSys_Init("SecurityDoorTypes.txt", &cursor, &end);
    // Exactly one, because the fixture has set the program's own networks aside.
    ASSERT_EQ(theDoorSystem.networks.size(), 1u);
    // Type indices follow the order in the file, so "Enemy" is 0 and "Vault" is 1; the security
    // doors below store these numbers.
    EXPECT_EQ(SecurityDoorType_FindByName("enemy"), 0);
    EXPECT_EQ(securityDoorTypes.count, 2);

    // Level 9 has the door "gate" to level 3; level 3 its namesake with two entries.
    GizmoDoor* a = WithEntries("gate", 3, 1);
    a->size = 2.0f;
    // Each level also has a security door: "Vault" here, "Enemy" there.
    auto addGuarded = [&](int8_t type) {
        // The 0x4000 is the angle the door is created with, and it is checked again after the
        // load.
        auto* g = static_cast<GizmoSecurityDoor*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, kTypeSecurityDoor), &world, nullptr, 0x4000, 0));
        g->typeIndex = type;
        return g;
    };
    addGuarded(1);
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "levels\\nine.giz", nullptr));
    Fresh();
    GizmoDoor* b = WithEntries("gate", 9, 2);
    // The second entry gets a depth of its own, so the arrival can be told from the first entry
    // and from the door in level 9.
    b->entries[1].position[2] = 4.0f;
    addGuarded(0);
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "levels\\three.giz", nullptr));

    // The system is emptied again, so everything from here on comes from the two files.
    Fresh();
    ASSERT_TRUE(LoadGizmoSys(sys, &world, "levels\\nine"));
    Doors_SetupLevel(0, &world);
    // Gives the first security door of the loaded level, or null when there is none.
    auto guarded = [&] {
        GizmoManager* m = GizmoSys_GetManager(sys, kTypeSecurityDoor);
        return m ? dynamic_cast<GizmoSecurityDoor*>(m->gizmos.First()) : nullptr;
    };
    GizmoSecurityDoor* vault = guarded();
    ASSERT_NE(vault, nullptr);
    EXPECT_EQ(vault->typeIndex, 1);
    EXPECT_EQ(vault->angleY, 0x4000);
    SecurityDoorCharacter visitor; // no access to the vault's type
    EXPECT_FALSE(SecurityDoor_HasAccess(visitor.access, vault));
    {
        const SecurityDoorIds savedIds = gSecurityDoorIds;
        gSecurityDoorIds.actionSecurity = 88;
        visitor.hasPlayerSlot = visitor.actionAllowsUse = true;
        // The visitor's search point is put right on the door's stand point, which counts as being
        // at the door.
        std::memcpy(visitor.searchPoint, vault->standPoint, sizeof visitor.searchPoint);
        Character_UpdateSecurityDoor(&world, GizmoSys_GetManager(sys, kTypeSecurityDoor), &visitor, 0.0f);
        // Both bits are masked and only the first may be set: the visitor is noticed but has no
        // access. The prompt appears in the same way, without the access mark.
        EXPECT_EQ(vault->doorFlags & (kSecDoorCharacterHere | kSecDoorCharacterAccess), kSecDoorCharacterHere);
        EXPECT_TRUE(visitor.moveFlags & kMoveUsePrompt);
        EXPECT_FALSE(visitor.moveFlags & kMovePromptAccess);
        gSecurityDoorIds = savedIds;
    }
    auto* manager = static_cast<GizmoDoorManager*>(Doors());
    DoorCrosser player;
    player.playerControlled = true;
    player.hasPlayerSlot = true;
    // From z -0.5 to 0.5, through the loaded door at z 0.
    player.lastPosition[2] = -0.5f;
    player.position[2] = 0.5f;
    ASSERT_EQ(Character_MayUseDoors(&player), 1);
    Character_CheckDoors(manager, &player);
    EXPECT_EQ(RequestedLevel(), 3);

    // The change was only requested, so the test itself takes the level loader's part and moves
    // the world to level 3.
    world.levelIndex = 3;
    Fresh();
    ASSERT_TRUE(LoadGizmoSys(sys, &world, "levels\\three"));
    Doors_SetupLevel(0, &world);
    ASSERT_EQ(Doors_SetupArrival(0, &world), 1);
    ASSERT_NE(guarded(), nullptr);
    // The other type index proves that the second file was loaded and no door was left from the
    // first.
    EXPECT_EQ(guarded()->typeIndex, 0);
    auto* there = static_cast<GizmoDoor*>(Doors()->gizmos.First());
    EXPECT_EQ(gDoorPlacements[0].position, there->entries[0].position);
    EXPECT_EQ(gDoorPlacements[1].position[2], 4.0f);
    // 7 mod 2 is 1, so the last player slot shares the second entry.
    EXPECT_EQ(gDoorPlacements[7].position, there->entries[1].position);

    // Freed here, because the fixture's tear-down puts a new record in place and would lose the
    // pointers.
    DoorSystem_FreeNetworks(&theDoorSystem);
    securityDoorTypes = savedTypes;
    redbrickTypeIndex = savedRedbrick;
}
} // namespace

namespace {
// The game's own door routines, on a level table of three levels: level 0
// (here) and level 2 in area 4, level 1 in area 7.
class DoorGameTest : public DoorTest {
protected:
    // Puts a small level table of its own in place of the one DoorTest set up, after saving the
    // globals it replaces.
    void SetUp() override
    {
        DoorTest::SetUp();
        savedLevels_ = gLevels;
        savedCount_ = gLevelCount;
        savedPending_ = gLevelChangePending;
        savedIndex_ = gCurrentLevelIndex;
        savedSelection_ = gLevelSelection;
        std::strcpy(levels_[0].name, "here");
        std::strcpy(levels_[1].name, "castle");
        std::strcpy(levels_[2].name, "garden");
        for (int16_t i = 0; i < 3; ++i)
            levels_[i].index = i;
        levels_[0].areaIndex = levels_[2].areaIndex = 4;
        levels_[1].areaIndex = 7;
        // The global table now points into this fixture, so TearDown has to put the old one back
        // before the fixture goes.
        gLevels = levels_;
        gLevelCount = 3;
        gLevelChangePending = 0;
        gCurrentLevelIndex = 0;
        world.level = &levels_[0];
        world.levelIndex = 0;
        // The recording hook of DoorTest goes too: these tests look at the level change itself,
        // with no hook between.
        gGizmoDoor = GizmoDoorHooks{};
    }
    void TearDown() override
    {
        // The world must not keep a pointer to a record of this fixture.
        world.level = nullptr;
        gLevels = savedLevels_;
        gLevelCount = savedCount_;
        gLevelChangePending = savedPending_;
        gCurrentLevelIndex = savedIndex_;
        gLevelSelection = savedSelection_;
        DoorTest::TearDown();
    }
    // The other level is set to the same value, so the door's destination does not depend on
    // whether the play is plain.
    GizmoDoor* To(const char* name, int16_t level, uint16_t flags = 0)
    {
        GizmoDoor* d = Make(1.0f, flags);
        std::strcpy(d->name, name);
        d->level = level;
        d->otherLevel = level;
        return d;
    }
    LevelRecord levels_[3];

private:
    LevelRecord* savedLevels_ = nullptr;
    int32_t savedCount_ = 0;
    uint8_t savedPending_ = 0;
    int32_t savedIndex_ = -1;
    LevelSelectionState savedSelection_{};
};

// A door to another level asks the level layer for the change: the change is
// pending with the destination as the next level, and while it is pending no
// door is used again; a door that needs two players does nothing with none.
TEST_F(DoorGameTest, ADoorToAnotherLevelRequestsTheLevelChange)
{
    // No player is present, so this door refuses its use, and it must not be marked as used
    // either.
    GizmoDoor* twoOnly = To("pair", 1, kDoorNeedsTwoPlayers);
    GizmoDoor_Enter(twoOnly, &world, nullptr, 0, 0, 0);
    EXPECT_EQ(gLevelChangePending, 0);
    EXPECT_EQ(twoOnly->wasUsed, 0);

    GizmoDoor* castle = To("gate", 1);
    GizmoDoor_Enter(castle, &world, nullptr, 0, 0, 0);
    EXPECT_EQ(gLevelChangePending, 1);
    // The request writes the destination into gCurrentLevelIndex at once, so this index alone does
    // not tell which level is being played.
    EXPECT_EQ(gCurrentLevelIndex, 1);
    EXPECT_EQ(theDoorSystem.sameArea, 0u); // area 7 is not area 4
    EXPECT_STREQ(theDoorSystem.arrivalDoorName, "gate");

    GizmoDoor* garden = To("lane", 2);
    GizmoDoor_Enter(garden, &world, nullptr, 0, 0, 0);
    EXPECT_EQ(gCurrentLevelIndex, 1) << "a pending change is not replaced";
    EXPECT_EQ(garden->wasUsed, 0);

    // Both values are put back by hand, since the request for level 1 has overwritten the index of
    // the current level.
    gLevelChangePending = 0;
    gCurrentLevelIndex = 0;
    GizmoDoor_Enter(garden, &world, nullptr, 0, 0, 0);
    EXPECT_EQ(gCurrentLevelIndex, 2);
    // Level 2 shares area 4 with level 0, unlike level 1 in area 7.
    EXPECT_EQ(theDoorSystem.sameArea, 1u);
}

// The destination reads the level table: an alternative level in the same
// area replaces the level once the level's progress has bit 2.
TEST_F(DoorGameTest, TheDestinationReadsTheLevelsAreasAndProgress)
{
    LevelBestTime* savedTimes = gLevelBestTimes;
    const int32_t savedTimeCount = gLevelBestTimeCount;
    // The global pointer leads to this local array, so it is restored at the end of the test.
    LevelBestTime times[3];
    gLevelBestTimes = times;
    gLevelBestTimeCount = 3;
    GizmoDoor* d = To("fork", 0);
    d->alternativeLevel = 2;
    EXPECT_EQ(GizmoDoor_GetDestLevel(d), 0);
    // The progress byte is the top byte of the flags word, so its bit 2 is written as 0x4 shifted
    // up by 24.
    times[0].flags = 0x4u << 24;
    EXPECT_EQ(GizmoDoor_GetDestLevel(d), 2);
    // The progress still has bit 2, so the fall back to level 0 is due to the area alone.
    d->alternativeLevel = 1; // another area
    EXPECT_EQ(GizmoDoor_GetDestLevel(d), 0);
    // Outside plain play the other level.
    d->otherLevel = 1;
    const int32_t savedFreePlay = gPlayState.freePlay;
    gPlayState.freePlay = 1;
    EXPECT_EQ(GizmoDoor_GetDestLevel(d), 1);
    gPlayState.freePlay = savedFreePlay;
    gLevelBestTimes = savedTimes;
    gLevelBestTimeCount = savedTimeCount;
}

// The next level's start places the players at the entries of the door that
// has the name of the one they used, through the level start's own placement.
TEST_F(DoorGameTest, TheNextLevelsStartPlacesThePlayersAtTheNamesakeDoor)
{
    // Only the name in the travel record outlives the Fresh below, and it is matched to "GATE"
    // without regard to case.
    GizmoDoor_Enter(To("gate", 1), &world, nullptr, 0, 0, 0);
    ASSERT_EQ(gCurrentLevelIndex, 1);

    Fresh();
    GizmoDoor* there = To("GATE", 0);
    there->entryCount = 2;
    there->entries[0].position[0] = 3.0f;
    there->entries[1].position[0] = 4.0f;
    there->entries[1].angle = 0x4000;
    WorldInfo* savedWorld = gCurrentWorld;
    gCurrentWorld = &world;
    const PlayerStartSources savedSources = gPlayerStartSources;
    PlayerStartPoint savedPoints[kMaxPlayers];
    std::copy(gPlayerStartPoints, gPlayerStartPoints + kMaxPlayers, savedPoints);
    // With empty sources and null arguments the door is the one thing that can supply start
    // points.
    gPlayerStartSources = PlayerStartSources{};
    Players_PlaceAtLevelStart(&world, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(gPlayerStartPoints[0].position, there->entries[0].position);
    EXPECT_EQ(gPlayerStartPoints[1].position, there->entries[1].position);
    EXPECT_EQ(gPlayerStartPoints[1].yaw, 0x4000);
    // 2 mod 2 is 0, so the third player starts at the first entry again.
    EXPECT_EQ(gPlayerStartPoints[2].position, there->entries[0].position);
    // The points name the door's entries, which go with the test's level.
    std::copy(savedPoints, savedPoints + kMaxPlayers, gPlayerStartPoints);
    gPlayerStartSources = savedSources;
    gCurrentWorld = savedWorld;
}

// A player changing form by potion is refused by the doors: put back and
// pushed out instead of leaving; out of that action the door is used.
TEST_F(DoorGameTest, APlayerChangingFormByPotionIsRefusedByTheDoors)
{
    ActionType* savedTypes = gActionTypes;
    const int32_t savedTypeCount = gActionTypeCount;
    ActionTypes_Install();
    const int32_t potion = ActionType_FindByName("Potion Transformation");
    ASSERT_GE(potion, 0);
    // The size is changed after Make, so the set-up has to run once more for the crossing to see
    // the larger door.
    To("gate", 1)->size = 2.0f;
    GizmoDoor_Setup(static_cast<GizmoDoor*>(Doors()->gizmos.Last()));
    CharacterInstance* savedSlot = PlayerSlots[0];
    CharacterInstance player;
    player.typeBlock.action.id = int16_t(potion);
    PlayerSlots[0] = &player;
    DoorCrosser k;
    k.character = &player;
    k.playerControlled = k.hasPlayerSlot = true;
    // The step goes from z -0.5 to 0.5, through the door at z 0.
    k.lastPosition[2] = -0.5f;
    k.position[2] = 0.5f;
    Character_CheckDoors(static_cast<GizmoDoorManager*>(Doors()), &k);
    EXPECT_EQ(gLevelChangePending, 0);
    EXPECT_TRUE(k.putBack);

    player.typeBlock.action.id = 0;
    // The copy keeps the same step through the door. Only the mark of the refusal is cleared, so
    // the action is what makes the difference.
    DoorCrosser again = k;
    again.putBack = false;
    Character_CheckDoors(static_cast<GizmoDoorManager*>(Doors()), &again);
    EXPECT_EQ(gLevelChangePending, 1);
    EXPECT_EQ(gCurrentLevelIndex, 1);
    PlayerSlots[0] = savedSlot;
    gActionTypes = savedTypes;
    gActionTypeCount = savedTypeCount;
}

// Leaving through a door the active players let go of what they use and their actions end; an
// inactive slot's character keeps its action.
TEST_F(DoorGameTest, ThePlayersLetGoOfTheirActionsBeforeTheyTravel)
{
    CharacterInstance* const saved[2] = {PlayerSlots[0], PlayerSlots[1]};
    CharacterInstance active, idle;
    // Bit 0x2 marks a character as active. The other one lacks it and keeps its action 5, although
    // it sits in a player slot as well.
    active.stateFlags = 0x2;
    active.typeBlock.action.id = 5;
    idle.typeBlock.action.id = 5;
    PlayerSlots[0] = &active;
    PlayerSlots[1] = &idle;
    GizmoDoor_Enter(To("gate", 1), &world, &active, 0, 0, 0);
    EXPECT_EQ(gLevelChangePending, 1);
    // An action id of -1 means that no action is running.
    EXPECT_EQ(active.typeBlock.action.id, -1);
    EXPECT_EQ(idle.typeBlock.action.id, 5);
    PlayerSlots[0] = saved[0];
    PlayerSlots[1] = saved[1];
}

// A door of a builder level leaves the run to the builder: in a test run the
// door's user finishes it and the level is validated; no level change is
// asked for, though the door names another level.
TEST_F(DoorGameTest, ADoorOfABuilderLevelEndsTheBuildersRunInsteadOfTravelling)
{
    BuilderEditor* const savedEditor = theBuilderEditor;
    const int32_t savedMode = gBuilderMode;
    auto builder = std::make_unique<BuilderEditor>();
    BuilderLevelRecord record{};
    theBuilderEditor = builder.get();
    // Mode 3 is the test run, in which reaching the exit validates the level.
    gBuilderMode = 3;
    gBuilderFinishingCharacter = nullptr;
    world.builderRecord = &record;
    CharacterInstance character;

    // Bit 0x2 of flags2 makes the current level a builder level; it is cleared further down to
    // show the same door travelling.
    levels_[0].flags2 |= 0x2;
    GizmoDoor* exit = To("exit", 1);
    GizmoDoor_Enter(exit, &world, &character, 0, 0, 0);
    EXPECT_EQ(gBuilderFinishingCharacter, &character);
    EXPECT_EQ(record.state, kBuilderRecordValidated);
    EXPECT_EQ(gLevelChangePending, 0);
    EXPECT_EQ(gCurrentLevelIndex, 0);
    // The door still counts as used, although it led nowhere.
    EXPECT_EQ(exit->wasUsed, 1);

    // Outside a builder level the same door travels and the builder is not asked.
    gBuilderFinishingCharacter = nullptr;
    // The results of the first run are cleared, so that the checks below would notice a second
    // call to the builder.
    record.state = 0;
    levels_[0].flags2 &= ~0x2u;
    GizmoDoor_Enter(exit, &world, &character, 0, 0, 0);
    EXPECT_EQ(gBuilderFinishingCharacter, nullptr);
    EXPECT_EQ(record.state, 0);
    EXPECT_EQ(gCurrentLevelIndex, 1);

    // Record and editor are local to the test, so the globals let go of them here.
    world.builderRecord = nullptr;
    gBuilderMode = savedMode;
    theBuilderEditor = savedEditor;
}

// A door into a cutscene level counts, for the exit choice's priority rule,
// as the level the cutscene leads to.
TEST_F(DoorGameTest, AnExitIntoACutsceneLevelWeighsAsTheLevelItLeadsTo)
{
    const int32_t savedArea = world.areaIndex;
    world.areaIndex = 4;
    // Level 1 joins area 4, the world's own, so its door is reachable without a reachability hook.
    levels_[1].areaIndex = 4;
    // Only level 0 has the priority bit, and no door leads there directly, so it can count only
    // through a cutscene level.
    levels_[0].flags2 |= 0x200; // a priority level
    GizmoDoor* intro = To("intro", 1);
    intro->position[0] = 8.0f;
    GizmoDoor* lane = To("lane", 2);
    lane->position[0] = -1.0f;
    gGizmoDoor.exitWeight = [](WorldInfo*, GizmoDoor*) { return 1.0f; };
    auto* manager = static_cast<GizmoDoorManager*>(Doors());
    const float from[3] = {0.0f, 0.0f, 0.0f}, heading[3] = {1.0f, 0.0f, 0.0f};
    float d = 0.0f;
    int32_t level = -1;
    // The lane 1 unit behind counts as 1 * 2.25 = 2.25 and the intro door 8 units ahead as 64 *
    // 0.25 = 16.
    EXPECT_EQ(GizmoDoor_ChooseExit(manager, from, heading, &d, &level), lane) << "a plain level: the nearest";
    levels_[1].flags |= kLevelIntro;
    // Level 1 now leads on to level 0, so its door becomes a priority door. Its 16 lies within the
    // limit of 100, and the lane is dropped although it is nearer.
    levels_[1].introTarget = 0;
    EXPECT_EQ(GizmoDoor_ChooseExit(manager, from, heading, &d, &level), intro);
    // The level handed out is the door's own destination, not the one behind the cutscene.
    EXPECT_EQ(level, 1);
    world.areaIndex = savedArea;
}
} // namespace
