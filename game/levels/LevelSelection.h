#pragma once

// Choosing the level to start, making a level current, completing a level,
// the level title, best times, the players' characters for a level and the
// location captions.

#include "game/characters/PlayersLevel.h"

#include <cstdint>

struct AreaRecord;
struct LevelRecord;
struct RyParCommand;
struct WorldInfo;

// The credits level (set by the front end after loading) and the start menu
// the game's start-up gives it.
extern LevelRecord* gCreditsLevel;
extern int32_t gCreditsStartMenu;
// Writes the credits start menu into the menu id for the credits level (when
// it is not the titles level); nothing otherwise. The item is never written.
void Level_StartMenuHook(WorldInfo* world, int32_t* menuId, int32_t* menuItem);

// The two configuration command tables the game installs, which level
// loading pushes for the configuration passes.
void Level_SetConfigCommandTables(const RyParCommand* first, const RyParCommand* second);
extern const RyParCommand* gLevelConfigTables[2];

// A level's best-time record.
struct LevelBestTime {
    uint32_t flags = 0; // bit 24 completed in plain play, bit 25 otherwise
    float bestTime = 0.0f;
    int16_t freePlayChars[2] = {-1, -1};
};

// The game's switches and values these routines read and set.
struct LevelSelectionState {
    int32_t pendingStartMenu = -1;
    int32_t pendingStartMenuItem = -1;
    uint8_t doorDestinationFlag = 0;
    uint8_t changeSwitch = 0;       // set by a requested change
    uint32_t clearedWord = 0;       // the level-table word a requested change clears
    uint8_t levelCompleted = 0;
    uint8_t statusReturn = 0;       // completed intro, midtro and outro levels return to the status level
    uint8_t freePlayChoice = 0;
    uint8_t bestTimeBlocked = 0;    // with its companion clear, no best time is kept
    uint8_t bestTimeCompanion = 0;
    uint32_t builderMode = 0;
    int32_t gameVariant = 0;
    uint32_t kindSetting = 0;       // bit 0 normal levels, 1 builder levels, 2 user areas
    float titleTimer = 0.0f;
    float countdown = 0.0f;         // the level's countdown in seconds (0 or less: none)
    int32_t countdownStep = -1;     // the half-second step last announced
    uint8_t carryOver = 0;          // the item carry-over switch
    uint32_t stateWord = 0;         // the game state word a world's level change marks (bits 0 and 5)
    float currentTime = 0.0f;       // the time a best time is recorded with
    uint8_t titleUserAreasOnly = 0; // a front-end switch
    int32_t playerSlot = 0;
    char arrivalDoor[64] = {};      // the door the pending change enters the next level at
};
extern LevelSelectionState gLevelSelection;
// The per-level best-time table (null: none), indexed by level index.
extern LevelBestTime* gLevelBestTimes;
extern int32_t gLevelBestTimeCount;

void Level_RequestChange(LevelRecord* level, int32_t startMenu, int32_t startMenuItem);
void Level_SelectStartLevel();
void Level_SelectNewGameLevel();
void Level_OnComplete(WorldInfo* world);
int32_t Level_TestKindSetting(const WorldInfo* world);
// The time the level finished in: its level clock when the level runs one, else 0.
float Level_FinishingTime(const LevelRecord* level);
// The best times are recorded with gLevelSelection.currentTime.
float Level_RecordBestTime(LevelRecord* level, LevelRecord* alternative);
float Area_RecordBestTime(const AreaRecord* area);
int32_t Level_GetPlayerCharacters(const LevelRecord* level, int16_t* outIds, int32_t n);
int32_t Level_IsRepeatVariant(const LevelRecord* level);
// The first character of the world's level lists (its roster) whose
// character-list entry carries list flags; -1 when there is none.
int32_t World_FirstRosterCharacter(const WorldInfo* world);

// The level's per-frame step: its PlayUpdate callback and the countdown's
// half-second sound.
void Level_FrameUpdate(WorldInfo* world);
void Level_RestoreWorldState(WorldInfo* world, int32_t flag);
void World_RequestLevelChange(void* a, void* b, void* c, void* d);
// Asks for the current level to start again: a level change with the
// restart flag, which the game-mode machine takes as a level start without a
// new load.
void Level_RequestRestart();
// The restart with the players' start points (each may be null: the level's
// own entry); the points are kept by pointer until the level has started.
void Level_RestartWithStartPoints(const float* player1, const float* player2, const uint16_t* yaw1,
                                  const uint16_t* yaw2);
// Releases the area's three scenes and its characters (context by the flag).
void AreaScenes_Release(int32_t flag);

// Each player slot's character type and active bit; with keptOnly, slots
// whose player is not kept record 0xFFFF and 0.
// The record is the players' carry-over snapshot (game/characters/PlayersLevel.h).
constexpr int32_t kPlayerSlots = 8;
void Players_SnapshotCharacters(int32_t keptOnly);
void Players_RecordChoices(int32_t keptOnly);

// The title text for the world (null: none) and whether it is a builder title.
const char* LevelTitle_Text(const WorldInfo* world, bool* builderTitle);
// The level title shows for this long from each level start, fading in and out.
constexpr float kLevelTitleSeconds = 2.0f;
void Level_DrawTitle(const WorldInfo* world, float transitionCover, float promptCover);

// The location caption table: {level name, player-slot mask, text key, level}
// rows ended by a null name.
struct LocationCaption {
    const char* levelName;
    uint32_t slotMask;
    const char* text;
    LevelRecord* level;
};
void LocationCaptions_Install(LocationCaption* table);
void LevelTable_BindCaptions();
const LocationCaption* LocationCaptions_Find(const LevelRecord* level, int32_t slot);

// Start-up's name for the best time.
float Level_RecordTime(LevelRecord* level, LevelRecord* alternative);
