#include "game/hub/HubLevels.h"
#include "game/levels/WorldLoad.h"
#include "game/transitions/Fade.h"
#include "game/hud/HintRecordsTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "tools/testmain/TestSupport.h"

#include "game/characters/PlayersLevel.h"
#include "game/levels/LevelSelection.h"

#include "game/front-end/GameMenus.h"
#include "game/hub/HubHud.h"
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
#include "game/hub/HubScripts.h"
#include "game/hud/WorldText.h"
#include "game/levels/Terrain.h"
#include "game/sound/GameSoundTestSupport_test.h"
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

// The terrain the player stands on: its flags are the hub zones the player is in.
constexpr int32_t kZoneTerrain = 5;
// An action the hub's zones count a player in.
constexpr int16_t kStandingAction = 40;
// The episode whose door the player stands at, with one story area.
constexpr uint16_t kDoorEpisode = 3;

// A hub world on the game's own neighbours: the player stands in the zones
// of its terrain, beside the marker of an episode door (episode 3 of the
// game's episode table); a shop is opened on demand.
class HubLevelsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedHub_ = gHub;
        for (int i = 0; i < kHubLevels; ++i)
            savedLevels_[i] = gHubLevels[i];
        keep_(Game_FrameTime, 0.25f);
        keep_(gPlayState);
        gPlayState.levelLaunch = 0;
        keep_(gCurrentLevelIndex, -1);
        keep_(gLevelChangePending, uint8_t{0});
        keep_(gLevelSelection);
        keep_(gCurrentWorld, world_.get());
        keep_(gTerrain[kZoneTerrain]).flags = 0;
        keep_(gHubTerrainActions[0], kStandingAction);
        keep_(gPlayerCount, 1);
        keep_(PlayerSlots[0], &player_);
        player_.stateFlags |= kCharPlayerControlled;
        player_.onGround = 1;
        player_.terrain = kZoneTerrain;
        player_.typeBlock.action.id = kStandingAction;
        areas_[0].flags = kAreaBonus;
        episodes_[kDoorEpisode].areas[0] = 1;
        episodes_[kDoorEpisode].areaCount = 1;
        keep_(gAreas, areas_);
        keep_(gAreaCount, 2);
        keep_(gEpisodes, episodes_);
        keep_(gEpisodeCount, int32_t(std::size(episodes_)));
        points_[0].episodeId = kDoorEpisode;
        points_[0].markerBName = "episodeDoor";
        keep_(gHubEpisodePoints, points_);
        LoadScene();
        gHub = HubState{};
        world_->level = &levels_[0];
        levels_[0].flags = kLevelHub;
    }
    void TearDown() override
    {
        Game_SetLoading(0); // a level change asked the running load to stop
        if (world_->shop)
            Shop_Destroy(world_.get());
        world_->levelScene = nullptr;
        if (scene_)
            RySceneDestroy(scene_);
        gHub = savedHub_;
        for (int i = 0; i < kHubLevels; ++i)
            gHubLevels[i] = savedLevels_[i];
        gHubScripts = HubScriptState{};
        keep_.Restore();
    }
    // The level scene holds the episode door's marker, where the player stands.
    void LoadScene()
    {
        sceneBytes_ = ry::test::OneSpecialScene("episodeDoor");
        scene_ = RySceneLoadFile(nullptr, nullptr,
                                 RyFileMemOpen(sceneBytes_.data(), uint32_t(sceneBytes_.size()), 0));
        ASSERT_NE(scene_, nullptr);
        world_->levelScene = scene_;
    }
    // The hub level keeps a shop with its sales categories.
    void OpenShop()
    {
        levels_[0].flags |= kLevelShopFlag;
        Shop_CreateForLevel(world_.get(), nullptr, 0);
        ASSERT_NE(world_->shop, nullptr);
    }
    // The player stands in these zones (0: in none).
    void Stand(uint32_t zones) { gTerrain[kZoneTerrain].flags = zones; }
    // The hub has started and its triggers' start delays have run out.
    void Start()
    {
        Hub_OnLevelStarted(world_.get());
        gHub.triggers[kHubTriggerEpisode].delay = 0.0f;
        gHub.triggers[kHubTriggerShop].delay = 0.0f;
    }
    ry::test::KeptGlobals keep_;
    HubState savedHub_;
    LevelRecord* savedLevels_[kHubLevels];
    LevelRecord levels_[2];
    CharacterInstance player_;
    AreaRecord areas_[2];
    EpisodeRecord episodes_[4];
    HubEpisodePoint points_[2];
    std::string sceneBytes_;
    RyGScene* scene_ = nullptr;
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

TEST_F(HubLevelsTest, EachNamedHubLevelNamesItsOwnSpellitsAndRunsItsLabelScript)
{
    const char* const* names = nullptr;
    EXPECT_EQ(Hub_WatcherNames(0, &names), 0) << "not one of the four";
    Hub_OnLevelReset(world_.get());
    EXPECT_EQ(gHubScripts.labelCount, 0) << "no label script";
    Start(); // the rest of the hub runs all the same
    EXPECT_EQ(gHub.counterLayout, kHubCounterLayoutHub);

    ASSERT_EQ(Hub_WatcherNames(4, &names), 10);
    EXPECT_STREQ(names[0], "V1_LOCKSP");
    EXPECT_STREQ(names[9], "V10_LOCKSP");
    ASSERT_EQ(Hub_WatcherNames(2, &names), 1);
    EXPECT_STREQ(names[0], "spellitCOGS");
    // Hub level 1's reset finds its four super-kit labels; level 2's its one.
    gHubLevels[0] = &levels_[0];
    Hub_OnLevelReset(world_.get());
    EXPECT_EQ(gHubScripts.labelCount, 4);
    gHubLevels[0] = nullptr;
    gHubLevels[1] = &levels_[0];
    Hub_OnLevelReset(world_.get());
    EXPECT_EQ(gHubScripts.labelCount, 1);
}

TEST_F(HubLevelsTest, ShopZoneFlagsChooseTheFirstCategoryAndTheShopOnlyFlagOpensTheMenu)
{
    OpenShop();
    Start();
    Stand(0x10000000 | 0x40000000);
    Hub_Update(world_.get());
    EXPECT_EQ(world_->shop->current, world_->shop->slots[1]) << "the first category of the zone";
    EXPECT_NE(world_->shop->current, nullptr);
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{kMenuShop}));

    // The shop-only zone opens the menu even when no category can be selected.
    gHub.triggers[kHubTriggerShop] = HubTriggerLatch{};
    Menu_ResetStack(); // the shop menu closed
    world_->shop->current = nullptr;
    Stand(kZoneShopOnly);
    Hub_Update(world_.get());
    EXPECT_EQ(world_->shop->current, nullptr) << "no category";
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{kMenuShop}));
}

TEST_F(HubLevelsTest, LeavingTheEpisodeMenuLatchesItUntilThePlayerLeavesAndTheDelayHasPassed)
{
    Start();
    Stand(kZoneEpisodeDoor);
    Hub_Update(world_.get());
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{kMenuEpisode}));
    EXPECT_EQ(gHub.openEpisode, kDoorEpisode) << "the door whose marker the player stands at";
    // The episode menu closes and latches its trigger for 1.0 s.
    Menu_ResetStack();
    Hub_LatchTrigger(&gHub.triggers[kHubTriggerEpisode], 1.0f);
    for (int i = 0; i < 8; ++i)
        Hub_Update(world_.get()); // still standing in the zone
    EXPECT_TRUE(pages_.Pages().empty());
    Stand(0); // leaves
    Hub_Update(world_.get());
    Stand(kZoneEpisodeDoor); // and comes back: the delay runs first
    for (int i = 0; i < 4; ++i)
        Hub_Update(world_.get());
    EXPECT_TRUE(pages_.Pages().empty());
    Hub_Update(world_.get());
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{kMenuEpisode}));
}

TEST_F(HubLevelsTest, APlayerOffTheGroundOrNotUnderPlayerControlIsInNoZone)
{
    Start();
    Stand(kZoneEpisodeDoor);
    player_.onGround = 0;
    Hub_Update(world_.get());
    player_.onGround = 1;
    player_.stateFlags &= ~kCharPlayerControlled;
    Hub_Update(world_.get());
    EXPECT_TRUE(pages_.Pages().empty());
    EXPECT_EQ(gHub.openEpisode, -1);
}

TEST_F(HubLevelsTest, WithNoDoorChosenTheFocusFadesAtTwoPerSecondAndDropsWhileAMenuIsOpen)
{
    Start();
    gHub.focus[kHubFocusEpisode].index = 2;
    gHub.focus[kHubFocusEpisode].fade = 0.5f;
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
    GameSoundBeside sound;
    constexpr int32_t kHubDoorSound = 69;
    sound.MapSound(kHubDoorSound, "flat");
    snprintf(levels_[1].name, sizeof levels_[1].name, "hub1");
    levels_[1].index = 6;

    // No door named, or no level-door menu: the caller requests the level itself.
    gHub.levelDoorMenu = 26;
    EXPECT_EQ(Hub_EnterThroughLevelDoor(&levels_[1]), 0);
    snprintf(levels_[1].doorName, sizeof levels_[1].doorName, "HubDoor");
    gHub.levelDoorMenu = -1;
    EXPECT_EQ(Hub_EnterThroughLevelDoor(&levels_[1]), 0);
    EXPECT_EQ(Hub_EnterThroughLevelDoor(nullptr), 0);
    EXPECT_EQ(sound.Voices("flat"), 0);
    EXPECT_EQ(gLevelChangePending, 0) << "no level asked for";
    EXPECT_TRUE(pages_.Pages().empty());
    EXPECT_EQ(gHub.doorLevel, nullptr);

    gHub.levelDoorMenu = 26;
    EXPECT_EQ(Hub_EnterThroughLevelDoor(&levels_[1]), 1);
    EXPECT_EQ(gCurrentLevelIndex, 6) << "the hub level is the game's target";
    EXPECT_EQ(gLevelChangePending, 1);
    EXPECT_EQ(sound.Voices("flat"), 1) << "the door's sound";
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{26}));
    EXPECT_EQ(gHub.doorLevel, &levels_[1]);
    EXPECT_STREQ(gHub.doorName, "HubDoor");
}

} // namespace

namespace {

TEST_F(HubLevelsTest, AnEpisodeDoorOpensItsMenuOnlyForAnEpisodeWithAStory)
{
    // A hint on the screen, of the game's hint system: opening the menu dismisses it.
    static const HintPromptRow kRows[] = {{55, "PROMPT_55", [](HintRecord*) { return 0; }, 1}};
    const game::test::HintRecords hints(2, kRows, 2);
    Hint_ShowById(55, 0, 0);
    ASSERT_NE(gHints.current, nullptr);
    gHints.current->cooldown = 5.0f;
    // The menus' snapshot of the players: player 1 plays type 12.
    const PlayerSnapshot keptSnapshot = gPlayerSnapshot;
    player_.typeId = 12;
    gPlayerSnapshot = PlayerSnapshot{};
    for (int32_t episode : {-1, 0, 1, 2}) // no door; episodes without a story area
        EXPECT_FALSE(EpisodeMenu_OpenForDoor(episode)) << episode;
    EXPECT_TRUE(pages_.Pages().empty());
    EXPECT_EQ(gHub.openEpisode, -1);
    EXPECT_EQ(gHints.current->cooldown, 5.0f) << "no menu, the hint stays";
    EXPECT_TRUE(EpisodeMenu_OpenForDoor(kDoorEpisode));
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{kMenuEpisode}));
    EXPECT_EQ(gHub.openEpisode, kDoorEpisode);
    EXPECT_EQ(gPlayerSnapshot.types[0], 12);
    EXPECT_EQ(gPlayerSnapshot.active[0], 1);
    EXPECT_EQ(gHints.current->cooldown, 0.0f) << "the hint dismissed";
    gPlayerSnapshot = keptSnapshot;
}

} // namespace

// The shop trigger on the game's own menus and shop: standing at the
// characters' counter selects that counter of the world's shop and opens the
// shop menu on the menu stack.
TEST_F(HubLevelsTest, TheShopZoneOpensTheGamesShopMenuAtTheWorldsCounter)
{
    OpenShop();
    GameMenus_Register();
    Menu_ResetStack();
    ASSERT_EQ(Menu_GetCurrentId(), -1);

    Start();
    Stand(0x10000000);
    Hub_Update(world_.get());
    EXPECT_EQ(Menu_GetCurrentId(), kMenuShop);
    EXPECT_EQ(world_->shop->current, world_->shop->slots[1]);
    EXPECT_NE(world_->shop->current, nullptr);
    Menu_ResetStack();
}

// The episode door asks the game's episode table whether the episode holds a
// story area: an episode of bonus areas only, or none at all, keeps its menu shut.
TEST_F(HubLevelsTest, AnEpisodeDoorCountsTheStoryAreasOfTheGamesEpisodeTable)
{
    episodes_[0].areas[0] = 0; // bonus areas only
    episodes_[0].areaCount = 1;
    episodes_[1].areas[0] = 0;
    episodes_[1].areas[1] = 1;
    episodes_[1].areaCount = 2;
    for (int32_t episode : {0, 2, 4, -1})
        EXPECT_FALSE(EpisodeMenu_OpenForDoor(episode)) << episode;
    EXPECT_TRUE(pages_.Pages().empty());
    EXPECT_TRUE(EpisodeMenu_OpenForDoor(1));
    EXPECT_EQ(pages_.Pages(), (std::vector<int32_t>{kMenuEpisode}));
    EXPECT_EQ(gHub.openEpisode, 1);
}

// Without episode doors in the level, or away from the door's marker, no player stands at one.
TEST_F(HubLevelsTest, NoEpisodeDoorOpensAwayFromItsMarkerOrWhenTheLevelListsNone)
{
    Start();
    Stand(kZoneEpisodeDoor);
    player_.position[0] = 50.0f;
    Hub_Update(world_.get());
    EXPECT_TRUE(pages_.Pages().empty()) << "far from the marker";
    player_.position[0] = 0.0f;
    gHubEpisodePoints = nullptr;
    Hub_Update(world_.get());
    EXPECT_TRUE(pages_.Pages().empty()) << "no doors listed";
    EXPECT_EQ(gHub.openEpisode, -1);
}

// A story launched from the hub's menus holds the shop's browsing counter
// back until the next hub level's world is reset.
TEST_F(HubLevelsTest, ALaunchedStoryHoldsTheBrowsingCounterBackUntilTheHubIsReset)
{
    hubtest::ShownCounters counters;
    const PlayState keptPlay = gPlayState;
    OpenShop();
    pages_.Open({kMenuShop}); // the shop menu on top, browsing a sales category
    ASSERT_TRUE(Shop_SelectCategory(world_->shop, 1));
    ASSERT_TRUE(Shop_IsBrowsing(world_->shop));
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
        // Hub level 1's frame script floats its first super-kit label over this gizmo.
        label_ = GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, 0), &world, nullptr, 0, 0);
        gHubScripts.labelCount = 4;
        gHubScripts.labels[0] = label_;
        keep_(gWorldTextPool);
        keep_(gWorldTextCursor);
        uint8_t* c = pool_.data();
        uint8_t* e = pool_.data() + pool_.size();
        ASSERT_EQ(WorldText_AllocPool(&c, &e), 1);
    }
    void TearDown() override
    {
        keep_.Restore();
        gHubScripts = HubScriptState{};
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
    // Whether the frame's label script put the label up.
    static bool LabelShown()
    {
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            if (gWorldTextPool[i].inUse && gWorldTextPool[i].draw == SuperKitLabel_Draw)
                return true;
        return false;
    }
    hubtest::ShownCounters counters_;
    GizmoDoor* door_ = nullptr;
    GizmoBase* label_ = nullptr;
    std::vector<uint8_t> pool_ = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    CharacterInstance player_;
    game::test::PageStack pages_{kMenuShop}; // the game's menu stack, no menu open

private:
    GizmoDoorHooks savedDoor_{};
    int32_t savedDoorId_ = -1;
    ry::test::KeptGlobals keep_;
    HubState savedHub_;
    WorldInfo* savedWorld_ = nullptr;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    LevelRecord* savedLevels_[kHubLevels];
};

TEST_F(HubLevelDoorTest, ThePlayerByTheLevelsDoorShowsTheCountersAndTheCounterActionHidesThem)
{
    const struct {
        float x;
        int32_t action;
        std::vector<std::pair<float, int32_t>> shown;
        bool scriptsRun;
    } cases[] = {
        {10.0f + 2.4f, -1, {{0.5f, 6}}, true},
        {10.0f + 2.6f, -1, {}, true},
        {10.0f, 155, {{0.0f, 6}}, false},
    };
    for (const auto& c : cases) {
        player_.position[0] = c.x;
        player_.typeBlock.action.id = int16_t(c.action);
        label_->position[0] = c.x; // the label's gizmo where the player stands
        WorldText_Clear();
        counters_.Mark();
        Hub_Update(&world);
        EXPECT_EQ(counters_.Shown(), c.shown) << c.x << " " << c.action;
        EXPECT_EQ(LabelShown(), c.scriptsRun) << c.x << " " << c.action;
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

namespace {

// A hub whose game gives no area door list: its level door into the second
// area (level 1, "door_area") becomes that area's door record when the hub
// starts, so a player before the door focuses the area.
class HubAreaDoorTest : public HubLevelDoorTest {
protected:
    void SetUp() override
    {
        HubLevelDoorTest::SetUp();
        keep_(gLevels, levels_);
        keep_(gLevelCount, 2);
        keep_(gAreas, areas_);
        keep_(gAreaCount, 2);
        keep_(gPlayerCount, 1);
        keep_(Game_FrameTime, 0.125f);
        keep_(gHubAreaPoints, nullptr);
        keep_(gPlayState);
        std::strcpy(areas_[0].name, "hub_area");
        std::strcpy(areas_[1].name, "door_area");
        areas_[1].index = 1;
        levels_[0].areaIndex = 0;
        levels_[1].areaIndex = 1;
        world.areaIndex = 0;
        // A door 2 wide standing at x 10 and crossed from -z to +z.
        door_->level = 1;
        door_->shape = 1;
        door_->width = 2.0f;
        door_->height = 2.0f;
        GizmoDoor_Setup(door_);
        player_.position[2] = -10.0f; // away from the door
        Hub_OnLevelStarted(&world);
    }
    void TearDown() override
    {
        Hub_OnLevelUnload(&world);
        keep_.Restore();
        HubLevelDoorTest::TearDown();
    }
    void StandAt(float x, float z)
    {
        player_.position[0] = x;
        player_.position[2] = z;
    }
    LevelRecord levels_[2];
    AreaRecord areas_[2];

private:
    ry::test::KeptGlobals keep_;
};

TEST_F(HubAreaDoorTest, APlayerBeforeAnAreasDoorFocusesItsAreaWithinReachAndTheDoorsWidth)
{
    ASSERT_NE(HubAreaPoints_Get(), nullptr);
    EXPECT_EQ(HubAreaPoints_Get()[0].area, &areas_[1]);
    EXPECT_EQ(HubAreaPoints_Get()[1].areaName, nullptr) << "one record, for the one door";
    const struct {
        float x, z;
        bool before;
    } cases[] = {
        {10.0f, -1.5f, true},  {10.0f, -2.4f, true},   {10.9f, -1.0f, true},  {10.0f, -2.6f, false},
        {10.0f, 0.5f, false},  {11.2f, -1.0f, false},  {8.8f, -1.0f, false},
    };
    for (const auto& c : cases) {
        Hub_ResetFocus();
        StandAt(c.x, c.z);
        Hub_Update(&world);
        const HubFocus& f = gHub.focus[kHubFocusArea];
        EXPECT_EQ(f.index, c.before ? 1 : -1) << c.x << " " << c.z;
        EXPECT_FLOAT_EQ(f.fade, c.before ? 0.25f : 0.0f) << c.x << " " << c.z;
        EXPECT_EQ(gHub.mapHubArea, c.before ? 1 : -1) << "the map's hub area follows the focus";
    }
    // A character the game drives itself is no player before the door.
    Hub_ResetFocus();
    StandAt(10.0f, -1.0f);
    player_.stateFlags &= ~kCharPlayerControlled;
    Hub_Update(&world);
    EXPECT_EQ(gHub.focus[kHubFocusArea].index, -1);
}

TEST_F(HubAreaDoorTest, TheAreaPanelFadesInOverHalfASecondAndOutOnceThePlayerLeaves)
{
    StandAt(10.0f, -1.0f);
    for (int frame = 0; frame < 4; ++frame)
        Hub_Update(&world);
    EXPECT_EQ(gHub.focus[kHubFocusArea].index, 1);
    EXPECT_FLOAT_EQ(gHub.focus[kHubFocusArea].fade, 1.0f);
    StandAt(10.0f, -5.0f);
    Hub_Update(&world);
    EXPECT_EQ(gHub.focus[kHubFocusArea].index, 1) << "the panel fades out before it lets the area go";
    EXPECT_FLOAT_EQ(gHub.focus[kHubFocusArea].fade, 0.75f);
    for (int frame = 0; frame < 3; ++frame)
        Hub_Update(&world);
    EXPECT_FLOAT_EQ(gHub.focus[kHubFocusArea].fade, 0.0f);
    Hub_Update(&world);
    EXPECT_EQ(gHub.focus[kHubFocusArea].index, -1);
}

TEST_F(HubAreaDoorTest, ADoorIntoTheHubsOwnAreaMakesNoRecordAndTheListGoesWithTheLevel)
{
    door_->level = 0;
    Hub_OnLevelStarted(&world);
    EXPECT_EQ(HubAreaPoints_Get(), nullptr);
    door_->level = 1;
    Hub_OnLevelStarted(&world);
    ASSERT_NE(HubAreaPoints_Get(), nullptr);
    Hub_OnLevelUnload(&world);
    EXPECT_EQ(HubAreaPoints_Get(), nullptr);
    // A list the game installs stays whatever the level's doors.
    HubAreaPoint own[2];
    own[0].areaName = "hub_area";
    gHubAreaPoints = own;
    Hub_OnLevelStarted(&world);
    EXPECT_EQ(HubAreaPoints_Get(), own);
    EXPECT_EQ(own[0].area, &areas_[0]);
    gHubAreaPoints = nullptr;
}

// An episode door in view: its trigger gizmo (the fixture's label gizmo,
// named "episodeTrigger") has the record's trigger output on.
class HubEpisodeDoorTest : public HubAreaDoorTest {
protected:
    void SetUp() override
    {
        HubAreaDoorTest::SetUp();
        std::strcpy(label_->name, "episodeTrigger");
        trigger_ = static_cast<TestGizmo*>(label_);
        keep_(gHubEpisodePoints, points_);
        keep_(gEpisodes, nullptr);
        keep_(gEpisodeCount, 0);
        points_[0].episodeId = kDoorEpisode;
        points_[0].gizmoName = "episodeTrigger";
        points_[0].triggerOutput = 2;
        Hub_OnLevelStarted(&world);
    }
    void TearDown() override
    {
        keep_.Restore();
        HubAreaDoorTest::TearDown();
    }
    const HubFocus& Episode() const { return gHub.focus[kHubFocusEpisode]; }
    TestGizmo* trigger_ = nullptr;
    HubEpisodePoint points_[3];

private:
    ry::test::KeptGlobals keep_;
};

TEST_F(HubEpisodeDoorTest, AnEpisodeDoorWhoseTriggerIsOnTakesTheFocusUnlessThePlayerRidesOrIsInAHeldBackAction)
{
    ASSERT_EQ(points_[0].gizmo, static_cast<GizmoHead*>(trigger_));
    const struct {
        uint32_t outputs;
        int16_t action;
        uint8_t riding;
        int32_t focused;
    } cases[] = {
        {1u << 2, -1, 0, int32_t(kDoorEpisode)}, {1u << 1, -1, 0, -1}, {1u << 2, -1, 1, -1},
        {1u << 2, 58, 0, -1},                     {1u << 2, 59, 0, -1},  {1u << 2, 60, 0, int32_t(kDoorEpisode)},
    };
    for (const auto& c : cases) {
        Hub_ResetFocus();
        trigger_->outputs = c.outputs;
        player_.typeBlock.action.id = c.action;
        player_.riding = c.riding;
        Hub_Update(&world);
        EXPECT_EQ(Episode().index, c.focused) << c.outputs << " " << c.action << " " << int(c.riding);
        EXPECT_FLOAT_EQ(Episode().fade, c.focused != -1 ? 0.25f : 0.0f);
    }
}

TEST_F(HubEpisodeDoorTest, TheAllEpisodesDoorNeedsAStoryAreaDoneAndAnEpisodeInViewHoldsTheAreaDoorsBack)
{
    // The all-episodes door comes first: with no story area done it chooses none, not the next door.
    points_[1] = points_[0];
    points_[0].episodeId = kHubEpisodeAll;
    Hub_OnLevelStarted(&world);
    trigger_->outputs = 1u << 2;
    Hub_Update(&world);
    EXPECT_EQ(Episode().index, -1);
    // The episode's door in view and the player before the area's door: the episode's panel alone.
    points_[0] = points_[1];
    points_[1] = HubEpisodePoint{};
    Hub_OnLevelStarted(&world);
    StandAt(10.0f, -1.0f);
    Hub_Update(&world);
    EXPECT_EQ(Episode().index, int32_t(kDoorEpisode));
    EXPECT_EQ(gHub.focus[kHubFocusArea].index, -1);
    // Out of view, the episode's panel fades out, and then the area's takes the focus.
    trigger_->outputs = 0;
    Hub_Update(&world);
    EXPECT_FLOAT_EQ(Episode().fade, 0.0f);
    Hub_Update(&world);
    EXPECT_EQ(gHub.focus[kHubFocusArea].index, 1);
}

} // namespace
