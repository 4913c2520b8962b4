#pragma once

// The game's AI command library: its condition, action and flow-box action
// tables (each ended by a null row), their registration, and the word
// helpers and look-ups the handlers share.

#include "game/gizmos/GizmoFlow.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIScript.h"

#include <cstdint>

struct CharacterInstance;

constexpr int32_t kAIGameConditionRows = 345;
constexpr int32_t kAIGameActionRows = 468;
constexpr int32_t kAIGameFlowBoxRows = 58;

extern const AIConditionEntry AIGame_ConditionTable[kAIGameConditionRows + 1];
// Not const: registration writes each row's table number and row index.
extern AIScriptCommand AIGame_ActionTable[kAIGameActionRows + 1];
extern const GizmoActionRow AIGame_FlowBoxActionTable[kAIGameFlowBoxRows + 1];

// Registers the action table, then the condition table, with the AI
// framework's registries.
void AIGame_RegisterTables();

// ---- words ---------------------------------------------------------------

// Script words are at most this long; longer ones are read up to it.
constexpr int32_t kAIGameWordMax = 255;

// A number word of an action: "param" followed by 0-3 (none: 0) gives that
// script parameter, a parameter's own name gives it too, and any other word
// (also without an instance or script) the number it begins with. Null: 0.0.
float AIScript_WordValue(const AIScriptInstance* instance, const char* word);

// A script number made an integer: truncated towards zero, NaN gives 0 and
// out-of-range values saturate.
int32_t AIGame_ToInt(float value);

// The text after key in the first word that holds it (case-insensitive
// substring search), or null.
const char* AIGame_FindKeyValue(char** words, int32_t count, const char* key);
// The "set=" spawn set number of the words: 1 to 32, 0 for none.
int32_t AIGame_SetWord(const AIScriptInstance* instance, char** words, int32_t count);
// Player selectors: "player1" 0, "player2" 1, "nearest" 2, any other -1.
int32_t AIGame_PlayerSelector(const char* word);
// Bounded "%s_%d" and "%s_%s" names; false (with an empty name) when the
// name does not fit.
bool AIGame_NameNumber(char* out, int32_t size, const char* base, int32_t number);
bool AIGame_NameName(char* out, int32_t size, const char* base, const char* suffix);

// ---- shared look-ups -----------------------------------------------------

// The surface layer a word names: "WATER" 1, "MUDKILL" and "HAZARD" 6, else 0.
uintptr_t AIGame_LayerByName(AISystem* system, const char* word);
// Condition setups: the named character (0 when none), the action-type id
// of an action name (158 when not found or without the table), the side mask
// of "PLAYER", "AI", "BADDY", "GOODY" or "NEUTRAL" (else 0) and the player
// selector (-1 as a setup value when none).
uintptr_t AIGame_SetupCharacterByName(AISystem* system, const char* word);
uintptr_t AIGame_SetupActionByName(AISystem* system, const char* word);
uintptr_t AIGame_SetupSideMask(AISystem* system, const char* word);
uintptr_t AIGame_SetupPlayerSelector(AISystem* system, const char* word);
constexpr int32_t kAIGameActionIds = 158;

// The character a creature drives: the live instance whose AI record it is,
// null for a level script or a creature that is not a character.
CharacterInstance* AIGame_CreatureCharacter(AICreature* creature);
// Gives the framework's AI handlers the character behind a creature: what
// they read and move of it (part of the game's AI start-up).
void AIGame_InstallCharacterAccess();
// The character a named-character row tests: the setup's, else the creature's own.
CharacterInstance* AIGame_NamedOrOwn(AICreature* creature, uintptr_t setup);

// The index 0-3 of the script parameter of that name, -1 when none.
int32_t AIGame_ParamByName(const AIScript* script, const char* word);

// The character lookup by name the game installs at registration.
using AIGameCharacterLookup = CharacterInstance* (*)(AISystem* system, const char* name);
void AIGame_SetCharacterLookup(AIGameCharacterLookup lookup);
// The installed lookup's answer; 0 without a lookup.
CharacterInstance* GameHook_Call(AISystem* system, const char* name);

// The character-variant index of a name (0-13), 0 when unknown.
// The index of a name in the game's variant-name list, -1 when none.
int32_t CharVariant_FindByName(const char* name);
// The same for the scripts: an unknown name is variant 0.
int32_t AIGame_VariantByName(const char* name);
// The first player-slot character whose type has the named variant, or null.
CharacterInstance* Player_FindByVariant(AISystem* system, const char* name);

// The random variation fields of an object the actions vary.
struct AIGameVariation {
    uint32_t flags;
    uint8_t byteA; // 1 to 3
    uint8_t byteB; // 1 to 3, never byteA
    int32_t valueA; // signed 16.16, -1 to 1
    int32_t valueB;
};
// Draws A, then B until it differs from A, from the game's own generator
// state; returns byteB, the last byte written.
int32_t CharVariation_Randomise(AIGameVariation* record);
// The generator state, for a fixed sequence.
void CharVariation_Seed(uint32_t state);
