#pragma once

// The AI library's game registration: the callback table the game fills,
// the script action and condition table registries, and the navigation link
// flags the level editor offers.

#include <cstdint>

// A callback of the game; the AI library's call sites fix each slot's form.
using AIHookFn = void (*)();

constexpr int32_t kAIHookSlots = 47;

struct AIHookTable {
    float scale;                 // 0.2 after registration
    int32_t optionFlag;          // slot 0
    AIHookFn slots[kAIHookSlots]; // 4 to 46 are the game's callbacks
};
extern AIHookTable gAIHooks;
// Only 0, 1 and 2.
extern int32_t gAIMode;

void AIHooks_SetOptionFlag(int32_t flag);
void AIHooks_SetMode(int32_t value);

// The slots with a setter of their own, AIHooks_SetSlot<n>.
#define RY_AI_HOOK_SLOTS(X) \
    X(5) X(7) X(8) X(9) X(10) X(12) X(14) X(15) X(16) X(17) X(20) X(21) X(22) X(23) X(24) X(25) \
    X(28) X(29) X(30) X(31) X(32) X(33) X(35) X(36) X(37) X(38) X(39) X(40) X(41) X(42) X(43) X(44) \
    X(45) X(46)
#define RY_AI_HOOK_SETTER(n) void AIHooks_SetSlot##n(AIHookFn fn);
RY_AI_HOOK_SLOTS(RY_AI_HOOK_SETTER)
#undef RY_AI_HOOK_SETTER
// One value into two adjacent slots (the game then overwrites the second).
void AIHooks_SetSlots4And5(AIHookFn fn);
void AIHooks_SetSlots6And7(AIHookFn fn);

// ---- script tables -------------------------------------------------------

struct AISystem;
struct AICreature;
struct AIScriptInstance;
struct AIConditionEntry; // AIScript.h

// An action: (system, script instance, creature, argument words, argument
// count, run flag); returns 1 to go on with the state's next action.
using AIScriptHandler = int32_t (*)(AISystem* system, AIScriptInstance* instance, AICreature* creature,
                                    char** arguments, int32_t count, int32_t run);

// An entry of an action table; a null name ends the table.
struct AIScriptCommand {
    const char* name;
    AIScriptHandler handler;
    uint8_t byte;
    uint8_t tableIndex;   // the table's registry index
    uint16_t entryIndex;  // its position in the table
};

constexpr int32_t kAIScriptTables = 3;
struct AIScriptRegistry {
    int32_t count;
    AIScriptCommand* tables[kAIScriptTables];
};
struct AIConditionRegistry {
    int32_t count;
    const AIConditionEntry* tables[kAIScriptTables];
};
extern AIScriptRegistry gAIActionTables;
extern AIConditionRegistry gAIConditionTables;
// The framework's built-in tables, always at index 0 of their registry.
extern AIScriptCommand* const gAIDefaultActionTable;
extern const AIConditionEntry* const gAIDefaultConditionTable;

void AIScript_RegisterActionTable(AIScriptCommand* table);
void AIScript_RegisterConditionTable(const AIConditionEntry* table);
inline void AIScript_AddActionTable(AIScriptCommand* table) { AIScript_RegisterActionTable(table); }
inline void AISystem_AddActionTable(AIScriptCommand* table) { AIScript_RegisterActionTable(table); }
inline void AISystem_AddConditionTable(const AIConditionEntry* table) { AIScript_RegisterConditionTable(table); }

// Empties both registries.
void AIScript_ResetTables();

// ---- navigation link flags -----------------------------------------------

constexpr int32_t kAILinkFlags = 32;
constexpr int32_t kAILinkFlagName = 64;
constexpr int32_t kAILinkFlagShortName = 32;
constexpr int32_t kAILinkChoices = 31;

struct AILinkFlag {
    uint32_t value;
    char name[kAILinkFlagName];
    char shortName[kAILinkFlagShortName];
};
struct AILinkFlagRegistry {
    AILinkFlag records[kAILinkFlags];
    int32_t count;
};
extern AILinkFlagRegistry gAILinkFlags;

// An entry of the editor's choice list; an all-zero entry ends it.
struct AILinkFlagChoice {
    const char* name;
    int32_t value;
    int32_t sign;  // the high word of the value as a signed 64-bit number
};
extern AILinkFlagChoice gAILinkFlagChoices[kAILinkChoices + 1];

void AINavLinkFlags_Reset();
// Ignores a null name, a name of 64 characters or more, a value of 0 and a full registry.
void AINavLinkFlags_Register(const char* name, const char* shortName, uint32_t value);
inline void AI_RegisterLinkFlag(const char* name, const char* shortName, uint32_t value)
{
    AINavLinkFlags_Register(name, shortName, value);
}
void AINavLinkFlags_RegisterBuiltIn();
// The value of the flag with that short name (case-insensitive), 0 when none.
uint32_t AINavLinkFlags_Find(const char* shortName);
