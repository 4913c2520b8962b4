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

#define RY_AI_HOOK_SETTER(n) void AIHooks_SetSlot##n(AIHookFn fn);
RY_AI_HOOK_SETTER(5)
RY_AI_HOOK_SETTER(7)
RY_AI_HOOK_SETTER(8)
RY_AI_HOOK_SETTER(9)
RY_AI_HOOK_SETTER(10)
RY_AI_HOOK_SETTER(12)
RY_AI_HOOK_SETTER(14)
RY_AI_HOOK_SETTER(15)
RY_AI_HOOK_SETTER(16)
RY_AI_HOOK_SETTER(17)
RY_AI_HOOK_SETTER(20)
RY_AI_HOOK_SETTER(21)
RY_AI_HOOK_SETTER(22)
RY_AI_HOOK_SETTER(23)
RY_AI_HOOK_SETTER(24)
RY_AI_HOOK_SETTER(25)
RY_AI_HOOK_SETTER(28)
RY_AI_HOOK_SETTER(29)
RY_AI_HOOK_SETTER(30)
RY_AI_HOOK_SETTER(31)
RY_AI_HOOK_SETTER(32)
RY_AI_HOOK_SETTER(33)
RY_AI_HOOK_SETTER(35)
RY_AI_HOOK_SETTER(36)
RY_AI_HOOK_SETTER(37)
RY_AI_HOOK_SETTER(38)
RY_AI_HOOK_SETTER(39)
RY_AI_HOOK_SETTER(40)
RY_AI_HOOK_SETTER(41)
RY_AI_HOOK_SETTER(42)
RY_AI_HOOK_SETTER(43)
RY_AI_HOOK_SETTER(44)
RY_AI_HOOK_SETTER(45)
RY_AI_HOOK_SETTER(46)
#undef RY_AI_HOOK_SETTER
// One value into two adjacent slots (the game then overwrites the second).
void AIHooks_SetSlots4And5(AIHookFn fn);
void AIHooks_SetSlots6And7(AIHookFn fn);

// ---- script tables -------------------------------------------------------

using AIScriptHandler = int32_t (*)(void* context);

// An entry of a script command table; a null name ends the table.
struct AIScriptCommand {
    const char* name;
    AIScriptHandler handler;
    uint8_t byte;
    uint8_t tableIndex;   // the table's registry index (action tables)
    uint16_t entryIndex;  // its position in the table (action tables)
};

constexpr int32_t kAIScriptTables = 3;
struct AIScriptRegistry {
    int32_t count;
    AIScriptCommand* tables[kAIScriptTables];
};
extern AIScriptRegistry gAIActionTables;
extern AIScriptRegistry gAIConditionTables;
// The framework's built-in tables, always at index 0 of their registry.
extern AIScriptCommand* gAIDefaultActionTable;
extern AIScriptCommand* gAIDefaultConditionTable;

void AIScript_RegisterActionTable(AIScriptCommand* table);
void AIScript_RegisterConditionTable(AIScriptCommand* table);
inline void AIScript_AddActionTable(AIScriptCommand* table) { AIScript_RegisterActionTable(table); }
inline void AISystem_AddActionTable(AIScriptCommand* table) { AIScript_RegisterActionTable(table); }
inline void AISystem_AddConditionTable(AIScriptCommand* table) { AIScript_RegisterConditionTable(table); }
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
