#pragma once

// The game's ability prompt table and the condition handlers of its own
// prompts (lessons, failed casts, the level builder), handed to the hint
// system at start-up.

#include "game/hud/Hints.h"

#include <cstdint>

struct CharacterInstance;

constexpr int32_t kAbilityPromptRows = 88;
constexpr int32_t kAbilityPromptRecords = kAbilityPromptRows + 1; // and the default record
constexpr int32_t kHintSeenWords = 4;
extern uint32_t gHintSeenWords[kHintSeenWords];
constexpr int32_t kPromptLessonComplete = 24;
constexpr int32_t kPromptLessonLearnt = 25;
constexpr int32_t kPromptLessonNotLearnt = 26;
constexpr int32_t kPromptSpellFailed = 69;
constexpr int32_t kPromptLevelBuilder = 85;
constexpr int32_t kPromptBuilderMaxShows = 3;
constexpr int32_t kPromptBuilderGoldBricks = 5;
constexpr int32_t kPromptSpeechPossible = 77;
constexpr int32_t kPromptSpeechNeedsOther = 78;
constexpr int32_t kPromptTimeDevice = 79;

extern const HintPromptRow kAbilityPromptTable[kAbilityPromptRows];

// The prompt ids this game gives the shared gameplay code (-1 until the
// start-up installs them): each pair is the prompt for the first and the
// second use of the object kind.
struct GamePromptIds {
    int32_t tag[2] = {-1, -1};
    int32_t strength[2] = {-1, -1};
    int32_t spellLetter[2] = {-1, -1};
    int32_t digging[3] = {-1, -1, -1};
    int32_t objectMove[2] = {-1, -1};
    int32_t heavyCarry[2] = {-1, -1};
    int32_t bookcase[2] = {-1, -1};
    int32_t brewing[2] = {-1, -1};
    int32_t wrongIngredient = -1;
    int32_t freePlayToggle = -1;
    int32_t recordCount = 0;
};
extern GamePromptIds gGamePromptIds;
// The start-up's "InitGameHintSys": installs this game's prompt ids (the
// tag pair also into the hint system's tag ids).
void Hints_InitGame();

// Game-wide words the handlers consume.
extern int32_t gSpellFailedFlag;     // set by the spell code when a cast fails
extern int32_t gLessonResult;        // 0 none, 1 failed, 2 learnt
extern int32_t gLessonPromptPending;


int32_t Prompt_Lessons(HintRecord* record);
int32_t Prompt_SpellFailed(HintRecord* record);
int32_t Prompt_LevelBuilder(HintRecord* record);
// The security-door prompts go by a player's current special action, the ability
// door its use prompt is up at: at either speech door 77 while it may speak there
// and 78 while another character must; at the time-device door 79 while it may
// not pass.
int32_t Prompt_SecurityDoorAbility(HintRecord* record);
// A character let through a security door: either speech door retires both
// speech prompts, the time-device door its own.
void Prompts_OnSecurityDoor(const CharacterInstance* character);
// Installs the tag prompt ids and builds the hint records from the table.
void AbilityPrompts_Setup(uint8_t** cursor, uint8_t* const* end);
