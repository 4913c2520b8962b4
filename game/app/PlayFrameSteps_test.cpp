/*
 * Calls the small frame, level-start and save steps against the real gameplay modules and checks
 * the state those modules hold afterwards. The state is global, so a test saves the globals it
 * replaces, sets known values, runs the step and puts the saved values back. Several steps reach
 * their data through a global pointer such as gCurrentWorld, gSpellSelect or the framework's split
 * screen, and a test points that at a local object for its duration.
 */
#include "game/app/PlayFrameSteps.h"

#include "game/hud/GameTimers.h"
#include "game/hud/HudSteps.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/combat/Blasts.h"
#include "game/basics/GameMaths.h"
#include "game/app/PermResources.h"
#include "game/progress/SaveData.h"
#include "game/app/GameModes.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "gameapi/sound/SoundInterface.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"

#include <memory>
#include "game/app/NeighbourSteps.h"
#include "game/transitions/Fade.h"
#include "game/transitions/FrameFx.h"
#include "game/transitions/ScreenFade.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayFrameSteps, TheSupportStepsAdvanceTheirModules)
{
    // The markers and the frame time are globals the other tests share, so copies are taken before
    // the step moves them.
    const float savedTime = Game_FrameTime;
    const TargetMarkers savedMarkers = gTargetMarkers;
    const int32_t savedEnabled = gFramePhasesEnabled;
    Game_FrameTime = 0.5f;
    // A marker turning once a second spins half a turn in half a second.
    gTargetMarkers.markers[0].secondsPerTurn = 1.0f;
    gTargetMarkers.markers[0].spin = 0;
    // A full turn is 65536 units: 0.5 s at one second a turn gives 32768.
    Utility_Step();
    EXPECT_EQ(gTargetMarkers.markers[0].spin, 32768);
    // The frame phases start one frame late, then run; the game's reset
    // takes them back to the start.
    gFramePhasesEnabled = 1;
    // The reset leaves started at 255. The first text frame step still shows 255 and only the
    // second shows 1, which is why the step runs twice below.
    FramePhases_Reset();
    Hud_TextFrameStep();
    EXPECT_EQ(gFramePhases.started, 255);
    Hud_TextFrameStep();
    EXPECT_EQ(gFramePhases.started, 1);
    // GameLogic_Reset calls FramePhases_Reset after the game timers' reset, so the running phases
    // fall back from 1 to 255.
    GameLogic_Reset();
    EXPECT_EQ(gFramePhases.started, 255);
    gFramePhasesEnabled = savedEnabled;
    gTargetMarkers = savedMarkers;
    Game_FrameTime = savedTime;
}

// The world step resolves the blasts every frame; a new area starts without them.
TEST(PlayFrameSteps, TheWorldStepGrowsTheBlastsAndANewAreaClearsThem)
{
    WorldInfo* savedWorld = gCurrentWorld;
    const float savedTime = Game_FrameTime;
    // With no world, Support_WorldStep hands the detonators a null world and then updates the
    // blasts, which need none.
    gCurrentWorld = nullptr;
    Game_FrameTime = 0.1f;
    Blasts_Clear();
    const float at[3] = {0, 0, 0};
    // Options 0x100: it leaves characters alone, so nothing else is reached.
    Blast* blast = Blast_Add(at, 2.0f, 0.5f, nullptr, -1, 0x100u, -1);
    // Two steps of 0.1 s each age the blast to 0.2.
    Support_WorldStep();
    Support_WorldStep();
    EXPECT_NEAR(blast->age, 0.2f, 1e-6f);
    GameLogic_AreaStep();
    // The clear empties the record in place, so the pointer taken earlier can still be read, and
    // the next index starts from 0 again.
    EXPECT_EQ(blast->duration, 0.0f);
    EXPECT_EQ(Blasts_NextIndex(), 0);
    gCurrentWorld = savedWorld;
    Game_FrameTime = savedTime;
}

TEST(PlayFrameSteps, WithoutAWorldTheWorldStepsDoNothing)
{
    WorldInfo* saved = gCurrentWorld;
    gCurrentWorld = nullptr;
    Support_WorldStep();
    Rails_Step();
    Characters_InteractionStep();
    Support_Step();
    // Without a world the level pointer is null too, so the level start selects progress record -1
    // instead of reading an index.
    GameLogic_LevelStarts();
    gCurrentWorld = saved;
    SUCCEED();
}

TEST(PlayFrameSteps, TheSaveRequestTakesTheSaveBlockForTheGamesKindOnly)
{
    const RyLoadedBlock saved = gSaveData.block;
    uint8_t bytes[64] = {};
    gSaveData.block.data = bytes;
    gSaveData.block.size = sizeof bytes;
    // This is the same choice of flow the step makes, so the operation set below lands in the
    // record it reads. With neither flow present, the checks on the figure are left out.
    FrameworkAPIMenu::APIMenuFlow* flow = gGameFramework ? &gGameFramework->apiMenuFlow : gAPIMenuFlow;
    const int32_t savedOperation = flow ? flow->saveOperation : 0;

    FrameworkEventSaveLoadData builder;
    builder.file = 1;
    // A request for file 1 returns before the block is handed over, so its buffer stays null.
    GameData_FillSaveProgress(&builder, 40.0f);
    EXPECT_EQ(builder.buffer, nullptr);

    FrameworkEventSaveLoadData game;
    game.file = 0;
    if (flow)
        flow->saveOperation = 4; // loading: no figure
    GameData_FillSaveProgress(&game, 40.0f);
    EXPECT_EQ(game.buffer, bytes);
    EXPECT_EQ(game.size, 64);
    // The figure is written only for operation 3, so the request keeps the -1 it was created with
    // although 40 was passed in.
    EXPECT_EQ(game.progress, -1.0f);
    if (flow) {
        flow->saveOperation = 3;
        GameData_FillSaveProgress(&game, 40.0f);
        EXPECT_EQ(game.progress, 40.0f);
        flow->saveOperation = savedOperation;
    }
    gSaveData.block = saved;
}

TEST(PlayFrameSteps, TheLevelStartPutsThePlayersPresentOnTheSplitScreen)
{
    auto state = std::make_unique<VirtualSplitScreen>();
    VirtualSplitScreen_Init(state.get());
    VirtualSplitScreen* split = state.get();
    VirtualSplitScreen* savedState = Framework_GetSplitScreen();
    // Game_SetupSplitScreen fetches the state from the framework, so the local one has to be
    // registered there first.
    Framework_SetSplitScreen(split);
    CharacterInstance* savedSlots[kMaxPlayers];
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        savedSlots[i] = PlayerSlots[i];
    const int32_t savedCount = gPlayerCount;
    auto a = std::make_unique<CharacterInstance>();
    auto b = std::make_unique<CharacterInstance>();
    for (CharacterInstance*& slot : PlayerSlots)
        slot = nullptr;
    PlayerSlots[0] = a.get();
    PlayerSlots[2] = b.get();
    // With a count of 3 the set-up looks at slots 0, 1 and 2 and passes over the empty slot 1.
    // Player 2 therefore lands in screen slot 1, directly behind player 0.
    gPlayerCount = 3;
    VirtualSplitScreen_SetMode(split, 2, 2);
    VirtualSplitScreen_AddPlayer(split, 1, 1, 1); // left over from the last level
    Game_SetupSplitScreen();
    EXPECT_EQ(VirtualSplitScreen_GetPlayerSlot(split, 0), 0);
    // A negative slot means the player is not on the screen: the reset removed the entry left for
    // player 1.
    EXPECT_LT(VirtualSplitScreen_GetPlayerSlot(split, 1), 0);
    EXPECT_EQ(VirtualSplitScreen_GetPlayerSlot(split, 2), 1);
    Framework_SetSplitScreen(savedState);
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        PlayerSlots[i] = savedSlots[i];
    gPlayerCount = savedCount;
}

} // namespace

#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/front-end/LevelEnd.h"

namespace {

// The game's level-start step clears the level's counters, gives the world
// its level's progress record and sets the effect switches from it: a switch
// whose mask bit the record holds starts off, every other one on (all on
// without a level). The record is the level's own, kept across visits.
TEST(GameLogicLevelStart, TheCountersStartAgainAndTheSwitchesFollowTheLevelsProgressRecord)
{
    const LevelCounters savedCounters = gLevelCounters;
    const LevelEndState savedEnd = gLevelEnd;
    LevelRecord* const savedLevels = gLevels;
    const int32_t savedCount = gLevelCount;
    WorldInfo* const savedWorld = gCurrentWorld;
    LevelRecord levels[3];
    for (int16_t i = 0; i < 3; ++i)
        levels[i].index = i;
    gLevels = levels;
    gLevelCount = 3;
    WorldInfo world;
    // The level's index of 2 is what picks gLevelProgressRecords[2], a global table this test does
    // not replace, so that record is emptied before and after.
    world.level = &levels[2];
    gCurrentWorld = &world;
    gLevelEnd = LevelEndState{};
    gLevelCounters.counts[0] = 9;
    gLevelCounters.flags = 0x3Fu;
    LevelProgressRecord& record = gLevelProgressRecords[2];
    record = LevelProgressRecord{};
    ASSERT_EQ(LevelProgress_SetSwitch(&record, 3, 0), 1);
    ASSERT_EQ(LevelProgress_SetSwitch(&record, 65, 0), 1);
    GameLogic_LevelStarts();
    EXPECT_EQ(gLevelEnd.worldProgress, &record);
    EXPECT_EQ(gLevelCounters.counts[0], 0);
    EXPECT_EQ(gLevelCounters.flags, 0x20u) << "the low five bits cleared";
    EXPECT_EQ(gLevelCounters.ids[0], 0xFFFF);
    EXPECT_EQ(gAIGameEffectSwitch[3], 0);
    EXPECT_EQ(gAIGameEffectSwitch[65], 0);
    EXPECT_EQ(gAIGameEffectSwitch[4], 1);
    // A switch set during play is still off at the next start of the level.
    ASSERT_EQ(LevelProgress_SetSwitch(gLevelEnd.worldProgress, 7, 0), 1);
    // The second start only reads the record, so switch 7 is applied as off again.
    GameLogic_LevelStarts();
    EXPECT_EQ(gAIGameEffectSwitch[7], 0);
    // A null level gives index -1, which selects no record and turns all the switches on.
    world.level = nullptr;
    GameLogic_LevelStarts();
    EXPECT_EQ(gLevelEnd.worldProgress, nullptr);
    for (int32_t n = 0; n < kLevelSwitches; ++n)
        ASSERT_EQ(gAIGameEffectSwitch[n], 1) << n;
    record = LevelProgressRecord{};
    gCurrentWorld = savedWorld;
    gLevels = savedLevels;
    gLevelCount = savedCount;
    gLevelEnd = savedEnd;
    gLevelCounters = savedCounters;
}

} // namespace

#include "game/spells/SpellSelect.h"

namespace {

// A new area shuts both players' spell wheels.
TEST(GameLogicAreaStart, ANewAreaShutsTheSpellWheels)
{
    SpellSelectState* const saved = gSpellSelect;
    SpellSelectState state;
    state.fade[1] = 0.5f;
    state.openAmount[0] = 1.0f;
    state.sectorFade[1][2] = 0.75f;
    gSpellSelect = &state;
    // The area step ends by resetting the wheels' display through gSpellSelect. The values set
    // above cover both players and one single sector, so a partial reset would show.
    GameLogic_AreaStep();
    EXPECT_EQ(state.fade[1], 0.0f);
    EXPECT_EQ(state.openAmount[0], 0.0f);
    EXPECT_EQ(state.sectorFade[1][2], 0.0f);
    gSpellSelect = saved;
}

} // namespace
