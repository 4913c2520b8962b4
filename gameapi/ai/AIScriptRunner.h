#pragma once

// Running a character's AI script: value words, conditions and condition
// lists with their cached right-hand values, the If family, state entry and
// line advance, reference scripts, interrupts and timers, assignment of a
// script to an instance, and the framework commands that work on the
// running script.

#include "gameapi/ai/AIScriptActions.h"
#include "gameapi/ai/AISystem.h"

#include <cstdint>

// The frame time of the update running now: handlers take none of their own.
extern float gAIScriptFrameTime;
// The left value of the last condition evaluated with a handler ("PreviousResult").
extern float gAIConditionPrevious;

// ---- value words -----------------------------------------------------------

// A plain number (every byte below ':' other than '/', or 211 and above) is
// read as far as it is a number; anything else is an expression over the
// script's names with the instance and character as context. Empty: 0.
float AIScript_EvalValueWord(const char* word, AIScriptInstance* instance, AICreature* character);
inline float AIExpr_Evaluate(const char* word, AIScriptInstance* instance, AICreature* character)
{
    return AIScript_EvalValueWord(word, instance, character);
}
// The value after a key word and its one separator ("time=2" -> "2"); null
// when the word does not contain the key.
const char* AIScript_KeyValue(const char* word, const char* key);

// ---- conditions ------------------------------------------------------------

// 1 when the condition holds, evaluated in cache set 0 or 1.
int32_t AIScriptCondition_Evaluate(AISystem* system, AIScriptInstance* instance, AICreature* character,
                                   AIScriptCondition* condition, int32_t cacheSet);
// The condition that fires (the last of its "and" chain), or null.
AIScriptCondition* AIScript_EvaluateConditionList(AISystem* system, AIConditionList* list, AICreature* character,
                                                  AIScriptInstance* instance, int32_t cacheSet);
// The words of an If-family line: name [argument] operator value.
int32_t AIScript_EvaluateConditionWords(AISystem* system, AICreature* character, AIScriptInstance* instance,
                                        char** words, int32_t count, int32_t cacheSet);

// ---- states and lines ------------------------------------------------------

// The script's first state of that name (case-insensitive), or null.
AIScriptState* AIScript_FindState(AIScript* script, const char* name);
// The one state-entry step of every switch.
void AIScript_EnterState(AIScriptInstance* instance, AIScriptState* state);
// Moves to the next line (passing over a skipped branch) and marks it new.
void AIScript_NextLine(AIScriptInstance* instance);
// The same step under its other name; 0 without an instance.
int32_t AIScript_NextAction(AIScriptInstance* instance);

// One frame of the instance. The owner word is only passed on.
void AIScript_Update(AISystem* system, void* owner, AICreature* character, AIScriptInstance* instance, float frameTime,
                     int32_t checkReferences);
// 1 when the base script has a state of that name and it was entered.
int32_t AIScript_GotoState(AISystem* system, void* owner, AICreature* character, AIScriptInstance* instance,
                           const char* name);
// Leaves the entered references down to stack position k.
void AIScript_ReturnFromReference(AISystem* system, void* owner, AICreature* character, AIScriptInstance* instance,
                                  float frameTime, int32_t k);
// Pushes an entered reference; 0 (refused) once four are entered.
int32_t AIScript_PushReference(AIScriptInstance* instance, AIScriptReference* reference);

// ---- assignment ------------------------------------------------------------

// A spawner's parameter values; bit k of overrides: parameter k comes from
// the spawner rather than the script.
struct AISpawnerParams {
    float values[kAIScriptParams];
    uint32_t overrides;
};
// The character's spawner parameters for an instance, or null (the game's).
using AIHookSpawnerParams = const AISpawnerParams* (*)(AIScriptInstance* instance);
extern AIHookSpawnerParams AIHook_SpawnerParams;

// The script by name: the level's scripts, then the global ones, then
// "default" when allowed.
AIScript* AIScript_Find(AILevelData* data, const char* name, int32_t useDefault, int32_t searchLevel,
                        int32_t searchGlobal);
// The global scripts, read at start-up and kept until the program ends.
extern AIScriptList gAIGlobalScripts;

// Puts the instance on a script (the given one, else the named one) at a
// state (the given one, else the named one, else "Base"). The second
// argument is not read.
void AIScript_Assign(AILevelData* data, AIScriptInstance* unused, AIScriptInstance* instance,
                     const AISpawnerParams* spawner, const char* scriptName, const char* stateName, int32_t useDefault,
                     AIScript* script, AIScriptState* state);

// ---- framework commands ----------------------------------------------------

int32_t AIAction_Idle(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_SetState(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_ResetTimer(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_SetInterrupt(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_SetParam(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_If(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_ElseIf(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_AndIf(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIAction_OrIf(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
int32_t AIScript_GotoLabel(AISystem*, AIScriptInstance*, AICreature*, char**, int32_t, int32_t);
// The condition "Param": its argument read as a value word.
float AICondition_Param(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t);
// The condition "APIMenuOnScreen": 1.0 while the framework's menu flow
// shows a blocking page, else 0.0.
float AICondition_APIMenuOnScreen(AISystem*, AIScriptInstance*, AICreature*, const char*, uintptr_t);
