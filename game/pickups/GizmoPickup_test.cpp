/*
 * Checks placed and runtime pickups against a small world that the shared fixture builds and tears
 * down. The section tests write records as bytes, load them through the gizmo system, and compare
 * the pickups made and the bytes saved again. Others place pickups by hand and drive the manager's
 * progress, group, respawn, end-of-load and editor calls directly. Time passes only through the
 * frame steps a test makes itself, so its waits are exact counts of sixtieths of a second. The
 * last test swaps global tables for its own and has to put them back.
 */
#include "game/pickups/PickupTestSupport_test.h"
#include "game/hud/StatusDisplay.h"

#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <cstring>

using namespace pickup_test;

namespace {

class GizmoPickupTest : public PickupFixture {};

TEST_F(GizmoPickupTest, SectionsOfEveryVersionReadAndWriteBackAsVersionEleven)
{
    // SaveGizmoSys writes through the file layer, so the bytes it saved under "lvl" are read back
    // from this root.
    ry::test::FileLayerRoot root;
    // Version 8: 8 name bytes, a position, kind code, options, group, then the common record.
    Giz v8;
    v8.raw("LONGNAME", 8).vec(1, 2, 3).u8('g').u8(kPickupNoShadow).u8(2).str("LONGNAMEXYZ").vec(1, 2, 3).u8(0).u8(0)
        .i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(File(Section(8, 1, v8)).bytes));
    ASSERT_EQ(Placed().size(), 1u);
    GizmoPickup* p = Placed()[0];
    EXPECT_EQ(p->kind, kPickupGold);
    EXPECT_EQ(p->options, kPickupNoShadow);
    EXPECT_EQ(p->group, 2);
    EXPECT_EQ(Pickups()->headerWord, 77);
    EXPECT_FLOAT_EQ(p->position[1], 2.0f);
    // Both values are set for the save that follows: the tag to see how 0 is written, and the name
    // to have one fixed text to compare after reading back.
    p->tag = 0;
    std::strcpy(p->name, "LONGNAME");
    ASSERT_TRUE(SaveGizmoSys(sys, &world, "lvl", nullptr));
    const std::string saved = root.Read("lvl");
    const size_t name = saved.find("GizmoPickup");
    ASSERT_NE(name, std::string::npos);
    // The saved bytes are found by the section's name: its length sits in the four bytes before
    // the text, and the body starts after the text and a four-byte size. The version is at the
    // body's start, the header word 8 bytes in, and the first record's tag 20 + 3 = 23 bytes in.
    int32_t nameLength = 0, version = 0, headerWord = 0;
    std::memcpy(&nameLength, saved.data() + name - 4, 4);
    const size_t body = name + nameLength + 4; // after the section's size
    std::memcpy(&version, saved.data() + body, 4);
    std::memcpy(&headerWord, saved.data() + body + 8, 4);
    EXPECT_EQ(version, 11);
    EXPECT_EQ(headerWord, 77);
    int16_t tag = 0;
    std::memcpy(&tag, saved.data() + body + 20 + 3, 2);
    EXPECT_EQ(tag, -1); // a tag of 0 is written as -1

    // Read back: the same pickup; versions 9, 10 and 11 keep their fields.
    GizmoSys_Destroy(sys);
    // A new system starts without pickups, so the one found below can have come only from the
    // saved bytes.
    sys = CreateGizmoSys(&world, &cursor, &end);
    ASSERT_TRUE(LoadGizBytes(saved));
    ASSERT_EQ(Placed().size(), 1u);
    EXPECT_STREQ(Placed()[0]->name, "LONGNAME");
    EXPECT_EQ(Placed()[0]->tag, -1);
    EXPECT_EQ(Placed()[0]->group, 2);

    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    Giz v11;
    Record(v11, '?', "odd", 0, 0, 0, 0, 0, 0, 2.0f); // an unknown code is kind 0
    Record(v11, 'G', "brick", 0, 0, 0, 0, 0, 5);
    ASSERT_TRUE(LoadGizBytes(File(Section(11, 9, v11)).bytes)); // a count past the section stops at its end
    ASSERT_EQ(Placed().size(), 2u);
    EXPECT_EQ(Placed()[0]->kind, kPickupSilver);
    EXPECT_EQ(Placed()[0]->tag, -1);
    EXPECT_FLOAT_EQ(Placed()[0]->respawnTime, 2.0f);
    EXPECT_EQ(Placed()[1]->kind, kPickupGoldBrick);
    EXPECT_EQ(Placed()[1]->tag, 5);
}

TEST_F(GizmoPickupTest, SectionsAboveVersionElevenAreSkippedWhole)
{
    Giz v12;
    Record(v12, 's', "a", 0, 0, 0);
    Giz file;
    // Another manager's section follows the pickups on purpose: its gizmo can load only if the
    // skip ends exactly where that section begins.
    file.i32(11).section("GizmoPickups", Section(12, 1, v12)).section("TestA", Giz().i32(0).i32(1).gizmo(3, "t"))
        .i32(0).u8(0);
    ASSERT_TRUE(LoadGizBytes(file.bytes));
    EXPECT_TRUE(Placed().empty());
    EXPECT_NE(GizmoSys_GetManager(sys, 0)->gizmos.First(), nullptr); // the next section still reads
}

TEST_F(GizmoPickupTest, ProgressKeepsCollectedPickupsAndHidesStartHiddenOnes)
{
    EXPECT_EQ(Pickups()->CreateProgress(&world), nullptr); // no pickups, no record
    GizmoPickup* a = Place('s', 0, 0, 0, "a");
    GizmoPickup* hidden = Place('g', 1, 0, 0, "b");
    hidden->options = kPickupStartsHidden;
    // Loading without a record is a fresh start: the plain pickup stays on, and the start-hidden
    // one loses both its active and visible flags.
    Pickups()->LoadProgress(&world, nullptr);
    EXPECT_TRUE(a->IsOn());
    EXPECT_FALSE(hidden->flags & (kGizmoActive | kGizmoVisible));

    GizmoProgress* progress = Pickups()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    a->stateBits |= kPickupCollected;
    Pickups_SetShown(hidden, 1);
    Pickups()->SaveProgress(&world, progress);
    // Clearing the bit leaves the progress record as the one place it can come back from.
    a->stateBits &= static_cast<uint16_t>(~kPickupCollected);
    Pickups()->LoadProgress(&world, progress);
    EXPECT_TRUE(a->Has(kPickupCollected));
    EXPECT_TRUE(hidden->IsOn()); // appeared before, so not hidden again
    delete progress;
}

TEST_F(GizmoPickupTest, AGroupSwitchesTogether)
{
    GizmoPickup* a = Place('s', 0, 0, 0, "a");
    GizmoPickup* b = Place('g', 1, 0, 0, "b");
    GizmoPickup* other = Place('g', 2, 0, 0, "c");
    // The third pickup is left out of group 3 and must not follow the other two.
    a->group = b->group = 3;
    a->SetActive(0);
    EXPECT_FALSE(a->flags & (kGizmoActive | kGizmoVisible));
    EXPECT_FALSE(b->flags & (kGizmoActive | kGizmoVisible));
    EXPECT_TRUE(other->IsOn());
    // Switched on through the other member this time, as no pickup leads its group.
    b->SetActive(1);
    EXPECT_TRUE(a->IsOn());
    EXPECT_TRUE(b->IsOn());
}

TEST_F(GizmoPickupTest, ACollectedPickupRespawnsOnlyOnceNobodyStandsOnIt)
{
    Pickups()->LoadProgress(&world, nullptr);
    GizmoPickup* p = Place('s', 0, 0.5f, 0, "a");
    p->respawnTime = 2.0f;
    p->stateBits |= kPickupCollected;
    // 119 frames are 1.983 s, just short of the 2 s respawn time; three more make 122 frames or
    // 2.033 s. The spare frames keep rounding in the summed frame times from deciding the result.
    for (int i = 0; i < 119; ++i)
        Pickups_UpdateRespawn(Pickups(), 1.0f / 60.0f);
    EXPECT_TRUE(p->Has(kPickupCollected));
    for (int i = 0; i < 3; ++i)
        Pickups_UpdateRespawn(Pickups(), 1.0f / 60.0f);
    EXPECT_FALSE(p->Has(kPickupCollected)); // two seconds after collection

    p->stateBits |= kPickupCollected;
    // Starts the wait again from zero for the second collection.
    p->respawnTimer = 0.0f;
    Put(&players[0], 0.0f, 0.0f, 0.0f); // standing on it when the two seconds are up
    for (int i = 0; i < 122; ++i)
        Pickups_UpdateRespawn(Pickups(), 1.0f / 60.0f);
    EXPECT_TRUE(p->Has(kPickupCollected));
    EXPECT_NEAR(p->respawnTimer, 1.0f, 1e-4f);
    Put(&players[0], 50.0f, 0.0f, 0.0f); // leaves
    // The timer was left at 1.0 of 2.0, so one second remains: 58 frames (0.967 s) are too few, 58
    // + 4 = 62 frames (1.033 s) are enough.
    for (int i = 0; i < 58; ++i)
        Pickups_UpdateRespawn(Pickups(), 1.0f / 60.0f);
    EXPECT_TRUE(p->Has(kPickupCollected));
    for (int i = 0; i < 4; ++i)
        Pickups_UpdateRespawn(Pickups(), 1.0f / 60.0f);
    EXPECT_FALSE(p->Has(kPickupCollected)); // one second after leaving
}

TEST_F(GizmoPickupTest, UnnamedStudsAreMarkedRunTimeCreatedAtTheEndOfTheLoad)
{
    // Three cases tell the rule apart: a stud without a name is marked, while a named stud and an
    // unnamed heart are not.
    GizmoPickup* unnamed = Place('s', 0, 0, 0, "");
    GizmoPickup* named = Place('s', 1, 0, 0, "named");
    GizmoPickup* heart = Place('h', 2, 0, 0, "");
    Pickups()->EndLoad(&world);
    EXPECT_TRUE(unnamed->IsRuntimeCreated());
    EXPECT_FALSE(named->IsRuntimeCreated());
    EXPECT_FALSE(heart->IsRuntimeCreated());
    // Silver is kind 0, so the first two calls differ only in the letter: with letter 0 the kind
    // is counted, with a nonzero letter the letter alone decides. Kind -1 without a letter matches
    // nothing.
    EXPECT_EQ(Pickups_CountMatching(&world, kPickupSilver, 0), 2);
    EXPECT_EQ(Pickups_CountMatching(&world, 0, 'h'), 1);
    EXPECT_EQ(Pickups_CountMatching(&world, -1, 0), 0);
    // The name is found whatever its case.
    EXPECT_EQ(Pickups_FindByName(&world, "NAMED"), named);
}

TEST_F(GizmoPickupTest, LevelSettingsFollowTheArea)
{
    struct Case {
        uint32_t flags;
        float scale, gravity;
    } cases[] = {
        {0, 1.0f, -6.0f},
        {1u << 9, 6.0f, 0.0f},
        {kAreaVehicle, 5.0f, -20.0f},
        {kAreaVehicle | kAreaBonus, 3.0f, -20.0f},
    };
    for (const Case& c : cases) {
        area.flags = c.flags;
        // Neither starting value is expected by a case, so a setting left unwritten fails the
        // test.
        float scale = 0.0f, gravity = 1.0f;
        Pickups_AreaSettings(&world, &scale, &gravity);
        EXPECT_FLOAT_EQ(scale, c.scale) << c.flags;
        EXPECT_FLOAT_EQ(gravity, c.gravity) << c.flags;
    }
    // The manager takes its draw distance from the area when it is created: 100 in a vehicle area
    // instead of the field's default 10. It belongs to the test, which deletes it.
    area.flags = kAreaVehicle;
    GizmoManager* m = GizmoPickups_CreateManager(&world);
    EXPECT_FLOAT_EQ(static_cast<GizmoPickupManager*>(m)->drawDistance, 100.0f);
    delete m;
}

} // namespace

namespace {

TEST_F(GizmoPickupTest, TheEditorCountsWalksMakesAndDeletesPickups)
{
    GizmoPickup* a = Place('s', 0, 0, 0, "a");
    void* made = Pickups()->CreateObject(nullptr, 0, 0, 0, nullptr);
    ASSERT_NE(made, nullptr);
    // The editor's void pointer was made from a GizmoBase pointer, so it has to be cast back to
    // that type before going on to GizmoPickup.
    auto* runtime = static_cast<GizmoPickup*>(static_cast<GizmoBase*>(made));
    EXPECT_TRUE(runtime->Has(kPickupRuntime | kPickupLive));
    EXPECT_FLOAT_EQ(runtime->lifetime, 5.0f);
    EXPECT_EQ(Pickups()->CountObjects(nullptr), 2);
    EXPECT_EQ(Pickups()->NextObject(nullptr, nullptr), static_cast<GizmoBase*>(a));
    // The walk ends after the placed pickup although the count was 2, since the runtime one is
    // counted but not walked.
    EXPECT_EQ(Pickups()->NextObject(nullptr, static_cast<GizmoBase*>(a)), nullptr);
    Pickups()->DestroyObject(made, 0, 0, nullptr);
    EXPECT_EQ(Pickups()->CountObjects(nullptr), 1);
    EXPECT_EQ(Pickups()->DrawPreview(nullptr, nullptr, 0, 0, 0, 0.0f, 0, 0, 0), 0u);
    const float at[3] = {100.0f, 0.0f, 100.0f};
    EXPECT_EQ(Pickups()->DrawPreview(a, at, 0, 0, 0, 0.0f, 0, 0, 0), 1u);
    // Drawn once, at the given place near the camera.
    const std::vector<ry::test::SceneDraw> draws = models->Draws();
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_FLOAT_EQ(draws[0].at[0], 100.0f);
    EXPECT_FLOAT_EQ(draws[0].at[2], 100.0f);
}

TEST_F(GizmoPickupTest, AreasThatAwardDirectlyCountStudsWithoutFlyingParts)
{
    area.flags = kAreaVehicle;
    const float at[3] = {0.0f, 0.0f, 0.0f};
    // In a vehicle area the whole value goes straight to the first player's studs, so no part may
    // be left in flight.
    Pickups_SpawnValue(1230, 0, 0, at, nullptr, 0, 1.0f, kPickupNoGround, nullptr, 0, 0);
    EXPECT_EQ(LiveParts(), 0);
    EXPECT_EQ(Studs(0), 1230u); // each icon counted (no icon pool here)
    EXPECT_FLOAT_EQ(gStatusDisplay.counterFlash, 2.0f);
    for (int32_t m = 180; m <= 183; ++m)
        models->Unload(m); // silver models that are not loaded are not awarded
    Pickups_AwardValue(10, at, 0, 0);
    EXPECT_EQ(Studs(0), 1230u);
}

// With the game's own entries a token names its character through the
// character list and the pickups count the framework's frames.
TEST_F(GizmoPickupTest, TheGamesEntriesNameATokensCharacterAndCountTheFrameworksFrames)
{
    // The list below lives on this test's stack, so the globals must be restored before it
    // returns; otherwise later code would read a dead array.
    CharListEntry* const savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    GameFramework* const savedFramework = gGameFramework;
    const uint32_t savedFrames = gKuboGameFramework.frame.frameCount;
    CharListEntry list[3];
    std::strcpy(list[0].name, "guard");
    std::strcpy(list[1].name, "wizard");
    std::strcpy(list[2].name, "troll");
    gCharList = list;
    gCharListCount = 3;
    {
        GizmoPickup token;
        token.kindCode = Pickups_Kind(kPickupToken)->letter;
        // Matches "wizard" at index 1 in spite of the capital letter.
        std::strcpy(token.name, "Wizard");
        token.Reset(nullptr);
        EXPECT_EQ(token.characterId, 1);
        // Reset looks the name up afresh, so the index 1 found before must give way to -1.
        std::strcpy(token.name, "nobody");
        token.Reset(nullptr);
        EXPECT_EQ(token.characterId, -1);
    }
    gGameFramework = &gKuboGameFramework;
    gKuboGameFramework.frame.frameCount = 1234;
    EXPECT_EQ(Pickups_FrameCounter(), 1234u);
    gKuboGameFramework.frame.frameCount = savedFrames;
    gGameFramework = savedFramework;
    gCharList = savedList;
    gCharListCount = savedCount;
}

} // namespace
