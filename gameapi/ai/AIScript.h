#pragma once

// AI script text: condition blocks ("IF" lines), condition macros, script
// references, parameters, platform sections and the value parser that action
// handlers use. The AI system's script reader sets the parser state below for
// the time a file is read; the records made here belong to the script, which
// frees them.

#include <cstdint>

struct RyParser;
struct AISystem;
struct AICreature;
struct AIScriptInstance;
struct AITriggerArea;
class AIConvexLocator;

// ---- condition tables ----------------------------------------------------

// The runtime compares an evaluator's answer with the condition's value.
using AIConditionEvaluate = float (*)(AISystem* system, AIScriptInstance* instance, AICreature* creature,
                                      const char* argument, uintptr_t prepared);
// What the runtime keeps with a condition and hands to its evaluator: a
// float's bits or a record pointer.
using AIConditionPrepare = uintptr_t (*)(AISystem* system, const char* argument);

// An entry of a condition table; a null name ends the table.
struct AIConditionEntry {
    const char* name;
    AIConditionEvaluate evaluate;
    AIConditionPrepare prepare;
};

// ---- records -------------------------------------------------------------

enum AIScriptOperator : uint8_t {
    kAIOpEqual = 0,
    kAIOpLess = 1,
    kAIOpGreater = 2,
    kAIOpLessEqual = 3,
    kAIOpGreaterEqual = 4,
    kAIOpNotEqual = 5,
};

// Condition flag bits (above the operator and index bytes).
constexpr uint32_t kAICondAnd = 0x10000;
constexpr uint32_t kAICondReturn = 0x20000;
constexpr uint32_t kAICondKeepBlocked = 0x40000;
constexpr uint32_t kAICondParam = 0x80000;
constexpr uint32_t kAICondExpression = 0x100000;

// One condition line (zero-filled when made).
struct AIScriptCondition {
    AIScriptCondition* next;
    AIScriptCondition* prev;
    union {
        float value;
        int32_t constant; // a constant's own 32 bits
    };
    uint8_t op;    // AIScriptOperator
    uint8_t index; // script parameter, or the run-time expression's number in its block
    uint32_t flags; // kAICond* bits
    char* expression;
    char* argument; // the word between the condition name and the operator
    const AIConditionEntry* entry;
    char* gotoTarget;
    uint32_t spare[3];
};

struct AIConditionList {
    AIScriptCondition* first;
    AIScriptCondition* last;
};

struct AIConditionMacro {
    AIConditionMacro* next;
    AIConditionMacro* prev;
    char* name;
    AIConditionList conditions;
};

struct AIConditionMacroList {
    AIConditionMacro* first;
    AIConditionMacro* last;
};

// Source flags of a reference.
constexpr uint32_t kAIRefGlobal = 1;
constexpr uint32_t kAIRefLevel = 2;

struct AIScriptReference {
    AIScriptReference* next;
    AIScriptReference* prev;
    char* script;
    char* returnState;
    uint32_t sources; // kAIRef* bits
    AIConditionList conditions;
    uint32_t spare[2];
};

struct AIScriptReferenceList {
    AIScriptReference* first;
    AIScriptReference* last;
};

constexpr int32_t kAIScriptParams = 4;

struct AIScriptParam {
    char* name;
    float defaultValue;
};

// The AI system's script record: the fields the text here fills.
struct AIScript {
    AIScriptParam params[kAIScriptParams];
    AIConditionMacroList macros;
};

// The AI system's running script: the fields the value parser and the
// built-in handlers read and write.
struct AIScriptInterrupt {
    char* name;
};
struct AIScriptState;

struct AIScriptInstance {
    AIScript* script;
    float params[kAIScriptParams];
    float stateTimer;
    uint8_t interruptBytes[2];
    uint32_t interruptWord;
    AIScriptInterrupt* interrupt;
    AIScriptState* state;
    uint8_t label;
    AIConvexLocator* facingLocator;
    AITriggerArea* triggerArea;
    AIConvexLocator* locator;
    void* locatorSet;
    uint32_t flags;     // bits 8 and 9: the open "If" block
    uint8_t interruptId;
    AIScriptState* returnState;
    // The current spline ("myspline") and the per-instruction scratch the
    // framework clears before each new instruction's first call.
    const struct RySpline* spline;
    uint8_t scratchBytes[2];
    uint16_t scratchValue;
    void* scratchPointer;
    float scratchValues[7];
    uint16_t scratchValue2;
};

// A constant of the script (CONST).
struct AIScriptConstant {
    char name[32];
    int32_t value;
};

// ---- parser state --------------------------------------------------------

struct AIScriptParserState {
    AIScript* script;
    const AIScriptConstant* constants;
    int32_t constantCount;
    AIScriptReferenceList* references;
    AIConditionList* conditions;
    int32_t inBlock;
    int32_t platformActive; // 1 until a "SetPlatform" names another platform
    int32_t highDetail;     // set by default: the "NEXTGEN" / "PC_HIRES" platforms
    int32_t nameLookedUp;
    int32_t nameNotResolved; // of the last name looked up
    int32_t dynamicValue;
    // Where the value parser reads parameter values (the AI runtime sets it).
    AIScriptInstance* instance;
};
extern AIScriptParserState gAIScriptParser;

// Back to the state before any file: no script, platform active, high detail.
void AIScript_ResetParser();

// The game's named-value hook: non-zero and *value written when it knows the
// name. May be null.
using AIHookNamedValue = int32_t (*)(AIScriptInstance* instance, AIScript* script, const char* name, float* value);
extern AIHookNamedValue AIHook_GetNamedValue;

// ---- operations ----------------------------------------------------------

// Reads condition lines into the current list up to a "}" line or the end of
// the file; returns 0.
int32_t AIScript_ParseConditionBlock(RyParser* parser);
// Appends a copy of every condition of source to destination.
void AIScript_CopyConditions(const AIConditionList* source, AIConditionList* destination);
// The words after a condition's value: "goto" state ["KeepBlockedMessages"], "and", "return".
void AIScript_ParseConditionTail(AIScriptCondition* condition, RyParser* parser);
// 1 when a platform name applies here.
int32_t AIScript_MatchPlatform(const char* name);
inline int32_t AIScript_PlatformMatches(const char* name) { return AIScript_MatchPlatform(name); }
// Takes a block line's "SetPlatform" name and "EndPlatform" words; true when
// the line is one of them or lies in another platform's section.
bool AIScript_SkipsPlatformLine(RyParser* parser, const char* word);

// The script keywords CONDITIONMACRO, REFERENCESCRIPT and PARAM.
void AIScript_ConditionMacroCommand(RyParser* parser);
void AIScript_ReferenceScriptCommand(RyParser* parser);
void AIScript_ParamCommand(RyParser* parser);

// The expression evaluator's name callback; returns 0.
int32_t AIScript_ExprNameCallback(const char* name, float* value, int32_t* integer);
// An action argument's value; either output may be null. Returns 0.
int32_t AIScript_ParseValue(const char* word, float* value, int32_t* integer);


// Frees a condition list made here (records and their own strings).
void AIScript_FreeConditions(AIConditionList* list);
