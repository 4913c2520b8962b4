/*
 * Drives the level-selection routines through globals that point at small local data: a catalogue
 * of five levels, one area and one fake save record. Each test sets the switches in
 * gLevelSelection and the catalogue, calls a routine, then reads the result back from
 * gCurrentLevelIndex, the best-time table or the return value. Since the routines share those
 * globals, a test must leave them as it found them, either through the fixture's TearDown or by
 * restoring its own saved copies. The last fixture runs the countdown against a real sound player
 * and counts the voices it starts.
 */
#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/levels/WorldLoad.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "game/transitions/Fade.h"
#include "game/transitions/ScreenFade.h"
#include "ry2api/rycore/ryparse.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelHelpers.h"
#include "game/builder/BuilderModes.h"
#include "game/progress/BuilderSlotRecords.h"

#include "game/basics/GameMaths.h"

#include "game/actions/PotionEffects.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "gameapi/lights/EnvironmentEffects.h"
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Read as 32-bit words: byte 8 + 2 is the third byte of word 2, holding bits 16 to 23, so 0x20
// there is bit 21.
uint8_t gSave[16];
// The index is ignored, so whichever area is asked for gets the same record; that is enough for a
// catalogue of one area.
const uint8_t* SaveRecord(int32_t) { return gSave; }
float NoBest(int32_t) { return 0.0f; }
const AreaSaveSource kSaves = {SaveRecord, NoBest};

// The catalogue globals point straight at this fixture's members, so they are valid only between
// SetUp and TearDown.
class LevelSelectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The spellings matter: "story" is looked up in other letter cases, and the two QZ names
        // differ only in whether the mark ends the name, which decides the repeat variant.
        const char* names[] = {"start", "story", "loadme", "bonusQZ", "QZmiddle"};
        for (int i = 0; i < 5; ++i) {
            levels_[i] = LevelRecord{};
            levels_[i].index = static_cast<int16_t>(i);
            strcpy(levels_[i].name, names[i]);
        }
        // Only levels 0 and 1 belong to the area; this has to agree with the area's own level list
        // below.
        levels_[0].areaIndex = 0;
        levels_[1].areaIndex = 0;
        gLevels = levels_;
        gLevelCount = 5;
        area_ = AreaRecord{};
        area_.levels[0] = 0;
        area_.levels[1] = 1;
        area_.levelCount = 2;
        gAreas = &area_;
        gAreaCount = 1;
        // gSave outlives the fixture, so the completion bit set by one test would otherwise reach
        // the next.
        memset(gSave, 0, sizeof gSave);
        AreaSaves_SetSource(&kSaves);
        // Choosing a level starts a screen transition, so the kinds are registered first and no
        // transition from an earlier test is left current.
        ScreenFade_RegisterKinds(&gScreenFadeTable);
        ScreenFade_ClearCurrent();
        gPlayState = PlayState{};
    }
    void TearDown() override
    {
        LevelsTest_ClearCatalogues();
        AreaSaves_SetSource(nullptr);
        gNewGameLevel = gNextStoryLevel = gLoadGameLevel = nullptr;
        gCurrentLevelIndex = -1;
        gLevelChangePending = 0;
        // Also puts the start menus and countdown step back to -1 and clears builder mode, which
        // would otherwise stop later tests from recording times.
        gLevelSelection = LevelSelectionState{};
        ScreenFade_ClearCurrent();
        gPlayState = PlayState{};
        Game_SetLoading(0);
        // Tests install tables that are locals of the test body and are gone by now, so the
        // pointer and its count are dropped together, as are the captions.
        gLevelBestTimes = nullptr;
        gLevelBestTimeCount = 0;
        LocationCaptions_Install(nullptr);
    }
    LevelRecord levels_[5];
    AreaRecord area_;
};

// Walks the choice through its cases: area incomplete, area complete with no level left, area
// complete with a level left, and a new-game level without a usable area.
TEST_F(LevelSelectionTest, StartLevelFollowsTheNewGameAreasSave)
{
    gNewGameLevel = &levels_[0];
    gNextStoryLevel = &levels_[1];
    Level_SelectStartLevel();
    EXPECT_EQ(gCurrentLevelIndex, 0); // incomplete area: the new-game level
    // The screen covers with the standard transition at its level-change rate.
    ASSERT_NE(gScreenFadeCurrent, nullptr);
    EXPECT_EQ(Transition_Type(), kStandardTransition);
    EXPECT_EQ(Transition_Direction(), 2);
    EXPECT_EQ(gScreenFadeCurrent->rate, 0.75f);

    gSave[8 + 2] = 0x20; // save word 2, bit 21: complete
    gLoadGameLevel = &levels_[2];
    Level_SelectStartLevel();
    EXPECT_EQ(gCurrentLevelIndex, 2); // no last-level name: the load-game level
    // TearDown does not restore gLevelFlow, so the name is copied here and put back by hand.
    char kept[sizeof gLevelFlow.lastLevelName];
    std::memcpy(kept, gLevelFlow.lastLevelName, sizeof kept);
    // The level is called "story", so this also shows that the name is matched without regard to
    // case.
    std::snprintf(gLevelFlow.lastLevelName, sizeof gLevelFlow.lastLevelName, "STORY"); // left through its exit
    Level_SelectStartLevel();
    EXPECT_EQ(gCurrentLevelIndex, 1);
    std::memcpy(gLevelFlow.lastLevelName, kept, sizeof kept);
    // Index 255 lies outside the one-area catalogue. The load-game level is then chosen, just as
    // for a complete area with no last level.
    gNewGameLevel->areaIndex = 255;
    Level_SelectStartLevel();
    EXPECT_EQ(gCurrentLevelIndex, 2);
    // The area's completion bit is still set, yet level 0 is chosen: this entry point does not
    // consult progress.
    Level_SelectNewGameLevel();
    EXPECT_EQ(gCurrentLevelIndex, 0);
}

TEST_F(LevelSelectionTest, RequestChangeAndCompletion)
{
    // Level 3 is replaced by level 4 before anything loads; the later request wins, and its -1
    // replaces the pending menu 7.
    Level_RequestChange(&levels_[3], 7, 2);
    EXPECT_EQ(gGameLoading, 1); // a load still running for the old choice is asked to stop
    EXPECT_EQ(gLoadAbort, 1);
    Level_RequestChange(&levels_[4], -1, -1);
    EXPECT_EQ(gCurrentLevelIndex, 4);
    EXPECT_EQ(gLevelSelection.pendingStartMenu, -1);

    LevelBestTime times[5];
    gLevelBestTimes = times;
    gLevelBestTimeCount = 5;
    // Level 1 becomes the status level that a completed intro can return to; it is in the same
    // area as level 0.
    levels_[1].flags = kLevelStatus;
    WorldInfo world;
    world.level = &levels_[0];
    world.area = &area_;
    gCurrentLevelIndex = 0;
    levels_[0].flags |= kLevelIntro;
    gPlayState.freePlay = 1; // not plain play
    Level_OnComplete(&world);
    // An exact comparison: completion outside plain play sets bit 25 and must leave bit 24 clear.
    EXPECT_EQ(times[0].flags, 1u << 25);
    EXPECT_EQ(gCurrentLevelIndex, 0); // no status return: the current level stays
    gLevelSelection.statusReturn = 1;
    gPlayState.freePlay = 0;
    Level_OnComplete(&world);
    // Tested by mask, because the entry was already written by the first completion and may hold
    // bit 25 as well.
    EXPECT_TRUE(times[0].flags & (1u << 24));
    EXPECT_EQ(gCurrentLevelIndex, 1);
    EXPECT_EQ(gLevelSelection.levelCompleted, 1);
}

// The recording routine returns the new time when it is kept and 0 when it is not, so 0 stands for
// no table, a slower time or builder mode alike.
TEST_F(LevelSelectionTest, BestTimesRepeatVariantsAndPlayerCharacters)
{
    LevelBestTime times[5];
    EXPECT_EQ(Level_RecordBestTime(&levels_[0], nullptr), 0.0f); // no table
    gLevelBestTimes = times;
    gLevelBestTimeCount = 5;
    gLevelSelection.currentTime = 50.0f;
    // The entry starts at 0, which counts as no time yet, so 50 is accepted; the 60 that follows
    // is slower and rejected.
    EXPECT_EQ(Level_RecordBestTime(&levels_[0], nullptr), 50.0f);
    gLevelSelection.currentTime = 60.0f;
    EXPECT_EQ(Level_RecordBestTime(&levels_[0], nullptr), 0.0f);
    gLevelSelection.currentTime = 40.0f;
    gLevelSelection.builderMode = 1;
    // 40 beats the stored 50, so builder mode alone causes this refusal; the same 40 is kept once
    // the mode is cleared.
    EXPECT_EQ(Level_RecordBestTime(&levels_[0], nullptr), 0.0f);
    gLevelSelection.builderMode = 0;
    // The alternative level is not paired with the level: the level's own time improves.
    EXPECT_EQ(Level_RecordBestTime(&levels_[0], &levels_[2]), 40.0f);
    EXPECT_EQ(times[0].bestTime, 40.0f);
    EXPECT_EQ(times[2].bestTime, 0.0f);

    EXPECT_EQ(Level_IsRepeatVariant(&levels_[3]), 0);
    // The name's ending is not enough: level 3 counts as a repeat only while the game variant is
    // set.
    gLevelSelection.gameVariant = 1;
    EXPECT_EQ(Level_IsRepeatVariant(&levels_[3]), 1);
    EXPECT_EQ(Level_IsRepeatVariant(&levels_[4]), 0); // the first "QZ" is not at the end
    EXPECT_EQ(Level_IsRepeatVariant(&levels_[0]), 0);

    int16_t ids[2] = {};
    // With this bit set, the characters come from the level's best-time entry. Asking for one
    // yields only the 5, and freePlayChoice reports where it came from.
    levels_[0].flags2 |= 1u << 27;
    times[0].freePlayChars[0] = 5;
    times[0].freePlayChars[1] = 6;
    EXPECT_EQ(Level_GetPlayerCharacters(&levels_[0], ids, 1), 1);
    EXPECT_EQ(ids[0], 5);
    EXPECT_EQ(gLevelSelection.freePlayChoice, 1);
    // Entry 7 lacks flag 0x4 and is passed over, so the two ids returned are 8 and 9. The empty
    // entry ends the list.
    const CharIdEntry list[] = {{7, 1, 0}, {8, 1, 0x4}, {9, 1, 0x4}, {}};
    levels_[1].charLists[0] = const_cast<CharIdEntry*>(list);
    EXPECT_EQ(Level_GetPlayerCharacters(&levels_[1], ids, 2), 2);
    EXPECT_EQ(ids[0], 8);
    EXPECT_EQ(ids[1], 9);
    EXPECT_EQ(gLevelSelection.freePlayChoice, 0);
    // The list is a local of this test, so the level must not keep pointing at it.
    levels_[1].charLists[0] = nullptr;
}

// An area's best time is the one its save entry keeps: only a faster time
// (or the first one) replaces it, and nothing is kept while building.
TEST_F(LevelSelectionTest, AnAreaKeepsItsFastestTimeInItsSaveEntry)
{
    // Set before any save data exists, so the first call shows that a valid time is still refused
    // with nowhere to keep it.
    gLevelSelection.currentTime = 50.0f;
    EXPECT_EQ(Area_RecordBestTime(&area_), 0.0f) << "no save data";
    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    // The time lies 16 bytes into an area's entry. This is area 0; adding one entry size gives the
    // same field of the next area.
    const uint32_t best = SaveLayout::kAreas + 16;
    EXPECT_EQ(Area_RecordBestTime(&area_), 50.0f);
    EXPECT_EQ(gSaveData.block.F32(best), 50.0f);
    gLevelSelection.currentTime = 60.0f;
    EXPECT_EQ(Area_RecordBestTime(&area_), 0.0f);
    gLevelSelection.currentTime = 40.0f;
    gLevelSelection.builderMode = 1;
    EXPECT_EQ(Area_RecordBestTime(&area_), 0.0f);
    gLevelSelection.builderMode = 0;
    EXPECT_EQ(Area_RecordBestTime(&area_), 40.0f);
    EXPECT_EQ(gSaveData.block.F32(best), 40.0f);
    EXPECT_EQ(gSaveData.block.F32(best + SaveLayout::kAreaEntryBytes), 0.0f) << "the next area's entry is untouched";
}

TEST_F(LevelSelectionTest, TitleTextFromCaptionsAndNames)
{
    // Mask 0x2 is bit 1, so the first caption is for player slot 1 only. The second row names no
    // known level, and the null name ends the table.
    LocationCaption captions[] = {{"STORY", 0x2, "caption", nullptr}, {"nosuch", ~0u, "other", nullptr},
                                  {nullptr, 0, nullptr, nullptr}};
    LocationCaptions_Install(captions);
    // Binding writes into the rows: it fills in the level pointer and replaces the text key with
    // the looked-up string, so the table cannot be constant.
    LevelTable_BindCaptions();
    EXPECT_EQ(captions[0].level, &levels_[1]);
    EXPECT_EQ(captions[0].text, nullptr); // no string bank holds the key
    EXPECT_EQ(captions[1].level, nullptr);
    captions[0].text = "By the lake";

    WorldInfo world;
    world.level = &levels_[1];
    world.area = &area_;
    levels_[1].nameText = "Story level";
    EXPECT_EQ(LevelTitle_Text(&world, nullptr), nullptr); // the timer has run out
    gLevelSelection.titleTimer = 1.0f;
    // Slot 0 gives bit 0x1, which the caption's mask 0x2 does not contain, so the level's own name
    // is used. Slot 1 below matches and the caption takes over.
    EXPECT_STREQ(LevelTitle_Text(&world, nullptr), "Story level");
    gLevelSelection.playerSlot = 1;
    EXPECT_STREQ(LevelTitle_Text(&world, nullptr), "By the lake");
    // An outro level shows no title, even with time left and a matching caption.
    levels_[1].flags |= kLevelOutro;
    EXPECT_EQ(LevelTitle_Text(&world, nullptr), nullptr);

    area_.flags |= 1u << 27; // a user area: its builder level names the title
    // Clears the outro flag, which would still hide the title whatever the builder record holds.
    levels_[1].flags = 0;
    gLevelSelection.playerSlot = 0;
    BuilderLevelRecord builderLevel;
    std::snprintf(builderLevel.levelName, sizeof builderLevel.levelName, "My castle");
    builderLevel.state = 2; // validated
    world.builderRecord = &builderLevel;
    bool builder = false;
    EXPECT_STREQ(LevelTitle_Text(&world, &builder), "My castle");
    EXPECT_TRUE(builder);
    gLevelSelection.builderMode = 1;
    EXPECT_STREQ(LevelTitle_Text(&world, nullptr), "My castle ~2()"); // no string bank holds the marks
    gLevelSelection.builderMode = 0;
    area_.flags &= ~(1u << 27);
    world.builderRecord = nullptr;
    gLevelSelection.playerSlot = 1;

    levels_[1].flags = 0;
    EXPECT_STREQ(LevelTitle_Text(&world, nullptr), "By the lake");
    // One second left of the two is the middle of the title's time, past the fade in and before
    // the fade out; with both covers at 0 the result is 128.
    EXPECT_EQ(LevelTitle_AlphaByte(gLevelSelection.titleTimer, 0.0f, 0.0f), 128);
    Level_DrawTitle(&world, 0.0f, 0.0f); // printed with no font loaded: nothing drawn, nothing read past
}

TEST_F(LevelSelectionTest, TheLevelFrameStepsTheLevelsLightChannels)
{
    LightChannelObject lights{};
    LightChannel& flicker = lights.channels[0];
    flicker.mode = LIGHT_CHANNEL_FLICKER;
    // The timer's sign holds the state: above 0 is on, below 0 is off. In the second frame -0.2 +
    // 0.5 passes 0, so the timer is reloaded with the on time 0.4 instead of staying at 0.3.
    flicker.timer = 0.3f;
    flicker.offMin = 0.2f; // no ranges: the timers are exact
    flicker.onMin = 0.4f;
    for (int k = 0; k < 3; ++k)
        flicker.a[k] = 1.0f, flicker.b[k] = 0.25f;
    // A channel of another group than the level's mask stands still; so does
    // one behind the first channel that is off.
    LightChannel& otherGroup = lights.channels[1];
    otherGroup.mode = 5;
    otherGroup.groupMask = 0x2;
    otherGroup.a[0] = 7.0f;
    // Channel 2 is left off, which ends the walk before this one, so its value 9 must not show up
    // in current.
    lights.channels[3].mode = 5;
    lights.channels[3].a[0] = 9.0f;
    // The channel globals and the frame time are shared with other tests and not covered by
    // TearDown, so both are saved here and restored at the end.
    const LightChannelGlobals savedGlobals = lightChannels;
    lightChannels.groupMask = 0x1;
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 0.5f;

    WorldInfo world;
    world.level = &levels_[0];
    world.lightChannels = &lights;
    Level_FrameUpdate(&world);
    EXPECT_FLOAT_EQ(lightChannels.frameTime, 0.5f);
    EXPECT_FLOAT_EQ(flicker.current[0], 1.0f) << "on: value A";
    EXPECT_FLOAT_EQ(flicker.timer, -0.2f) << "then off for the off time";
    Level_FrameUpdate(&world);
    EXPECT_FLOAT_EQ(flicker.current[1], 0.25f) << "off: value B";
    EXPECT_FLOAT_EQ(flicker.timer, 0.4f) << "then on for the on time";
    EXPECT_FLOAT_EQ(otherGroup.current[0], 0.0f);
    EXPECT_FLOAT_EQ(lights.channels[3].current[0], 0.0f);
    // 0x3 & 0x2 is not 0, so the second channel now runs; under the mask 0x1 it shared no bit.
    lightChannels.groupMask = 0x3;
    Level_FrameUpdate(&world);
    EXPECT_FLOAT_EQ(otherGroup.current[0], 7.0f) << "a shared group bit lets it run";

    // A world without channels still takes the frame time.
    world.lightChannels = nullptr;
    Game_FrameTime = 0.25f;
    Level_FrameUpdate(&world);
    EXPECT_FLOAT_EQ(lightChannels.frameTime, 0.25f);
    Game_FrameTime = savedFrame;
    lightChannels = savedGlobals;
}

// A global, because a lambda stored as a plain function pointer cannot capture a local counter.
int gPlayUpdates = 0;

TEST_F(LevelSelectionTest, FrameStepCountdownAndPlayerSnapshot)
{
    gPlayUpdates = 0;
    levels_[0].callbacks[4] = [](WorldInfo*) { ++gPlayUpdates; };
    WorldInfo world;
    world.level = &levels_[0];
    // Six frames give six callbacks, including the one with the countdown at 0: the level's update
    // does not depend on the countdown.
    for (float left : {3.2f, 3.0f, 2.4f, 2.2f, 0.0f, 1.0f})
        gLevelSelection.countdown = left, Level_FrameUpdate(&world);
    EXPECT_EQ(gPlayUpdates, 6);
    // The level title runs down with the frames and stops at 0.
    const float savedFrame = Game_FrameTime;
    Game_FrameTime = 0.5f;
    gLevelSelection.titleTimer = kLevelTitleSeconds;
    Level_FrameUpdate(&world);
    EXPECT_FLOAT_EQ(gLevelSelection.titleTimer, kLevelTitleSeconds - 0.5f);
    // 1.5 seconds are left, which three frames of 0.5 use up; the other two would take the timer
    // below 0 if it did not stop there.
    for (int i = 0; i < 5; ++i)
        Level_FrameUpdate(&world);
    EXPECT_FLOAT_EQ(gLevelSelection.titleTimer, 0.0f);
    Game_FrameTime = savedFrame;

    // The snapshot reads the player slots' characters: the first one's choice
    // is pending (it is kept), the second is a character no player controls.
    static CharacterInstance first, second;
    first = second = CharacterInstance{};
    first.typeId = 10;
    first.stateFlags |= kCharPlayerControlled;
    first.secondFlags |= kSecondFlagChoicePending;
    second.typeId = 11;
    // Only the first three slots are changed, so only those are saved and put back.
    CharacterInstance* const kept[2] = {PlayerSlots[0], PlayerSlots[1]};
    CharacterInstance* const keptRest = PlayerSlots[2];
    PlayerSlots[0] = &first;
    PlayerSlots[1] = &second;
    PlayerSlots[2] = nullptr;
    // Without keptOnly both characters are recorded, and active tells the controlled one from the
    // other. An empty slot gets type 0xFFFF.
    Players_SnapshotCharacters(0);
    EXPECT_EQ(gPlayerSnapshot.types[0], 10);
    EXPECT_EQ(gPlayerSnapshot.active[0], 1);
    EXPECT_EQ(gPlayerSnapshot.types[1], 11);
    EXPECT_EQ(gPlayerSnapshot.active[1], 0);
    EXPECT_EQ(gPlayerSnapshot.types[2], 0xFFFF);
    // With keptOnly the second slot is recorded like an empty one, although a character still
    // stands in it.
    Players_SnapshotCharacters(1);
    EXPECT_EQ(gPlayerSnapshot.types[0], 10);
    EXPECT_EQ(gPlayerSnapshot.types[1], 0xFFFF);
    EXPECT_EQ(gPlayerSnapshot.active[1], 0);
    PlayerSlots[0] = kept[0];
    PlayerSlots[1] = kept[1];
    PlayerSlots[2] = keptRest;
    gPlayerSnapshot = PlayerSnapshot{};
}

TEST_F(LevelSelectionTest, CreditsStartMenuAndConfigTables)
{
    WorldInfo world;
    world.level = &levels_[2];
    int32_t menu = 5, item = 6;
    Level_StartMenuHook(&world, &menu, &item);
    EXPECT_EQ(menu, 5);
    gCreditsLevel = &levels_[2];
    gCreditsStartMenu = 40;
    Level_StartMenuHook(&world, &menu, &item);
    EXPECT_EQ(menu, 40);
    EXPECT_EQ(item, 6);
    // Making the same level the titles level must switch the hook off, so menu goes back to 5
    // first to show that 40 is not written again.
    gTitlesLevel = &levels_[2];
    menu = 5;
    Level_StartMenuHook(&world, &menu, &item);
    EXPECT_EQ(menu, 5); // the credits level is also the titles level
    gTitlesLevel = nullptr;
    // TearDown does not reset the credits globals, and this one points at a level inside the
    // fixture.
    gCreditsLevel = nullptr;
    gCreditsStartMenu = -1;

    const RyParCommand table[] = {{nullptr, nullptr}};
    Level_SetConfigCommandTables(table, nullptr);
    EXPECT_EQ(gLevelConfigTables[0], table);
    EXPECT_EQ(gLevelConfigTables[1], nullptr);
    // The table is a local array and the globals hold its address, so they are cleared before it
    // goes out of scope.
    Level_SetConfigCommandTables(nullptr, nullptr);
}

} // namespace

// The game's own answers: the last level left names the start level, and a
// builder level's record gives its title and its players.
TEST_F(LevelSelectionTest, TheGamesAnswersComeFromTheLastLevelLeftAndTheBuilderRecords)
{
    gNewGameLevel = &levels_[0];
    gNextStoryLevel = &levels_[1];
    gLoadGameLevel = &levels_[2];
    gSave[8 + 2] = 0x20; // the new-game area is complete
    // Keeps the whole flow state, because the test overwrites the last level's name; it is put
    // back on the last line.
    const LevelFlowState flow = gLevelFlow;
    Level_SelectStartLevel();
    EXPECT_EQ(gCurrentLevelIndex, 2) << "no level left yet";
    std::strcpy(gLevelFlow.lastLevelName, "Story");
    Level_SelectStartLevel();
    EXPECT_EQ(gCurrentLevelIndex, 1) << "the level last left continues the story";

    BuilderLevelRecord built;
    std::strcpy(built.levelName, "My castle");
    built.state = 2;
    built.player1Character = 12;
    built.player2Character = 14;
    WorldInfo world;
    world.level = &levels_[1];
    world.area = &area_;
    world.builderRecord = &built;
    area_.flags |= 1u << 27; // a user area
    gLevelSelection.titleTimer = 1.0f;
    bool builderTitle = false;
    EXPECT_STREQ(LevelTitle_Text(&world, &builderTitle), "My castle");
    EXPECT_TRUE(builderTitle);
    gLevelSelection.builderMode = 1;
    EXPECT_STREQ(LevelTitle_Text(&world, nullptr), "My castle ~2()") << "validated";

    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    // The slot number sits from bit 16 up, so slot 3 is 0x30000. The characters are then looked up
    // in the save data, which is why it must be allocated first.
    levels_[1].builderWord = 3u << 16; // builder save slot 3
    int16_t ids[2] = {-1, -1};
    EXPECT_EQ(Level_GetPlayerCharacters(&levels_[1], ids, 2), 0) << "an empty slot names nobody";
    LevelProgress_StoreBuilderRecord(3, &built);
    EXPECT_EQ(Level_GetPlayerCharacters(&levels_[1], ids, 2), 2);
    EXPECT_EQ(ids[0], 12);
    EXPECT_EQ(ids[1], 14);
    // -1 means no second player, so the count drops to 1 even though two ids were asked for.
    built.player2Character = -1;
    LevelProgress_StoreBuilderRecord(3, &built);
    EXPECT_EQ(Level_GetPlayerCharacters(&levels_[1], ids, 2), 1) << "a one-player level";
    gLevelFlow = flow;
}

namespace {

// The countdown's game sound (id 74) on the real sound thing: one per
// half-second step while the countdown runs.
class LevelCountdownSound : public ry::test::SoundPlayerTest {
protected:
    void SetUp() override
    {
        // The base class comes first, since it provides the sound player that the global is then
        // pointed at.
        SoundPlayerTest::SetUp();
        savedSound_ = gSoundSystem;
        gSoundSystem = sound_.get();
        savedSample_ = gGameSfx.samples[74];
        // Sound 74 is mapped to a sample of the test bank, so its voices can be counted by name.
        gGameSfx.samples[74] = int16_t(Index("twelve"));
        savedSelection_ = gLevelSelection;
    }
    void TearDown() override
    {
        // Undone before the base class takes its player down, so that gSoundSystem does not point
        // at it any more. This fixture does not share the other one's TearDown and restores
        // gLevelSelection itself.
        gLevelSelection = savedSelection_;
        gGameSfx.samples[74] = savedSample_;
        gSoundSystem = savedSound_;
        SoundPlayerTest::TearDown();
    }
    SoundInterface* savedSound_ = nullptr;
    int16_t savedSample_ = -1;
    LevelSelectionState savedSelection_;
};

TEST_F(LevelCountdownSound, EachHalfSecondStepOfTheCountdownSounds)
{
    LevelRecord level;
    WorldInfo world;
    world.level = &level;
    const struct {
        float left;
        // The running total of voices, not the number started in that frame.
        int32_t voices;
    } frames[] = {{3.2f, 1}, {3.0f, 1}, {2.4f, 2}, {2.2f, 2}, {0.0f, 2}, {1.0f, 3}};
    // The step is twice the time left, rounded down: 3.2 and 3.0 are both step 6 and sound once,
    // 2.4 and 2.2 are both step 4. At 0 nothing sounds, and 1.0 is a new step again. Jumping over
    // step 5 still gives one sound.
    for (const auto& f : frames) {
        gLevelSelection.countdown = f.left;
        Level_FrameUpdate(&world);
        EXPECT_EQ(Voices("twelve"), f.voices) << f.left;
    }
}

} // namespace
