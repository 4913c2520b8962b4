/*
 * Builds real editors and calls their event handler and the builder's free functions, then
 * compares fields, globals and return values. Many of those functions read process-wide state,
 * such as the mode word, the current editor pointer and the unlock set, so a test that changes
 * such a word has to put it back or later tests see it. Mode tests do that with a small guard, and
 * session tests share a fixture that also supplies a camera, menu pages and a level to be
 * recorded.
 */
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderStartup.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/builder/LevelBestTimeTestSupport_test.h"
#include "game/camera/GameCamera.h"
#include "game/progress/SaveData.h"
#include "game/levels/WorldLoad.h"
#include "game/characters/CharacterPool.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/app/NeighbourSteps.h"
#include "game/front-end/PageStackTestSupport_test.h"
#include "gameapi/framework/FrameworkImpose.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Copies the mode word when constructed and writes it back when destroyed, so the word is restored
// even when a failed ASSERT leaves the test early.
struct ModeGuard {
    int32_t mode = gBuilderMode;
    ~ModeGuard() { gBuilderMode = mode; }
};

std::unique_ptr<BuilderEditor> MakeEditor() { return std::make_unique<BuilderEditor>(); }

TEST(BuilderEditor, ConstructionListensForSaveEventsWithAFullLinkPool)
{
    auto b = MakeEditor();
    EXPECT_EQ(b->eventMask, 0x1000u);
    EXPECT_EQ(b->channel, 0u);
    EXPECT_EQ(b->rebuildNeeded, 1);
    EXPECT_EQ(b->menuSelection[0], 255);
    EXPECT_EQ(b->levelBounds[0], -1);
    EXPECT_EQ(b->linkFree, &b->linkPool[0]);
    // The last link ends the free list; without this null a walk of the list would run past the
    // pool.
    EXPECT_EQ(b->linkPool[kBuilderLinkCount - 1].next, nullptr);
    EXPECT_EQ(b->defaultBaseMap[0], 0);
    EXPECT_EQ(b->defaultHeightMap[3], 3);
}

TEST(BuilderEditor, SaveRequestHandsOverTheBlockOnlyForBuilderData)
{
    auto b = MakeEditor();
    FrameworkEventSaveLoadData record;
    record.file = 1;
    record.size = 77;
    // No block yet: the record stays as it was.
    EXPECT_EQ(b->HandleEvent(0x1003, &record), 1);
    EXPECT_EQ(record.buffer, nullptr);
    EXPECT_EQ(record.size, 77);

    // The handler is expected to pass on only the address of this memory, so its contents don't
    // matter.
    alignas(8) static uint8_t block[64];
    b->saveBlock = block;
    b->saveSlot = 5;
    record.file = 0; // game progress: not ours
    b->HandleEvent(0x1003, &record);
    EXPECT_EQ(record.buffer, nullptr);
    record.file = 1;
    b->HandleEvent(0x1003, &record);
    EXPECT_EQ(record.buffer, static_cast<void*>(block));
    // The answer carries the save slot in the size field: 77 goes in and slot 5 comes out, not the
    // block's 64 bytes.
    EXPECT_EQ(record.size, 5);
}

// Both flags start at 1 for each case, so a handler that clears too much fails as surely as one
// that clears too little.
TEST(BuilderEditor, SaveResultsClearOnlyTheMatchingPendingFlag)
{
    struct Case {
        int32_t status, kind;
        uint8_t loadAfter, saveAfter;
    };
    // Status 2 ends a load and status 3 ends a save, but only with file set 1. {2, 1} leaves load
    // 0 and save 1, {3, 1} the reverse; file set 0 or the unrelated status 7 leaves both at 1.
    const Case cases[] = {{2, 0, 1, 1}, {2, 1, 0, 1}, {3, 1, 1, 0}, {3, 0, 1, 1}, {7, 1, 1, 1}};
    for (const Case& c : cases) {
        auto b = MakeEditor();
        b->loadPending = b->savePending = 1;
        FrameworkSaveFinishedData finished;
        finished.operation = c.status;
        finished.fileSet = c.kind;
        EXPECT_EQ(b->HandleEvent(0x1005, &finished), 1);
        EXPECT_EQ(b->loadPending, c.loadAfter) << c.status << "/" << c.kind;
        EXPECT_EQ(b->savePending, c.saveAfter) << c.status << "/" << c.kind;
    }
    auto b = MakeEditor();
    b->savePending = b->loadPending = 1;
    // This event carries no file set to match: it clears the pending save and must leave the
    // pending load standing.
    EXPECT_EQ(b->HandleEvent(0x1006, &gFrameworkEventData), 1);
    EXPECT_EQ(b->savePending, 0);
    EXPECT_EQ(b->loadPending, 1);
    // Every type answers 1, a record of the wrong kind included.
    EXPECT_EQ(b->HandleEvent(0x1003, &gFrameworkEventData), 1);
    EXPECT_EQ(b->HandleEvent(0x1005, &gFrameworkEventData), 1);
    EXPECT_EQ(b->HandleEvent(0x1234, nullptr), 1);
}

TEST(BuilderEditor, ResetLevelDataRefillsTheLinkPoolInOrderAndFreesPlacedNodes)
{
    auto b = MakeEditor();
    // Take some nodes and scramble the free list the way placements would.
    BuilderLink* taken = b->linkFree;
    // Skipping two nodes makes the free list start at the third, so the reset must rebuild the
    // list rather than keep it.
    b->linkFree = taken->next->next;
    // Any non-null address will do here, since the test only checks that the reset clears the
    // field.
    taken->gizmo = reinterpret_cast<GizmoBase*>(taken);
    b->linkHead = taken;
    b->linkCount = 2;
    // Allocated singly because the reset takes the node over together with the list; the test must
    // not free it again.
    auto* node = static_cast<BuilderListNode*>(std::calloc(1, sizeof(BuilderListNode)));
    b->pendingList = BuilderPointerList{node, node, 1};
    b->levelRunning = 1;
    b->tutorialActive = 1;
    b->hintTime = 3.0f;

    Builder_ResetLevelData(b.get());
    EXPECT_EQ(b->linkCount, 0);
    EXPECT_EQ(b->linkHead, nullptr);
    int32_t n = 0;
    for (BuilderLink* l = b->linkFree; l; l = l->next, ++n) {
        // Comparing addresses proves the order and also bounds the walk: a list that loops back on
        // itself fails at the first repeated node instead of running forever.
        ASSERT_EQ(l, &b->linkPool[n]);
        EXPECT_EQ(l->gizmo, nullptr);
        EXPECT_EQ(l->partner, nullptr);
    }
    EXPECT_EQ(n, kBuilderLinkCount);
    EXPECT_EQ(b->pendingList.head, nullptr);
    EXPECT_EQ(b->pendingList.count, 0);
    EXPECT_EQ(b->levelRunning, 0);
    EXPECT_EQ(b->tutorialActive, 0);
    EXPECT_EQ(b->hintTime, 0.0f);
}

TEST(BuilderEditor, PlayerStateWidensAsASignedByte)
{
    auto b = MakeEditor();
    // The state is stored as an unsigned byte but read as signed, so 255 comes back as -1, while
    // 17 is below 128 and stays 17.
    b->playerState[1] = 255;
    EXPECT_EQ(b->GetPlayerState(1), -1);
    b->playerState[0] = 17;
    EXPECT_EQ(b->GetPlayerState(0), 17);
}

TEST(BuilderEditor, StartupRegistersTheClassesInOrderAndLeavesOutUnflaggedMasks)
{
    BuilderEditor* saved = theBuilderEditor;
    // The editor is built inside this memory, so the region must be aligned and outlive it; the 64
    // spare bytes leave room for aligning the cursor.
    alignas(16) static uint8_t region[sizeof(BuilderEditor) + 64];
    uint8_t* cursor = region;
    Builder_CreateEditor(&cursor, region + sizeof region);
    BuilderEditor* b = theBuilderEditor;
    ASSERT_NE(b, nullptr);
    ASSERT_NE(b, saved);
    EXPECT_GT(cursor, region);
    struct Row {
        const char* name;
        uint32_t mask;
    };
    // The order matters as much as the masks, because the loop below compares entry i with row i.
    const Row rows[] = {{"BasePlate", 0x1}, {"Terrain", 0x2},  {"Foliage", 0x100},  {"Mechanical", 0x200},
                        {"PlayerItems", 0x400}, {"SubMenu", 0x800}, {"Props", 0x1000}, {"Creatures", 0x10},
                        {"Director", 0x20}};
    ASSERT_EQ(b->classCount, 9);
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_STREQ(b->classes[i].name, rows[i].name);
        EXPECT_EQ(b->classes[i].mask, rows[i].mask);
    }
    // Terrain (0x2) and Director (0x20) are registered but missing from the combined mask; the
    // other seven add up to 0x1F00 + 0x11 = 0x1F11.
    EXPECT_EQ(b->classMask, 0x1F11u);
    // The class is registered as "Props", so this lookup has to ignore case; an unknown name gives
    // the empty mask 0.
    EXPECT_EQ(Builder_FindClass(b, "props"), 0x1000u);
    EXPECT_EQ(Builder_FindClass(b, "nothing"), 0u);
    EXPECT_EQ(gBuilderClassMasks.propsAndMechanical, 0x1200u);
    // The editor lives in the static region, so its destructor is called directly and nothing is
    // deleted. The global pointer must then be put back, or it would point at a destroyed editor.
    b->~BuilderEditor();
    theBuilderEditor = saved;

    // A region without room leaves the pointer as it was.
    uint8_t small[16];
    cursor = small;
    Builder_CreateEditor(&cursor, small + sizeof small);
    EXPECT_EQ(theBuilderEditor, saved);
}

TEST(BuilderModes, ClassTableHoldsThirtyTwoEntries)
{
    auto b = MakeEditor();
    static char names[33][16];
    // One name more than the table holds. The 33rd has the valid mask 1 << (32 % 32) = 1, so only
    // the full table can be the reason it is turned away; the remainder also keeps the shift below
    // 32.
    for (int32_t i = 0; i < 33; ++i) {
        std::snprintf(names[i], sizeof names[i], "c%d", i);
        Builder_RegisterClass(b.get(), names[i], 1u << (i % 32), 1);
    }
    EXPECT_EQ(b->classCount, 32);
    EXPECT_EQ(Builder_FindClass(b.get(), "c32"), 0u);
    // Null names and empty masks are not entries.
    auto c = MakeEditor();
    Builder_RegisterClass(c.get(), nullptr, 1, 1);
    Builder_RegisterClass(c.get(), "x", 0, 1);
    EXPECT_EQ(c->classCount, 0);
}

// Mode 1 is editing and modes 2 and 3 are test play, but each answer also needs an area with the
// builder flag. A world without an area answers 0 in any of them.
TEST(BuilderModes, EditorAndTestPlayNeedTheBuilderArea)
{
    ModeGuard guard;
    AreaRecord area;
    WorldInfo world;
    world.area = &area;
    area.flags = 0;
    gBuilderMode = 1;
    EXPECT_EQ(Builder_IsEditorActive(&world), 0);
    area.flags = kAreaCanUseBuilder;
    EXPECT_EQ(Builder_IsEditorActive(&world), 1);
    EXPECT_EQ(Builder_IsTestPlayMode(&world), 0);
    gBuilderMode = 3;
    EXPECT_EQ(Builder_IsTestPlayMode(&world), 1);
    EXPECT_EQ(Builder_IsEditorActive(&world), 0);
    gBuilderMode = 2;
    EXPECT_EQ(Builder_IsTestPlayMode(&world), 1);
    world.area = nullptr;
    EXPECT_EQ(Builder_IsTestPlayMode(&world), 0);
}

// Player -1 asks about all players at once. State 16 counts as busy and 17 does not, and outside
// mode 1 even state 16 answers 0.
TEST(BuilderModes, PlayerBusyOnlyWhileEditing)
{
    ModeGuard guard;
    auto b = MakeEditor();
    b->playerState[1] = 16;
    gBuilderMode = 3;
    EXPECT_EQ(Builder_IsPlayerBusy(b.get(), -1), 0);
    gBuilderMode = 1;
    EXPECT_EQ(Builder_IsPlayerBusy(b.get(), -1), 1);
    EXPECT_EQ(Builder_IsPlayerBusy(b.get(), 0), 0);
    EXPECT_EQ(Builder_IsPlayerBusy(b.get(), 1), 1);
    b->playerState[1] = 17;
    EXPECT_EQ(Builder_IsPlayerBusy(b.get(), -1), 0);
}

struct SessionRecorder {
    BuilderLevelRecord record;
};

// Members initialise in declaration order and before SetUp, so the saved copies hold the globals
// as they were before this fixture replaces them. A new global changed by a session end needs the
// same copy and a matching line in TearDown.
struct BuilderSession : ::testing::Test {
    ModeGuard guard;
    SessionRecorder rec;
    // The session's screens are pages of the real menu stack.
    game::test::PageStack pages{27, 30};
    // Each session end clears who entered the builder.
    BuilderEntryWords savedEntry = gBuilderEntry;
    // The level's progress entry in a save block of the test's own.
    SaveData keptSave = gSaveData;
    alignas(4) uint8_t progress[SaveLayout::kLevelEntryBytes] = {};
    // Copies the first four bytes of the entry, which avoids reading a byte array through a
    // pointer of another type.
    uint32_t Progress() const
    {
        uint32_t word;
        std::memcpy(&word, progress, sizeof word);
        return word;
    }
    // The level's best time, recorded at the time now.
    game::test::LevelBestTimeScope bestTimes{42.5f};
    // Must stay below bestTimes, because it refers to a member of that object.
    LevelRecord& level = bestTimes.level;
    // The players' camera, which a session end blends back.
    GameCamera camera;
    GameCamera* keptCamera = gGameCamDefault;
    void SetUp() override
    {
        camera.mode = kCamModePlain;
        gGameCamDefault = &camera;
        // Sends the progress writes into the fixture's own zeroed bytes, so a test can compare the
        // whole word with 0 or one set bit.
        gSaveData.levels = progress;
    }
    void TearDown() override
    {
        gBuilderEntry = savedEntry;
        gGameCamDefault = keptCamera;
        gSaveData = keptSave;
        // The session end copies the level time here, and it is set to zero rather than to an
        // earlier value.
        gBuilderLevelTime = 0.0f;
    }
};

// In mode 0 the level itself is finished: bit 24 of its progress word is set, the time 42.5 is
// kept, page 30 opens, and no record is returned.
TEST_F(BuilderSession, StoredLevelRecordsItsTimeAndCompletion)
{
    gBuilderMode = 0;
    WorldInfo world;
    world.level = &level;
    world.builderRecord = &rec.record;
    EXPECT_EQ(Builder_EndSession(nullptr, &world), nullptr);
    EXPECT_EQ(Progress(), 1u << 24);
    EXPECT_EQ(bestTimes.Best(), 42.5f) << "the level keeps the time as its best";
    EXPECT_EQ(gBuilderLevelTime, 42.5f);
    EXPECT_EQ(pages.Pages(), std::vector<int32_t>{30});
    EXPECT_EQ(camera.blendStarted, 1) << "the camera blends back to the players";
    EXPECT_FLOAT_EQ(camera.blendDuration, 1.0f);
    EXPECT_EQ(rec.record.state, 0);
}

// In mode 3 the run only proves that the level can be finished: the record is marked and returned,
// page 27 opens, and progress and best time stay at 0.
TEST_F(BuilderSession, ValidationRunMarksTheRecordOnly)
{
    gBuilderMode = 3;
    WorldInfo world;
    world.level = &level;
    world.builderRecord = &rec.record;
    EXPECT_EQ(Builder_EndSession(nullptr, &world), &rec.record);
    EXPECT_EQ(rec.record.state, kBuilderRecordValidated);
    EXPECT_EQ(Progress(), 0u);
    EXPECT_EQ(bestTimes.Best(), 0.0f) << "no time recorded";
    EXPECT_EQ(pages.Pages(), std::vector<int32_t>{27});
}

TEST_F(BuilderSession, EditingSessionCompletesWithoutATime)
{
    gBuilderMode = 1;
    WorldInfo world;
    world.level = &level;
    Builder_EndSession(nullptr, &world);
    EXPECT_EQ(Progress(), 1u << 24);
    EXPECT_EQ(bestTimes.Best(), 0.0f) << "no time recorded";
}

TEST_F(BuilderSession, EndingASessionClearsWhoEnteredTheBuilder)
{
    // Only a non-null pointer is needed, to show that the session end clears it; the memory behind
    // it is no character and must not be read as one.
    CharacterInstance* someone = reinterpret_cast<CharacterInstance*>(&rec);
    gBuilderEntry = BuilderEntryWords{someone, &rec, 0};
    gBuilderMode = 3;
    WorldInfo world;
    world.level = &level;
    Builder_EndSession(nullptr, &world);
    EXPECT_EQ(gBuilderEntry.character, nullptr);
    EXPECT_EQ(gBuilderEntry.target, nullptr);
    EXPECT_EQ(gBuilderEntry.left, 1);
}

// Valid indexes run from 0 to 7 for sets and from 0 to 13 for scenes, so the first index past each
// end is tested, and -1 too.
TEST(BuilderModes, ThemeLookupsAnswerNullOutsideTheirTables)
{
    EXPECT_NE(Builder_SetName(nullptr, 7), nullptr);
    EXPECT_EQ(Builder_SetName(nullptr, 8), nullptr);
    EXPECT_EQ(Builder_SetName(nullptr, -1), nullptr);
    EXPECT_NE(Builder_SceneName(nullptr, 13), nullptr);
    EXPECT_EQ(Builder_SceneName(nullptr, 14), nullptr);
    EXPECT_EQ(Builder_ThemeOfNames(nullptr, nullptr), -1);
    EXPECT_EQ(Builder_ThemeOfNames(nullptr, "nowhere"), -1);
    // The area name of a later pair does not beat an earlier pair's builder area.
    EXPECT_EQ(Builder_ThemeOfNames("desert", "buildcastle"), 1);
    // On its own, "DESERT" finds theme 2 whatever its case, which shows that the answer 1 above
    // came from "buildcastle" in an earlier pair.
    EXPECT_EQ(Builder_ThemeOfNames("DESERT", nullptr), 2);
}

TEST(BuilderModes, ThemeMusicResolvesOnceAndMarksMissingTracks)
{
    auto saved = Builder_MusicTrackLookup;
    // Static so that the lambda can count without a capture.
    static int32_t calls;
    calls = 0;
    Builder_MusicTrackLookup = [](const char*, int32_t kind) {
        ++calls;
        return kind == 2 ? -1 : kind + 100;
    };
    int32_t* ids[3] = {};
    EXPECT_TRUE(Builder_ThemeMusic(4, ids));
    ASSERT_NE(ids[0], nullptr);
    EXPECT_EQ(*ids[0], 101);
    // The lookup answers -1 for kind 2, and a missing track is reported as a null pointer rather
    // than a pointer to -1.
    EXPECT_EQ(ids[1], nullptr);
    EXPECT_EQ(*ids[2], 132);
    EXPECT_TRUE(Builder_ThemeMusic(4, ids));
    // Still three after two requests: the second one used the stored answers, including the one
    // for the missing track.
    EXPECT_EQ(calls, 3);
    EXPECT_FALSE(Builder_ThemeMusic(8, ids));
    Builder_MusicTrackLookup = saved;
}

TEST(BuilderModes, UnlockSetNeverTestsIndexZeroOrPast511)
{
    uint8_t* saved = gBuilderUnlockSet;
    uint8_t set[64];
    // All 64 * 8 = 512 bits are set, so the zeros for 0 and 512 come from the range check and not
    // from the data.
    std::memset(set, 0xFF, sizeof set);
    gBuilderUnlockSet = set;
    EXPECT_EQ(Builder_IsPieceUnlocked(0), 0);
    EXPECT_EQ(Builder_IsPieceUnlocked(511), 1);
    EXPECT_EQ(Builder_IsPieceUnlocked(512), 0);
    // Bit 1 of byte 1 is index 1 * 8 + 1 = 9; index 8 is bit 0 of the same byte, which is now
    // clear.
    set[1] = 0x02;
    EXPECT_EQ(Builder_IsPieceUnlocked(9), 1);
    EXPECT_EQ(Builder_IsPieceUnlocked(8), 0);
    gBuilderUnlockSet = saved;
}

TEST(BuilderModes, StudUnitsFollowTheScale)
{
    EXPECT_FLOAT_EQ(gBuilderStudScale, 0.00762f);
    EXPECT_FLOAT_EQ(Builder_Stud(), 0.0762f);
    float c[3];
    Builder_BlockCentre(5, 6, c);
    // Block 5 is the first one on the positive side of the origin: its centre lies half a block of
    // 32 studs out, about 1.22, and block 6 one block further, about 3.66.
    EXPECT_FLOAT_EQ(c[0], 0.5f * 32.0f * 0.0762f);
    EXPECT_FLOAT_EQ(c[2], 1.5f * 32.0f * 0.0762f);
    EXPECT_FLOAT_EQ(Builder_MaximumHeight(), 120.0f * 0.4f * 0.0762f);
}

TEST(BuilderModes, TextFallsBackWhenTheKeyIsUnknown)
{
    EXPECT_STREQ(Builder_Text("no_such_builder_key", "fallback"), "fallback");
    EXPECT_STREQ(Builder_Text(nullptr, "f"), "f");
}

} // namespace
