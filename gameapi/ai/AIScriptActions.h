#pragma once

// AI script actions: the "ACTIONS" blocks of a script's states, the action
// macros they copy in with "DoMacro", and the built-in "SetReturnToState".
// The platform sections share the flag of the condition blocks.

#include "gameapi/ai/AIRegistration.h"
#include "gameapi/ai/AIScript.h"

#include <cstdint>

struct RyParser;

// Limits of one action line: parameter words beyond the 32nd are dropped,
// and a word is cut to 255 characters.
constexpr int32_t kAIActionMaxParams = 32;
constexpr int32_t kAIActionParamBytes = 256;

// One action line of a state: the loader builds it, the runner runs it.
struct AIScriptLine {
    AIScriptLine* next;
    AIScriptLine* prev;
    char** params; // null without parameters
    int32_t paramCount;
    const AIScriptCommand* entry;
};
using AIScriptAction = AIScriptLine;

struct AIScriptActionList {
    AIScriptAction* first;
    AIScriptAction* last;
};

struct AIScriptActionMacro {
    AIScriptActionMacro* next;
    AIScriptActionMacro* prev;
    char* name;
    AIScriptActionList actions;
};


// A state of a script: its name, conditions and actions.
struct AIScriptState {
    AIScriptState* next;
    AIScriptState* prev;
    char* name;
    AIConditionList conditions;
    AIScriptActionList actions;
    AIScriptReferenceList references; // REFERENCESCRIPT blocks met after the state opened
};

// The script's states and action macros.
inline AIScriptBody* AIScript_Body(AIScript* script) { return script ? &script->body : nullptr; }
// Frees the script's states (with their condition and action lists) and macros.
void AIScript_FreeActions(AIScript* script);
// Frees what a macro owns (its name, then its lines with their words); the
// record itself stays the caller's.
void AIActionMacro_Free(AIScriptActionMacro* macro);

// Appends a named state to the script (null when it cannot).
AIScriptState* AIScript_AddState(AIScript* script, const char* name);

// The list an actions block appends to: set by the reader of a state's block
// or of an action macro, cleared after it.
extern AIScriptActionList* gAIScriptCurrentActions;

// The "ACTIONS" handler: reads lines up to and including the closing "}"
// into the current action list. Returns 0.
int32_t AIScript_ReadActionsBlock(RyParser* parser);
// The "ACTIONMACRO" handler.
int32_t AIScript_ReadActionMacro(RyParser* parser);

// The action-table entry of a name: the tables are searched from the last
// registered; null when no table names it.
const AIScriptCommand* AIScript_FindAction(const char* name);
// Reports an error of a script command to the script error output, the AI
// log's warnings, naming the script (context: the running script instance,
// or null), the message, its culprit ("" none) and the command's words. The
// script goes on.
void AIScript_ReportError(void* context, char** args, int32_t count, const char* culprit, const char* message);
// Appends a copy of every action of source (fresh parameter strings) to
// destination; a list copied onto itself stops at its old end.
void AIScript_CopyActions(const AIScriptActionList* source, AIScriptActionList* destination);
// Frees the records of a list and their parameters.
void AIScript_FreeActionList(AIScriptActionList* list);

// The built-in action "SetReturnToState": (-, instance, -, parameters,
// count, run flag) -> 1.
int32_t AIAction_SetReturnToState(void* unused, AIScriptInstance* instance, void* unused2, char** params,
                                  int32_t count, int32_t run);
