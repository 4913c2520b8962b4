/*
 * Keeps the global tables through which a game plugs into the AI library: callback slots, script
 * action and condition tables, and navigation link flags. The script registries and the choice
 * list store pointers, so registered script tables must outlive their registration. Each registry
 * has a fixed size and silently ignores what doesn't fit.
 */
#include "gameapi/ai/AIRegistration.h"

#include "ry2api/rycore/rystring.h"

#include <cstring>

AIHookTable gAIHooks = {};
int32_t gAIMode = 0;
AIScriptRegistry gAIActionTables = {};
AIConditionRegistry gAIConditionTables = {};
AILinkFlagRegistry gAILinkFlags = {};
AILinkFlagChoice gAILinkFlagChoices[kAILinkChoices + 1] = {};

namespace {

void Number(AIScriptCommand* table, int32_t index)
{
    // Numbering writes into the caller's table, which therefore has to be writable and end with a
    // null name; without that entry the loop runs past its end.
    for (uint16_t i = 0; table && table[i].name; ++i) {
        table[i].tableIndex = static_cast<uint8_t>(index);
        table[i].entryIndex = i;
    }
}

template <class Registry, class Table>
void Register(Registry& r, Table defaults, Table table, void (*number)(Table, int32_t))
{
    if (!table) return;
    // The first custom table pulls the default in ahead of it: registering A on an empty registry
    // gives default at 0, A at 1 and a count of 2. Registering the default itself skips this, so
    // it isn't entered twice.
    if (r.count == 0 && table != defaults && defaults) {
        r.tables[0] = defaults;
        if (number) number(defaults, 0);
        r.count = 1;
    }
    // Leaving before the numbering means a refused table keeps its old indices.
    if (r.count >= kAIScriptTables) return;
    r.tables[r.count] = table;
    if (number) number(table, r.count);
    ++r.count;
}

} // namespace

void AIHooks_SetOptionFlag(int32_t flag)
{
    gAIHooks.optionFlag = flag;
}

void AIHooks_SetMode(int32_t value)
{
    // An out-of-range value leaves the current mode in place.
    if (value >= 0 && value < 3) gAIMode = value;
}

#define RY_AI_HOOK_SETTER(n)                                                                                           \
    void AIHooks_SetSlot##n(AIHookFn fn) { gAIHooks.slots[n] = fn; }
// The header declares the setters from this same slot list, so declarations and definitions stay
// in step.
RY_AI_HOOK_SLOTS(RY_AI_HOOK_SETTER)
#undef RY_AI_HOOK_SETTER

void AIHooks_SetSlots4And5(AIHookFn fn)
{
    gAIHooks.slots[4] = gAIHooks.slots[5] = fn;
}

void AIHooks_SetSlots6And7(AIHookFn fn)
{
    gAIHooks.slots[6] = gAIHooks.slots[7] = fn;
}

void AIScript_RegisterActionTable(AIScriptCommand* table)
{
    Register<AIScriptRegistry, AIScriptCommand*>(gAIActionTables, gAIDefaultActionTable, table, Number);
}

void AIScript_RegisterConditionTable(const AIConditionEntry* table)
{
    // Condition entries are const, so no numbering function is passed.
    Register<AIConditionRegistry, const AIConditionEntry*>(gAIConditionTables, gAIDefaultConditionTable, table,
                                                           nullptr);
}

void AIScript_ResetTables()
{
    gAIActionTables = AIScriptRegistry{};
    gAIConditionTables = AIConditionRegistry{};
}



void AINavLinkFlags_Reset()
{
    gAILinkFlags.count = 0;
    std::memset(gAILinkFlags.records, 0, sizeof gAILinkFlags.records);
    // Clearing the first entry is enough, since the list ends at its first null name and each
    // registration writes a new end after itself.
    gAILinkFlagChoices[0] = AILinkFlagChoice{};
}

void AINavLinkFlags_Register(const char* name, const char* shortName, uint32_t value)
{
    if (!name || std::strlen(name) >= static_cast<size_t>(kAILinkFlagName) || value == 0 ||
        gAILinkFlags.count >= kAILinkFlags)
        return;
    AILinkFlag& r = gAILinkFlags.records[gAILinkFlags.count++];
    // A long short name is cut to its field, unlike a long name, which is refused above.
    RyStrCpy(r.name, name);
    RyStrCpy(r.shortName, shortName ? shortName : "");
    r.value = value;
    for (int32_t i = 0; i < kAILinkChoices; ++i) {
        // The registry holds 32 flags but the list only 31 choices, as its last entry must stay
        // empty. A 32nd flag can still be found by short name.
        if (gAILinkFlagChoices[i].name) continue;
        // The choice points at the name inside the record, not at the caller's string. For the
        // sign, 0x80000000 is negative as an int32_t and gives -1, while 0x40000000 gives 0.
        gAILinkFlagChoices[i] = {r.name, static_cast<int32_t>(value), static_cast<int32_t>(value) < 0 ? -1 : 0};
        gAILinkFlagChoices[i + 1] = AILinkFlagChoice{};
        break;
    }
}

void AINavLinkFlags_RegisterBuiltIn()
{
    AINavLinkFlags_Register("Permanent Block", "PermBlock", 0x40000000u);
    AINavLinkFlags_Register("Temporary Block", "Block", 0x80000000u);
    AINavLinkFlags_Register("Link Obstacle", "Obstacle", 0x20000000u);
}

uint32_t AINavLinkFlags_Find(const char* shortName)
{
    if (!shortName) return 0;
    // If short names repeat, the earliest registration wins.
    for (int32_t i = 0; i < gAILinkFlags.count && i < kAILinkFlags; ++i)
        if (RyStrICmp(gAILinkFlags.records[i].shortName, shortName) == 0) return gAILinkFlags.records[i].value;
    return 0;
}
