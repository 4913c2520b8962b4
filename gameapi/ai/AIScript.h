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
struct AIScriptState;
struct AIScriptCondition;
struct AIScript;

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
    // Filled when the script is bound and run.
    uintptr_t setupResult;     // what the entry's prepare handler returned (a pointer or a number)
    AIScriptState* gotoState;  // the target state of the same script, null when none
    AIScriptCondition* linked; // a second record a prepare handler made, prepared alike
    AIScriptCondition* rightHand; // its value is the right-hand side, when set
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
    // Resolved when the script is bound.
    AIScript* target;
    AIScriptState* returnTo;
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

struct AIScriptStateList {
    AIScriptState* first;
    AIScriptState* last;
};

struct AIScriptActionMacro;
struct AIScriptActionMacroList {
    AIScriptActionMacro* first;
    AIScriptActionMacro* last;
};

// The states and action macros of a script.
struct AIScriptBody {
    AIScriptStateList states;
    AIScriptActionMacroList actionMacros;
};

// Bits of a script's load flags.
constexpr uint32_t kAIScriptLevel = 0x1;        // one of a level's scripts
constexpr uint32_t kAIScriptDerivePending = 0x2;
constexpr uint32_t kAIScriptBaseInLevel = 0x4;  // its base is searched among the level's scripts
constexpr uint32_t kAIScriptOwnPath = 0x8;      // read from a "path=" folder of its list

// The AI system's script record: the fields the text here fills.
struct AIScript {
    AIScriptParam params[kAIScriptParams];
    AIConditionMacroList macros;
    // The loader's and the runner's fields.
    AIScript* next;
    AIScript* prev;
    char* name;          // the file name without ".scp"
    uint32_t work;       // cleared after loading
    char* baseName;      // DERIVEFROMSCRIPT
    AIScriptBody body;   // "Base" first, the rest in file order
    AIScriptState* baseState; // the state named "Base", set at binding
    uint32_t loadFlags;  // kAIScript* bits
    AIScriptReferenceList references; // REFERENCESCRIPT blocks before the first STATE
    uint16_t unresolved; // 1: a placeholder for the loaded script of this name
    AIScriptState* startState; // the dispatcher state when entered as a reference (its first state)
};

struct AIScriptList {
    AIScript* first;
    AIScript* last;
};

// The AI system's running script: the fields the value parser and the
// built-in handlers read and write.
struct AIScriptInterrupt {
    char* name;
};
struct AIScriptState;
struct AIScriptLine;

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
    // The runner's fields (the flags above hold the open "If" block in bits 8
    // and 9, the label the goto line with 255 none; interruptBytes[0] is the
    // armed interrupt's priority).
    AIScript* baseScript; // the character's own script
    AIScriptLine* line; // the action line to run, null past the state's last
    AIScriptState* pendingState;
    float cached[2][4];   // right-hand values of the list last evaluated in each cache set
    uint8_t cacheRefresh[2];
    uint8_t cacheRefreshAll[2];
    uint8_t runFlags;     // kAIRun* bits
    AIScriptReference* referenceStack[4]; // innermost last
    int32_t referenceCount;
    uint8_t scratchBytes[2]; // per-line working fields, cleared at every new line
    uint16_t scratchWord;
    float waitTime;
    float smoothed[3];
    float offset;
    uint32_t scratch[2];
    uint16_t blockedMessages;
    uint16_t lineWord;
    float interruptTimer;
    AIScriptState* interruptState;
    // Assignment and orders.
    AIScript* firstScript; // the first script ever assigned
    uint32_t stateCounter;
    uint8_t stateEntered;
    uint16_t stateWord;
    uint8_t stateBytes[2];
    uint32_t stateWords[3];
    float orderTarget[3];
    uintptr_t orderD;     // pointer-sized: it may hold a navigation node
    float orderA;
    float orderB;
    const float* lookAt;
    float lookTarget[3];
    void* orderC;
    uint32_t orderWord;   // bits 0-3 the mode, kAIOrderPlaced, kAIOrderCentred
    struct AIFormation* formation;
    uint8_t formationRank;
    uint8_t formationPoint;
    uint8_t spawnerIndex; // the character's spawner in the level's list, 255 none
    AICreature* character; // the creature the instance runs for, null when none
    uint32_t completion;  // a brain task's report to its line: 0 none, 1 running, 2 done, 3 failed
    AIConvexLocator* chosenLocator; // set by "SetLocator"
    void* lineObject;     // the running line's object (its locator), cleared at every new line
    uint8_t spawnSet;   // 1 to 32, 0 none
    float lightBeamHit;
    // The current spline ("myspline"), and the line's pointer (a locator or a
    // character), cleared with the other working fields.
    const struct RySpline* spline;
    void* scratchPointer;
    // More per-line working fields, cleared at every new line.
    uint16_t scratchValue;
    float scratchValues[7];
    uint16_t scratchValue2;
};

// Bits of an instance's run flags.
constexpr uint8_t kAIRunNewLine = 0x1;
constexpr uint8_t kAIRunKeepBlocked = 0x4;
// Bits of an instance's order word.
constexpr uint32_t kAIOrderModeMask = 0xF;
constexpr uint32_t kAIOrderPlaced = 0x10;
constexpr uint32_t kAIOrderCentred = 0x100000;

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
// The condition-table entry of a name: the tables from the last registered,
// the built-in one alone before any is registered; null when none names it.
const AIConditionEntry* AIScript_FindCondition(const char* name);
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
// Frees a reference list (names, conditions, records).
void AIScript_FreeReferences(AIScriptReferenceList* list);
