/*
 * Drives the character slots through whole game frames and checks what they leave behind in the
 * character table, the icon scenes, the arenas and the sound set. The fixture swaps the game's
 * globals for its own, holds one icon globally and carves two slots, so a third request at the
 * same time finds none free. Requests hand work to the background thread, CharSlots_LoadAllNow
 * sees it through, and Frame then advances the pool and the frame count that released slots wait
 * on. Teardown shuts the pool down first and puts the saved globals back afterwards, because the
 * process shares them with other tests.
 */
#include "game/chartypes/CharSlots.h"

#include "game/app/GameModes.h"
#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/IconScenesTestSupport_test.h"
#include "game/chartypes/CharTypesTestSupport_test.h"
#include "game/characters/CharTypeStreaming.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/sound/GameSfx.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/FrameworkGlobalsKept_test.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/ResourceLoader.h"
#include "gameapi/levels/ResourceLoaderInit.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenerender.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/PC/bgproc_pc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// Slots over the real loader, background thread, on-demand type loading and
// icon loader: characters 3, 4 and 5 load from the data root's project (3
// brings 4 and 5), the others have no definition; the icon scenes are scene
// files below the data root, loaded by the game's own scene load.
struct CharSlotsTest : ::testing::Test {
    // Declared first and so destroyed last, after the other members that use its level context.
    chartypes::test::HeroProjectScope hero;
    std::vector<uint8_t> memory = std::vector<uint8_t>(4 * 16384);
    uint8_t* cursor = memory.data();
    CharSlotPool pool;
    ResContext* world = nullptr;
    static inline CharSlotsTest* self = nullptr;
    // The level's sound set: a level whose own list names one sample.
    ry::test::SoundScope sounds{{"sfxnone", "lift_hum"}};
    // Needs no content of its own: SetUp only points the playing world at it and fills that
    // world's sound list.
    LevelRecord level{};
    std::unique_ptr<WorldInfo> playing = std::make_unique<WorldInfo>();
    // Read while the fixture is constructed, before SetUp replaces the global, so TearDown can put
    // the earlier value back. The saved lists, names and rules below work the same way.
    WorldInfo* savedWorld = gCurrentWorld;
    static constexpr int kCharacters = 9;
    // What one icon scene's load takes from an arena.
    ptrdiff_t sceneBytes = 0;
    // Characters 3 to 8 each name an icon of their own; 4's is held globally.
    CharListEntry entries[kCharacters];
    // Owns the text that the icons array points into, so these strings must not change once SetUp
    // has taken their c_str().
    std::string iconNames[kCharacters];
    CharIconName icons[kCharacters];
    CharListEntry* savedList = gCharList;
    int32_t savedListCount = gCharListCount;
    const CharIconName* savedIconNames = gCharIconNames;
    int32_t savedIconNameCount = gCharIconNameCount;
    const ExtraModelRule* savedRules = gExtraModelRules;
    static constexpr CharIdItem kThree[] = {{3, 1, 0}, {kCharIdListEnd, 0, 0}};
    static constexpr CharIdItem kFour[] = {{4, 1, 0}, {kCharIdListEnd, 0, 0}};
    static constexpr CharIdItem kFive[] = {{5, 1, 0}, {kCharIdListEnd, 0, 0}};
    // Two rules share the trigger list kThree, one bringing 4 and the other 5; the row of null
    // lists ends the table.
    static constexpr ExtraModelRule kRules[] = {{kThree, -1, kFour}, {kThree, -1, kFive}, {nullptr, -1, nullptr}};
    std::vector<uint8_t> globalArena = std::vector<uint8_t>(64 * 1024);
    // The framework whose frame count the released slots wait on; the
    // process's own is put back once it goes.
    ry::test::FrameworkGlobalsKept kept;
    std::unique_ptr<GameFramework> framework = std::make_unique<GameFramework>();
    void SetUp() override
    {
        gGameFramework = framework.get();
        // The background thread belongs to the process and outlives a single test, so only the
        // first test to get here starts it.
        if (!RyBgProcGlobal()->initialised)
            RyBgProcInit();
        for (int i = 0; i < kCharacters; ++i)
            std::snprintf(entries[i].name, sizeof entries[i].name, "%s", i >= 3 && i <= 5 ? "hero" : "other");
        CharBits_Init();
        // If the project fails to start, SetUp stops here and the test body is skipped, but gtest
        // still calls TearDown.
        ASSERT_NO_FATAL_FAILURE(hero.Start(entries, 8));
        world = hero.level;
        self = this;
        gExtraModelRules = kRules;
        for (int i = 0; i < kCharacters; ++i) {
            iconNames[i] = "slot_icon_" + std::to_string(i);
            icons[i] = CharIconName{0, iconNames[i].c_str()};
            // The icon number equals the character id from 3 up, and 0xFFFF means no icon.
            // Character 5 thus uses icons[5], named "slot_icon_5".
            entries[i].icon = i >= 3 ? uint16_t(i) : uint16_t(0xFFFF);
            if (i >= 3)
                chartypes::test::WriteIconScene(IconPath(i), {iconNames[i]});
        }
        {
            // Loads one icon scene into a throwaway buffer just to learn how far the load moves
            // the arena cursor. The arena checks build on this figure. The scene has to be
            // released before the buffer it lives in goes.
            std::vector<uint8_t> scratch(64 * 1024);
            uint8_t* at = scratch.data();
            RyGScene* s = RySceneLoad(&at, scratch.data() + scratch.size(), IconPath(3).c_str());
            ASSERT_NE(s, nullptr);
            sceneBytes = at - scratch.data();
            RySceneRelease(s);
        }
        gCharList = entries;
        gCharListCount = kCharacters;
        gCharIconNames = icons;
        gCharIconNameCount = kCharacters;
        IconScenes_Init(nullptr, nullptr, nullptr);
        uint8_t* globalCursor = globalArena.data();
        const CharIdItem global[] = {{4, 1, 0}, {kCharIdListEnd, 0, 0}};
        // Only character 4 is in this list, so its icon is the one the slots must find already
        // held and leave out of their own arenas.
        CharIcons_LoadForList(global, 0, &globalCursor, globalArena.data() + globalArena.size());
        ASSERT_TRUE(HoldsIcon(CharIcon_GetScene(4), 4));
        EXPECT_EQ(globalCursor, globalArena.data() + sceneBytes) << "the global icon in the global arena";
        playing->level = &level;
        LevelSfxList_Clear(&playing->levelSfx);
        LevelSfxList_Add(&playing->levelSfx, nullptr, nullptr, sounds.Index("lift_hum"));
        gCurrentWorld = playing.get();
        // Two slots of 16384 bytes take half of the four blocks in memory, so the count is what
        // limits the pool here, not the arena.
        CharSlots_Init(&pool, &cursor, memory.data() + memory.size(), 2, 16384);
    }
    void TearDown() override
    {
        // The pool goes first, while the character table and the icon scenes that its slots'
        // contents belong to still exist.
        CharSlots_Shutdown(&pool);
        CharTable_Destroy();
        IconScenes_ReleaseGlobal();
        gExtraModelRules = savedRules;
        // The flags are process-wide, and a failed load sets one, so they are cleared for the next
        // test.
        CharBits_Init();
        gCharIconNames = savedIconNames;
        gCharIconNameCount = savedIconNameCount;
        gCharList = savedList;
        gCharListCount = savedListCount;
        gCurrentWorld = savedWorld;
    }
    // Whether the level's sound set was asked for again since the last look.
    bool SoundsRefreshed()
    {
        SoundInterface* s = sounds.sound();
        // The needed set is an array of 16-bit words: the handle's upper bits pick the word and
        // its low four the bit. Handle 35 would be word 2, bit 3.
        const uint32_t h = s->samples[sounds.Index("lift_hum")].Handle();
        const bool needed = (s->needed[h >> 4] >> (h & 15)) & 1;
        // Clearing after the read makes each call report only what happened since the one before.
        // Calling it and dropping the result is how the tests reset it.
        std::fill(std::begin(s->needed), std::end(s->needed), uint16_t(0));
        return needed;
    }
    std::string IconPath(int i) const { return "stuff\\icons\\" + iconNames[i] + ".gsc"; }
    // Whether the scene is a loaded icon scene holding character i's icon object.
    bool HoldsIcon(void* scene, int i) const
    {
        // A null scene gives false, so callers can pass a lookup's result straight in.
        RyHSpecial h{nullptr, nullptr};
        return scene && RySpecialFind(static_cast<RyGScene*>(scene), &h, iconNames[i].c_str()) && h.special;
    }
    // One game frame: the slots' update, then the framework's count moves on.
    void Frame()
    {
        // The update runs before the count moves, so a slot released between two frames at count c
        // sees updates at c, c + 1 and c + 2.
        CharSlots_Update(&pool);
        ++framework->frame.frameCount;
    }
};

// Follows one load from request to ready, then checks that the level's sounds are refreshed once
// for it and not again.
TEST_F(CharSlotsTest, ASlotLoadsOnTheBackgroundThreadIntoItsOwnContext)
{
    EXPECT_EQ(pool.free.count, 2);
    EXPECT_EQ(cursor, memory.data() + 2 * 16384) << "each slot carves its block";
    CharSlot* slot = nullptr;
    {
        // The main thread holds the character table: a load on this thread would go through, the background
        // job's waits for it.
        std::lock_guard<std::recursive_mutex> hold(gCharTable->lock);
        CharSlots_Request(&pool, world, 3);
        slot = CharSlots_FindSlot(&pool, 3);
        ASSERT_NE(slot, nullptr);
        ASSERT_NE(slot->context, nullptr);
        EXPECT_STREQ(slot->context->name, "CharacterSlot1");
        EXPECT_EQ(slot->context->parent, world);
        EXPECT_EQ(CharSlots_IsReady(&pool, 3, 1), 0) << "not before state 2, and not loaded on this thread";
        EXPECT_EQ(CharSlots_FindIconScene(&pool, 3), nullptr);
        // The slot is still loading, yet the repeated request finds it by id and only raises its
        // use count.
        CharSlots_Request(&pool, world, 3);
        EXPECT_EQ(slot->uses, 2);
        EXPECT_EQ(pool.free.count, 1) << "a second request of the id shares the slot";
    }
    // Called after the lock's scope has closed: with the lock still held here, the job could not
    // finish.
    CharSlots_LoadAllNow(&pool, world);
    EXPECT_EQ(slot->state.load(), kCharSlotReady);
    EXPECT_EQ(CharSlots_IsReady(&pool, 3, 0), 1);
    EXPECT_NE(CharTable_FindRecord(nullptr, slot->context, 3), nullptr);
    // The slot's context is a child of world, and a record is seen from its own context and those
    // below it, not from a parent.
    EXPECT_EQ(CharTable_FindRecord(nullptr, world, 3), nullptr) << "the record stays in the slot's context";
    EXPECT_TRUE(HoldsIcon(CharSlots_FindIconScene(&pool, 3), 3));
    EXPECT_TRUE(HoldsIcon(CharSlots_FindIconScene(&pool, 5), 5)) << "a dependent's icon";
    EXPECT_EQ(CharSlots_FindIconScene(&pool, 4), nullptr) << "available elsewhere: not loaded here";
    // Two scenes, for characters 3 and 5; character 4's is already in the global arena.
    EXPECT_GE(slot->arenaCurrent - slot->arenaStart, 2 * sceneBytes) << "both icon scenes in the slot's arena";
    EXPECT_LT(slot->arenaCurrent - slot->arenaStart, 2 * sceneBytes + 32) << "and nothing else but alignment";

    // Drops requests made so far, so the next look shows only what the two frames ask for.
    SoundsRefreshed();
    Frame();
    Frame();
    EXPECT_TRUE(SoundsRefreshed()) << "the level's sounds once a slot is ready";
    Frame();
    EXPECT_FALSE(SoundsRefreshed()) << "and only then";
}

// A released slot keeps its contents for a while, and the same character can load into another
// slot meanwhile.
TEST_F(CharSlotsTest, AReleasedSlotIsNotReusedInTheNextFrameAndGoesFreeLater)
{
    CharSlots_Request(&pool, world, 3);
    CharSlots_LoadAllNow(&pool, world);
    CharSlot* first = CharSlots_FindSlot(&pool, 3);
    Frame();
    CharSlots_Release(&pool, 3);
    EXPECT_EQ(pool.released.count, 1);
    // The id is cleared at release, so a lookup for character 3 no longer finds this slot although
    // its context is still loaded.
    EXPECT_EQ(first->id, -1);
    Frame();
    CharSlots_Request(&pool, world, 3);
    CharSlot* second = CharSlots_FindSlot(&pool, 3);
    EXPECT_NE(second, first) << "the released slot waits; a free one is taken";
    EXPECT_STREQ(second->context->name, "CharacterSlot2");
    EXPECT_EQ(pool.free.count, 0);
    // One slot is in use and the other released, so neither can be taken. The request is dropped,
    // not kept for later.
    CharSlots_Request(&pool, world, 6);
    EXPECT_EQ(CharSlots_FindSlot(&pool, 6), nullptr) << "no free slot: ignored";
    CharSlots_LoadAllNow(&pool, world);
    SoundsRefreshed();
    Frame();
    EXPECT_TRUE(SoundsRefreshed()) << "the newly ready slot";
    EXPECT_EQ(pool.released.count, 1) << "one frame after its release it still waits";
    // Taken just before the frame that unloads, so the difference below counts that unload alone.
    const uint32_t heldScenes = rySceneDisplayCount;
    // With the release at count c, the updates at c and c + 1 left the slot alone; this one runs
    // at c + 2 and unloads it.
    Frame();
    EXPECT_EQ(pool.free.count, 1) << "more than a frame after its release";
    EXPECT_EQ(first->context, nullptr);
    EXPECT_EQ(first->arenaCurrent, first->arenaStart);
    EXPECT_EQ(rySceneDisplayCount, heldScenes - 2) << "its icon and its dependent's are released";
    EXPECT_EQ(gCharTable->records.count, 3) << "only the second slot's: its character and the two it brings";
    EXPECT_TRUE(SoundsRefreshed()) << "the unload";
}

// Covers the answers that do not come from a finished load: a failure, a record already visible
// from world, and the level's own record as a fallback.
TEST_F(CharSlotsTest, FailedAndAlreadyVisibleCharactersAndTheLevelFallback)
{
    CharSlots_Request(&pool, world, 7);
    CharSlots_LoadAllNow(&pool, world);
    EXPECT_EQ(CharSlots_FindSlot(&pool, 7)->state.load(), kCharSlotFailed);
    // A failed slot answers 0 even with the fallback allowed.
    EXPECT_EQ(CharSlots_IsReady(&pool, 7, 1), 0);

    // A hand-made record in world, the parent of the slots' contexts, so a slot for character 2
    // can see it without loading. The table links this very object, so it must be removed before
    // it goes out of scope.
    CharRecord resident;
    resident.id = 2;
    resident.context = world;
    CharTable_AddRecord(nullptr, &resident);
    CharSlots_Request(&pool, world, 2);
    EXPECT_EQ(CharSlots_FindSlot(&pool, 2)->state.load(), kCharSlotReady) << "visible at once";
    EXPECT_FALSE(CharSlots_FindSlot(&pool, 2)->job.load()) << "no job";
    // Lets any job that had been queued run before the flag is read, otherwise the check could
    // pass too early.
    RyBgProcFlush();
    EXPECT_EQ(CharFlags_Test(2), 0) << "no load was tried: type 2 has no definition, so a load would flag it";
    CharSlots_Release(&pool, 2);
    CharTable_RemoveRecord(nullptr, &resident);

    // A record of the level's, outside the slots, while the game runs a level.
    const bool builtThing = !KuboGameThing_Instance();
    if (builtThing)
        GameThingGlobals_Initialise(1, 0xFFFF);
    KuboGameThing* thing = KuboGameThing_Instance();
    ASSERT_NE(thing, nullptr);
    const auto savedMode = thing->mode;
    ResContext* savedCurrent = gResourceLoader->current;
    // CharSlots_IsReady takes no context, and a table lookup without one uses the loader's current
    // context, so that has to be world for the level's record to be seen.
    gResourceLoader->current = world;
    CharRecord levelRecord;
    levelRecord.id = 5;
    levelRecord.context = world;
    CharTable_AddRecord(nullptr, &levelRecord);
    thing->mode = kModeWorldMap;
    EXPECT_EQ(CharSlots_IsReady(&pool, 5, 1), 0) << "outside a level";
    // Both play modes accept the level's record, but only when the caller passes a nonzero
    // fallback.
    for (const int32_t mode : {kModePlayEntering, kModePlay}) {
        thing->mode = mode;
        EXPECT_EQ(CharSlots_IsReady(&pool, 5, 1), 1) << "in a level: the level's record, mode " << mode;
        EXPECT_EQ(CharSlots_IsReady(&pool, 5, 0), 0);
        EXPECT_EQ(CharSlots_IsReady(&pool, 6, 1), 0) << "no record of its own";
    }
    CharTable_RemoveRecord(nullptr, &levelRecord);
    gResourceLoader->current = savedCurrent;
    thing->mode = savedMode;
    if (builtThing)
        GameThingGlobals_Destroy();
}

// The game's own icon routines: a slot loads the icon scene of each of its
// characters that has an icon and none held globally, and its unload gives
// them back through the icon loader's release.
TEST_F(CharSlotsTest, TheDefaultIconRoutinesLoadOnlyIconsNotHeldGlobally)
{
    std::vector<uint8_t> globalArena(64 * 1024); // outlives the global icon scenes loaded into it
    // Its destructor runs before globalArena's, as it is declared later. It saves the fixture's
    // list, not the process's, since SetUp has already run.
    struct Kept {
        CharListEntry* list = gCharList;
        int32_t count = gCharListCount;
        ~Kept()
        {
            IconScenes_ReleaseGlobal();
            // The names array is local to this test, so the pointer is dropped here; TearDown
            // later restores the process's own.
            gCharIconNames = nullptr;
            gCharIconNameCount = 0;
            gCharList = list;
            gCharListCount = count;
        }
    } kept;
    CharListEntry entries[6];
    const uint16_t icons[6] = {0xFFFF, 0xFFFF, 0xFFFF, 0, 1, 0xFFFF}; // 3 "own", 4 "shared", 5 none
    for (int i = 0; i < 6; ++i) {
        entries[i].icon = icons[i];
        std::strcpy(entries[i].name, i >= 3 ? "hero" : "");
    }
    gCharList = entries;
    gCharListCount = 6;
    const CharIconName names[2] = {{0, "slot_own"}, {0, "slot_shared"}};
    gCharIconNames = names;
    gCharIconNameCount = 2;
    chartypes::test::WriteIconScene("stuff\\icons\\slot_own.gsc", {"slot_own"});
    chartypes::test::WriteIconScene("stuff\\icons\\slot_shared.gsc", {"slot_shared"});
    auto holds = [](void* scene, const char* object) {
        RyHSpecial h{nullptr, nullptr};
        return scene && RySpecialFind(static_cast<RyGScene*>(scene), &h, object) && h.special;
    };
    IconScenes_Init(nullptr, nullptr, nullptr);
    uint8_t* globalCursor = globalArena.data();
    const CharIdItem global[] = {{4, 1, 0}, {kCharIdListEnd, 0, 0}};
    CharIcons_LoadForList(global, 0, &globalCursor, globalArena.data() + globalArena.size());
    RyGScene* shared = CharIcon_GetScene(4);
    ASSERT_TRUE(holds(shared, "slot_shared"));
    // Distance the cursor moved, which shows that the shared scene took its memory from the global
    // arena.
    const ptrdiff_t sharedBytes = globalCursor - globalArena.data();
    EXPECT_GT(sharedBytes, 0) << "the global icon scene in the global arena";

    CharSlots_Request(&pool, world, 3); // brings 4 and 5
    CharSlots_LoadAllNow(&pool, world);
    CharSlot* slot = CharSlots_FindSlot(&pool, 3);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->state.load(), kCharSlotReady);
    EXPECT_TRUE(holds(CharSlots_FindIconScene(&pool, 3), "slot_own"));
    EXPECT_EQ(CharSlots_FindIconScene(&pool, 4), nullptr) << "held globally";
    EXPECT_EQ(CharSlots_FindIconScene(&pool, 5), nullptr) << "no icon";
    EXPECT_EQ(CharIcon_GetScene(4), shared) << "the shared icon is not loaded again";
    // Loads the same scene alone to measure it, as the fixture's sceneBytes was measured from a
    // different scene. The allowance of 32 bytes below covers alignment.
    std::vector<uint8_t> scratch(64 * 1024);
    uint8_t* at = scratch.data();
    RyGScene* alone = RySceneLoad(&at, scratch.data() + scratch.size(), "stuff\\icons\\slot_own.gsc");
    ASSERT_NE(alone, nullptr);
    RySceneRelease(alone);
    EXPECT_GE(slot->arenaCurrent - slot->arenaStart, at - scratch.data()) << "one icon scene, into the slot's own arena";
    EXPECT_LT(slot->arenaCurrent - slot->arenaStart, at - scratch.data() + 32);
    // Counted after the measuring scene is released, so the drop by one is the slot's icon alone.
    const uint32_t heldScenes = rySceneDisplayCount;
    // Unloads at once, with no release and no frames in between.
    CharSlots_UnloadAll(&pool);
    EXPECT_EQ(rySceneDisplayCount, heldScenes - 1) << "the slot's icon is released, the global one stays";
}

} // namespace
