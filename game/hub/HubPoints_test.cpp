// The hub's points resolved against a scene in memory, the travel menus on
// the real menu stack and the counters through the panel's drawing table.

#include "game/app/LoadedThingsTestSupport_test.h"
#include "game/hub/HubPoints.h"
#include "game/hud/PanelPrintsTestSupport_test.h"

#include "game/app/KuboGameFramework.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/hub/HubPanels.h"
#include "game/hub/HubState.h"
#include "game/chartypes/CharList.h"
#include "game/levels/AreaTable.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelHelpers.h"
#include "game/levels/LevelTable.h"
#include "game/levels/Terrain.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Distinct ids, so the id on top of the menu stack tells which opener ran. None is -1, the value
// Menu_GetCurrentId gives here for an empty stack.
constexpr int32_t kListMenu = 201, kLevelDoorMenu = 202, kAreaMenu = 203, kBonusMenu = 204;

// One text read back from the panel printer, cut down to what the counter tests compare.
struct Printed {
    std::string text;
    float y;
    uint8_t alpha;
};

// Swaps the hub's globals for small known ones and puts them back after each test. The scene is
// built in memory: world_ leads to scene_, scene_ to display_, and display_ to the array in
// specials_, which is where the points' marker names are looked up.
class HubPointsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole menu system is copied by value, since both the registrations and the stack are
        // about to be overwritten.
        savedMenus_ = std::make_unique<MenuSystem>(gMenuSystem);
        savedHub_ = gHub;
        savedFramework_ = gGameFramework;
        savedTotalTime_ = gKuboGameFramework.frame.totalTime;
        gGameFramework = &gKuboGameFramework;
        gKuboGameFramework.frame.totalTime = 0.0f; // the panels' turns and pulses at their start
        savedPlayerCount_ = gPlayerCount;
        // Every slot is emptied, so a test sees only the players it places itself through
        // Player().
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            savedSlots_[i] = PlayerSlots[i], PlayerSlots[i] = nullptr;
        const MenuRegistration menus[] = {{kListMenu, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0},
                                          {kLevelDoorMenu, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0},
                                          {kAreaMenu, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0},
                                          {kBonusMenu, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0}};
        Menu_RegisterGameMenus(menus, 4, 0, 0, 0);
        Menu_ResetStack();
        // The travel and other ids stay -1 here. The menu id test relies on that to show that -1
        // matches none of them.
        gHubMenuIds = HubMenuIds{};
        gHubMenuIds.list = kListMenu;
        gHubMenuIds.areaTravel = kAreaMenu;
        gHubMenuIds.bonusAreaTravel = kBonusMenu;
        // This id lives in gHub and not in gHubMenuIds, so it has to be set after gHub was saved
        // above.
        gHub.levelDoorMenu = kLevelDoorMenu;
        gHubTravel = HubTravel{};
        gPlayerCount = 2;

        names_ = {"standA", "standB"};
        specials_.resize(names_.size());
        for (size_t i = 0; i < names_.size(); ++i) {
            // The special borrows the string's characters, so names_ must not be changed or
            // resized once this loop has run.
            specials_[i].namePtr = names_[i].c_str();
            // Row 3 of the matrix holds the position: standA is at x 0 and standB at x 10, and the
            // distances in the tests are worked out from these.
            specials_[i].matrix.m[3][0] = 10.0f * float(i);
        }
        display_.specialCount = uint32_t(specials_.size());
        // display_ keeps a bare pointer into the vector, so specials_ must have its final size
        // before this line.
        display_.specials = specials_.data();
        scene_.displayRecord = &display_;
        world_.levelScene = &scene_;
    }
    void TearDown() override
    {
        gMenuSystem = *savedMenus_;
        gHub = savedHub_;
        gGameFramework = savedFramework_;
        gKuboGameFramework.frame.totalTime = savedTotalTime_;
        gPlayerCount = savedPlayerCount_;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots_[i];
        // The tests aim these lists at arrays on their own stack, which are gone by the time this
        // runs, so they are set to null and not left dangling.
        gHubEpisodePoints = nullptr;
        gHubAreaPoints = nullptr;
        gHubTravel = HubTravel{};
        gHubMenuIds = HubMenuIds{};
        gHubCounterOnce = HubCounterOnce{};
    }
    // Puts a player in a slot at the given x and leaves the other coordinates alone. Calling it
    // again for the same slot moves the same player. The slot must be 0 or 1, as players_ holds
    // two.
    CharacterInstance* Player(int32_t slot, float x)
    {
        players_[slot].position[0] = x;
        PlayerSlots[slot] = &players_[slot];
        return &players_[slot];
    }

    std::unique_ptr<MenuSystem> savedMenus_;
    HubState savedHub_;
    GameFramework* savedFramework_ = nullptr;
    float savedTotalTime_ = 0.0f;
    int32_t savedPlayerCount_ = 0;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    CharacterInstance players_[2];
    hudtest::PanelPrints prints_; // what the real printer drew
    // The counters' texts, each where it was asked for: the hub's boxes of the line factor.
    std::vector<Printed> Printed_() const
    {
        std::vector<Printed> out;
        for (const hudtest::Printed& p : prints_.Asked(0, true, kHubLineFactor, 0))
            out.push_back({p.text, p.y, p.a});
        return out;
    }
    std::vector<std::string> names_;
    std::vector<RySpecial> specials_;
    RySceneDisplay display_{};
    RyGScene scene_;
    // Stays declared ahead of brick_, which is given its address: members are built in declaration
    // order and destroyed in reverse, so the world outlives it.
    WorldInfo world_;
    // The gold brick, the one HUD icon object that is a loaded thing: its draws are read back.
    game::test::LoadedThings<1> brick_{{kHubGoldBrickSpecial}, &world_};
};

TEST_F(HubPointsTest, TheNearestEpisodePointWithinFiveUnitsOfTheMaskedPlayers)
{
    // The fourth record keeps its default id 0xFFFF and so ends the list.
    HubEpisodePoint points[4];
    points[0].episodeId = 7, points[0].markerBName = "standA"; // at x 0
    points[1].episodeId = 8, points[1].markerBName = "standB"; // at x 10
    points[2].episodeId = 9, points[2].markerBName = "nowhere";
    gHubEpisodePoints = points;
    HubEpisodePoints_Resolve(&world_);
    EXPECT_FALSE(RySpecialIsValid(&points[2].markerB)) << "an unknown marker stays empty";

    // Squared distances: (6-0)^2 = 36 is outside the reach of 25, (10-6)^2 = 16 is inside it, so
    // only the second point qualifies.
    Player(0, 6.0f); // 36 from A, 16 from B
    EXPECT_EQ(HubEpisodePoint_FindNearest(1u), &points[1]);
    EXPECT_EQ(HubEpisodePoint_FindNearest(2u), nullptr) << "the second slot is empty";
    // The second player is 1 (squared) from A, which beats the first player's 16 from B once the
    // mask takes in both slots.
    Player(1, 1.0f);
    EXPECT_EQ(HubEpisodePoint_FindNearest(3u), &points[0]) << "the nearer player decides";
    // Now 100 from B and 400 from A. The second player still stands beside A, but mask 1 leaves
    // that slot out.
    Player(0, 20.0f);
    EXPECT_EQ(HubEpisodePoint_FindNearest(1u), nullptr) << "no player within 5 units";
    // Midway between the markers, 25 from both: the test against the reach is a strict less-than.
    Player(0, 5.0f);
    EXPECT_EQ(HubEpisodePoint_FindNearest(1u), nullptr) << "exactly 5 units is not within";
    gHubEpisodePoints = nullptr;
    EXPECT_EQ(HubEpisodePoint_FindNearest(3u), nullptr);
}

TEST_F(HubPointsTest, EpisodePointsAreFoundByTheirEpisodeOrAsNoEpisode)
{
    // Only ids 0 and 1 have a record, so id 5 below resolves to no episode while its point stays
    // in the list.
    EpisodeRecord episodes[2];
    episodes[0].index = 0, episodes[1].index = 1;
    EpisodeRecord* const savedEpisodes = gEpisodes;
    const int32_t savedCount = gEpisodeCount;
    gEpisodes = episodes;
    gEpisodeCount = 2;
    HubEpisodePoint points[3];
    points[0].episodeId = 1;
    points[1].episodeId = 5; // no episode: a point of its own
    gHubEpisodePoints = points;
    HubEpisodePoints_Resolve(&world_);
    EXPECT_EQ(points[0].episode, &episodes[1]);
    EXPECT_EQ(points[1].episode, nullptr);
    EXPECT_EQ(HubEpisodePoint_FindByEpisode(1), &points[0]);
    // The point is found by its own id even though its episode pointer is null.
    EXPECT_EQ(HubEpisodePoint_FindByEpisode(5), &points[1]);
    EXPECT_EQ(HubEpisodePoint_FindByEpisode(0), nullptr);
    // Cut to 16 bits, -1 is 0xFFFF, the id of the end record, which must not be handed back as a
    // point.
    EXPECT_EQ(HubEpisodePoint_FindByEpisode(-1), nullptr);
    gEpisodes = savedEpisodes;
    gEpisodeCount = savedCount;
}

TEST_F(HubPointsTest, TheListMenuCopiesAtMostEightWords)
{
    // More words than gHubTravel.list can hold: without the limit of kHubTravelList the copy would
    // run past the array.
    const int32_t words[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    HubMenu_OpenList(words, 12);
    EXPECT_EQ(gHubTravel.listCount, 8);
    EXPECT_EQ(gHubTravel.list[7], 8);
    EXPECT_EQ(Menu_GetCurrentId(), kListMenu);

    Menu_ResetStack();
    gHubMenuIds.list = -1;
    // The count stays at 8 from the first call, so an opener without a registered menu leaves the
    // earlier list as it was.
    HubMenu_OpenList(words, 3);
    EXPECT_EQ(Menu_GetCurrentId(), -1) << "no list menu registered";
    EXPECT_EQ(gHubTravel.listCount, 8);
}

TEST_F(HubPointsTest, ASecondAreaDoorWhileAnotherAreasTravelIsPendingOpensNothing)
{
    // Two areas with one level each: level 0 belongs to Yard and level 1 to Vault. The links are
    // set in both directions, from area to level and from level to area.
    std::vector<AreaRecord> areas(2);
    std::vector<LevelRecord> levels(2);
    AreaRecord* const savedAreas = gAreas;
    const int32_t savedAreaCount = gAreaCount;
    LevelRecord* const savedLevels = gLevels;
    const int32_t savedLevelCount = gLevelCount;
    gAreas = areas.data(), gAreaCount = 2;
    gLevels = levels.data(), gLevelCount = 2;
    areas[0].index = 0, areas[1].index = 1;
    std::snprintf(areas[0].name, sizeof areas[0].name, "Yard");
    std::snprintf(areas[1].name, sizeof areas[1].name, "Vault");
    areas[0].levels[0] = 0, areas[1].levels[0] = 1;
    areas[1].flags |= 1u << 2; // a bonus area
    levels[0].areaIndex = 0, levels[1].areaIndex = 1;
    // The third record's null areaName ends the list.
    HubAreaPoint points[3];
    // 1u << 8 is 0x100, whose byte 1 is 1, the value HubAreaPoint_AlwaysOpen looks for. No gizmo
    // is needed to open these points.
    points[0].areaName = "Yard", points[0].data[2] = 1u << 8; // always open
    points[1].areaName = "Vault", points[1].data[2] = 1u << 8;
    gHubAreaPoints = points;
    HubAreaPoints_Resolve(&world_);
    ASSERT_EQ(HubAreaPoint_FindByArea(1), &points[1]);
    EXPECT_EQ(HubAreaPoint_IsOpen(&world_, &points[0]), 1);

    // The opener takes the address of this pointer, which is how it can clear the caller's copy.
    const LevelRecord* door = &levels[0];
    HubMenu_OpenAreaDoor(&world_, 0, &door);
    EXPECT_EQ(gHubTravel.pendingArea, 0);
    EXPECT_EQ(gHubTravel.pendingLevel, 0);
    EXPECT_EQ(door, nullptr);
    EXPECT_EQ(Menu_GetCurrentId(), kAreaMenu);

    // This empties the menu stack but not gHubTravel, so area 0's travel is still pending when the
    // Vault door is taken up.
    Menu_ResetStack();
    const LevelRecord* other = &levels[1];
    HubMenu_OpenAreaDoor(&world_, 0, &other);
    EXPECT_EQ(other, nullptr) << "the door's level pointer is cleared";
    EXPECT_EQ(Menu_GetCurrentId(), -1) << "and nothing opens";
    EXPECT_EQ(gHubTravel.pendingArea, 0);

    // With the latch cleared the same door opens its menu, which shows that the pending area alone
    // held it back.
    gHubTravel = HubTravel{};
    other = &levels[1];
    HubMenu_OpenAreaDoor(&world_, 0, &other);
    EXPECT_EQ(Menu_GetCurrentId(), kBonusMenu) << "a bonus area's own travel menu";

    Menu_ResetStack();
    HubMenu_OpenLevelDoor(&world_, 1, 9);
    EXPECT_EQ(Menu_GetCurrentId(), kLevelDoorMenu);
    EXPECT_EQ(gHubTravel.pendingArgument, 9);
    // 255 is the area index of a level that belongs to no area.
    levels[0].areaIndex = 255;
    Menu_ResetStack();
    HubMenu_OpenLevelDoor(&world_, 0, 1);
    EXPECT_EQ(Menu_GetCurrentId(), -1) << "a level without an area";

    gAreas = savedAreas, gAreaCount = savedAreaCount;
    gLevels = savedLevels, gLevelCount = savedLevelCount;
}

TEST_F(HubPointsTest, MenuIdTestsNeverMatchAnUnregisteredMenu)
{
    EXPECT_EQ(Menu_IsTravelMenu(kAreaMenu), 1);
    EXPECT_EQ(Menu_IsHubMenu(kBonusMenu), 1);
    // The list menu is a hub menu but does not lead to travel, so only the wider test may accept
    // it.
    EXPECT_EQ(Menu_IsTravelMenu(kListMenu), 0);
    EXPECT_EQ(Menu_IsTravelMenu(-1), 0) << "the unregistered ids are -1";
    EXPECT_EQ(Menu_IsHubMenu(-1), 0);
    // The ids in other[] count as hub menus and not as travel menus.
    gHubMenuIds.other[2] = 300;
    EXPECT_EQ(Menu_IsHubMenu(300), 1);
    EXPECT_EQ(Menu_IsTravelMenu(300), 0);
}

TEST_F(HubPointsTest, CounterTextsAndTheOneShotSettings)
{
    // A need of 1 prints a mark, X while it is lacking and $ once it is met. Larger needs print
    // both numbers.
    struct Case {
        int32_t have, need;
        const char* text;
    } cases[] = {{0, 1, "X"}, {1, 1, "$"}, {3, 7, "3/7"}};
    for (const Case& c : cases) {
        prints_.Clear();
        HubCounter_Draw(0, 0.0f, 0.0f, 1.0f, c.have, c.need, 0);
        ASSERT_EQ(Printed_().size(), 1u);
        EXPECT_EQ(Printed_()[0].text, c.text);
        // A fade of 1.0 gives alpha 128, not 255.
        EXPECT_EQ(Printed_()[0].alpha, 128);
    }
    prints_.Clear();
    // A negative have is enough to drop the text, even with a valid need of 5.
    HubCounter_Draw(0, 0.0f, 0.0f, 1.0f, -1, 5, 0);
    EXPECT_TRUE(Printed_().empty()) << "no count: the icon only";

    // The counter's own icon (the alternate one, not a loaded thing) draws nothing; the second icon
    // asked for once (the gold brick) is drawn over it.
    brick_.Clear();
    gHubCounterOnce.secondIcon = kHubIconGoldBrick;
    gHubCounterOnce.secondFrame = 2.0f;
    HubCounter_Draw(kHubIconAlternate, 0.0f, 0.0f, 1.0f, -1, -1, 1);
    EXPECT_EQ(brick_.Drawn(), (std::vector<int32_t>{kHubGoldBrickSpecial}));
    // The second icon's frame reaches the object through this global, so it still holds 2.0 after
    // the draw.
    EXPECT_EQ(gHubObjectFrame, 2.0f);
    brick_.Clear();
    HubCounter_Draw(kHubIconAlternate, 0.0f, 0.0f, 1.0f, -1, -1, 1);
    EXPECT_TRUE(brick_.Drawn().empty()) << "the second icon was for one call";
    // The brick as the counter's own icon does draw, so the empty result above comes from the
    // reset setting.
    HubCounter_Draw(kHubIconGoldBrick, 0.0f, 0.0f, 1.0f, -1, -1, 1);
    EXPECT_EQ(brick_.Drawn(), (std::vector<int32_t>{kHubGoldBrickSpecial}));
}

TEST_F(HubPointsTest, PlayersStandingOnFlaggedTerrain)
{
    // The built-in action table, whose rows allow use, whatever table another test loaded.
    ActionType* const savedTypes = gActionTypes;
    const int32_t savedTypeCount = gActionTypeCount;
    gActionTypes = nullptr;
    gActionTypeCount = 0;
    const TerrainEntry saved = gTerrain[3];
    // 0x30 is the bits 0x10 and 0x20. Mask 0x11 shares only 0x10 with it, so that alone is
    // reported as met, while mask 0x01 shares nothing.
    gTerrain[3].flags = 0x30;
    CharacterInstance* a = Player(0, 0.0f);
    a->stateFlags = kCharInUse | kCharActive | kCharPlayerControlled;
    a->onGround = 1;
    a->terrain = 3;
    uint32_t met = 0;
    // The result has a bit per slot: slot 0 gives 1.
    EXPECT_EQ(Players_OnTerrainFlags(0x11, &met), 1u);
    EXPECT_EQ(met, 0x10u);
    EXPECT_EQ(Players_OnTerrainFlags(0x01, nullptr), 0u);
    a->onGround = 0;
    EXPECT_EQ(Players_OnTerrainFlags(0x10, &met), 0u) << "in the air";
    // The out value is written even when nobody qualifies. It held 0x10 from the first call.
    EXPECT_EQ(met, 0u);
    gTerrain[3] = saved;
    gActionTypes = savedTypes;
    gActionTypeCount = savedTypeCount;
}

TEST_F(HubPointsTest, StatusCountersShowEachCharactersCountInTheLevelsRow)
{
    // Three characters; the first two share an icon (the gold brick, which the panel draws), so
    // they count together; the third's icon is no loaded thing.
    std::vector<CharListEntry> chars(3);
    chars[0].icon = kHubIconGoldBrick, chars[1].icon = kHubIconGoldBrick, chars[2].icon = 9;
    CharListEntry* const savedList = gCharList;
    const int32_t savedListCount = gCharListCount;
    gCharList = chars.data(), gCharListCount = 3;
    std::vector<AreaRecord> areas(1);
    AreaRecord* const savedAreas = gAreas;
    const int32_t savedAreaCount = gAreaCount;
    gAreas = areas.data(), gAreaCount = 1;
    LevelRecord level;
    // Matches the second entry of rows, so the counters with level key 12 are this level's own.
    level.index = 12;
    level.areaIndex = 0;
    WorldInfo* const savedWorld = gCurrentWorld;
    gCurrentWorld = &world_;
    world_.level = &level;

    const StatusLevelEntry rows[] = {{3, {}}, {12, {}}};
    // Each item pairs the key used in the counter table with an index into chars. The last two
    // items share character 2 but have keys of their own.
    const StatusItem items[] = {{100, 0}, {101, 1}, {102, 2}, {103, 2}};
    const StatusCounterEntry counters[] = {
        {12, 100, {-1, -1}, 0x1}, {12, 101, {-1, -1}, 0x0}, {3, 100, {-1, -1}, 0x1},
        {12, 102, {-1, -1}, 0x2}, {12, 103, {-1, 5}, 0x0},
    };
    StatusCounterSet set;
    set.itemCount = 4;
    set.levels = rows, set.levelCount = 2;
    set.items = items;
    set.counters = counters, set.counterCount = 5;
    // An entry is complete when its flags meet this mask: 0x1 does, while 0x2 on key 102 does not.
    set.completionMask = 0x1;

    StatusCounters_Draw(&set, 0.0f, 1.0f);
    EXPECT_TRUE(Printed_().empty()) << "nothing drawn without fade";
    StatusCounters_Draw(&set, 1.0f, 1.0f);
    std::vector<std::string> texts;
    for (const Printed& p : Printed_())
        texts.push_back(p.text);
    // The first item's own entry in row 12 is complete; the second shares the
    // first's icon and counts the complete entries of the first's key (two,
    // in any row); the others count none of their own.
    EXPECT_EQ(texts, (std::vector<std::string>{"$", "2/0", "0/0", "0/0"}));
    EXPECT_EQ(brick_.Drawn(), (std::vector<int32_t>{kHubGoldBrickSpecial, kHubGoldBrickSpecial}))
        << "the first two slots' icons";
    // Fully faded in: the first and fourth slots sit at y 0.585 - 1.255 - 0.1, the third 0.225 higher.
    ASSERT_EQ(Printed_().size(), 4u);
    EXPECT_NEAR(Printed_()[0].y, -0.77f, 1e-4f);
    EXPECT_NEAR(Printed_()[2].y, -0.545f, 1e-4f);
    EXPECT_NEAR(Printed_()[3].y, -0.77f, 1e-4f);

    // An area with super counters: the counter whose save id is the item's fourth key.
    SuperCounterRecord counter;
    // Save id 5 is the second key of the counter entry for item 103, so the fourth slot shows 2
    // collected of 6. The second item's key is -1 and finds no counter, and its text changes from
    // 2/0 to 0/0.
    counter.saveId = 5, counter.entryCount = 6, counter.collected = 2;
    areas[0].superCounters = &counter, areas[0].superCounterCount = 1;
    prints_.Clear();
    StatusCounters_Draw(&set, 1.0f, 1.0f);
    ASSERT_EQ(Printed_().size(), 4u);
    EXPECT_EQ(Printed_()[3].text, "2/6");
    EXPECT_EQ(Printed_()[1].text, "0/0") << "no counter of its own";

    // A level with no row uses the first: no entry of row 3 is the second item's.
    level.index = 40;
    areas[0].superCounters = nullptr, areas[0].superCounterCount = 0;
    prints_.Clear();
    StatusCounters_Draw(&set, 1.0f, 1.0f);
    ASSERT_EQ(Printed_().size(), 4u);
    EXPECT_EQ(Printed_()[0].text, "$") << "row 3's entry of the first item is complete";

    // The globals go back before the local vectors and the level they point at are destroyed.
    gCurrentWorld = savedWorld;
    gAreas = savedAreas, gAreaCount = savedAreaCount;
    gCharList = savedList, gCharListCount = savedListCount;
}

} // namespace
