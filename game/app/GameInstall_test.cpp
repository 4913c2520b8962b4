/*
 * Checks the start-up installation against small hand-made tables. The main fixture points the
 * global level and area tables at its own vectors, and each test then runs one table pass, or the
 * whole of Game_InstallHooks, and reads the globals it changed. Because that state is global, what
 * a test sets is put back in TearDown or at the end of the test itself. A second fixture adds an
 * arena, a file root and a character list, and follows one collection from text file to drawn
 * grid. The plain GameHooks tests call single hooks without the installation.
 */
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/app/GameCoreTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "gameapi/cutscene/CutsceneBlock.h"
#include "game/app/ServiceTablesInstall.h"
#include "game/app/ServiceTablesKept_test.h"
#include "game/characters/Balloon.h"
#include "game/actions/DisabledStates.h"
#include "game/actions/PotionEffects.h"
#include "game/actions/SpecialMoves.h"
#include "game/vehicles/VehicleLocomote.h"
#include "game/front-end/AreaCharacters.h"
#include "game/front-end/TitleLevels.h"
#include "game/gizmos/GizmoDig.h"
#include "game/hub/DrawnIconsTestSupport_test.h"
#include "game/hub/HubState.h"
#include "game/levels/YearThreeScripts.h"
#include "game/levels/YearTwoScripts.h"
#include "game/actions/Barrel.h"
#include "game/characters/CharacterRuleHooks.h"
#include "game/characters/Cloak.h"
#include "game/combat/Detonators.h"
#include "game/progress/ProgressStore.h"
#include "game/actions/Minecarts.h"
#include "game/actions/Phobias.h"
#include "game/actions/RideSeats.h"
#include "game/characters/SocialActions.h"
#include "game/levels/Sparks.h"
#include "game/spells/SpellSelect.h"
#include "game/actions/SuperCarry.h"
#include "game/spells/TargetHolds.h"
#include "game/transitions/ScreenFade.h"
#include "tools/testmain/TestSupport.h"

#include "game/hud/KuboapiText.h"
#include "game/app/GameGlue.h"
#include "game/app/GameHookRecords.h"

#include "game/characters/CharacterBumps.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoSignal.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/characters/CharacterServices.h"
#include "game/app/GameHooks.h"
#include "game/characters/CharacterSplash.h"
#include "game/characters/Water.h"
#include "game/app/GameIdTables.h"
#include "game/app/GameInstall.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameRules.h"
#include "game/camera/SockRules.h"
#include "game/chartypes/GameAnimClasses.h"
#include "game/app/Pause.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"
#include "game/app/NeighbourSteps.h"
#include "game/items/ThrownItems.h"
#include "game/items/ItemUse.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharCollection.h"
#include "game/front-end/CodeEntry.h"
#include "game/hub/CollectionGrid.h"
#include "game/app/KuboGameFramework.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryinputnames.h"

#include <cstring>

#include <vector>

namespace {

using game_test::GameCoreTest;

// Six blank levels and three blank areas stand in the global tables for each test. The globals
// point into the vectors' storage, so a test may edit records but must not resize the vectors.
class GameInstallTest : public GameCoreTest {
protected:
    void SetUp() override
    {
        GameCoreTest::SetUp();
        // These two are saved by hand, before anything can install over them, and TearDown writes
        // them back.
        savedBumpBlend_ = gCharacterBumpBlend;
        savedItemUse_ = gItemUseServices;
        // The installation fills these; later tests find them as they were.
        servicesKept_(gAreaCharacterServices);
        servicesKept_(gCharacterRules);
        servicesKept_(gCloakServices);
        servicesKept_(gMinecartServices);
        servicesKept_(gRideSeatServices);
        servicesKept_(gSparkServices);
        servicesKept_(gSuperCarryServices);
        levels_.assign(6, LevelRecord{});
        areas_.assign(3, AreaRecord{});
        // Each record carries its own table position, matching its place in the vector.
        for (int32_t i = 0; i < int32_t(levels_.size()); ++i)
            levels_[size_t(i)].index = int16_t(i);
        for (int32_t i = 0; i < int32_t(areas_.size()); ++i)
            areas_[size_t(i)].index = uint8_t(i);
        gLevels = levels_.data();
        gLevelCount = int32_t(levels_.size());
        gAreas = areas_.data();
        gAreaCount = int32_t(areas_.size());
    }
    // Undoes the installation piece by piece. The base class goes last, as SetUp called it first,
    // so the memory region it provides is still there while the pieces above are released.
    void TearDown() override
    {
        LevelsTest_ClearCatalogues();
        GameIdTables_Clear();
        GameHooks_Clear();
        Detonators_Release(); // its table lay in the test's permanent region
        GameRules_ResetDefaults();
        gMixerLevelObjectKind = -1;
        gSignalSettings = GizmoSignalSettings{};
        gSpellItOptions = SpellItOptions{};
        gCharacterBumpBlend = savedBumpBlend_;
        gItemUseServices = savedItemUse_;
        servicesKept_.Restore();
        GameCoreTest::TearDown();
    }
    // Fills an area's level list and count together. Bit i of notStory marks list position i, not
    // level i: {3, 1} with 0b01 marks level 3.
    static void List(AreaRecord& area, std::vector<int16_t> levels, uint64_t notStory = 0)
    {
        area.levelCount = uint8_t(levels.size());
        for (size_t i = 0; i < levels.size(); ++i)
            area.levels[i] = levels[i];
        area.notStoryMask = notStory;
    }
    std::vector<LevelRecord> levels_;
    std::vector<AreaRecord> areas_;
    CharacterBumpBlendFn savedBumpBlend_ = nullptr;
    ItemUseServices savedItemUse_;
    ry::test::KeptGlobals servicesKept_;
};

// The two passes over the lists give level 1 to area 0 at position 1, level 2 to area 1 at
// position 0 and level 3 to area 1 at position 2.
TEST_F(GameInstallTest, LevelsLinkToTheirFirstStoryEntry)
{
    // Area 0 lists level 3 only as a not-story entry; area 1 lists it twice, first as not-story.
    List(areas_[0], {3, 1}, 0b01);
    List(areas_[1], {2, 3, 3}, 0b010);
    // The only entry of area 2 is marked, so level 4 ends without an area although it is listed.
    List(areas_[2], {4}, 0b1);
    areas_[1].episodeNumber = 2;
    // The vehicle flag is what brings the tuning values 50 and 20 checked below.
    areas_[1].flags = kAreaVehicle;
    // 255 means no episode, which alone is enough to withhold the automatic story bit from level
    // 1.
    areas_[0].episodeNumber = 255;
    levels_[2].flags = 0x20; // intro: no automatic story bit
    GameInstall_LinkLevels();

    EXPECT_EQ(levels_[3].areaIndex, 1);
    // Position 1 also holds level 3 but is masked by 0b010, so the second copy counts.
    EXPECT_EQ(levels_[3].positionInArea, 2);
    EXPECT_EQ(levels_[3].episodeNumber, 2);
    EXPECT_EQ(levels_[3].tuning[0], 50);
    EXPECT_EQ(levels_[3].tuning[1], 20);
    EXPECT_NE(levels_[3].flags & 0x2000u, 0u);
    // Same area and episode as level 3, so the only difference is the level's own flag 0x20, part
    // of the blocking mask 0x4E0.
    EXPECT_EQ(levels_[2].flags & 0x2000u, 0u);
    // Area 0 has no episode: linked, but no story bit.
    EXPECT_EQ(levels_[1].areaIndex, 0);
    EXPECT_EQ(levels_[1].flags & 0x2000u, 0u);
    // Listed only as a not-story entry, or not at all: no area.
    for (int32_t l : {4, 0, 5}) {
        EXPECT_EQ(levels_[size_t(l)].areaIndex, 255) << l;
        EXPECT_EQ(levels_[size_t(l)].positionInArea, 255) << l;
        EXPECT_EQ(levels_[size_t(l)].episodeNumber, 255) << l;
    }
}

// Level 3 alone has no disqualifying bit. Area 0 therefore loses its word, area 1 keeps it through
// level 3 although level 2 drops out, and area 2 loses it for having no levels.
TEST_F(GameInstallTest, AreasWithoutStoryLevelsLoseTheirStoryWord)
{
    List(areas_[0], {0, 1});
    List(areas_[1], {2, 3});
    List(areas_[2], {});
    // One disqualifying bit for each of three levels: 0x40 and 0x40000000 lie in the first flag
    // word, 0x2 in the second.
    levels_[0].flags = 0x40;       // a midtro
    levels_[1].flags2 = 0x2;       // built by the builder
    levels_[2].flags = 0x40000000; // titles
    levels_[3].flags2 = 0x20000;
    // Or-ing keeps the 0x2 already in level 1's word, making it 0x20002; a plain assignment would
    // remove the very bit under test.
    for (LevelRecord* l : {&levels_[0], &levels_[1], &levels_[2]})
        l->flags2 |= 0x20000;
    GameInstall_ClearStoryAreas();

    EXPECT_EQ(areas_[0].hasStoryLevels, 0u);
    EXPECT_EQ(areas_[0].levelCount, 2); // the list stays
    EXPECT_EQ(levels_[0].flags2 & 0x20000u, 0u);
    // The pass never sets this word, so the 1 comes from the record's starting value and shows
    // that it was left alone.
    EXPECT_EQ(areas_[1].hasStoryLevels, 1u);
    EXPECT_EQ(levels_[2].flags2 & 0x20000u, 0u);
    EXPECT_NE(levels_[3].flags2 & 0x20000u, 0u);
    EXPECT_EQ(areas_[2].hasStoryLevels, 0u);
}

// The start-up fills every service table's empty entries with the game's
// routines and keeps an entry something set before it.
TEST_F(GameInstallTest, InstallationFillsTheServiceTablesAndKeepsSetEntries)
{
    ry::test::KeptGlobals kept;
    kept(gAreaCharacterServices, AreaCharacterServices{});
    KeepServiceTables(kept);
    // The counter is static because the rumble entry takes a lambda without captures. It is reset
    // by hand so that a repeated run in the same process starts from zero.
    static int32_t ownRumbles = 0;
    ownRumbles = 0;
    gMinecartServices.rumble = [](CharacterInstance*, float) { ++ownRumbles; };
    Game_InstallHooks();

    // Calling the entry, rather than comparing pointers, proves that the routine set beforehand is
    // the one still in place.
    gMinecartServices.rumble(nullptr, 0.5f);
    EXPECT_EQ(ownRumbles, 1) << "a set entry stays";
    // Emptying the entry and filling the tables again shows the other half of the rule: null is
    // what marks an entry as free.
    gMinecartServices.rumble = nullptr;
    ServiceTables_Install();
    EXPECT_NE(gMinecartServices.rumble, nullptr) << "an empty one is filled";
}

// After the installation a cut-scene's actor names are found in the character list.
TEST_F(GameInstallTest, CutsceneActorsAreFoundInTheCharacterList)
{
    ry::test::KeptGlobals kept;
    kept(gCutsceneBindServices, CutsceneBindServices{});
    CharListEntry entries[2];
    std::strcpy(entries[0].name, "Wizard");
    std::strcpy(entries[1].name, "Guard");
    // The fixture does not keep the character list, so this test saves it and restores it before
    // the local array goes out of scope.
    CharListEntry* const savedList = gCharList;
    const int32_t savedCount = gCharListCount;
    gCharList = entries;
    gCharListCount = 2;
    Game_InstallHooks();
    ASSERT_NE(gCutsceneBindServices.findCharacter, nullptr);
    // The lower-case name finds "Guard" at index 1, so the lookup ignores case; an unknown name
    // gives -1.
    EXPECT_EQ(gCutsceneBindServices.findCharacter("guard"), 1);
    EXPECT_EQ(gCutsceneBindServices.findCharacter("Nobody"), -1);
    gCharList = savedList;
    gCharListCount = savedCount;
}

// Samples the start of each id table and its size, so a lost, added or shifted entry shows up
// without listing the whole table.
TEST_F(GameInstallTest, InstallationFillsTheTablesHooksAndFightSettings)
{
    // The word must be set before the call because the main fill reads it then. It is zeroed
    // straight afterwards so that later tests run with the default region.
    gGameRegionWord = 1;
    Game_InstallHooks();
    gGameRegionWord = 0;
    EXPECT_EQ(gCharacterBumpBlend, &Math_LerpFrameScaled);

    const std::vector<int32_t> actions(ActionIdTable, ActionIdTable + 12);
    EXPECT_EQ(actions, (std::vector<int32_t>{16, 75, 11, 23, 34, 35, 42, 87, 81, 66, 74, 0}));
    // The last two entries stay at -1 and the one before them is filled, which pins the end of the
    // filled part to index 136 of 139.
    EXPECT_EQ(ActionIdTable[kActionIdTableSize - 2], -1);
    EXPECT_EQ(ActionIdTable[kActionIdTableSize - 1], -1);
    EXPECT_NE(ActionIdTable[kActionIdTableSize - 3], -1);
    EXPECT_EQ(kActionIdTableSize, 139);
    EXPECT_EQ(kAnimIdTableSize, 358);
    // The animation ids are 16-bit while the action ids compared above are 32-bit, so the two
    // tables cannot share a pointer type.
    EXPECT_EQ(sizeof AnimIdTable[0], 2u);
    EXPECT_EQ(std::vector<int16_t>(AnimIdTable, AnimIdTable + 4), (std::vector<int16_t>{1, 4, 0, 3}));
    EXPECT_EQ(kMenuIdTableSize, 35);
    EXPECT_EQ(std::vector<int32_t>(MenuIdTable, MenuIdTable + 4), (std::vector<int32_t>{0, 1, 2, 3}));
    EXPECT_EQ(kExtrasSlotTableSize, 19);
    EXPECT_EQ(std::vector<int32_t>(ExtrasSlotTable, ExtrasSlotTable + 4), (std::vector<int32_t>{65, 69, 71, 57}));
    EXPECT_EQ(kUiIdTableSize, 122);
    EXPECT_EQ(UiIdTable[0], 164);
    // The value for region word 1; the entry is the one that depends on the region.
    EXPECT_EQ(UiIdTable[kUiIdRegionEntry], 204);
    EXPECT_EQ(std::vector<int32_t>(gCharRoutineIds, gCharRoutineIds + 7),
              (std::vector<int32_t>{5, 0, 16, 17, 18, 19, 20}));
    EXPECT_EQ(gLanguageTextIds[0], 275);
    EXPECT_EQ(gStatusTextIds[1], 203);

    EXPECT_EQ(gFightSettings.flags[0], 1);
    EXPECT_EQ(gFightSettings.words[2], 2.0f);
    EXPECT_EQ(gFightSettings.flags[4], 1);
    EXPECT_EQ(gFightSettings.flags[6], 1);
    EXPECT_EQ(gFightSettings.lastWord, 0);

    EXPECT_EQ(GameTriggers_FootstepCallback(), &GameHook_AnimEvent);
}

// Loads the same text into the same table before and after the installation, so the installed hook
// is the only thing that can change the result.
TEST_F(GameInstallTest, AfterInstallationASocksGameLineSetsThatSocksGameFlags)
{
    std::vector<SockRecord> table(SOCK_COUNT);
    // Sock 3 has two flag words on its GAME line and sock 4 has none, which covers both a combined
    // value and an empty line.
    RyGScene scene{};
    const char* text = "sock_start 3\nGAME one_player_only splitcoop_vertical\nsock_end\n"
                       "sock_start 4\nGAME\nsock_end\n";
    Socks_Load(table.data(), text, 0, nullptr, nullptr, &scene);
    EXPECT_EQ(table[3].gameFlags, 0) << "no hook before the installation";
    Game_InstallHooks();
    Socks_Load(table.data(), text, 0, nullptr, nullptr, &scene);
    EXPECT_EQ(table[3].gameFlags, kSockOnePlayerOnly | kSockSplitCoopVertical);
    // A bare GAME line is accepted and leaves the flags at zero.
    EXPECT_EQ(table[4].gameFlags, 0);
    EXPECT_EQ(gGameSocks, nullptr) << "the flags need no current table";
}

// The hub words 90 and 91 land at indices 3 and 4 and again at 9 and 10, closing each row of five.
TEST_F(GameInstallTest, SignalIdsCopyTheHubWordsAndLeaveTheirGap)
{
    gHubIdWords[0] = 90;
    gHubIdWords[1] = 91;
    // Index 5 lies between the two rows. The value planted here must survive the fill.
    gSignalIds[5] = 7;
    GameIdTables_FillSignals();
    EXPECT_EQ(std::vector<int16_t>(gSignalIds, gSignalIds + kSignalIdCount),
              (std::vector<int16_t>{43, 44, 45, 90, 91, 7, 46, 47, 48, 90, 91}));
    // The hub words are global and the fixture does not reset them.
    gHubIdWords[0] = gHubIdWords[1] = 0;
}

// Runs the installation three times: with no text table, with a real name, and with a missing text
// in the name's place.
TEST_F(GameInstallTest, TheDefaultPlayerNameIsKeptOnlyWhenTheTextTableHasIt)
{
    const char* saved = gDefaultPlayerName;
    gDefaultPlayerName = nullptr;
    const KuboapiText savedText = gKuboapiText;
    gKuboapiText.table = nullptr;
    Game_InstallHooks();
    EXPECT_EQ(gDefaultPlayerName, nullptr);

    // The first three entries play the missing texts; the loop fills the rest with ordinary text
    // so that other lookups during the installation find something.
    const char* table[20] = {"missing0", "missing1", "missing2"};
    for (int i = 3; i < 20; ++i)
        table[i] = "text";
    table[kDefaultPlayerNameText] = "Player";
    gKuboapiText.table = table;
    // The count must match the array, since the table is only a bare pointer.
    gKuboapiText.count = 20;
    Game_InstallHooks();
    EXPECT_STREQ(gDefaultPlayerName, "Player");
    // Cleared first, or the name kept by the previous run would hide whether this run kept
    // anything.
    gDefaultPlayerName = nullptr;
    // Reuses the pointer stored in entry 1, so the name entry is the same missing text and not
    // merely an equal string.
    table[kDefaultPlayerNameText] = table[1]; // a missing text is not kept
    Game_InstallHooks();
    EXPECT_EQ(gDefaultPlayerName, nullptr);

    gKuboapiText = savedText;
    gDefaultPlayerName = saved;
}

// Reads the defaults from fresh objects, which no earlier installation can have touched, and then
// looks for the changed values in the global options.
TEST_F(GameInstallTest, SpellItStartUpValuesAreChangedByTheHookInstallation)
{
    EXPECT_EQ(SpellItOptions{}.altScale, 1.0f);
    EXPECT_EQ(SpellItOptions{}.useLimit, 4.0f);
    EXPECT_EQ(SpellItOptions{}.enabled + SpellItOptions{}.altMode + SpellItOptions{}.altMode2, 0);
    EXPECT_EQ(std::vector<float>(SpellItWobble, SpellItWobble + kSpellItWobbleCount),
              (std::vector<float>{0.01f, 0.05f, 0.01f, 1.0f}));
    // Installs the hook records alone; the rest of the start-up is not needed for these options.
    GameHookRecords_Install();
    EXPECT_EQ(gSpellItOptions.altMode, 1);
    EXPECT_EQ(gSpellItOptions.altScale, 0.666f);
    EXPECT_EQ(gSpellItOptions.useLimit, 0.7f);
    GameHookRecords_Reset();
}

TEST_F(GameInstallTest, CauldronAndSignalSettingsComeWithTheHooks)
{
    gHubIdWords[0] = 90;
    gHubIdWords[1] = 91;
    Game_InstallHooks();
    // Zeroing the hub words before the checks shows that the signal settings hold copies: the rows
    // still contain 90 and 91.
    gHubIdWords[0] = gHubIdWords[1] = 0;
    EXPECT_EQ(gMixerLevelObjectKind, 4);
    EXPECT_EQ(gSignalSettings.levelObjectKind, 2);
    EXPECT_EQ(gSignalSettings.moonBaseThing, 42);
    EXPECT_EQ(gSignalSettings.signalAction, 73);
    EXPECT_EQ(std::vector<int16_t>(gSignalSettings.rows[0], gSignalSettings.rows[0] + 5),
              (std::vector<int16_t>{43, 44, 45, 90, 91}));
    // Starts from signal id 6, so the gap at id 5 does not appear in either row.
    EXPECT_EQ(std::vector<int16_t>(gSignalSettings.rows[1], gSignalSettings.rows[1] + 5),
              (std::vector<int16_t>{46, 47, 48, 90, 91}));
}

// The expected speeds fit 0.3 / (1 + d / 10), where d is the distance to the nearer end, built or
// pieces - built, and counts as at most 10. With 25 of 30 built d is 5 and the speed 0.3 / 1.5 =
// 0.2; with 15 of 30 it is capped at 10, giving 0.15.
TEST(GameHooks, BuildItSpeedSlowsNearTheStartAndTheEnd)
{
    struct Case {
        int32_t pieces, built;
        float speed;
    } cases[] = {
        {30, 25, 0.2f}, {30, 5, 0.2f}, {30, 0, 0.3f}, {30, 15, 0.15f}, {100, 95, 0.2f}, {4, 4, 0.3f}, {4, 1, 0.3f / 1.1f},
    };
    for (const Case& c : cases) {
        BuildItParts parts{c.pieces, c.built};
        BuildItSpeedRecord r;
        r.parts = &parts;
        GameHook_BuildItSpeed(&r);
        EXPECT_FLOAT_EQ(r.speeds[0], c.speed) << c.pieces << " " << c.built;
        EXPECT_FLOAT_EQ(r.speeds[1], c.speed) << c.pieces << " " << c.built;
    }
    // A record without parts has nothing to measure and gets the full 0.3 in both speeds.
    BuildItSpeedRecord none;
    GameHook_BuildItSpeed(&none);
    EXPECT_FLOAT_EQ(none.speeds[0], 0.3f);
    EXPECT_FLOAT_EQ(none.speeds[1], 0.3f);
    // There is no result to check; the call only has to return.
    GameHook_BuildItSpeed(nullptr);
}

TEST(GameHooks, SmallHooksCheckTheirPointers)
{
    // Three different values show which words are cleared: the first and third, with the middle
    // one left alone.
    int32_t record[3] = {5, 6, 7};
    EXPECT_EQ(GameHook_ClearResult(nullptr, record), 0);
    EXPECT_EQ(record[0], 0);
    EXPECT_EQ(record[1], 6);
    EXPECT_EQ(record[2], 0);
    EXPECT_EQ(GameHook_ClearResult(nullptr, nullptr), 0);

    int32_t* word = nullptr;
    EXPECT_EQ(GameHook_GetNameWord(nullptr, &word), 0);
    // The hook hands out the address of the word in the shared hook state, not a copy of its
    // value.
    EXPECT_EQ(word, &gGameHookState.nameWord);
    EXPECT_EQ(GameHook_GetNameWord(nullptr, nullptr), 0);

    EXPECT_EQ(GameHook_IsSpecialLevelA(nullptr), 0);
    LevelRecord level;
    WorldInfo world;
    world.level = &level;
    gGameHookState.specialLevelA = &level;
    // The level already matches here, yet the answer is 0 until the switch is set as well; both
    // are needed.
    EXPECT_EQ(GameHook_IsSpecialLevelA(&world), 0);
    gGameHookState.specialLevelSwitch = 1;
    EXPECT_EQ(GameHook_IsSpecialLevelA(&world), 1);

    float scale = 0.0f;
    EXPECT_EQ(GameHook_PickupScale(nullptr, &scale), 0);
    // The scale is written even though the hook returns 0. The return value follows the pickup
    // switch, and a null scale pointer is accepted.
    EXPECT_EQ(scale, 1.0f);
    gGameHookState.pickupSwitch = 1;
    EXPECT_EQ(GameHook_PickupScale(nullptr, nullptr), 1);
    // A plain TEST has no TearDown, so the shared hook state is cleared here.
    GameHooks_Clear();
}

// The factor is 1 unless one of the floats is set. Challenge mode cancels the first float but not
// the second: {1, 0, 1} gives 1 and {1, 1, 1} gives 0.
TEST(GameHooks, FactorFollowsTheTwoFloatsAndTheChallenge)
{
    struct Case {
        float a, b;
        int32_t challenge;
        float factor;
    } cases[] = {{0, 0, 0, 1.0f}, {1, 0, 0, 0.0f}, {1, 0, 1, 1.0f}, {0, 1, 0, 0.0f}, {1, 1, 1, 0.0f}};
    for (const Case& c : cases) {
        gGameHookState.factorA = c.a;
        gGameHookState.factorB = c.b;
        gPlayState.challengeMode = c.challenge;
        EXPECT_EQ(GameHook_Factor(), c.factor) << c.a << " " << c.b << " " << c.challenge;
    }
    gPlayState.challengeMode = 0;
    GameHooks_Clear();
}

TEST_F(GameInstallTest, PausingResetsThePromptPairs)
{
    // Only the second pair is disturbed, but the loop checks them all, since the reset covers the
    // whole array.
    gGameHookState.promptPairs[1][0] = 3;
    gGameHookState.promptPairs[1][1] = 9;
    Pause_Begin(0, 0, 0);
    for (const auto& pair : gGameHookState.promptPairs) {
        EXPECT_EQ(pair[0], -1);
        EXPECT_EQ(pair[1], 0);
    }
    // Pausing changed two globals, the pause state and the framework's paused word; both have to
    // be put back or later tests would start paused.
    gPause = PauseState{};
    gKuboGameFramework.frame.paused = 0;
}

} // namespace

namespace {

// The level flow starts a level in its first area: the level's own area, never
// one that only hosts it as a guest; a level no area owns keeps -1.
TEST_F(GameInstallTest, EachLevelLearnsTheAreaItStartsIn)
{
    List(areas_[0], {4, 1});
    List(areas_[1], {1, 0});
    // Guest bits count list positions as the not-story mask does: bit 0 is the first entry of area
    // 1, which is level 1.
    areas_[1].guestBits[0] = 1u; // level 1 is a guest here
    List(areas_[2], {2, 1, 3});
    levels_[5].firstArea = 7;    // stale value from an earlier read
    LevelTable_SetupArrays();

    std::vector<int32_t> first;
    for (const LevelRecord& l : levels_)
        first.push_back(l.firstArea);
    // By level: 0 belongs to area 1, 1 to area 0, 2 and 3 to area 2, and 4 to area 0. Level 5 is
    // listed nowhere, so its stale 7 must turn into -1.
    EXPECT_EQ(first, (std::vector<int32_t>{1, 0, 2, 2, 0, -1}));

    // The area set-up takes nothing from the arena.
    uint8_t bytes[32];
    uint8_t* cursor = bytes;
    AreaTable_SetupFromCursor(&cursor, bytes + sizeof bytes);
    // An unmoved cursor shows that none of the 32 bytes were used.
    EXPECT_EQ(cursor, bytes);
}

// After the installation the pad layer writes the button glyphs of the GUI
// font where it wrote "GFX?" before: a prompt shows the stick or the button.
TEST_F(GameInstallTest, PadTextsTakeTheGuiButtonGlyphsOnceInstalled)
{
    ry::test::KeptGlobals kept;
    kept(RyInputGlyphHook, RyInputGlyphFn{});
    char text[32];
    // Without a glyph hook the call still succeeds and writes the placeholder text, so the return
    // value cannot tell the two states apart.
    EXPECT_EQ(RyPadControlText(nullptr, -1, 256, text, 0, 0, 1, 0, nullptr, sizeof text), 1);
    EXPECT_STREQ(text, "GFX?");
    Game_InstallHooks();
    struct Case {
        int32_t control;
        const char* text;
    };
    // The bytes are UTF-8. Control 259 is three above 256 and its glyph U+0544 is three above
    // U+0541; control 260 falls back to the placeholder even with the hook in place.
    const Case cases[] = {
        {256, "\xD5\x81"}, // U+0541, bare
        {259, "\xD5\x84"},
        {260, "GFX?"}, // no glyph for it
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RyPadControlText(nullptr, -1, c.control, text, 0, 0, 1, 0, nullptr, sizeof text), 1);
        EXPECT_STREQ(text, c.text) << c.control;
    }
}

// The installation links the levels to their areas before the flow reads them.
TEST_F(GameInstallTest, InstallationGivesTheLevelsTheirFirstArea)
{
    List(areas_[1], {3});
    // Runs the full start-up rather than LevelTable_SetupArrays alone, so it fails if that step is
    // dropped from the sequence.
    Game_InstallHooks();
    EXPECT_EQ(levels_[3].firstArea, 1);
    EXPECT_EQ(levels_[0].firstArea, -1);
}

} // namespace

// The collection end to end: the start-up reads "chars\collection.txt" into
// the permanent buffer, an entered code unlocks a type in the save data and
// the grid built from a view of the collection then shows it available.
namespace {


// Adds to the base fixture an arena of its own, a file root for the text file and a list of four
// character types. A type's number is its place in that list, so "wizard" is 1, "knight" 2 and
// "goblin" 3.
class CollectionEndToEnd : public GameInstallTest {
protected:
    void SetUp() override
    {
        GameInstallTest::SetUp();
        FrameworkFrameState& f = gKuboGameFramework.frame;
        savedMemory_[0] = f.memoryCurrent;
        savedMemory_[1] = f.memoryEnd;
        // 64 KiB, zeroed, put in place of the framework's memory range so that the start-up
        // allocates from it and the test can check where records landed.
        arena_.assign(1 << 16, 0);
        f.memoryCurrent = arena_.data();
        f.memoryEnd = arena_.data() + arena_.size();
        savedList_ = gCharList;
        savedListCount_ = gCharListCount;
        savedStore_ = gProgressStore;
        const char* names[] = {"nobody", "wizard", "knight", "goblin"};
        for (int32_t i = 0; i < 4; ++i)
            std::strncpy(list_[i].name, names[i], sizeof list_[i].name - 1);
        gCharList = list_;
        gCharListCount = 4;
        // The collection file names this area in its area_complete condition; its index 1 is what
        // the loaded record must hold.
        std::strncpy(areas_[1].name, "Keep", sizeof areas_[1].name - 1);
        savedCodes_ = gCodeEntry;
        // Starts without a collection, so the loaded state seen later comes from this test's own
        // start-up.
        Collection_Clear();
    }
    void TearDown() override
    {
        // The collection's records lie in the arena, so it is let go before the framework's memory
        // range is switched back.
        Collection_Clear();
        gCodeEntry = savedCodes_;
        gCharList = savedList_;
        gCharListCount = savedListCount_;
        gProgressStore = savedStore_; // the start-up made one in the arena
        gKuboGameFramework.frame.memoryCurrent = savedMemory_[0];
        gKuboGameFramework.frame.memoryEnd = savedMemory_[1];
        GameInstallTest::TearDown();
    }
    ry::test::FileLayerRoot root_;
    std::vector<uint8_t> arena_;
    uint8_t* savedMemory_[2] = {};
    CharListEntry list_[4];
    CharListEntry* savedList_ = nullptr;
    int32_t savedListCount_ = 0;
    ProgressStore* savedStore_ = nullptr;
    CodeEntryState savedCodes_;
};

TEST_F(CollectionEndToEnd, ACodeUnlocksACollectedTypeAndTheGridShowsItAvailable)
{
    // One line for each case: no condition, an area condition with a cheat code, a name missing
    // from the character list, and a shop price.
    root_.Write("chars\\collection.txt", "; who can be played\n"
                                         "collect wizard\n"
                                         "collect knight area_complete keep cheat_code sword7 cat 2\n"
                                         "collect stranger story\n"
                                         "collect goblin buy_in_shop 800 token\n");
    ScopedSaveData save;
    Game_InstallHooks();
    ASSERT_EQ(Collection_IsLoaded(), 1);
    ASSERT_EQ(gCollection.count, 3) << "the unknown name is skipped";
    EXPECT_GE(reinterpret_cast<uint8_t*>(gCollection.records), arena_.data());
    // The end of the three records lies at or below the moved cursor, so they are properly
    // allocated and later allocations cannot overlap them.
    EXPECT_LE(reinterpret_cast<uint8_t*>(gCollection.records + 3), gKuboGameFramework.frame.memoryCurrent);
    // "keep" was matched to the area named "Keep" and stored as its index, 1.
    EXPECT_EQ(gCollection.records[1].conditionValue, 1);
    Collection_UnlockFree();
    EXPECT_EQ(CharType_IsAvailable(1, -1, 0), 1) << "free";
    // The knight is still locked, so its later appearance as available can only come from the
    // code.
    EXPECT_EQ(CharType_IsAvailable(2, -1, 0), 0);

    // The player types the code on the code entry page and accepts.
    const char* code = "SWORD7";
    // The page stores positions in kCodeAlphabet rather than characters, hence the pointer
    // difference. The file spells the code in lower case, while it is entered in capitals.
    for (int32_t i = 0; i < kCodeLength; ++i)
        gCodeEntry.slots[i] = static_cast<int8_t>(std::strchr(kCodeAlphabet, code[i]) - kCodeAlphabet);
    MenuState page{};
    page.outputs[12] = 1; // the page's accept output this frame
    CodeEntry_Update(&page);
    EXPECT_GT(gCodeEntry.resultTimer, 0.0f);
    // Type 2 is bit 2 of the first unlock word. The check reads the save data directly, without
    // going through the availability query.
    EXPECT_NE(gSaveData.characterUnlocks[0] & (1u << 2), 0u);
    EXPECT_EQ(gSaveData.characterBytes[2], 1);

    // The character-select grid over a built view.
    uint8_t* cursor = gKuboGameFramework.frame.memoryCurrent;
    // The view is built through a local copy of the cursor, so its memory comes after the
    // collection's records and the framework's own cursor does not move.
    CollectionView view;
    CollectionView_Build(nullptr, 0, 0, &view, CollectionViewFilter{}, 3, &cursor,
                         gKuboGameFramework.frame.memoryEnd, false, 0, nullptr);
    ASSERT_EQ(view.count, 3);
    const ScreenFadeTable keptFade = gScreenFadeTable;
    ScreenFade_SetLevel(&gScreenFadeTable, 0.0f); // the screen is not covered
    hubtest::DrawnIcons icons; // the installed character list shows the icons
    ASSERT_EQ(CollectionGrid_Draw(&view, 0.0f, 0.0f, 1.0f, nullptr, 1.0f, false, 0), 1);
    std::vector<std::pair<int32_t, bool>> cells; // each cell's type, and whether it is dimmed
    // Half alpha is how the grid draws a type that is not available, so it serves as the dimmed
    // test.
    for (const auto& icon : icons.icons())
        cells.push_back({icon.type, icon.alpha == 0.5f});
    // The wizard is free and the knight was unlocked by the code, so both are bright; the goblin
    // was never bought and stays dimmed.
    EXPECT_EQ(cells, (std::vector<std::pair<int32_t, bool>>{{1, false}, {2, false}, {3, true}}));
    gScreenFadeTable = keptFade;
}

} // namespace
