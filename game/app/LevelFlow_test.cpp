/*
 * Drives the mode steps of the level flow and compares the recorded step names, played movies and
 * shared state with what each situation should give. The fixture's recorder, rec_, keeps the names
 * of the steps that ran, and a test whose result depends on a step's real effect adds that step's
 * name to rec_.real. The tests point the global tables at local records, so the order of setup,
 * call and restore matters. Several use a table of cases, where the case's text is printed on
 * failure.
 */
#include "game/app/GameCoreTestSupport_test.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSight.h"
#include "game/cutscenes/MovieTable.h"
#include "game/app/KuboGame.h"
#include "game/app/PlayModes.h"
#include "game/levels/LevelChangeRequest.h"
#include "game/progress/SaveDataTestSupport_test.h"

#include <cstring>
#include <vector>

namespace {

using game_test::GameCoreTest;

// The arena fields of the framework, given back after each test.
struct ArenaScope {
    // The three members take the framework's values when the scope is created, before the test
    // body changes them.
    uint8_t* start = gKuboGameFramework.frame.memoryStart;
    uint8_t* current = gKuboGameFramework.frame.memoryCurrent;
    uint8_t* end = gKuboGameFramework.frame.memoryEnd;
    ~ArenaScope() { Set(start, current, end); }
    // The parameters hide the members of the same names, so a test can move the arena without
    // disturbing the values kept for the destructor.
    void Set(uint8_t* start, uint8_t* current, uint8_t* end)
    {
        gKuboGameFramework.frame.memoryStart = start;
        gKuboGameFramework.frame.memoryCurrent = current;
        gKuboGameFramework.frame.memoryEnd = end;
    }
};

// A game object whose second budget record keeps a movie buffer aside.
class KeptMovieBufferGame : public DefaultGame {
public:
    // The base class fills both records first, so word 3 of the second is the only difference from
    // the default game. Any non-zero value there selects the kept buffer.
    void GetMemoryBudgets(MemoryBudgets* a, MemoryBudgets* b) override
    {
        DefaultGame::GetMemoryBudgets(a, b);
        b->words[3] = 1;
    }
};

// The pointer is put back by the destructor, so it also happens when an ASSERT leaves the test
// early. Otherwise gKuboGame would keep pointing at a local object that is gone.
struct GameObjectScope {
    IKuboGame* saved = gKuboGame;
    ~GameObjectScope() { gKuboGame = saved; }
};

// Walks through the buffer choice in one sequence, so the arena, world and movie count of one part
// carry over into the next.
TEST_F(GameCoreTest, PendingMoviesPlayInTheBufferTheGameChooses)
{
    ArenaScope arena;
    GameObjectScope game;
    // Without a game object no budgets are fetched, which leaves the kept buffer out of the first
    // two parts.
    gKuboGame = nullptr;
    static uint8_t block[256];
    static uint8_t worldBuffer[64];
    WorldInfo world;
    world.bufferStart = worldBuffer;
    world.bufferEnd = worldBuffer + sizeof worldBuffer;

    // Nothing taken from the arena: the whole arena.
    arena.Set(block, block, block + sizeof block);
    gLevelFlow.pendingMovie = 1;
    uint8_t* address = nullptr;
    uint32_t size = 0;
    ASSERT_TRUE(Game_ChooseMovieBuffer(&address, &size));
    // The current pointer equals the start, so the choice is the block's full 256 bytes.
    EXPECT_EQ(std::make_pair(address, size), std::make_pair(block, uint32_t{sizeof block}));
    Game_PlayPendingMovie();
    ASSERT_EQ(rec_.movies, 1);
    EXPECT_TRUE(rec_.Saw(std::string("PlayMovie:") + kMovieTable[1]));
    EXPECT_EQ(gLevelFlow.pendingMovie, -1);
    EXPECT_EQ(gLevelFlow.movieFinished, 1);

    // The arena in use: the world's buffer, and without a world no movie.
    arena.Set(block, block + 16, block + sizeof block);
    // With 16 of 256 bytes taken the arena is passed over despite the 240 left, and the choice is
    // the world's 64 bytes.
    gCurrentWorld = &world;
    gLevelFlow.pendingMovie = 2;
    ASSERT_TRUE(Game_ChooseMovieBuffer(&address, &size));
    EXPECT_EQ(std::make_pair(address, size), std::make_pair(worldBuffer, uint32_t{sizeof worldBuffer}));
    Game_PlayPendingMovie();
    ASSERT_EQ(rec_.movies, 2);
    EXPECT_TRUE(rec_.Saw(std::string("PlayMovie:") + kMovieTable[2]));
    // The arena is still in use and there is now no world, so no buffer applies and the movie
    // count stays at 2.
    gCurrentWorld = nullptr;
    gLevelFlow.pendingMovie = 2;
    // Cleared first, so that the check below proves this call set it without playing anything.
    gLevelFlow.movieFinished = 0;
    Game_PlayPendingMovie();
    EXPECT_EQ(rec_.movies, 2);
    EXPECT_EQ(gLevelFlow.pendingMovie, -1);
    EXPECT_EQ(gLevelFlow.movieFinished, 1);

    // A game that keeps a buffer aside plays there; an empty one plays nothing.
    KeptMovieBufferGame kept;
    // The kept buffer is now picked although it still has no address and no size. Choosing
    // succeeds, but playing is skipped.
    gKuboGame = &kept;
    gLevelFlow.pendingMovie = 0;
    Game_PlayPendingMovie();
    EXPECT_EQ(rec_.movies, 2);
    static uint8_t keptBuffer[32];
    gMovieBufferAddress = keptBuffer;
    gMovieBufferSize = sizeof keptBuffer;
    gLevelFlow.pendingMovie = 0;
    // The arena and world are as before. Only the kept buffer's address and size have been filled
    // in, and that is enough for the movie to play.
    ASSERT_TRUE(Game_ChooseMovieBuffer(&address, &size));
    EXPECT_EQ(std::make_pair(address, size), std::make_pair(keptBuffer, uint32_t{sizeof keptBuffer}));
    Game_PlayPendingMovie();
    ASSERT_EQ(rec_.movies, 3);
    EXPECT_TRUE(rec_.Saw(std::string("PlayMovie:") + kMovieTable[0]));
    // An index outside the table plays nothing and is cleared.
    Movie_ResetRegistered();
    // The built-in table has three rows and the registered names were just reset, so entry 7 has
    // no name to play.
    gLevelFlow.pendingMovie = 7;
    Game_PlayPendingMovie();
    EXPECT_EQ(rec_.movies, 3);
    EXPECT_EQ(gLevelFlow.pendingMovie, -1);
    // A movie the cutscene table registered plays by its name.
    gLevelFlow.pendingMovie = Movie_Register("Registered_Movie");
    // The number returned by registering is used directly as the pending entry, which shows that
    // registered movies share one numbering with the built-in rows.
    Game_PlayPendingMovie();
    EXPECT_EQ(rec_.movies, 4);
    EXPECT_TRUE(rec_.Saw("PlayMovie:Registered_Movie"));
    // Takes the registered name out again so that later tests start with the built-in rows only.
    Movie_ResetRegistered();
}

// Each case goes through the start mode by way of Update, so the mode's dispatch is covered as
// well as the function itself.
TEST_F(GameCoreTest, GameStartPlaysTheAttractMovieWithoutTheWorldAndFollowsTheAreaKind)
{
    ArenaScope arena;
    static uint8_t block[128];
    // 32 of the 128 bytes are taken. The attract movie needs only the free tail, whereas a pending
    // movie would refuse an arena in use.
    arena.Set(block, block + 32, block + sizeof block);
    LevelRecord levels[2];
    levels[0].firstArea = 0;
    levels[1].firstArea = 1;
    AreaRecord areas[2];
    // Level 0 starts in a hub area and level 1 in a bonus area, so the case's level number selects
    // the area kind.
    areas[0].flags = kAreaHub;
    areas[1].flags = kAreaBonus;
    gLevels = levels;
    gLevelCount = 2;
    gAreas = areas;
    gAreaCount = 2;
    WorldInfo world;
    gCurrentWorld = &world;
    // The world the first screen step (the attract movie's) sees.
    WorldInfo* seenWorld = &world;
    bool seen = false;
    // Only the first screen step is kept, because area preparation has a step of the same name
    // that runs with the world attached.
    rec_.onStep = [&](const std::string& name) {
        if (name == "Screen_Step" && !seen) {
            seenWorld = gCurrentWorld;
            seen = true;
        }
    };

    struct Case {
        const char* what;
        int32_t level;
        uint8_t demoFlag, demoLatch;
        bool hub;
        uint8_t flagAfter, latchAfter, demoAreaAfter;
    };
    // In the first case flag 2 sets the latch, and the hub keeps both. In the third, the bonus
    // area sets demoAreaFlags and skips the latch logic, and since it is no hub, flag and latch
    // both fall to 0.
    const Case cases[] = {
        {"hub area, demo running on", 0, 2, 0, true, 2, 1, 0},
        {"hub area, no demo", 0, 0, 0, true, 0, 0, 0},
        {"demo area", 1, 1, 1, false, 0, 0, 1},
    };
    for (const Case& c : cases) {
        rec_.steps.clear();
        rec_.movies = 0;
        // A fresh state for each case keeps one row's flags from deciding the next.
        gLevelFlow = LevelFlowState{};
        gLevelFlow.demoFlag = c.demoFlag;
        gLevelFlow.demoLatch = c.demoLatch;
        gCurrentLevelIndex = c.level;
        // Starts as the real world, so a null seen later can only come from the recorded step.
        seenWorld = &world;
        seen = false;
        Game_SetMode(&thing_, kModeStartGame);
        Update(&thing_);
        EXPECT_EQ(rec_.Saw("FrontEnd_HubAreaStart"), c.hub) << c.what;
        EXPECT_EQ(gLevelFlow.demoFlag, c.flagAfter) << c.what;
        EXPECT_EQ(gLevelFlow.demoLatch, c.latchAfter) << c.what;
        EXPECT_EQ(gLevelFlow.demoAreaFlags, c.demoAreaAfter) << c.what;
        EXPECT_EQ(gCurrentAreaIndex, levels[c.level].firstArea) << c.what;
        // The world must be attached again once the start is over, in the demo cases too.
        EXPECT_EQ(gCurrentWorld, &world) << c.what;
        if (c.demoFlag) {
            // The attract movie plays over the free arena with no world attached.
            EXPECT_TRUE(rec_.Saw(std::string("PlayMovie:") + kMovieTable[0])) << c.what;
            EXPECT_EQ(rec_.movies, 1) << c.what;
            EXPECT_EQ(seenWorld, nullptr) << c.what;
        } else {
            EXPECT_EQ(rec_.movies, 0) << c.what;
        }
        // This mode also depends on the front-end switches, since the start would otherwise go to
        // the titles.
        EXPECT_EQ(thing_.mode, kModePrepareArea) << c.what;
    }
}

// Calls the preparation directly and checks three separate decisions: the messages, the spawn
// groups and the checkpoint.
TEST_F(GameCoreTest, AreaPreparationFollowsTheAreasAndTheirEpisodes)
{
    LevelRecord level;
    // The level's contents play no part. The table only has to exist, because preparation skips
    // its steps without one.
    gLevels = &level;
    gLevelCount = 1;
    AreaRecord areas[3];
    areas[0].episodeNumber = 1;
    areas[1].episodeNumber = 1;
    areas[2].episodeNumber = 255;
    areas[1].flags = kAreaZorezir;                // keeps the checkpoint
    areas[2].flags = kAreaZorezir | kAreaBonus;   // does not
    gAreas = areas;
    gAreaCount = 3;

    struct Case {
        const char* what;
        int32_t next, last;
        uint8_t restart;
        int32_t door;
        bool clears, restarts, change;
        uint8_t checkpointAfter;
    };
    // The messages and the area change are decided separately. A door inside area 0 is a change
    // that keeps the messages, while replaying area 2, whose episode is 255, clears them without
    // being a change.
    const Case cases[] = {
        {"same area", 0, 0, 0, -1, false, false, false, 0},
        {"same area replayed", 0, 0, 1, -1, false, true, false, 0},
        {"same area through a door", 0, 0, 0, 3, false, false, true, 0},
        {"another area of the episode", 1, 0, 0, -1, true, false, true, 1},
        {"an area outside the episodes", 2, 2, 0, -1, true, false, false, 0},
    };
    for (const Case& c : cases) {
        rec_.steps.clear();
        gNextArea = c.next;
        gLastArea = c.last;
        gRestartPending = c.restart;
        gDoorDestination = c.door;
        // Set before each case, so a 0 afterwards shows that the preparation cleared it.
        gLevelFlow.areaCheckpoint = 1;
        Game_PrepareArea(&thing_);
        EXPECT_EQ(rec_.Saw("AIMessages_AreaChange"), c.clears) << c.what;
        EXPECT_EQ(rec_.Saw("AIMessages_Restart"), c.restarts) << c.what;
        EXPECT_EQ(rec_.Saw("SpawnGroups_AreaChange"), c.change) << c.what;
        EXPECT_EQ(rec_.Saw("DoorNetwork_Reset"), c.change) << c.what;
        // Exactly one of the two spawn group steps runs, never both.
        EXPECT_EQ(rec_.Saw("SpawnGroups_Reset"), !c.change) << c.what;
        EXPECT_EQ(gLevelFlow.areaCheckpoint, c.checkpointAfter) << c.what;
        EXPECT_TRUE(rec_.InOrder({"Screen_Step", "CharacterGroup_Reset", "GamePanels_Reset",
                                  "GameFlags_Publish", "Area_WriteCounterText", "GameLogic_AreaStep",
                                  "Players_ClearSlots"}))
            << c.what;
    }
    // An area index outside the table reads nothing.
    rec_.steps.clear();
    // The table holds three areas, so index 40 finds no record. It then counts as an area without
    // an episode, and the messages are cleared.
    gNextArea = 40;
    gLastArea = -1;
    gRestartPending = 0;
    Game_PrepareArea(&thing_);
    EXPECT_TRUE(rec_.Saw("AIMessages_AreaChange"));
}

// Moving between areas marks the left area's story done only when its last
// story level was completed there: a visit, a completed first level of two,
// or a restart after the completion leaves the area unmarked.
TEST_F(GameCoreTest, LeavingAnAreaMarksItsStoryDoneOnlyAfterItsLastLevelWasCompleted)
{
    ScopedSaveData save;
    ASSERT_TRUE(save.allocated());
    LevelRecord levels[3];
    AreaRecord areas[3];
    for (int16_t i = 0; i < 3; ++i)
        levels[i].index = i;
    // Area 0 holds level 0 alone and area 1 holds levels 1 and 2, which makes level 2 the last one
    // of area 1. Area 2 has no levels and serves only as somewhere to go.
    levels[0].areaIndex = 0;
    levels[1].areaIndex = levels[2].areaIndex = 1;
    areas[0].levels[0] = 0;
    areas[0].levelCount = 1;
    areas[1].levels[0] = 1;
    areas[1].levels[1] = 2;
    areas[1].levelCount = 2;
    areas[2].levelCount = 0;
    gLevels = levels;
    gLevelCount = 3;
    gAreas = areas;
    gAreaCount = 3;
    // A completion noted by an earlier test would otherwise mark an area on the first move.
    AreaSave_NoteStoryCompleted(-1);

    struct Case {
        const char* what;
        int32_t completed; // level completed before the move, -1 none
        int32_t last, next;
        uint8_t restart;
        int32_t done[2];
    };
    // The rows build on each other and must stay in this order. The third completes level 2 but
    // restarts, which drops the note, so the fourth leaves area 1 unmarked. Area 0, marked by the
    // fifth row, is still marked in the sixth.
    const Case cases[] = {
        {"a visit", -1, 0, 2, 0, {0, 0}},
        {"the first of two levels", 1, 1, 2, 0, {0, 0}},
        {"a restart after the last level", 2, 1, 1, 1, {0, 0}},
        {"back after the restart, not completed again", -1, 1, 2, 0, {0, 0}},
        {"the area's one level", 0, 0, 2, 0, {1, 0}},
        {"the last of two levels", 2, 1, 0, 0, {1, 1}},
    };
    for (const Case& c : cases) {
        // A value of -1 completes nothing in that row, which makes the move a plain visit.
        if (c.completed >= 0)
            Level_MarkCompleted(&levels[c.completed]);
        gLastArea = c.last;
        gNextArea = c.next;
        gRestartPending = c.restart;
        Game_PrepareArea(&thing_);
        EXPECT_EQ(AreaSave_IsOpened(0), c.done[0]) << c.what;
        EXPECT_EQ(AreaSave_IsOpened(1), c.done[1]) << c.what;
        EXPECT_EQ(AreaSave_IsOpened(2), 0) << c.what;
    }
    // Another play than the story completes no story.
    AreaSave_SetOpened(0, 0);
    // The move from area 0 to area 2 repeats the fifth case, with free play as the difference. Its
    // mark was taken back just above, so a 0 at the end is meaningful.
    gPlayState.freePlay = 1;
    Level_MarkCompleted(&levels[0]);
    gLastArea = 0;
    gNextArea = 2;
    gRestartPending = 0;
    Game_PrepareArea(&thing_);
    EXPECT_EQ(AreaSave_IsOpened(0), 0);
    AreaSave_NoteStoryCompleted(-1);
}

// Covers which running transitions survive a level start, and that the result in each case is an
// uncovering one.
TEST_F(GameCoreTest, LevelStartFadesInTheStandardTransitionUnlessAnotherRuns)
{
    struct Case {
        const char* what;
        int32_t beforeType; // -1: none current
        int32_t beforeDirection;
        int32_t type;
    };
    // A cross-fade that is still fading out gives way to the standard transition, but one already
    // fading in is kept. Type 2 is kept as well, and its direction turns from 2 to 1.
    const Case cases[] = {
        {"none", -1, 0, kStandardTransition},
        {"cross-fade, fading out", 5, 2, kStandardTransition},
        {"cross-fade, fading in", 5, 1, 5},
        {"another, running", 2, 2, 2},
    };
    // The expectations concern the transition's own state, so this step has to take real effect
    // and not merely be recorded.
    rec_.real.insert("Transition_LevelStart");
    for (const Case& c : cases) {
        // Clears what the case before left behind, so a beforeType of -1 really starts without a
        // transition.
        ScreenFade_ClearCurrent();
        if (c.beforeType >= 0)
            Transition_Start(c.beforeType, c.beforeDirection, 0.4f);
        // Set away from 1.0, so the checks below show that the level start wrote the factors.
        gTransitionSpeedFactors[0] = gTransitionSpeedFactors[1] = 0.5f;
        Game_SetMode(&thing_, kModeLevelStart);
        Game_LevelStart(&thing_);
        EXPECT_EQ(Transition_Type(), c.type) << c.what;
        EXPECT_EQ(Transition_Direction(), 1) << c.what;
        EXPECT_EQ(Transition_Level(), 1.0f) << c.what; // uncovering starts covered
        EXPECT_EQ(gTransitionSpeedFactors[0], 1.0f) << c.what;
        EXPECT_EQ(gTransitionSpeedFactors[1], 1.0f) << c.what;
        EXPECT_EQ(thing_.mode, kModeLevelIntro) << c.what;
    }
    EXPECT_TRUE(rec_.InOrder({"AIGame_LevelStart", "Level_StartReset", "FloatingBricks_LevelStart", "CharLogic_LevelStart"}));
}

// A level's start clears the fights the characters brought from before: a
// baddie's hostility to a goodie and its target go, unless the game turned
// the reset off.
TEST_F(GameCoreTest, LevelStartClearsTheHostilityLeftFromBefore)
{
    rec_.real.insert("AIGame_ResetHostility");
    // The globals are pointed at a local vector further down, so the old values are kept and given
    // back before the vector goes away.
    CharacterInstance* const keptInstances = gCharacterInstances;
    const int32_t keptCount = gCharacterCount;
    const int32_t keptSwitch = gResetHostilityAtLevelStart;
    std::vector<CharacterInstance> characters(2);
    for (int32_t i = 0; i < 2; ++i) {
        characters[i].index = static_cast<uint8_t>(i);
        characters[i].stateFlags = kCharActive;
    }
    CharacterInstance& goodie = characters[0];
    CharacterInstance& baddie = characters[1];
    // Only the second character gets the side flag, which makes the pair opponents.
    baddie.sideFlags |= kCharSideBaddie;
    gCharacterInstances = characters.data();
    gCharacterCount = 2;
    // The setup is repeated in each pass because the pass with the switch on wipes it. The pass
    // with the switch off comes first and must leave everything as it was.
    for (const int32_t on : {0, 1}) {
        gResetHostilityAtLevelStart = on;
        // Each mask holds the bit of the other character's index, 1 for the baddie and 0 for the
        // goodie, so both directions are checked.
        baddie.hostilityMask = Character_Bit(goodie.index);
        goodie.hostilityMask = Character_Bit(baddie.index);
        baddie.ai.target = &goodie;
        Game_SetMode(&thing_, kModeLevelStart);
        Game_LevelStart(&thing_);
        EXPECT_EQ(baddie.hostilityMask, on ? 0u : Character_Bit(goodie.index)) << on;
        EXPECT_EQ(goodie.hostilityMask, on ? 0u : Character_Bit(baddie.index)) << on;
        EXPECT_EQ(baddie.ai.target, on ? nullptr : &goodie) << on;
    }
    // The reset step is recorded in both passes, since the switch is tested inside it.
    EXPECT_TRUE(rec_.InOrder({"CharSlots_LevelStart", "AIGame_ResetHostility", "Level_StartReset"}));
    gResetHostilityAtLevelStart = keptSwitch;
    gCharacterInstances = keptInstances;
    gCharacterCount = keptCount;
}

// The intro's last frame hands over to play: the characters' AI areas are
// filled on that frame, after the intro music starts.
TEST_F(GameCoreTest, TheIntroFillsTheCharactersAIAreasAsPlayBegins)
{
    // No intro music is ready here: the intro waits out its length.
    thing_.introLength = 2.0f / 60.0f;
    // The timer is 0 on the first call and 1/60 on the second, and both wait. The third finds it
    // at 2/60, equal to the length, and goes on. Doubling is exact in floating point, so the
    // equality holds.
    Game_FrameTime = 1.0f / 60.0f;
    Game_SetMode(&thing_, kModeLevelIntro);
    Game_LevelIntro(&thing_);
    Game_LevelIntro(&thing_);
    EXPECT_EQ(thing_.mode, kModeLevelIntro);
    // The areas must not be filled while the intro still waits, only on the frame that hands over
    // to play.
    EXPECT_FALSE(rec_.Saw("AIAreas_UpdateAll"));
    Game_LevelIntro(&thing_);
    EXPECT_EQ(thing_.mode, kModePlayEntering);
    EXPECT_TRUE(rec_.InOrder({"GameMusic_StartIntro", "AIAreas_UpdateAll"}));
}

// The start of play takes the characters the saved super counters have
// already collected out of the level, and binds the counters' gizmos.
TEST_F(GameCoreTest, LevelStartTakesTheCollectedCountersCharactersOutOfTheLevel)
{
    // Both steps must take real effect: one is seen in the pickup pointer and the other in the
    // characters' flags.
    rec_.real.insert("SuperCounters_BindGizmos");
    rec_.real.insert("SuperCounters_RemoveCollectedCharacters");
    CharacterInstance* const keptInstances = gCharacterInstances;
    const int32_t keptCount = gCharacterCount;
    SuperCounterRecord* const keptCounters = gSuperCounters;
    const int32_t keptCounterCount = gSuperCounterCount;
    // The saved records are an array, not a pointer, so their contents are copied out here and
    // copied back at the end.
    SuperCounterSaved keptSaved[kGlobalSuperCounters];
    std::memcpy(keptSaved, gSuperCounterSaved, sizeof keptSaved);

    std::vector<CharacterInstance> characters(3);
    characters[0].typeId = 7; // the collected one, twice
    characters[1].typeId = 7;
    characters[2].typeId = 8; // another type stays
    for (CharacterInstance& c : characters)
        c.stateFlags = kCharActive;
    gCharacterInstances = characters.data();
    gCharacterCount = 3;
    SuperCounterRecord counters[1];
    std::strcpy(counters[0].entries[0].name, "pickup_a");
    counters[0].entries[0].character = 7;
    // Any non-null address would do. It stands for a binding left from an earlier level and is
    // only compared, so that binding again can be seen to replace it.
    counters[0].entries[0].pickup = &counters; // bound again at the start
    counters[0].entryCount = 1;
    gSuperCounters = counters;
    gSuperCounterCount = 1;
    std::memset(gSuperCounterSaved, 0, sizeof gSuperCounterSaved);
    // Marks the first entry of the first counter as collected. That entry names character type 7.
    gSuperCounterSaved[0].words[0] = 1;

    Game_SetMode(&thing_, kModeLevelStart);
    Game_LevelStart(&thing_);
    // Removal goes by type and not by instance, so both characters of type 7 lose their active
    // flag while type 8 keeps its own.
    EXPECT_FALSE(characters[0].stateFlags & kCharActive);
    EXPECT_FALSE(characters[1].stateFlags & kCharActive);
    EXPECT_TRUE(characters[2].stateFlags & kCharActive);
    EXPECT_EQ(counters[0].entries[0].pickup, nullptr) << "no gizmo of that name in this world";
    EXPECT_TRUE(rec_.InOrder({"Level_StartReset", "SuperCounters_BindGizmos", "SuperCounters_RemoveCollectedCharacters"}));

    // The counters and characters used here are local, so the globals must be given back before
    // the test returns.
    std::memcpy(gSuperCounterSaved, keptSaved, sizeof keptSaved);
    gSuperCounters = keptCounters;
    gSuperCounterCount = keptCounterCount;
    gCharacterInstances = keptInstances;
    gCharacterCount = keptCount;
}

} // namespace
