#pragma once

// The framework's built-in AI script condition and action tables and the
// handlers of theirs that the framework itself provides.

#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIScript.h"
#include "gameapi/ai/AISystem.h"

#include <cstdint>

constexpr int32_t kAIBuiltInConditions = 57;
constexpr int32_t kAIBuiltInActions = 71;

// Null-name ended; index 0 of their registries.
extern const AIConditionEntry gAIBuiltInConditions[kAIBuiltInConditions + 1];
extern AIScriptCommand gAIBuiltInActions[kAIBuiltInActions + 1];

// The zones a creature may enter.
struct ZoneRecord {
    const char* longName;
    const char* shortName;
    int32_t code;
    int32_t bit;
};
constexpr int32_t kAIZones = 11;
extern const ZoneRecord gAIZones[kAIZones];

// The game's hooks (each may be null).
// The creature's origin position (3 floats), or null.
using AIHookOrigin = const float* (*)(AISystem* system, AICreature* creature);
extern AIHookOrigin AIHook_GetOrigin;
// Where a named character keeps its AI record pointer, or null.
using AIHookCharacter = AICreatureAI** (*)(AISystem* system, const char* name);
extern AIHookCharacter AIHook_FindCharacter;

// The forms of the callback slots the handlers call (the game sets them with
// these types): slot 45 the character lookup by name, slot 14 the movement
// speed word (1, with the mode written, when the word is one).
using AIHookPlayerLookup = uintptr_t (*)(AISystem* system, const char* name);
using AIHookSpeedKeyword = int32_t (*)(const char* word, uint8_t* mode);

// What the handlers read and move of the character behind a creature (the
// game installs it, as the framework never links the game; a null entry is the
// neutral answer: no character, yaw 0, no areas, not AI-controlled, the
// position left alone).
struct AICharacterAccess {
    int32_t (*hasCharacter)(AICreature* creature) = nullptr;
    uint16_t (*yaw)(AICreature* creature) = nullptr; // 65536 = a full turn
    uint64_t (*areaMask)(AICreature* creature) = nullptr;
    int32_t (*aiControlled)(AICreature* creature) = nullptr;
    void (*setPosition)(AICreature* creature, const float* position) = nullptr;
    // The area's position in its AI data's area list, -1 none.
    int32_t (*areaIndex)(const AITriggerArea* area) = nullptr;
    // The character instance's radius and speed, its index byte (255 none),
    // personal name (null none) and whether it stands on the ground.
    float (*radius)(AICreature* creature) = nullptr;
    float (*speed)(AICreature* creature) = nullptr;
    uint8_t (*index)(AICreature* creature) = nullptr;
    // The character's player index (255 none): "indexed" locator names.
    uint8_t (*playerIndex)(AICreature* creature) = nullptr;
    const char* (*personalName)(AICreature* creature) = nullptr;
    int32_t (*onGround)(AICreature* creature) = nullptr;
    // Where a perception setting lives (0 view distance, 1 hear distance,
    // 2 maximum view height, 3 minimum view height), null when none.
    float* (*perception)(AICreature* creature, int32_t which) = nullptr;
};
extern AICharacterAccess gAICharacterAccess;

// "ResetToOrigin": back to the origin; completes at once (1) in every case.
int32_t AIAction_ResetToOrigin(AISystem* system, AIScriptInstance* instance, AICreature* creature, char** arguments,
                               int32_t count, int32_t run);
// Degrees to the opponent from the character's heading, -180 without one.
float AICondition_YawToOpponent(AISystem* system, AIScriptInstance* instance, AICreature* creature,
                                const char* argument, uintptr_t prepared);
// 1.0 while the character stands inside the named area (or the script's
// current one), else 0.0; always 0.0 in a level script.
float AICondition_InTriggerArea(AISystem* system, AIScriptInstance* instance, AICreature* creature,
                                const char* argument, uintptr_t prepared);

// The script instance "NotifyStateChange" named last (null: none).
extern AIScriptInstance* gAIStateChangeTarget;

// Condition evaluators and preparers the framework provides.
float AICondition_Timer(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t);
float AICondition_Random(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t);
// The creature's distance to the first player, to the nearer player, and to
// the nearer player across the ground; the largest float without a player.
float AICondition_PlayerRange(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t);
float AICondition_NearestPlayerRange(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t);
float AICondition_NearestPlayerXZRange(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t);
float AICondition_Player2Range(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t);
float AICondition_PlayerIs(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t);
float AICondition_OpponentToOrigin(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t);
// The first player's distance to the creature's origin: the game's origin,
// else the spawner its origin byte numbers in the world's list (255: none);
// the largest float without either, a creature or a player.
float AIScript_PlayerToOrigin(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t);
// 1.0 when the cell the first player's brain stands on is in the world's
// node group of that name (any case), else 0.0.
float AIScript_PlayerIsOnNodeGroup(AISystem*, AIScriptInstance*, AICreature*, const char* name, uintptr_t);
uintptr_t AIPrepare_FloatOrOne(AISystem* system, const char* argument);
uintptr_t AIPrepare_FindLocator(AISystem* system, const char* argument);
uintptr_t AIPrepare_FindPlayer(AISystem* system, const char* argument);

// Actions the framework provides.
int32_t AIAction_SetCircleDirection(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_ClearInterrupt(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_NoShadows(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_NotifyStateChange(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_EdgeGroupFlags(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
// "NodeGroup", "AddEvaluator" and "Evaluator" on the level's navigation
// groups (AINavGroups.h); script values may name the script's parameters.
int32_t AIAction_NodeGroup(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_AddEvaluator(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_Evaluator(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_SetZoneAbility(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_LeaveGroup(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_SetExtraAICastLength(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_SetRespawnLocator(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_FaceLocator(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_ReturnToState(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_Else(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_EndIf(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_Label(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);

// The framework's capability table: a mask and a short name per entry, ended
// by a null name; null while the AI system has none.
struct AICapabilityName {
    uint32_t mask;
    const char* name;
};
const AICapabilityName* AI_CapabilityTable();
