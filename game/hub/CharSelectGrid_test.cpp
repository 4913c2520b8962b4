// The character selection on the real collection and its grids: the grids
// built from "chars\collection.txt", the intro's cursors, moves over the grid,
// the companions from the area's real load list, the line-up and the spare
// character type.

#include "game/basics/GameMaths.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharRecords.h"
#include "game/front-end/AreaCharacters.h"
#include "game/hub/CharSelect.h"
#include "game/hub/HubMenus.h"
#include "game/levels/AreaText.h"
#include "game/levels/LevelTable.h"
#include "game/hub/CollectionGrid.h"
#include "game/chartypes/CollectionTestSupport_test.h"
#include "game/chartypes/CharTable.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/front-end/GameMenus.h"
#include "game/front-end/HubMenuPages.h"
#include "game/front-end/MenuInputStep.h"
#include "game/front-end/MenuPages.h"
#include "game/hub/HubState.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/WorldLoad.h"
#include "game/transitions/Fade.h"
#include "game/app/EngineSteps.h"
#include "game/app/GameIdentity.h"
#include "game/app/PlayModes.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/levels/ResourceLoader.h"
#include "ry2api/rycore/rypad.h"

#include <memory>

#include "game/sound/GameSoundsScope_test.h"

#include "game/controls/GamePadsTestSupport_test.h"
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The type numbers follow the order of the collection text below. With the flags given in SetUp
// the standard grid holds types 1, 2, 6 and 7 in cells 0 to 3, so the cursor values in the tests
// are cells and not types: type 6 is cell 2.
constexpr int16_t kHero = 1, kMage = 2, kTroll = 3, kRat = 4, kOwl = 5, kExtra6 = 6, kExtra7 = 7;


// Builds the three grids anew for each test from a seven-character collection and fills both
// player slots. The selection, the grids, the cursors and the slots are globals, so SetUp keeps
// what it replaces and TearDown puts it back, or clears the selection.
class CharSelectGrid : public CollectionFixture {
protected:
    void SetUp() override
    {
        CollectionFixture::SetUp();
        savedGrids_ = gCharGrids;
        savedCursors_ = gGridCursors;
        // The kind flags decide which grid a character goes to, so they have to be in place before
        // CharGrids_Build runs. Types left without a flag here end up in the standard grid.
        list_[kTroll].kindFlags = kCharFlagParty;
        list_[kRat].kindFlags = kCharFlagVehicleCapable;
        list_[kOwl].kindFlags = kCharFlagVehicleCapable;
        Load("collect hero\ncollect mage\ncollect troll\ncollect rat\ncollect owl\ncollect extra6\n"
             "collect extra7\n");
        // The build gets the start and the end of this buffer, with room for 64 records against
        // the seven collected. It is a member so that the memory lasts as long as the tests read
        // the grids.
        gridArena_.assign(64 * sizeof(CollectionRecord), 0);
        uint8_t* cursor = gridArena_.data();
        CharGrids_Build(&cursor, gridArena_.data() + gridArena_.size());

        ASSERT_TRUE(sounds_.ok());
        // Both players present, their slots' characters of no type yet.
        savedSlots_[0] = PlayerSlots[0], savedSlots_[1] = PlayerSlots[1];
        SetSlot(0, -1);
        SetSlot(1, -1);
        gCharSelect = CharSelectState{};
    }
    void TearDown() override
    {
        gCharSelect = CharSelectState{};
        // The slots point at the fixture's own characters, which end with it, so the earlier
        // pointers have to return before the fixture goes.
        PlayerSlots[0] = savedSlots_[0], PlayerSlots[1] = savedSlots_[1];
        gCharGrids = savedGrids_;
        gGridCursors = savedCursors_;
        CollectionFixture::TearDown();
    }
    // Keeps the cell order, so a comparison with the result checks where each character stands and
    // not just that it is there.
    static std::vector<int16_t> Types(const CollectionView& view)
    {
        std::vector<int16_t> out;
        for (int32_t i = 0; i < view.count; ++i)
            out.push_back(view.records[i].type);
        return out;
    }
    // Opens the selection and runs the intro out.
    void OpenAndChoose(int32_t area)
    {
        // With -1 for both characters the selection takes them from the player slots, so a test
        // calls SetSlot before this.
        CharSelect_Open(area, -1, -1);
        // One step of a full second covers the whole intro, which is still running after half a
        // second and over after two halves.
        CharSelect_Step(1.0f);
        // A failed ASSERT returns from this helper only; the calling test goes on with its next
        // line.
        ASSERT_EQ(gCharSelect.state, kSelectChoosing);
    }
    std::vector<int16_t> Companions() const
    {
        // Copies the counted entries alone, leaving out the -1 that ends the list.
        return std::vector<int16_t>(gCharSelect.companions, gCharSelect.companions + gCharSelect.companionCount);
    }

    // The player's slot holds a character of the type (present), or none (absent).
    void SetSlot(int32_t player, int16_t type)
    {
        // A type of -1 leaves a character in the slot that has no type, which differs from the
        // null pointer Absent puts there.
        slots_[player].typeId = type;
        PlayerSlots[player] = &slots_[player];
    }
    void Absent(int32_t player) { PlayerSlots[player] = nullptr; }

    CharacterInstance slots_[2];
    CharacterInstance* savedSlots_[2] = {};
    CharGrids savedGrids_;
    GridCursorState savedCursors_;
    std::vector<uint8_t> gridArena_;
    // Playing lists the sounds in the order they were started, so the tests can check both which
    // sound came and how many.
    game::test::GameSounds sounds_{kSoundMove, kSoundAccept, kSoundBack, kSoundRefused};
};

// Checks how the collection is divided, which grid an area is given, and what the grids and the
// vehicle question give once the collection is empty.
TEST_F(CharSelectGrid, TheCollectionSplitsIntoTheDefaultPartyAndVehicleGrids)
{
    EXPECT_EQ(Types(gCharGrids.standard), (std::vector<int16_t>{kHero, kMage, kExtra6, kExtra7}));
    // The four characters fill only part of the first row, so the standard grid has a single row
    // here. The move test relies on this when it presses up.
    EXPECT_EQ(gCharGrids.standard.columns, 19);
    EXPECT_EQ(Types(gCharGrids.party), (std::vector<int16_t>{kTroll}));
    EXPECT_EQ(Types(gCharGrids.vehicle), (std::vector<int16_t>{kRat, kOwl}));
    // This bit alone gives the area the party grid, whatever its name suggests. The companion test
    // below shows that the vehicle characters come with kAreaBonus set as well.
    areas_[1].flags |= kAreaVehicle;
    EXPECT_EQ(CharGrid_ForArea(1), &gCharGrids.party) << "a party area has its own grid";
    EXPECT_EQ(CharGrid_ForArea(0), &gCharGrids.standard);
    // An area of -1 stands for no area and falls back on the standard grid.
    EXPECT_EQ(CharGrid_ForArea(-1), &gCharGrids.standard);

    // The vehicle grid answers the episode special menu's question.
    int16_t one = -1;
    // The return value is the number of vehicle characters, and the first of them is written
    // through the pointer: the rat comes before the owl in the collection.
    EXPECT_EQ(EpisodeSpecial_VehicleCharacters(&one), 2);
    EXPECT_EQ(one, kRat);

    // Without a collection the grids stay empty.
    Collection_Clear();
    // The cursor starts again at the front of the buffer, so this build reuses the memory of the
    // first one.
    uint8_t* cursor = gridArena_.data();
    CharGrids_Build(&cursor, gridArena_.data() + gridArena_.size());
    EXPECT_EQ(gCharGrids.standard.count, 0);
    EXPECT_EQ(EpisodeSpecial_VehicleCharacters(&one), 0);
    // The variable still held the rat from the earlier call, so -1 shows that the function writes
    // its result even when it finds nobody.
    EXPECT_EQ(one, -1);
}

// Each case reopens the selection on the state the case before left behind, so it also shows that
// opening starts the intro afresh.
TEST_F(CharSelectGrid, TheIntroPutsTheCursorsOnThePlayersCharactersNeverOnOneCell)
{
    struct Case {
        int16_t first, second;
        int32_t cursor1, cursor2;
        const char* what;
    };
    // On the standard grid hero, mage, extra6 and extra7 stand on cells 0, 1, 2 and 3. Two players
    // on extra7 both want cell 3; the second would move to 4, which is past the last cell, and so
    // lands on 0.
    const Case cases[] = {
        {kHero, kMage, 0, 1, "each on its own character"},
        {kMage, -1, 1, 0, "no second character: 1, or 0 when the first cursor is on 1"},
        {kHero, -1, 0, 1, "no second character: 1"},
        {kHero, kHero, 0, 1, "the same character: the second moves on"},
        {kExtra7, kExtra7, 3, 0, "the same last cell: the second wraps to the first cell"},
        {kTroll, kExtra6, 0, 2, "a character off the grid starts on cell 0"},
    };
    for (const Case& c : cases) {
        SetSlot(0, c.first);
        SetSlot(1, c.second);
        // No area is given, so the standard grid is used. That is why the troll, which is in the
        // party grid, counts as off the grid in the last case.
        CharSelect_Open(-1, -1, -1);
        EXPECT_EQ(gCharSelect.state, kSelectIntro) << c.what;
        EXPECT_EQ(gCharSelect.players[0].character, c.first) << "the players' own characters";
        // Two half steps fix the length of the intro between them: after 0.5 it must still run,
        // after 1.0 it must be over. The cursors are checked only once choosing has begun.
        CharSelect_Step(0.5f);
        EXPECT_EQ(gCharSelect.state, kSelectIntro) << c.what;
        CharSelect_Step(0.5f);
        ASSERT_EQ(gCharSelect.state, kSelectChoosing) << c.what;
        EXPECT_EQ(gCharSelect.players[0].cursor, c.cursor1) << c.what;
        EXPECT_EQ(gCharSelect.players[1].cursor, c.cursor2) << c.what;
    }
}

// With kGridTwoDefaults set, the grid's first entries take the place of the characters in the
// slots, but not of a character handed to CharSelect_Open.
TEST_F(CharSelectGrid, TheGridNamingTwoDefaultsGivesThePlayersItsFirstTwoEntries)
{
    gCharGrids.standard.flags |= kGridTwoDefaults;
    // The first player's slot holds extra6, yet the hero from cell 0 is expected, so the flag
    // outranks the slot.
    SetSlot(0, kExtra6);
    // The last argument is the second player's character. It is kept, although the grid's second
    // entry would be the mage.
    CharSelect_Open(-1, -1, kExtra7);
    EXPECT_EQ(gCharSelect.players[0].character, kHero);
    EXPECT_EQ(gCharSelect.players[1].character, kExtra7) << "a given character stays";
}

TEST_F(CharSelectGrid, MovesStepOverTheOtherCursorNeverWrapAndSetTheCharacter)
{
    SetSlot(0, kHero);
    SetSlot(1, kMage);
    OpenAndChoose(-1);
    // The cursors start on cells 0 and 1. One press to the right would reach cell 1, which the
    // other player holds, so the cursor goes on to cell 2.
    CharSelect_PlayerMove(0, kCharSelectDirRight);
    EXPECT_EQ(gCharSelect.players[0].cursor, 2) << "the other player's cell is skipped";
    EXPECT_EQ(gCharSelect.players[0].character, kExtra6);
    EXPECT_EQ(sounds_.Playing(), (std::vector<int32_t>{68}));
    // The move stops at the edges by itself, and the shared clamp setting must be off again
    // afterwards, since other grid screens read the same cursor state.
    EXPECT_FALSE(gGridCursors.clamp) << "the other screens keep their own setting";

    // The first press goes from cell 2 to cell 3, the last one; the second has nowhere to go.
    // Three presses so far have made two sounds.
    CharSelect_PlayerMove(0, kCharSelectDirRight);
    CharSelect_PlayerMove(0, kCharSelectDirRight);
    EXPECT_EQ(gCharSelect.players[0].cursor, 3);
    EXPECT_EQ(sounds_.Playing().size(), 2u) << "the edge stops the cursor without a sound";
    CharSelect_PlayerMove(0, kCharSelectDirUp);
    EXPECT_EQ(gCharSelect.players[0].cursor, 3) << "one row: up has nowhere to go";

    // Cell 0 to the left is free, as the first player is on cell 3, so only the pick can hold this
    // cursor back.
    gCharSelect.players[1].pick = kPickPicked;
    CharSelect_PlayerMove(1, kCharSelectDirLeft);
    EXPECT_EQ(gCharSelect.players[1].cursor, 1) << "a picked player's cursor stays";
    gCharSelect.players[1].pick = kPickChoosing;
    Absent(1);
    // The slot and the selection's own present mark are separate, so both are cleared to make the
    // player absent.
    gCharSelect.players[1].present = false;
    // Two moves lead from cell 3 over 2 to 1, the cell where the absent player's cursor still
    // stands.
    CharSelect_PlayerMove(0, kCharSelectDirLeft);
    CharSelect_PlayerMove(0, kCharSelectDirLeft);
    EXPECT_EQ(gCharSelect.players[0].cursor, 1) << "an absent player's cursor blocks nothing";
    EXPECT_EQ(gCharSelect.players[0].character, kMage);
}

TEST_F(CharSelectGrid, CompanionsComeFromTheAreasLoadListByTheAreaKind)
{
    // The kCharIdEnd entry closes the list. The entries mix party, vehicle and plain characters,
    // so each kind of area has something to leave out.
    CharIdEntry list[] = {{kTroll, 1, 0}, {kExtra6, 1, 0}, {kRat, 1, 0}, {kOwl, 1, 0}, {kExtra7, 1, 0},
                                {kCharIdEnd, 0, 0}};
    areas_[0].charLists[0] = list;
    struct Case {
        uint32_t flags;
        std::vector<int16_t> expected;
        const char* what;
    };
    // The companions keep the order of the load list. For the ordinary area the troll drops out
    // and types 6, 4, 5 and 7 remain as listed.
    const Case cases[] = {
        {0, {kExtra6, kRat, kOwl, kExtra7}, "an ordinary area: no party characters"},
        {kAreaVehicle, {kTroll}, "a party area: only party characters"},
        {kAreaVehicle | kAreaBonus, {kRat, kOwl}, "a vehicle bonus area: the vehicle grid's characters"},
    };
    for (const Case& c : cases) {
        areas_[0].flags = c.flags;
        gCharSelect.area = 0;
        CharSelect_BuildCompanions(kHero, kMage);
        EXPECT_EQ(Companions(), c.expected) << c.what;
        // The entry after the last companion is -1, so the list can be read by its count or up to
        // its end mark.
        EXPECT_EQ(gCharSelect.companions[gCharSelect.companionCount], -1) << c.what;
    }
    // The players' own characters are never companions of a vehicle bonus run.
    areas_[0].flags = kAreaVehicle | kAreaBonus;
    // The rat is now the first player's character, which leaves the owl alone of the two vehicle
    // characters.
    CharSelect_BuildCompanions(kRat, kMage);
    EXPECT_EQ(Companions(), (std::vector<int16_t>{kOwl}));
    // The list is a local of this test, so the area must not go on pointing at it.
    areas_[0].charLists[0] = nullptr;
}

TEST_F(CharSelectGrid, TheLineUpListsThePlayersThenAvailableCompanionsOnce)
{
    ScopedSaveData save; // with save data only unlocked types are available
    ASSERT_TRUE(save.allocated());
    // Extra7 is left locked on purpose, so that one companion fails the check for availability.
    for (int16_t t : {kHero, kMage, kExtra6})
        ASSERT_EQ(CharType_Unlock(t), 1);
    // The selection is filled in by hand without being opened: the line-up is worked out from the
    // players' characters and the companion list.
    gCharSelect.players[0].character = kHero;
    gCharSelect.players[1].character = kMage;
    // After the hero and the mage, the second mage is a repeat, extra7 is locked, extra6 is added
    // and the second hero is a repeat. That makes three types.
    const int16_t companions[] = {kMage, kExtra7, kExtra6, kHero};
    std::copy(std::begin(companions), std::end(companions), gCharSelect.companions);
    gCharSelect.companionCount = 4;
    int16_t out[8];
    EXPECT_EQ(CharSelect_LineUp(out, 8), 3);
    // Four entries are compared although the result is 3, because the count leaves out the end
    // mark and the mark is checked here too.
    EXPECT_EQ(std::vector<int16_t>(out, out + 4), (std::vector<int16_t>{kHero, kMage, kExtra6, -1}));
    // Of two places one is kept for the mark, so only the hero is listed and the count is 1.
    EXPECT_EQ(CharSelect_LineUp(out, 2), 1) << "the end mark always fits";
    EXPECT_EQ(out[1], -1);
}

// Sets up one reason for refusal per type, so each condition of the search is met by a different
// character, and then takes reasons away to see the result move.
TEST_F(CharSelectGrid, TheSpareTypeIsTheFirstSelectableFreeLoadedOneNotInPlay)
{
    CharacterParams params[8];
    for (int16_t t = 1; t < 8; ++t) {
        // Every type starts out selectable; the mage loses the flag below, so a refusal of any
        // other type must have another cause.
        params[t].flagWords[kFlagWordC] = kSwitchWithAllCharacters;
        list_[t].params = &params[t];
    }
    params[kMage].flagWords[kFlagWordC] = 0; // not selectable with every character

    CharTable* keptTable = gCharTable;
    // The current table is set aside so that the one created next holds only this test's records.
    gCharTable = nullptr;
    ASSERT_NE(CharTable_Create(8, 10, nullptr, nullptr), nullptr);
    ResContext level{};
    const int16_t loadedTypes[] = {kHero, kMage, kTroll, kOwl, kExtra6, kExtra7}; // the rat is not loaded
    CharRecord loaded[6];
    for (int32_t i = 0; i < 6; ++i) {
        loaded[i].id = loadedTypes[i];
        // The records and the loader's current context point at the same level, which is what
        // makes these six types count as loaded.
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
        // All slots are emptied first, so the hero set below is the only character in a player
        // slot.
        keptSlots[i] = PlayerSlots[i];
        PlayerSlots[i] = nullptr;
    }
    gCharacterInstances = characters;
    gCharacterCount = 2;
    characters[0].stateFlags = kCharInUse;
    characters[0].typeId = kHero;
    PlayerSlots[0] = &characters[0];
    characters[1].stateFlags = kCharInUse;
    // Extra6 has no player slot. Being in use in the character array is enough to rule it out.
    characters[1].typeId = kExtra6; // already in the level

    // Hero plays, the mage is not selectable, the troll is a party character,
    // the rat is not loaded and the owl is vehicle-capable.
    EXPECT_EQ(CharType_FindSpare(), kExtra7);
    // With its state flags cleared the character no longer counts. Extra6 and extra7 are both free
    // now, and the earlier type wins.
    characters[1].stateFlags = 0;
    EXPECT_EQ(CharType_FindSpare(), kExtra6) << "gone from the level";
    // Without parameters a type can't be chosen, and these were the last two candidates, so the
    // search ends with -1.
    list_[kExtra6].params = nullptr;
    list_[kExtra7].params = nullptr;
    EXPECT_EQ(CharType_FindSpare(), -1);

    for (int32_t i = 0; i < kMaxPlayers; ++i)
        PlayerSlots[i] = keptSlots[i];
    gCharacterInstances = keptInstances;
    gCharacterCount = keptCount;
    gResourceLoader = keptLoader;
    // The records are locals and go out of the table while it still exists; destroying the table
    // has to come after.
    for (CharRecord& r : loaded)
        CharTable_RemoveRecord(nullptr, &r);
    CharTable_Destroy();
    gCharTable = keptTable;
}

// Drives the level options with a hand-made pad and checks what CharSelect_Open was given by the
// state it leaves behind.
TEST_F(CharSelectGrid, FreePlayFromTheLevelOptionsOpensTheSelectionForTheLevelsArea)
{
    const auto savedSystem = std::make_unique<MenuSystem>(gMenuSystem);
    const HubState savedHub = gHub;
    LevelRecord* const savedLevels = gLevels;
    const int32_t savedLevelCount = gLevelCount;
    // The hub's selected level is in area 1, whose story the save marks complete.
    LevelRecord levels[2];
    levels[1].index = 1;
    levels[1].areaIndex = 1;
    gLevels = levels;
    gLevelCount = 2;
    gHub.selectedLevel = 1;
    static uint8_t storyDone[20];
    // The third word covers bytes 8 to 11 and its lowest byte comes first, so byte 10 holds bits
    // 16 to 23. The value 0x20 is bit 5 of that byte: 16 + 5 = 21.
    storyDone[10] = 0x20; // bit 21 of the entry's third word
    // The function has no captures, so it converts to a plain function pointer; it can still reach
    // storyDone because that is static. Other areas get null and so have no save entry.
    static const AreaSaveSource kSaves = {[](int32_t area) -> const uint8_t* { return area == 1 ? storyDone : nullptr; },
                                          nullptr};
    AreaSaves_SetSource(&kSaves);
    GameMenus_Register();
    StateRecordTable_Reset();
    SetSlot(0, kMage);
    // Leftovers of an earlier selection. Opening must replace both, which the checks for bonus 0
    // and the intro state confirm.
    gCharSelect.bonus = 1;
    gCharSelect.state = kSelectClosing;

    LevelOptions_Enter(); // a finished story starts on free play
    EXPECT_EQ(gHubMenuOptions.option, 1);
    HubMenuPad pads[2];
    // Only the first pad is present and presses accept, which confirms the option already under
    // the cursor.
    pads[0].present = pads[0].accept = true;
    LevelOptions_Update(pads, 0.1f, false);
    EXPECT_EQ(GameMenus_CurrentPage(), kMenuCharacterSelection);
    EXPECT_EQ(gCharSelect.area, 1);
    EXPECT_EQ(gCharSelect.state, kSelectIntro);
    EXPECT_EQ(gCharSelect.bonus, 0);
    EXPECT_EQ(gCharSelect.players[0].character, kMage);
    EXPECT_EQ(gCharSelect.grid, &gCharGrids.standard);

    StateRecordTable_Reset();
    // The source is taken away again so that later tests don't read this test's save entry.
    AreaSaves_SetSource(nullptr);
    gMenuSystem = *savedSystem;
    gHub = savedHub;
    gHubMenuOptions = HubMenuOptions{};
    gLevels = savedLevels;
    gLevelCount = savedLevelCount;
}

// Free play chosen at the level options on the real menu stack, the pick
// made in the character selection by the player's pad, and the selected
// level asked for once the line-up has run.
TEST_F(CharSelectGrid, APickOnTheRealMenuStackStartsTheSelectedLevelAfterTheLineUp)
{
    const auto savedSystem = std::make_unique<MenuSystem>(gMenuSystem);
    const MenuInputState savedInput = gMenuInput;
    const float savedFrameTime = Game_FrameTime;
    const HubState savedHub = gHub;
    LevelRecord* const savedLevels = gLevels;
    const int32_t savedLevelCount = gLevelCount, savedLevelIndex = gCurrentLevelIndex, savedId = GameId_Index;
    const uint8_t savedPending = gLevelChangePending;
    // The level change marks the game as loading, which stops any later load.
    const uint8_t savedLoading = gGameLoading;
    const int32_t savedAbort = gLoadAbort, savedEngineAbort = gEngineLoadAbort;
    // The pick starts the level in free play.
    const PlayState savedPlay = gPlayState;

    LevelRecord levels[3];
    for (int32_t i = 0; i < 3; ++i)
        levels[i].index = decltype(levels[i].index)(i);
    // The selected level is 2 while the current one is 0, so the final check on gCurrentLevelIndex
    // can only pass if the level was really asked for.
    levels[2].areaIndex = 1;
    gLevels = levels;
    gLevelCount = 3;
    gCurrentLevelIndex = 0;
    gLevelChangePending = 0;
    GameId_Index = 1;
    areas_[1].flags = 0x40; // the picks start the level after a line-up
    static uint8_t storyDone[20];
    storyDone[10] = 0x20; // bit 21 of the entry's third word: the story is complete
    static const AreaSaveSource kSaves = {[](int32_t area) -> const uint8_t* { return area == 1 ? storyDone : nullptr; },
                                          nullptr};
    AreaSaves_SetSource(&kSaves);
    gHub.selectedLevel = 2;

    Game_FrameTime = 0.1f;
    gMenuInput = MenuInputState{};
    SetSlot(0, kMage);
    // With the second player absent, the first player's readiness alone completes the selection.
    Absent(1);
    PlayerPadFor playerPad; // the first player's character reads its pad
    playerPad.Give(&slots_[0]);
    RyPadRecord& pad = playerPad.record;

    GameMenus_Register();
    StateRecordTable_Reset();
    // One frame of menu input lasting 0.1 s. The pressed buttons are written anew every time, so a
    // frame with 0 lets go of the button and the next accept is a new press.
    const auto frame = [&pad](uint32_t pressed) {
        pad.pressed = pressed;
        gMenuInput.active = 1;
        MenuStack_UpdateInput(0, 0, 0, 0, 0.1f, kMenuAcceptMask, kMenuBackMask, 2048, 256);
    };

    ASSERT_EQ(Menu_Push(kMenuLevelOptions, -1), 1);
    EXPECT_EQ(gHubMenuOptions.option, 1) << "a finished story starts on free play";
    frame(kMenuAcceptMask);
    ASSERT_EQ(GameMenus_CurrentPage(), kMenuCharacterSelection);
    EXPECT_EQ(gCharSelect.area, 1);
    // Ten frames of 0.1 s make up the one second of the intro.
    for (int i = 0; i < 10; ++i)
        frame(0);
    ASSERT_EQ(gCharSelect.state, kSelectChoosing);
    EXPECT_EQ(gCharSelect.players[0].cursor, 1) << "on the mage";

    frame(kMenuAcceptMask); // picked
    // After a pick the player's input is locked for a while. Eight frames are 0.8 s, enough for
    // the next accept to count.
    for (int i = 0; i < 8; ++i)
        frame(0);
    frame(kMenuAcceptMask); // ready: the line-up starts
    EXPECT_EQ(gCharSelect.state, kSelectLineUp);
    // The line-up takes 1.0 s and the start 1.5 s, about 25 frames. The limit of 40 only keeps a
    // failure from looping for ever, as the loop ends once the level change is pending.
    for (int i = 0; i < 40 && !gLevelChangePending; ++i)
        frame(0);
    EXPECT_EQ(gLevelChangePending, 1);
    EXPECT_EQ(gCurrentLevelIndex, 2) << "the selected level is asked for";
    EXPECT_EQ(gCharSelect.state, kSelectClosing);
    // The three accepts are the level option, the pick and the readiness. The back sound comes
    // from the selection closing, as no back button is pressed in this test.
    EXPECT_EQ(sounds_.Playing(), (std::vector<int32_t>{kSoundAccept, kSoundAccept, kSoundAccept, kSoundBack}))
        << "the level options' accept, then the selection's";

    AreaSaves_SetSource(nullptr);
    gMenuSystem = *savedSystem;
    gMenuInput = savedInput;
    Game_FrameTime = savedFrameTime;
    gHub = savedHub;
    gHubMenuOptions = HubMenuOptions{};
    gLevels = savedLevels;
    gLevelCount = savedLevelCount;
    gCurrentLevelIndex = savedLevelIndex;
    gLevelChangePending = savedPending;
    GameId_Index = savedId;
    // Both abort values and the loading mark go back with the level state, since the level change
    // reaches into all of them.
    gGameLoading = savedLoading;
    gLoadAbort = savedAbort;
    gEngineLoadAbort = savedEngineAbort;
    gPlayState = savedPlay;
}

} // namespace
