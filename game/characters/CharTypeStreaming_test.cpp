#include "game/characters/CharTypeStreaming.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharCollection.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/CharTypesTestSupport_test.h"
#include "game/levels/LevelHelpers.h"
#include "gameapi/framework/MenuStack.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "game/progress/SaveData.h"
#include "ry2api/rycore/RyTestSupport_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <set>
#include <thread>
#include <vector>

namespace {

// Streaming over real loading: twelve types, of which 3 ("hero") and 6 and 7
// have a definition in the data root's project; the others have none, so
// their load fails. The collection holds t2 and t4 to t11, all available (no
// save data): only those are random choices.
class CharTypeStreamingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTable = gPlayerTable;
        keptList = gCharList;
        keptListCount = gCharListCount;
        keptRules = gExtraModelRules;
        keptContext = gCharStreamContext;
        for (int32_t t = 0; t < 12; ++t)
            std::snprintf(types[t].name, sizeof types[t].name, "t%d", t);
        for (int32_t t : {3, 6, 7})
            std::strcpy(types[t].name, "hero");
        gCharList = types;
        gCharListCount = 12;
        ASSERT_NO_FATAL_FAILURE(hero.Start(types, 12));
        gCharStreamContext = hero.level;
        savedSave = gSaveData;
        gSaveData = SaveData{};
        std::string collection;
        for (int32_t t = 2; t < 12; ++t)
            collection += "collect t" + std::to_string(t) + "\n";
        hero.root.Write("chars\\collection.txt", collection);
        uint8_t* cursor = collectionArena;
        Collection_Load("chars\\collection.txt", &cursor, collectionArena + sizeof collectionArena);
        CharBits_Init();
        gCharStreamRequest = -1;
        gCharStreamLastLoaded = -1;
        CharTypes_FollowRegion(nullptr, nullptr, nullptr); // the region each test sets
        gCharStreamRetryDelay = 0.0f;
        gCharStreamRegion = CharStreamRegion{0, 0, 7077888};
        gPlayerTable = PlayerTable{1, infos};
        infos[0].rememberedA = 3;
        ry::test::EnsureMainThread();
        if (!RyBgProcGlobal()->initialised)
            RyBgProcInit();
    }
    void TearDown() override
    {
        RyBgProcFlush();
        Collection_Clear();
        gSaveData = savedSave;
        CharBits_Init();
        gCharStreamContext = keptContext;
        gExtraModelRules = keptRules;
        gPlayerTable = savedTable;
        gCharStreamRequest = -1;
        gCharStreamLastLoaded = -1;
        gCharStreamRetryDelay = 0.0f;
        gCharStreamRegion = CharStreamRegion{};
        gCharList = keptList;
        gCharListCount = keptListCount;
    }
    // The records of the type in the level context, the streaming one.
    static int32_t RecordsOf(int32_t type)
    {
        int32_t n = 0;
        for (CharRecord* r = gCharTable->records.first; r; r = r->next)
            n += r->id == type && r->context == gCharStreamContext;
        return n;
    }
    // The next type chosen, seen as the request while the main thread holds
    // the character table, so the background load cannot finish under it.
    int32_t ChosenThenLoaded()
    {
        int32_t chosen = -1;
        {
            std::lock_guard<std::recursive_mutex> hold(gCharTable->lock);
            CharTypes_StreamNextNeeded();
            chosen = gCharStreamRequest.load();
        }
        RyBgProcFlush();
        return chosen;
    }
    // Destroyed last: the types' records go with the table.
    CharListEntry types[12];
    chartypes::test::HeroProjectScope hero;
    CharListEntry* keptList = nullptr;
    int32_t keptListCount = 0;
    const ExtraModelRule* keptRules = nullptr;
    ResContext* keptContext = nullptr;
    PlayerInfo infos[2];
    PlayerTable savedTable;
    SaveData savedSave;
    alignas(8) uint8_t collectionArena[64 * sizeof(CollectionRecord) + 8] = {};
};

TEST_F(CharTypeStreamingTest, ATypeWithoutARecordIsMarkedAndItsDependentsAreNotLoaded)
{
    // Type 5 brings 6 and 7 with it.
    const CharIdItem five[] = {{5, 1, 0}, {kCharIdListEnd, 0, 0}};
    const CharIdItem six[] = {{6, 1, 0}, {kCharIdListEnd, 0, 0}};
    const CharIdItem seven[] = {{7, 1, 0}, {kCharIdListEnd, 0, 0}};
    const ExtraModelRule rules[] = {{five, -1, six}, {five, -1, seven}, {nullptr, -1, nullptr}};
    gExtraModelRules = rules;
    CharTypeList list;
    EXPECT_EQ(CharTypes_LoadOnDemand(5, hero.level, 0, 0, &list), 0) << "no definition of that name";
    EXPECT_EQ(CharFlags_Test(5), 1) << "flagged, so streaming passes it over";
    for (int32_t t : {5, 6, 7})
        EXPECT_EQ(RecordsOf(t), 0) << t;
    EXPECT_EQ(list.count, 0);
    std::strcpy(types[5].name, "hero");
    EXPECT_EQ(CharTypes_LoadOnDemand(5, hero.level, 0, 0, &list), 1);
    for (int32_t t : {5, 6, 7})
        EXPECT_EQ(RecordsOf(t), 1) << t;
    ASSERT_EQ(list.count, 2);
    EXPECT_EQ(std::set<int32_t>({list.head->id, list.head->next->id}), (std::set<int32_t>{6, 7}));
    CharRecord* record = CharTable_FindRecord(nullptr, hero.level, 5);
    ASSERT_TRUE(record && record->definition);
    EXPECT_EQ(record->definition->firstEntry.size(), 878u) << "its action tables were built for the context";
    CharTypeList_Clear(&list);
    EXPECT_EQ(list.head, nullptr);
}

TEST_F(CharTypeStreamingTest, TheFreeSpaceRuleAndTheLoadedLimit)
{
    EXPECT_EQ(CharTypes_StreamReserve(7077888), 1048576u);
    EXPECT_EQ(CharTypes_StreamReserve(7077888 * 2 + 1), 2097152u + 1024u);
    // Too little free space, a region of no size (not set up) and one whose top is past its end.
    for (const CharStreamRegion& r : {CharStreamRegion{0, 7077888 - 1048575, 7077888}, CharStreamRegion{},
                                      CharStreamRegion{4096, 4096, 4096}, CharStreamRegion{0, 9000000, 7077888}}) {
        gCharStreamRegion = r;
        CharTypes_StreamNextNeeded();
        EXPECT_EQ(gCharStreamRequest.load(), -1) << r.start << " " << r.top << " " << r.end;
    }
    gCharStreamRegion = CharStreamRegion{0, 0, 7077888};
    // A list of 354 types whose last 254 have records the level sees (held by the permanent context, as a failed
    // load in the level clears the level's records without a definition): the limit.
    std::vector<CharListEntry> many(354);
    std::vector<CharRecord> records(254);
    ASSERT_NE(CharTable_Create(354, 878, many.data(), nullptr), nullptr);
    gCharList = many.data();
    gCharListCount = 354;
    for (int32_t i = 0; i < 254; ++i) {
        records[size_t(i)].id = int16_t(100 + i);
        records[size_t(i)].context = hero.perm;
        CharTable_AddRecord(nullptr, &records[size_t(i)]);
    }
    CharTypes_StreamNextNeeded();
    EXPECT_EQ(gCharStreamRequest.load(), -1);
    CharTable_RemoveRecord(nullptr, &records[0]);
    EXPECT_EQ(ChosenThenLoaded(), 3) << "one fewer loaded: the player's remembered type";
    for (size_t i = 1; i < records.size(); ++i)
        CharTable_RemoveRecord(nullptr, &records[i]);
    CharTable_UnloadContext(nullptr, hero.level);
    gCharList = types;
    gCharListCount = 12;
}

TEST_F(CharTypeStreamingTest, TheStreamedTypeLoadsOnTheBackgroundThreadWhileTheMainThreadRuns)
{
    Game_FrameTime = 1.0f / 60.0f;
    {
        // The main thread holds the character table: a load on this thread would go through, the background
        // thread's waits.
        std::lock_guard<std::recursive_mutex> hold(gCharTable->lock);
        CharTypes_StreamNextNeeded();
        ASSERT_EQ(gCharStreamRequest.load(), 3); // the player's remembered type
        // The main thread keeps running frames while the load waits.
        while (!RyBgProcGetState())
            std::this_thread::yield();
        for (int frame = 0; frame < 5; ++frame) {
            CharTypes_StreamNextNeeded();
            EXPECT_EQ(gCharStreamRequest.load(), 3);
        }
        EXPECT_EQ(RecordsOf(3), 0) << "not loaded on the main thread";
    }
    RyBgProcFlush();
    EXPECT_EQ(RecordsOf(3), 1) << "loaded into the streaming context";
    EXPECT_EQ(gCharStreamRequest.load(), -1);
    EXPECT_EQ(CharTypes_TakeLastLoaded(), 3);
    EXPECT_EQ(CharTypes_TakeLastLoaded(), -1); // seen once
}

TEST_F(CharTypeStreamingTest, ABusyThreadHoldsTheRetryDelayAtATenthOfASecond)
{
    std::atomic<bool> go{false};
    static std::atomic<bool>* gate;
    gate = &go;
    RyBgProcPost([](RyBgProcMessage*) {
        while (!gate->load())
            std::this_thread::yield();
    }, nullptr, nullptr, 0);
    while (!RyBgProcGetState())
        std::this_thread::yield();
    Game_FrameTime = 0.03f;
    for (int frame = 0; frame < 3; ++frame) {
        CharTypes_StreamNextNeeded();
        EXPECT_FLOAT_EQ(gCharStreamRetryDelay, 0.1f);
        EXPECT_EQ(gCharStreamRequest.load(), -1);
    }
    go = true;
    RyBgProcFlush();
    int frames = 0;
    while (gCharStreamRequest.load() == -1 && gCharStreamLastLoaded.load() == -1 && frames < 100) {
        CharTypes_StreamNextNeeded();
        ++frames;
    }
    // 0.1 s counted down by 0.03 s frames: four frames of waiting, the fifth posts.
    EXPECT_EQ(frames, 5);
    RyBgProcFlush();
}

// The game's own menu stack: a fixed menu on top holds streaming, another menu does not.
TEST_F(CharTypeStreamingTest, AFixedMenuOnTopOfTheMenuStackHoldsStreaming)
{
    struct KeptMenus {
        MenuSystem* kept = new MenuSystem(gMenuSystem);
        ~KeptMenus()
        {
            gMenuSystem = *kept;
            delete kept;
        }
    } keptMenus;
    const MenuRegistration menus[] = {{20, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0},
                                      {22, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0}};
    Menu_RegisterGameMenus(menus, 2, 0, 0, 0);
    Menu_ResetStack();
    ASSERT_EQ(Menu_Push(20, 0), 1);
    CharTypes_StreamNextNeeded();
    RyBgProcFlush();
    EXPECT_EQ(CharTypes_TakeLastLoaded(), -1) << "nothing streams under a fixed menu";
    ASSERT_EQ(Menu_Push(22, 0), 1);
    CharTypes_StreamNextNeeded();
    RyBgProcFlush();
    EXPECT_EQ(CharTypes_TakeLastLoaded(), 3) << "the player's remembered type streams under another menu";
}

TEST_F(CharTypeStreamingTest, CandidatesComeFromPlayersThenWishListsThenAtRandom)
{
    ASSERT_EQ(CharTypes_LoadOnDemand(3, hero.level, 0, 0, nullptr), 1); // the player's type is in already
    static const int16_t wish = 9;
    static const int16_t* const list[] = {&wish, nullptr};
    const int16_t* const* savedLists[2] = {gCharStreamWishLists[0], gCharStreamWishLists[1]};
    gCharStreamWishLists[0] = list;
    EXPECT_EQ(ChosenThenLoaded(), 9);
    EXPECT_EQ(CharTypes_TakeLastLoaded(), -1) << "t9 has no definition";
    EXPECT_EQ(CharFlags_Test(9), 1) << "and is passed over from now on";
    gCharStreamWishLists[0] = savedLists[0];
    gCharStreamWishLists[1] = savedLists[1];
    // The seed whose next draw is 0 picks the first acceptable type.
    const uint32_t seed = Game_GetRandomSeed();
    Game_SetRandomSeed(38907);
    EXPECT_EQ(ChosenThenLoaded(), 2) << "the first acceptable type of the collection";
    Game_SetRandomSeed(seed);
}

// The game's table stops streaming under the fixed menus and never picks a
// type of the excluded classes at random.
TEST(CharTypeStreamDefaultsTest, TheFixedMenusHoldStreamingAndExcludedClassesAreNoRandomChoice)
{
    for (const auto& [menu, fixed] : {std::pair{20, 1}, std::pair{21, 1}, std::pair{24, 1}, std::pair{25, 1},
                                      std::pair{22, 0}, std::pair{17, 0}, std::pair{-1, 0}})
        EXPECT_EQ(Menu_IsInFixedSet(menu), fixed) << menu;

    CharListEntry* const keptList = gCharList;
    const int32_t keptCount = gCharListCount;
    CharListEntry entries[3];
    entries[0].kindFlags = 0x2000;     // excluded class
    entries[1].kindFlags = 0x4000000;  // excluded class
    entries[2].kindFlags = 0x40000000; // another class
    gCharList = entries;
    gCharListCount = 3;
    EXPECT_EQ(CharTypes_IsRandomCandidate(0), 0);
    EXPECT_EQ(CharTypes_IsRandomCandidate(1), 0);
    EXPECT_EQ(CharTypes_IsRandomCandidate(3), 0) << "not a type";
    EXPECT_EQ(CharTypes_IsRandomCandidate(-1), 0);
    gCharList = keptList;
    gCharListCount = keptCount;
}

} // namespace
