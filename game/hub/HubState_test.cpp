#include "game/hub/HubState.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/chartypes/CharCollection.h"
#include "gameapi/levels/ResourceLoader.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/app/GameRules.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"
#include "tools/testmain/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

class HubStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        kept_(gSaveData, SaveData{}); // no save: every collected type is available
        kept_(gGameConfig.areaCollection, 0);
        kept_(gExtraModelRules, nullptr);
        kept_(PlayerSlots);
    }
    void TearDown() override
    {
        gHub = HubState{};
        gLevelSelection = LevelSelectionState{};
        LevelsTest_ClearCatalogues();
    }
    ry::test::KeptGlobals kept_;
};

TEST_F(HubStateTest, FocusFadesAtTwoPerSecond)
{
    HubFocus f;
    Hub_FocusStep(&f, 3, 0.25f);
    EXPECT_EQ(f.index, 3);
    EXPECT_FLOAT_EQ(f.fade, 0.5f);
    Hub_FocusStep(&f, 3, 0.25f);
    EXPECT_FLOAT_EQ(f.fade, 1.0f); // full display after 0.5 s
    // A new door takes effect only once the old fade is back at 0.
    Hub_FocusStep(&f, 4, 0.25f);
    EXPECT_EQ(f.index, 3);
    EXPECT_FLOAT_EQ(f.fade, 0.5f);
    Hub_FocusStep(&f, 4, 0.25f);
    EXPECT_EQ(f.index, 3);
    EXPECT_FLOAT_EQ(f.fade, 0.0f);
    Hub_FocusStep(&f, 4, 0.25f);
    EXPECT_EQ(f.index, 4);
    EXPECT_FLOAT_EQ(f.fade, 0.5f);

    gHub.focus[kHubFocusPurchase].index = 2;
    EXPECT_EQ(Hub_IsFocusActive(), 1);
    Hub_ResetFocus();
    EXPECT_EQ(Hub_IsFocusActive(), 0);
}

TEST_F(HubStateTest, TriggerLatchesUntilTheZoneIsLeft)
{
    HubTriggerLatch& t = gHub.triggers[kHubTriggerEpisode];
    EXPECT_TRUE(Hub_TriggerStep(&t, true, false, 0.1f));
    EXPECT_FALSE(Hub_TriggerStep(&t, true, true, 0.1f)); // a menu is open
    Hub_LatchTrigger(&t, 1.0f); // leaving the episode menu
    for (int i = 0; i < 30; ++i)
        ASSERT_FALSE(Hub_TriggerStep(&t, true, false, 0.1f)); // still standing in the zone
    EXPECT_FALSE(Hub_TriggerStep(&t, false, false, 0.1f)); // left: the latch clears
    EXPECT_EQ(t.latched, 0);
    int frames = 0;
    while (!Hub_TriggerStep(&t, true, false, 0.1f))
        ++frames;
    EXPECT_EQ(frames, 10); // back in, once the 1.0 s delay has run out
}

TEST_F(HubStateTest, ShopCategoriesCountersAndPulse)
{
    EXPECT_EQ(Hub_ShopCategory(0x10000000u | 0x40000000u), 1);
    EXPECT_EQ(Hub_ShopCategory(0x40000000u), 2);
    EXPECT_EQ(Hub_ShopCategory(0x00400000u), 8);
    EXPECT_EQ(Hub_ShopCategory(0x01000000u), -1);
    EXPECT_TRUE(Hub_ShopOpens(0x01000000u, nullptr)); // whatever the category
    EXPECT_FALSE(Hub_ShopOpens(0x10000000u, [](int32_t) { return false; }));
    EXPECT_TRUE(Hub_ShopOpens(0x10000000u, [](int32_t c) { return c == 1; }));

    EXPECT_FALSE(Hub_CounterShown(kHubCounterLayoutDefault[4]));
    EXPECT_TRUE(Hub_CounterShown(kHubCounterLayoutDefault[3]));
    EXPECT_FALSE(Hub_CounterShown(-99.0f));

    EXPECT_EQ(Hub_PulseAt(0.0f), 80);
    EXPECT_EQ(Hub_PulseAt(0.125f), 96);
    EXPECT_EQ(Hub_PulseAt(3.375f), 64);
}

TEST_F(HubStateTest, VaultArrival)
{
    LevelRecord levels[12];
    for (int i = 0; i < 12; ++i) {
        levels[i].index = static_cast<int16_t>(i);
        snprintf(levels[i].name, sizeof levels[i].name, i == 2 ? "BuilderMagic01" : "L%d", i);
    }
    gLevels = levels;
    gLevelCount = 12;
    Hub_SetVaultFromLevel(2);
    EXPECT_EQ(gHub.pendingVault, 1);
    Hub_SetVaultFromLevel(11);
    EXPECT_EQ(gHub.pendingVault, 10);
    Hub_ApplyVaultArrival();
    EXPECT_STREQ(gLevelSelection.arrivalDoor, "VAULT10");
    EXPECT_EQ(gHub.pendingVault, -1);
    strcpy(gLevelSelection.arrivalDoor, "kept");
    Hub_ApplyVaultArrival(); // nothing pending
    EXPECT_STREQ(gLevelSelection.arrivalDoor, "kept");
    Hub_SetVaultFromLevel(-1);
    EXPECT_EQ(gHub.pendingVault, -1);
}

TEST_F(HubStateTest, AreaCharacterListHoldsSixteen)
{
    // The players' two characters, of types 1 and 2, in their slots.
    CharacterInstance first, second;
    first.typeId = 1, second.typeId = 2;
    PlayerSlots[0] = &first, PlayerSlots[1] = &second;
    // Type 10 brings type 90 with it; so would a full list's first entry.
    static const CharIdItem kTen[] = {{10, 0, 0}, {kCharIdListEnd, 0, 0}};
    static const CharIdItem kHundred[] = {{100, 0, 0}, {kCharIdListEnd, 0, 0}};
    static const CharIdItem kNinety[] = {{90, 0, 0}, {kCharIdListEnd, 0, 0}};
    static const ExtraModelRule kRules[] = {{kTen, -1, kNinety}, {kHundred, -1, kNinety}, {}};
    gExtraModelRules = kRules;
    const int16_t shortList[] = {10, 0, 11, 0, -1};
    Hub_BuildAreaCharacterList(shortList);
    EXPECT_EQ(gHubAreaCharacters[4].id, 90);
    EXPECT_EQ(gHubAreaCharacters[4].kind, 2);
    EXPECT_EQ(gHubAreaCharacters[5].id, 0xFFFF);
    EXPECT_EQ(gHubParty[0], 1);
    EXPECT_EQ(gHubParty[1], 2);

    int16_t longList[41];
    for (int i = 0; i < 20; ++i) {
        longList[2 * i] = static_cast<int16_t>(100 + i);
        longList[2 * i + 1] = 0;
    }
    longList[40] = -1;
    Hub_BuildAreaCharacterList(longList);
    EXPECT_EQ(gHubAreaCharacters[15].id, 113);
    EXPECT_EQ(gHubAreaCharacters[16].id, 0xFFFF) << "full: no dependants";
}

// The installed list brings the characters the game's dependency rules tie
// to the listed ones, once each.
TEST_F(HubStateTest, TheListAddsTheCharactersTheRulesTieToItsOwn)
{
    static const CharIdItem kTen[] = {{10, 0, 0}, {kCharIdListEnd, 0, 0}};
    static const CharIdItem kFifty[] = {{50, 0, 0}, {kCharIdListEnd, 0, 0}};
    static const CharIdItem kSixty[] = {{60, 0, 0}, {kCharIdListEnd, 0, 0}};
    static const CharIdItem kTwelve[] = {{12, 0, 0}, {kCharIdListEnd, 0, 0}};
    static const ExtraModelRule kRules[] = {{kTen, -1, kFifty}, {kTwelve, -1, kSixty}, {kTen, -1, kFifty}, {}};
    kept_(gExtraModelRules, kRules);
    kept_(PlayerSlots);
    PlayerSlots[0] = PlayerSlots[1] = nullptr;
    const int16_t area[] = {10, 0, 11, 0, -1};
    Hub_BuildAreaCharacterList(area);
    EXPECT_EQ(gHubAreaCharacters[2].id, 10);
    EXPECT_EQ(gHubAreaCharacters[3].id, 11);
    EXPECT_EQ(gHubAreaCharacters[4].id, 50);
    EXPECT_EQ(gHubAreaCharacters[4].kind, 2);
    EXPECT_EQ(gHubAreaCharacters[5].id, 0xFFFF) << "no rule ties 60 to the list; 50 comes once";
}

// The free hub character: the first of the area's list that is collected,
// loaded where the level's resources see it, no player's and not in the level.
TEST_F(HubStateTest, FreeCharacterIsTheFirstUnusedLoadedOne)
{
    CharListEntry list[6];
    CharListEntry* keptList = gCharList;
    const int32_t keptListCount = gCharListCount;
    gCharList = list;
    gCharListCount = 6;
    Collection_Clear();
    CollectionRecord records[5];
    for (int16_t t = 1; t <= 5; ++t) {
        records[t - 1].type = t;
        gCollection.typeIndex[t] = uint16_t(t - 1);
    }
    gCollection.records = records;
    gCollection.count = 5;

    CharTable* keptTable = gCharTable;
    gCharTable = nullptr;
    ASSERT_NE(CharTable_Create(6, 10, nullptr, nullptr), nullptr);
    ResContext level{};
    CharRecord loaded[4];
    for (int16_t i = 0; i < 4; ++i) {
        loaded[i].id = int16_t(i == 1 ? 5 : i + 1); // 1, 5, 3, 4: type 2 is not loaded
        loaded[i].context = &level;
        CharTable_AddRecord(nullptr, &loaded[i]);
    }
    ResourceLoader* keptLoader = gResourceLoader;
    ResourceLoader loader{};
    loader.current = &level;
    gResourceLoader = &loader;

    CharacterInstance characters[2];
    CharacterInstance* keptInstances = gCharacterInstances;
    const int32_t keptCount = gCharacterCount;
    CharacterInstance* keptSlots[kMaxPlayers];
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        keptSlots[i] = PlayerSlots[i];
        PlayerSlots[i] = nullptr;
    }
    gCharacterInstances = characters;
    gCharacterCount = 2;
    characters[0].stateFlags = kCharInUse;
    characters[0].typeId = 1; // the player
    PlayerSlots[0] = &characters[0];
    characters[1].stateFlags = kCharInUse;
    characters[1].typeId = 3; // already in the level

    // The players' two characters lead the list.
    CharacterInstance second;
    second.typeId = 2;
    PlayerSlots[1] = &second;
    const int16_t area[] = {3, 0, 4, 0, 5, 0, -1};
    Hub_BuildAreaCharacterList(area);
    EXPECT_EQ(Hub_FreeCharacter(), 4);
    EXPECT_EQ(RandomMap_PickCharacterType(), 4);
    characters[1].stateFlags = 0; // gone from the level
    EXPECT_EQ(Hub_FreeCharacter(), 3);
    gCollection.typeIndex[3] = 0xFFFF;
    gCollection.typeIndex[4] = 0xFFFF;
    gCollection.typeIndex[5] = 0xFFFF;
    EXPECT_EQ(Hub_FreeCharacter(), -1) << "the rest are not collected";
    gCollection.typeIndex[3] = 2;
    gHubAreaCharacters[0] = HubCharacterEntry{};
    EXPECT_EQ(Hub_FreeCharacter(), -1) << "the list ends at its first empty entry";

    for (int32_t i = 0; i < kMaxPlayers; ++i)
        PlayerSlots[i] = keptSlots[i];
    gCharacterInstances = keptInstances;
    gCharacterCount = keptCount;
    gResourceLoader = keptLoader;
    for (CharRecord& r : loaded)
        CharTable_RemoveRecord(nullptr, &r);
    CharTable_Destroy();
    gCharTable = keptTable;
    gCollection.records = nullptr;
    Collection_Clear();
    gCharList = keptList;
    gCharListCount = keptListCount;
}

// A hub area's start lists its characters for the hub: the area's own list
// follows the players' slots; any other area leaves the list alone.
TEST_F(HubStateTest, AHubAreasStartListsTheAreasCharacters)
{
    WorldInfo world;
    HubCharacterEntry keptList[kHubAreaCharacters + 1];
    std::copy(std::begin(gHubAreaCharacters), std::end(gHubAreaCharacters), keptList);
    // No rule ties other characters to these.
    const ExtraModelRule* const keptRules = gExtraModelRules;
    gExtraModelRules = nullptr;
    CharacterInstance* const keptSlots[2] = {PlayerSlots[0], PlayerSlots[1]};
    CharacterInstance first, second;
    first.typeId = 1, second.typeId = 2;
    PlayerSlots[0] = &first, PlayerSlots[1] = &second;
    CharIdEntry list[] = {{7, 1, 0}, {9, 1, 0}, {kCharIdEnd, 0, 0}};
    AreaRecord area{};
    area.charList = list;
    world.area = &area;
    for (HubCharacterEntry& e : gHubAreaCharacters)
        e = HubCharacterEntry{};

    Hub_LevelReset(&world);
    EXPECT_EQ(gHubAreaCharacters[0].id, 0xFFFF) << "not a hub area";
    area.flags = kAreaHub;
    Hub_LevelReset(&world);
    std::vector<uint16_t> ids;
    for (const HubCharacterEntry& e : gHubAreaCharacters)
        if (e.id != 0xFFFF)
            ids.push_back(e.id);
    EXPECT_EQ(ids, (std::vector<uint16_t>{1, 2, 7, 9}));

    PlayerSlots[0] = keptSlots[0], PlayerSlots[1] = keptSlots[1];
    gExtraModelRules = keptRules;
    std::copy(std::begin(keptList), std::end(keptList), gHubAreaCharacters);
}

} // namespace

// Play in a hub area is in the hub mode: its start sets the mode, ends free play and
// restarts the mode's timer; a level outside the hub ends the mode.
TEST_F(HubStateTest, AHubAreasStartBeginsTheHubModeAndOtherAreasEndIt)
{
    const PlayState kept = gPlayState;
    WorldInfo world;
    AreaRecord area{};
    world.area = &area;
    gPlayState.freePlay = 1;
    gPlayState.hubMode = 1;
    Hub_LevelReset(&world);
    EXPECT_EQ(gPlayState.hubMode, 0) << "not a hub area";
    EXPECT_EQ(gPlayState.freePlay, 1) << "free play goes on outside the hub";

    area.flags = kAreaHub;
    GameTimer_Set(&gPlayState.hubTimer, 12.0f);
    Hub_LevelReset(&world);
    EXPECT_EQ(gPlayState.hubMode, 1);
    EXPECT_EQ(gPlayState.freePlay, 0);
    EXPECT_EQ(gPlayState.hubTimer.time, 0.0f);

    world.area = nullptr;
    Hub_LevelReset(&world);
    EXPECT_EQ(gPlayState.hubMode, 0) << "no area";
    gPlayState = kept;
}

// After the start-up install the hub's list starts with the types the players'
// slots play now; an empty slot gives no entry to the party.
TEST_F(HubStateTest, InstallListsThePlayersSlotTypes)
{
    CharacterInstance first;
    first.typeId = 6;
    kept_(PlayerSlots);
    PlayerSlots[0] = &first;
    PlayerSlots[1] = nullptr;
    const int16_t area[] = {11, 0, -1};
    Hub_BuildAreaCharacterList(area);
    EXPECT_EQ(gHubParty[0], 6);
    EXPECT_EQ(gHubParty[1], 0xFFFF);
    EXPECT_EQ(gHubAreaCharacters[2].id, 11);
}

// With a world the list first refreshes the players' main characters from
// their slots; without one they stay as they were.
TEST_F(HubStateTest, TheListRefreshesThePlayersMainCharactersWhenAWorldExists)
{
    CharacterInstance first;
    first.typeId = 6;
    first.stateFlags = kCharPlayerControlled;
    kept_(PlayerSlots);
    kept_(PlayerFocus1, nullptr);
    kept_(PlayerFocus2, nullptr);
    kept_(gCurrentWorld, nullptr);
    PlayerSlots[0] = &first;
    PlayerSlots[1] = nullptr;
    const int16_t area[] = {-1};
    Hub_BuildAreaCharacterList(area);
    EXPECT_EQ(PlayerFocus1, nullptr);
    WorldInfo world;
    gCurrentWorld = &world;
    Hub_BuildAreaCharacterList(area);
    EXPECT_EQ(PlayerFocus1, &first);
    EXPECT_EQ(gHubParty[0], 6);
}
