#include "game/hub/HubLevels.h"
#include "game/basics/GameMaths.h"
#include "tools/testmain/TestSupport.h"

#include "game/characters/PlayersLevel.h"
#include "game/levels/LevelSelection.h"

#include "game/front-end/GameMenus.h"
#include "game/hub/HubState.h"
#include "game/front-end/PageStackTestSupport_test.h"
#include "game/hud/Hints.h"
#include "game/hub/ShownCountersTestSupport_test.h"
#include "game/levels/LevelHelpers.h"
#include "game/shop/Shop.h"
#include "gameapi/framework/MenuStack.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/hub/HubPoints.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/app/PlayModes.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include "game/progress/SaveDataTestSupport_test.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "sample/writers/RySceneWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <utility>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Record {
    std::vector<std::string> watchers;
    std::vector<int32_t> categories;
    std::vector<std::string> scripts;
    uint32_t zonePlayers = 0;
    uint32_t zoneFlags = 0;
    bool selectable = true;
};
Record* gRec = nullptr;

class HubLevelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gHubLevelServices;
        savedHub_ = gHub;
        for (int i = 0; i < kHubLevels; ++i)
            savedLevels_[i] = gHubLevels[i];
        gRec = &rec_;
        HubLevelServices s{};
        s.createWatcher = [](WorldInfo*, const char* name) {
            gRec->watchers.push_back(name);
            return true;
        };
        s.runScript = [](WorldInfo*, int32_t level, int32_t which) {
            gRec->scripts.push_back(std::to_string(level) + ":" + std::to_string(which));
        };
        s.playersInZone = [](uint32_t zone, uint32_t* flags) -> uint32_t {
            const uint32_t hit = gRec->zoneFlags & zone;
            if (flags)
                *flags = hit;
            return hit ? gRec->zonePlayers : 0;
        };
        s.hasShop = [] { return true; };
        s.selectCategory = [](int32_t category) {
            gRec->categories.push_back(category);
            return gRec->selectable;
        };
        s.nearestEpisode = [](uint32_t) { return 3; };
        s.episodeStoryAreas = [](int32_t) { return 2; };
        gHubLevelServices = s;
        keep_(Game_FrameTime, 0.25f);
        keep_(gPlayState);
        gPlayState.levelLaunch = 0;
        keep_(gCurrentLevelIndex, -1);
        keep_(gLevelChangePending, uint8_t{0});
        keep_(gLevelSelection);
        gHub = HubState{};
        world_->level = &levels_[0];
        levels_[0].flags = kLevelHub;
    }
    void TearDown() override
    {
        gHubLevelServices = saved_;
        gHub = savedHub_;
        for (int i = 0; i < kHubLevels; ++i)
            gHubLevels[i] = savedLevels_[i];
        gRec = nullptr;
        keep_.Restore();
    }
    // The hub has started and its triggers' start delays have run out.
    void Start()
    {
        Hub_OnLevelStarted(world_.get());
        gHub.triggers[kHubTriggerEpisode].delay = 0.0f;
        gHub.triggers[kHubTriggerShop].delay = 0.0f;
    }
    HubLevelServices saved_;
    ry::test::KeptGlobals keep_;
    HubState savedHub_;
    LevelRecord* savedLevels_[kHubLevels];
    LevelRecord levels_[2];
    Record rec_;
    game::test::PageStack pages_{kMenuEpisode, kMenuShop, 26}; // the game's menu stack, empty to begin with
    std::unique_ptr<WorldInfo> world_ = std::make_unique<WorldInfo>();
};

TEST_F(HubLevelsTest, OnlyHubFlaggedLevelsGetTheHubHooks)
{
    LevelRecord plain;
    Hub_InstallLevelHooks(&plain);
    for (LevelCallback c : plain.callbacks)
        EXPECT_EQ(c, nullptr);
    Hub_InstallLevelHooks(&levels_[0]);
    EXPECT_EQ(levels_[0].callbacks[0], Hub_OnLevelLoad);
    EXPECT_EQ(levels_[0].callbacks[1], Hub_OnLevelStarted);
    EXPECT_EQ(levels_[0].callbacks[2], Hub_OnLevelReset);
    EXPECT_EQ(levels_[0].callbacks[4], Hub_Update);
    EXPECT_EQ(levels_[0].callbacks[5], nullptr);
    EXPECT_EQ(levels_[0].callbacks[6], Hub_OnPreUpdate);
    EXPECT_EQ(levels_[0].callbacks[9], Hub_OnLevelUnload);
}

TEST_F(HubLevelsTest, EachNamedHubLevelWatchesItsOwnSpellitsAndAnUnnamedOneNone)
{
    Hub_OnLevelLoad(world_.get()); // not one of the four
    Hub_OnLevelReset(world_.get());
    EXPECT_TRUE(rec_.watchers.empty());
    EXPECT_TRUE(rec_.scripts.empty());
    Start(); // the rest of the hub runs all the same
    EXPECT_EQ(gHub.counterLayout, kHubCounterLayoutHub);

    gHubLevels[3] = &levels_[0];
    Hub_OnLevelLoad(world_.get());
    ASSERT_EQ(rec_.watchers.size(), 10u);
    EXPECT_EQ(rec_.watchers.front(), "V1_LOCKSP");
    EXPECT_EQ(rec_.watchers.back(), "V10_LOCKSP");
    rec_.watchers.clear();
    gHubLevels[3] = nullptr;
    gHubLevels[1] = &levels_[0];
    Hub_OnLevelLoad(world_.get());
    EXPECT_EQ(rec_.watchers, (std::vector<std::string>{"spellitCOGS"}));
    gHubLevels[1] = nullptr;
    gHubLevels[0] = &levels_[0];
    Hub_OnLevelReset(world_.get());
    EXPECT_EQ(rec_.scripts, (std::vector<std::string>{"1:0", "1:1"}));
}

TEST_F(HubLevelsTest, ShopZoneFlagsChooseTheFirstCategoryAndTheShopOnlyFlagOpensTheMenu)
{
    Start();
    rec_.zonePlayers = 1;
    rec_.zoneFlags = 0x10000000 | 0x40000000;
    Hub_Update(world_.get());
    EXPECT_EQ(rec_.categories, (std::vector<int32_t>{1}));
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{kMenuShop}));

    // The shop-only zone opens the menu even when no category can be selected.
    gHub.triggers[kHubTriggerShop] = HubTriggerLatch{};
    Menu_ResetStack(); // the shop menu closed
    rec_.categories.clear();
    rec_.selectable = false;
    rec_.zoneFlags = kZoneShopOnly;
    Hub_Update(world_.get());
    EXPECT_EQ(rec_.categories, (std::vector<int32_t>{-1}));
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{kMenuShop}));
}

TEST_F(HubLevelsTest, LeavingTheEpisodeMenuLatchesItUntilThePlayerLeavesAndTheDelayHasPassed)
{
    Start();
    rec_.selectable = false; // the door's zone offers no shop category here
    rec_.zonePlayers = 1;
    rec_.zoneFlags = kZoneEpisodeDoor;
    Hub_Update(world_.get());
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{kMenuEpisode}));
    EXPECT_EQ(gHub.openEpisode, 3);
    // The episode menu closes and latches its trigger for 1.0 s.
    Menu_ResetStack();
    Hub_LatchTrigger(&gHub.triggers[kHubTriggerEpisode], 1.0f);
    for (int i = 0; i < 8; ++i)
        Hub_Update(world_.get()); // still standing in the zone
    EXPECT_TRUE(pages_.Pages().empty());
    rec_.zoneFlags = 0; // leaves
    Hub_Update(world_.get());
    rec_.zoneFlags = kZoneEpisodeDoor; // and comes back: the delay runs first
    for (int i = 0; i < 4; ++i)
        Hub_Update(world_.get());
    EXPECT_TRUE(pages_.Pages().empty());
    Hub_Update(world_.get());
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{kMenuEpisode}));
}

TEST_F(HubLevelsTest, FocusIsDroppedWhileAMenuIsOpenAndFadesAtTwoPerSecond)
{
    Start();
    gHubLevelServices.chosenEpisode = [] { return 2; };
    Game_FrameTime = 0.125f;
    Hub_Update(world_.get());
    EXPECT_EQ(gHub.focus[kHubFocusEpisode].index, 2);
    EXPECT_FLOAT_EQ(gHub.focus[kHubFocusEpisode].fade, 0.25f);
    pages_.Open({kMenuEpisode}); // a menu opens
    Hub_Update(world_.get());
    EXPECT_EQ(gHub.focus[kHubFocusEpisode].index, -1);
    EXPECT_FLOAT_EQ(gHub.focus[kHubFocusEpisode].fade, 0.0f);
}

} // namespace

namespace {

TEST_F(HubLevelsTest, TheHubIsEnteredThroughItsDoorOnlyWhenTheLevelDoorMenuIsRegistered)
{
    static std::vector<std::string> calls;
    calls.clear();
    gHubLevelServices.playSound = [](int32_t id) { calls.push_back("sound " + std::to_string(id)); };
    snprintf(levels_[1].name, sizeof levels_[1].name, "hub1");
    levels_[1].index = 6;

    // No door named, or no level-door menu: the caller requests the level itself.
    gHub.levelDoorMenu = 26;
    EXPECT_EQ(Hub_EnterThroughLevelDoor(&levels_[1]), 0);
    snprintf(levels_[1].doorName, sizeof levels_[1].doorName, "HubDoor");
    gHub.levelDoorMenu = -1;
    EXPECT_EQ(Hub_EnterThroughLevelDoor(&levels_[1]), 0);
    EXPECT_EQ(Hub_EnterThroughLevelDoor(nullptr), 0);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(gLevelChangePending, 0) << "no level asked for";
    EXPECT_TRUE(pages_.Pages().empty());
    EXPECT_EQ(gHub.doorLevel, nullptr);

    gHub.levelDoorMenu = 26;
    EXPECT_EQ(Hub_EnterThroughLevelDoor(&levels_[1]), 1);
    EXPECT_EQ(gCurrentLevelIndex, 6) << "the hub level is the game's target";
    EXPECT_EQ(gLevelChangePending, 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"sound 69"}));
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{26}));
    EXPECT_EQ(gHub.doorLevel, &levels_[1]);
    EXPECT_STREQ(gHub.doorName, "HubDoor");
}

} // namespace

namespace {

TEST_F(HubLevelsTest, AnEpisodeDoorOpensItsMenuOnlyForAnEpisodeWithAStory)
{
    static int32_t stories = 0;
    // A hint on the screen, of the game's hint system: opening the menu dismisses it.
    const HintSystem keptHints = gHints;
    gHints = HintSystem{};
    static const HintPromptRow kRows[] = {{55, "PROMPT_55", [](HintRecord*) { return 0; }, 1}};
    std::vector<uint8_t> hintArena(4096, 0);
    uint8_t* hintCursor = hintArena.data();
    Hint_BuildRecords(&hintCursor, 2, kRows);
    uint32_t doneBits[2] = {};
    Hint_Setup(nullptr, doneBits, 2);
    Hint_ShowById(55, 0, 0);
    ASSERT_NE(gHints.current, nullptr);
    gHints.current->cooldown = 5.0f;
    gHubLevelServices.episodeStoryAreas = [](int32_t) { return stories; };
    // The menus' snapshot of the players: player 1 plays type 12.
    const PlayerSnapshot keptSnapshot = gPlayerSnapshot;
    static CharacterInstance player;
    player = CharacterInstance{};
    player.typeId = 12;
    player.stateFlags |= kCharPlayerControlled;
    CharacterInstance* const keptSlot = PlayerSlots[0];
    PlayerSlots[0] = &player;
    gPlayerSnapshot = PlayerSnapshot{};
    for (int32_t episode : {-1, 4}) {
        stories = 0;
        EXPECT_FALSE(EpisodeMenu_OpenForDoor(episode)) << episode;
    }
    EXPECT_TRUE(pages_.Pages().empty());
    EXPECT_EQ(gHub.openEpisode, -1);
    EXPECT_EQ(gHints.current->cooldown, 5.0f) << "no menu, the hint stays";
    stories = 1;
    EXPECT_FALSE(EpisodeMenu_OpenForDoor(-1)) << "no door";
    EXPECT_TRUE(EpisodeMenu_OpenForDoor(4));
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{kMenuEpisode}));
    EXPECT_EQ(gHub.openEpisode, 4);
    EXPECT_EQ(gPlayerSnapshot.types[0], 12);
    EXPECT_EQ(gPlayerSnapshot.active[0], 1);
    EXPECT_EQ(gHints.current->cooldown, 0.0f) << "the hint dismissed";
    gHints = keptHints;
    PlayerSlots[0] = keptSlot;
    gPlayerSnapshot = keptSnapshot;
}

} // namespace

// The shop trigger on the game's own menus and shop: standing at the
// characters' counter selects that counter of the world's shop and opens the
// shop menu on the menu stack.
TEST_F(HubLevelsTest, TheShopZoneOpensTheGamesShopMenuAtTheWorldsCounter)
{
    HubLevelServices s = saved_;
    s.createWatcher = gHubLevelServices.createWatcher;
    s.runScript = gHubLevelServices.runScript;
    s.playersInZone = gHubLevelServices.playersInZone; // the zone data
    gHubLevelServices = s;
    WorldInfo* const savedWorld = gCurrentWorld;
    LevelRecord shopLevel;
    shopLevel.flags = kLevelHub | kLevelShopFlag;
    world_->level = &shopLevel;
    Shop_CreateForLevel(world_.get(), nullptr, 0);
    ASSERT_NE(world_->shop, nullptr);
    gCurrentWorld = world_.get();
    GameMenus_Register();
    Menu_ResetStack();
    ASSERT_EQ(Menu_GetCurrentId(), -1);

    Start();
    rec_.zonePlayers = 1;
    rec_.zoneFlags = 0x10000000;
    Hub_Update(world_.get());
    EXPECT_EQ(Menu_GetCurrentId(), kMenuShop);
    EXPECT_EQ(world_->shop->current, world_->shop->slots[1]);
    EXPECT_NE(world_->shop->current, nullptr);

    Menu_ResetStack();
    Shop_Destroy(world_.get());
    gCurrentWorld = savedWorld;
}

// The episode door asks the game's episode table whether the episode holds a
// story area: an episode of bonus areas only, or none at all, keeps its menu shut.
TEST_F(HubLevelsTest, AnEpisodeDoorCountsTheStoryAreasOfTheGamesEpisodeTable)
{
    gHubLevelServices.episodeStoryAreas = saved_.episodeStoryAreas;
    AreaRecord* const keptAreas = gAreas;
    const int32_t keptAreaCount = gAreaCount;
    EpisodeRecord* const keptEpisodes = gEpisodes;
    const int32_t keptEpisodeCount = gEpisodeCount;
    static AreaRecord areas[2];
    static EpisodeRecord episodes[2];
    areas[0] = AreaRecord{};
    areas[0].flags = kAreaBonus;
    areas[1] = AreaRecord{};
    episodes[0] = EpisodeRecord{};
    episodes[0].areas[0] = 0;
    episodes[0].areaCount = 1;
    episodes[1] = EpisodeRecord{};
    episodes[1].areas[0] = 0;
    episodes[1].areas[1] = 1;
    episodes[1].areaCount = 2;
    gAreas = areas;
    gAreaCount = 2;
    gEpisodes = episodes;
    gEpisodeCount = 2;

    for (int32_t episode : {0, 2, -1})
        EXPECT_FALSE(EpisodeMenu_OpenForDoor(episode)) << episode;
    EXPECT_TRUE(pages_.Pages().empty());
    EXPECT_TRUE(EpisodeMenu_OpenForDoor(1));
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{kMenuEpisode}));
    EXPECT_EQ(gHub.openEpisode, 1);

    gAreas = keptAreas;
    gAreaCount = keptAreaCount;
    gEpisodes = keptEpisodes;
    gEpisodeCount = keptEpisodeCount;
}

// Without episode doors in the level no player stands at one.
TEST_F(HubLevelsTest, NoEpisodeDoorIsNearestWhenTheLevelListsNone)
{
    HubEpisodePoint* const kept = gHubEpisodePoints;
    gHubEpisodePoints = nullptr;
    ASSERT_NE(saved_.nearestEpisode, nullptr);
    EXPECT_EQ(saved_.nearestEpisode(1), -1);
    gHubEpisodePoints = kept;
}

// A story launched from the hub's menus holds the shop's browsing counter
// back until the next hub level's world is reset.
TEST_F(HubLevelsTest, ALaunchedStoryHoldsTheBrowsingCounterBackUntilTheHubIsReset)
{
    hubtest::ShownCounters counters;
    const PlayState keptPlay = gPlayState;
    gHubLevelServices.shopBrowsing = [] { return true; };
    pages_.Open({kMenuShop}); // the shop menu on top
    gPlayState.freePlay = 0;
    gPlayState.levelLaunch = 1;
    Start();
    Hub_Update(world_.get());
    EXPECT_TRUE(counters.Shown().empty());
    Hub_OnLevelReset(world_.get());
    EXPECT_EQ(gPlayState.levelLaunch, 0);
    Hub_Update(world_.get());
    EXPECT_EQ(counters.Shown(), (std::vector<std::pair<float, int32_t>>{{1.0f, 1}})) << "the stud counter for a second";
    gPlayState = keptPlay;
}

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kDoorTypes[] = {{RegisterTestA, nullptr}, {Door_Register, nullptr}, {nullptr, nullptr}};

// The counters by the level's named door, on a real door gizmo: an active
// player within 2.5 of it shows six of them for half a second; a player in
// the counter-hiding action hides them and the frame's scripts stay still.
class HubLevelDoorTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kDoorTypes; }
    void SetUp() override
    {
        savedDoor_ = gGizmoDoor;
        savedDoorId_ = GizmoDoor_TypeId;
        gGizmoDoor = GizmoDoorHooks{};
        GizmoFixture::SetUp();
        saved_ = gHubLevelServices;
        savedHub_ = gHub;
        savedWorld_ = gCurrentWorld;
        std::copy(std::begin(PlayerSlots), std::end(PlayerSlots), savedSlots_);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        for (int i = 0; i < kHubLevels; ++i)
            savedLevels_[i] = gHubLevels[i];
        gHubLevels[0] = &levelRecord;
        std::snprintf(levelRecord.doorName, sizeof levelRecord.doorName, "HubDoor");
        levelRecord.flags = kLevelHub;
        gCurrentWorld = &world;
        door_ = static_cast<GizmoDoor*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, 1), &world, nullptr, 0, 0));
        std::strcpy(door_->name, "HubDoor");
        door_->position[0] = 10.0f;
        player_.stateFlags |= kCharActive | kCharPlayerControlled;
        player_.typeBlock.action.id = -1;
        PlayerSlots[0] = &player_;
        gScripts.clear();
        HubLevelServices& s = gHubLevelServices;
        s.runScript = [](WorldInfo*, int32_t level, int32_t which) { gScripts.push_back(level * 10 + which); };
        s.playersInZone = [](uint32_t, uint32_t*) -> uint32_t { return 0; };
        s.hasShop = [] { return false; };
    }
    void TearDown() override
    {
        gHubLevelServices = saved_;
        gHub = savedHub_;
        gCurrentWorld = savedWorld_;
        std::copy(std::begin(savedSlots_), std::end(savedSlots_), PlayerSlots);
        for (int i = 0; i < kHubLevels; ++i)
            gHubLevels[i] = savedLevels_[i];
        world.level = nullptr;
        GizmoFixture::TearDown();
        gGizmoDoor = savedDoor_;
        GizmoDoor_TypeId = savedDoorId_;
    }
    static std::vector<int32_t> gScripts;
    hubtest::ShownCounters counters_;
    GizmoDoor* door_ = nullptr;
    CharacterInstance player_;
    game::test::PageStack pages_{kMenuShop}; // the game's menu stack, no menu open

private:
    GizmoDoorHooks savedDoor_{};
    int32_t savedDoorId_ = -1;
    HubLevelServices saved_;
    ry::test::KeptGlobals keep_;
    HubState savedHub_;
    WorldInfo* savedWorld_ = nullptr;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    LevelRecord* savedLevels_[kHubLevels];
};
std::vector<int32_t> HubLevelDoorTest::gScripts;

TEST_F(HubLevelDoorTest, ThePlayerByTheLevelsDoorShowsTheCountersAndTheCounterActionHidesThem)
{
    const struct {
        float x;
        int32_t action;
        std::vector<std::pair<float, int32_t>> shown;
        std::vector<int32_t> scripts;
    } cases[] = {
        {10.0f + 2.4f, -1, {{0.5f, 6}}, {12, 13}},
        {10.0f + 2.6f, -1, {}, {12, 13}},
        {10.0f, 155, {{0.0f, 6}}, {}},
    };
    for (const auto& c : cases) {
        player_.position[0] = c.x;
        player_.typeBlock.action.id = int16_t(c.action);
        counters_.Mark();
        gScripts.clear();
        Hub_Update(&world);
        EXPECT_EQ(counters_.Shown(), c.shown) << c.x << " " << c.action;
        EXPECT_EQ(gScripts, c.scripts) << c.x << " " << c.action;
    }
    // A level that names no door shows none.
    levelRecord.doorName[0] = 0;
    player_.position[0] = 10.0f;
    player_.typeBlock.action.id = -1;
    counters_.Mark();
    Hub_Update(&world);
    EXPECT_TRUE(counters_.Shown().empty());
}

// Resetting a hub world finds its lock and effect locators in the level
// scene, hides the effects, and recounts the progress totals.
TEST_F(HubLevelsTest, ResettingTheHubFindsItsLocatorsHidesTheEffectsAndRecountsTheProgress)
{
    ry::test::SceneFile f;
    ry::test::SceneNames names;
    names.Add("hub");
    std::vector<ry::test::SceneSpecial> specials;
    for (const char* n : {"lock_4_on", "lock_6_7_off", "holo", "relicGlow_C_2"}) {
        ry::test::SceneSpecial sp;
        sp.name = names.Add(n);
        specials.push_back(sp);
    }
    f.names = names.Chunk();
    f.display = ry::test::DisplayWithSpecials(specials);
    std::string bytes = f.Bytes();
    RyGScene* scene = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(bytes.data(), uint32_t(bytes.size()), 0));
    ASSERT_NE(scene, nullptr);
    for (int32_t i = 0; i < RySceneGetSpecialCount(scene); ++i) {
        RyHSpecial h{};
        RySpecialFromIndex(&h, scene, i);
        RySpecialSetVisible(&h, 1, 0);
    }
    world_->levelScene = scene;
    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    gSaveData.block.SetU16(SaveLayout::kCompletion, 77);

    Hub_OnLevelReset(world_.get());
    const struct {
        int32_t entry;
        const char* name; // null: stays empty
        bool visible;
    } cases[] = {{1, "lock_4_on", true},  {13, nullptr, false}, {12, "lock_6_7_off", true}, {14, nullptr, false},
                 {15, "holo", false},     {16, nullptr, false}, {24, "relicGlow_C_2", false}};
    for (const auto& c : cases) {
        const RyHSpecial& h = gHubLocators[c.entry];
        ASSERT_EQ(RySpecialIsValid(&h) != 0, c.name != nullptr) << c.entry;
        if (!c.name)
            continue;
        EXPECT_STREQ(RySpecialGetName(&h), c.name);
        EXPECT_EQ(RySpecialIsVisible(&h) != 0, c.visible) << c.name;
    }
    EXPECT_EQ(gSaveData.block.U16(SaveLayout::kCompletion), 0) << "the totals were recounted";

    world_->levelScene = nullptr;
    Hub_OnLevelReset(world_.get());
    EXPECT_FALSE(RySpecialIsValid(&gHubLocators[1])) << "a world without a scene finds none";
    RySceneDestroy(scene);
}

} // namespace
