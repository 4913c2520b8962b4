#include "game/characters/CharTypeStreaming.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharCollection.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharTable.h"
#include "game/levels/LevelHelpers.h"
#include "gameapi/framework/MenuStack.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "game/progress/SaveData.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <set>
#include <thread>
#include <vector>

namespace {

// A loader over a small set of types: which are loaded, which have no
// record, and what loaded them.
struct FakeLoader {
    std::set<int32_t> loaded;
    std::set<int32_t> missing;
    std::vector<int32_t> order;
    std::atomic<bool> release{true};
    std::atomic<int32_t> loadThread{0};
};
FakeLoader* gLoader = nullptr;

class CharTypeStreamingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = gCharTypeStreamServices;
        savedTable = gPlayerTable;
        gLoader = &loader;
        CharTypeStreamServices s;
        s.loadType = [](int32_t type, ResContext*, int32_t) -> void* {
            while (!gLoader->release.load())
                std::this_thread::yield();
            if (RyBgProcIsThread())
                gLoader->loadThread = 1;
            if (gLoader->missing.count(type))
                return nullptr;
            gLoader->loaded.insert(type);
            gLoader->order.push_back(type);
            return &gLoader->loaded;
        };
        s.isLoaded = [](int32_t type) { return gLoader->loaded.count(type) ? 1 : 0; };
        s.loadedCount = []() { return static_cast<int32_t>(gLoader->loaded.size()); };
        s.dependents = [](int32_t type, int16_t* out) {
            if (type != 5)
                return 0;
            out[0] = 6;
            out[1] = 7;
            return 2;
        };
        gCharTypeStreamServices = s;
        // A character list of twelve types, none flagged yet.
        keptList = gCharList;
        keptListCount = gCharListCount;
        gCharList = types;
        gCharListCount = 12;
        // The collection holds types 2 to 11, all available (no save data): only those are random choices.
        savedSave = gSaveData;
        gSaveData = SaveData{};
        std::string collection;
        for (int32_t t = 0; t < 12; ++t) {
            std::snprintf(types[t].name, sizeof types[t].name, "t%d", t);
            if (t >= 2)
                collection += "collect t" + std::to_string(t) + "\n";
        }
        root.Write("chars\\collection.txt", collection);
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
        loader.release = true;
        RyBgProcFlush();
        gCharTypeStreamServices = saved;
        Collection_Clear();
        gSaveData = savedSave;
        CharBits_Init();
        gCharList = keptList;
        gCharListCount = keptListCount;
        gPlayerTable = savedTable;
        gCharStreamRequest = -1;
        gCharStreamLastLoaded = -1;
        gCharStreamRetryDelay = 0.0f;
        gCharStreamRegion = CharStreamRegion{};
        gLoader = nullptr;
    }
    FakeLoader loader;
    CharListEntry types[12];
    CharListEntry* keptList = nullptr;
    int32_t keptListCount = 0;
    PlayerInfo infos[2];
    CharTypeStreamServices saved;
    PlayerTable savedTable;
    SaveData savedSave;
    ry::test::FileLayerRoot root;
    alignas(8) uint8_t collectionArena[64 * sizeof(CollectionRecord) + 8] = {};
};

TEST_F(CharTypeStreamingTest, ATypeWithoutARecordIsMarkedAndItsDependentsAreNotLoaded)
{
    loader.missing.insert(5);
    CharTypeList list;
    EXPECT_EQ(CharTypes_LoadOnDemand(5, nullptr, 0, 0, &list), 0);
    EXPECT_EQ(CharFlags_Test(5), 1) << "flagged, so streaming passes it over";
    EXPECT_TRUE(loader.order.empty());
    EXPECT_EQ(list.count, 0);
    loader.missing.clear();
    EXPECT_EQ(CharTypes_LoadOnDemand(5, nullptr, 0, 0, &list), 1);
    EXPECT_EQ(loader.order, (std::vector<int32_t>{5, 6, 7}));
    EXPECT_EQ(list.count, 2);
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
    for (int32_t t = 100; t < 354; ++t)
        loader.loaded.insert(t);
    CharTypes_StreamNextNeeded();
    EXPECT_EQ(gCharStreamRequest.load(), -1);
}

TEST_F(CharTypeStreamingTest, TheStreamedTypeLoadsOnTheBackgroundThreadWhileTheMainThreadRuns)
{
    loader.release = false;
    Game_FrameTime = 1.0f / 60.0f;
    CharTypes_StreamNextNeeded();
    ASSERT_EQ(gCharStreamRequest.load(), 3); // the player's remembered type
    // The main thread keeps running frames while the load waits.
    while (!RyBgProcGetState())
        std::this_thread::yield();
    for (int frame = 0; frame < 5; ++frame) {
        CharTypes_StreamNextNeeded();
        EXPECT_EQ(gCharStreamRequest.load(), 3);
    }
    loader.release = true;
    RyBgProcFlush();
    EXPECT_EQ(loader.loadThread.load(), 1);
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
    loader.loaded.insert(3);
    static const int16_t wish = 9;
    static const int16_t* const list[] = {&wish, nullptr};
    const int16_t* const* savedLists[2] = {gCharStreamWishLists[0], gCharStreamWishLists[1]};
    gCharStreamWishLists[0] = list;
    CharTypes_StreamNextNeeded();
    RyBgProcFlush();
    EXPECT_EQ(CharTypes_TakeLastLoaded(), 9);
    gCharStreamWishLists[0] = savedLists[0];
    gCharStreamWishLists[1] = savedLists[1];
    // The seed whose next draw is 0 picks the first acceptable type.
    const uint32_t seed = Game_GetRandomSeed();
    Game_SetRandomSeed(38907);
    CharTypes_StreamNextNeeded();
    Game_SetRandomSeed(seed);
    RyBgProcFlush();
    EXPECT_EQ(CharTypes_TakeLastLoaded(), 2) << "the first acceptable type of the collection";
}

TEST(CharacterItemGlow, KindOneHundredTenPulsesOnlyBelowThreeCharges)
{
    float period = 0.0f;
    EXPECT_EQ(Item_GlowPeriod(110, 3.0f, 0, 0, 0, &period), 0);
    EXPECT_EQ(Item_GlowPeriod(110, 0.5f, 0, 0, 0, &period), 1);
    EXPECT_FLOAT_EQ(period, 0.1f);
    EXPECT_EQ(Item_GlowPeriod(110, 2.0f, 0, 0, 0, &period), 1);
    EXPECT_FLOAT_EQ(period, 0.5f);
    EXPECT_EQ(Item_GlowPeriod(20, 5.0f, 1, 0, 2, &period), 1);
    EXPECT_FLOAT_EQ(period, 1.0f);
    EXPECT_EQ(Item_GlowPeriod(20, 5.0f, 1, 0x2, 2, &period), 0);
    EXPECT_NEAR(Item_GlowPulse(0.25f, 1.0f), 1.0f, 1e-5f);
    EXPECT_NEAR(Item_GlowPulse(0.75f, 1.0f), 0.0f, 1e-5f);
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
