#pragma once

// The switch rows of the action table: one routine driven by a row record
// (who is targeted, when it acts, the default, the truth words and where they
// are looked for, the word and bit), and the game-wide switches they write.

#include "gameapi/ai/AIScript.h"

#include <cstdint>

struct CharacterInstance;

// Game-wide switches written by the switch rows (1 on, 0 off).
extern int32_t gAIGameActionMusic;
extern int32_t gAIGameNarrowSocksDisabled;
extern int32_t gAIGamePartyNotUnderCover;
extern int32_t gAIGameNoFightingZone;
extern int32_t gAIGameAllowFightingInMiniCut;
extern int32_t gAIGameColdLevel;
// Set by the fighting rows on every call (1): an AI character is fighting.
extern int32_t gAIGameAttacking;

// Who a row acts on.
enum AIGameSwitchTarget : uint8_t {
    kSwitchOwn,          // the creature's own character
    kSwitchOwnOrNamed,   // own, or the one "character=" names (none when not found)
    kSwitchOwnNamedSet,  // as above; "set=" N acts on every in-use character of set N
    kSwitchOwnOrContains, // own, or the name from the 11th character of a word holding "character"
    kSwitchGame,         // a game-wide switch
    kSwitchOwnElseName,  // own; without one (a level script) the one "name=" names
};

// Where the written word lives.
enum AIGameSwitchField : uint8_t {
    kFieldBehaviour1 = 0, // .. kFieldBehaviour1 + 7: behaviour flags words 1 to 8
    kFieldState = 8,      // the flag word
    kFieldDamageOptions,
    kFieldMindControl,
    kFieldAvoidance,
    kFieldVehicle,
    kFieldCreatureFlags,  // the AI flag word of the character's AI creature record
    kFieldDefinition,     // the flags of the type's game record, shared by the type
    kFieldActionFlags,
    kFieldMovement,
    kFieldNoScriptChangeOnTag,
};

// Row option bits.
constexpr uint16_t kSwitchEvery = 0x1;       // acts on every call, not just the first
constexpr uint16_t kSwitchFalseWhole = 0x2;  // a word equal to the false word clears
constexpr uint16_t kSwitchFalseAny = 0x4;    // a word holding the false word clears
constexpr uint16_t kSwitchTrueWhole = 0x8;   // a word equal to the true word sets
constexpr uint16_t kSwitchTrueAny = 0x10;    // a word holding the true word sets
constexpr uint16_t kSwitchInvert = 0x20;     // the bit takes the opposite of the value
constexpr uint16_t kSwitchNeedOwn = 0x40;    // nothing without the creature's own character
constexpr uint16_t kSwitchWordsFirst = 0x80; // words are read on the first call only (later: the default)
constexpr uint16_t kSwitchOffWhole = 0x100;  // a word equal to "Off" clears
constexpr uint16_t kSwitchOnWhole = 0x200;   // a word equal to "On" sets

struct AIGameSwitchRow {
    uint8_t target;
    uint8_t field;
    uint8_t value; // the default
    uint16_t options;
    uint32_t bit;
    int32_t* global; // the game-wide switch of kSwitchGame rows
};

// Runs one switch row; returns 1 (done).
int32_t AIGame_RunSwitch(const AIGameSwitchRow& row, AISystem* system, AIScriptInstance* instance,
                         AICreature* creature, char** words, int32_t count, int32_t first);

// The word of a character a field names, or null.
uint32_t* AIGame_SwitchWord(CharacterInstance* character, uint8_t field);
// Writes the bit (set for a non-zero value).
void AIGame_WriteBit(uint32_t* word, uint32_t bit, int32_t value);
// The character a word holding "character" names from its 11th character on
// (null when none, or when the name is not found).
CharacterInstance* AIGame_ContainsCharacter(AISystem* system, char** words, int32_t count, bool* given);
// Own, or the "character=" one (null when that name is not found).
CharacterInstance* AIGame_OwnOrNamed(AISystem* system, AICreature* creature, char** words, int32_t count);
// Own, or the character the last "character=" word names (null when that name is not found).
CharacterInstance* AIGame_LastNamedOrOwn(AISystem* system, AICreature* creature, char** words, int32_t count);
// The value a row's truth words give, starting from its default.
int32_t AIGame_SwitchValue(const AIGameSwitchRow& row, char** words, int32_t count);

// Character-type words: a type name to its place in the level's character
// list, the place to a character type number (-1 when none). The game
// installs both at registration; without them every type word is skipped.
using AIGameFindCharTypeIndex = int32_t (*)(AISystem* system, const char* name);
using AIGameGetCharTypeId = int32_t (*)(AISystem* system, int32_t place);
void AIGame_SetCharTypeLookups(AIGameFindCharTypeIndex findIndex, AIGameGetCharTypeId getId);
bool AIGame_HasCharTypeLookups();
// The character type a name gives, -1 when none.
int32_t AIGame_TypeIdByName(AISystem* system, const char* name);

// The place of a named AI area in the level's list (its bit in the area masks), -1 when none.
int32_t AIGame_AreaIndexByName(AISystem* system, const char* name);

// The generic-enemy character types (-1 none; 255 a type name that gave none).
extern int32_t gAIGameGenericGoonType;
extern int32_t gAIGameGenericGoonNoGunType;

// The part-switch table the scripts write (entries 1 to kAIGamePartSwitches - 1).
constexpr int32_t kAIGamePartSwitches = 64;
// Entry n's value (0 or 1); 0 for a number out of the table.
int32_t AIGame_PartSwitch(int32_t n);
