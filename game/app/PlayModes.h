#pragma once

// The play-state words that decide how the current play counts: free play,
// the challenge modes, the hub mode, the area save entries' award and opened
// bits, the true-hero target and the adaptive difficulty.

#include "game/app/GameTimer.h"

#include <cstdint>

struct RyParser;
struct WorldInfo;

struct PlayState {
    int32_t freePlay = 0;
    int32_t challengeMode = 0; // 1 begun, 2 timed, 3 with its start sound; its clock is the game timers'
    int32_t challengePlayer = 0;
    int32_t challengeEndSound = 0;
    int32_t hubMode = 0;
    int32_t hubKind = 0;
    GameTimer hubTimer;
    int32_t hubCounters[3] = {};
    int32_t frontEndSequence = 0; // set while the front end's sequences run
    int32_t awardWord = 0;        // cleared with an award; the level change reads it
    // The level-exit request and its companion, read and cleared by the mode machine.
    int32_t exitRequest = 0;
    int32_t exitCompanion = 0;
    // The game's play-state word: drop-in and pausing need 0 (3 still lets a
    // player join).
    int32_t playStateWord = 0;
    // Raised when a hub menu sends the players back to the hub; for the
    // world pre-update.
    int32_t returnToHub = 0;
    // The second free-play flag, and the start mode word (1 free play chosen
    // at the hub, 2 a bonus run from an episode's special door).
    int32_t freePlay2 = 0;
    int32_t startMode = 0;
    // The superstory run: on for one episode (-1 none), with its own timer.
    int32_t superstoryMode = 0;
    int32_t superstoryEpisode = -1;
    GameTimer superstoryTimer;
    // Set when a hub menu launches a story level; cleared when a hub level's
    // world is reset. While set the shop zone takes no browsing counter.
    int32_t levelLaunch = 0;
    // Preset-character play: its flag, the level it leaves to (-1 none) and
    // the leave mark set when it goes there.
    int32_t presetCharacter = 0;
    int32_t presetLevel = -1;
    int32_t presetLeave = 0;
};
extern PlayState gPlayState;

struct AdaptiveDifficulty {
    uint16_t enabled = 1;
    int16_t level = 0;
    float meter = 0.5f;
    float driftTimer = 0.0f;
    // Words of the character code and the front end that hold the rules off.
    int32_t holdWords[2] = {};
};
extern AdaptiveDifficulty gAdaptive;

// The version label of "stuff\version.txt".
extern char gVersionString[64];

// Bit 21 of the area's save flags word, the area's story-completed bit (the
// hub panels, the year query and the level select read it as such); -1 and
// indices outside the save entries do nothing (read 0).
void AreaSave_SetOpened(int32_t area, int32_t on);
// The area whose last story level was completed while the players were in it
// (-1 none). Leaving that area for another marks it opened; leaving any other
// area marks nothing, so a visit alone never reads as a finished story.
void AreaSave_NoteStoryCompleted(int32_t area);
int32_t AreaSave_StoryCompletedArea();
// The save data's entry of an area (SaveLayout::kAreaEntryBytes bytes); null
// outside the area table or without save data.
uint8_t* AreaSave_Entry(int32_t area);
int32_t AreaSave_IsOpened(int32_t area);
// The save data's area entries as the area save table the episodes and hub
// menus read (an area's story is complete by the same bit 21).
struct AreaSaveSource;
extern const AreaSaveSource kSaveDataAreaSaves;
int32_t Game_IsPlainPlay();
void Game_SetPendingFlags(int32_t flags);
void AreaSave_ClearAward(WorldInfo* world, int32_t mode);
uint8_t AreaSave_GetAward(int32_t area, int32_t mode);
// Areas that count towards completion and, of those, the complete ones (bit
// 23 of the entry's flags word): one area, nothing past the table, or with a
// negative index every area plus the bonus levels, of which the done ones
// (entry byte 3 bit 6) outside the counted areas count, up to the number of
// bonus levels.
void AreaSave_Count(int32_t* complete, int32_t* total, int32_t area);
uint8_t AreaSave_GetCurrentAward(WorldInfo* world, int32_t mode);
int32_t AreaSave_GetTarget(WorldInfo* world, int32_t mode);
// The current area's true-hero target for the play mode, or 0; flags
// receives the story (bit 0) and free-play (bit 1) awards.
int32_t TrueHero_GetTarget(int32_t* flags);

void AdaptiveDifficulty_Reset(int32_t enabled);
float AdaptiveDifficulty_AddHit(float delta);
// Also known as AdaptiveDifficulty_AddHit: the hit code's kill steps.
inline float Difficulty_AddStep(float step) { return AdaptiveDifficulty_AddHit(step); }
float AdaptiveDifficulty_Step(float frameTime);
// The world update's steps: the drift at the game frame time, and the meter
// cleared while the adaptive-difficulty extra is off.
void AdaptiveDifficulty_Update();
void AdaptiveDifficulty_ClearUnlessCheat();

// Copies the first line when shorter than 64 characters; a missing file
// leaves the label.
void Version_Load(const char* path);

void HubMode_Begin(int32_t kind);
void Challenge_Begin();
void Challenge_SetPlayer(int32_t index);
void Challenge_Start(int32_t mode, int32_t skip);
