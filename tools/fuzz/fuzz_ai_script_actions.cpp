// AI script action text: "ACTIONS" blocks of states, action macros copied in
// with "DoMacro", continued lines and platform sections over arbitrary text,
// every record freed afterwards.
#include "gameapi/ai/AIScriptActions.h"

#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Parses the input into gScript through the STATE, ACTIONS and ACTIONMACRO handlers, then walks
// the states and actions that came out. gState links one command to the next: State sets it to the
// state just added, and Actions passes that state's list to the reader through
// gAIScriptCurrentActions. An ACTIONS block therefore belongs to the latest STATE before it.
AIScript gScript;
AIScriptState* gState = nullptr;

// Registration takes no count, so the row with a null name has to stay last.
AIScriptCommand gActions[] = {{"Walk", nullptr, 0, 0, 0},
                              {"Say", nullptr, 0, 0, 0},
                              {"SetReturnToState", nullptr, 0, 0, 0},
                              {nullptr, nullptr, 0, 0, 0}};

void State(RyParser* p)
{
    // Zeroed so that a STATE with no word after it adds a state with an empty name.
    char name[64] = {};
    if (RyParNextWord(p))
        RyParWordText(p, name, sizeof name);
    gState = AIScript_AddState(&gScript, name);
}

void Actions(RyParser* p)
{
    // A block that comes before any STATE has no list to fill, so the reader runs with null.
    gAIScriptCurrentActions = gState ? &gState->actions : nullptr;
    AIScript_ReadActionsBlock(p);
    gAIScriptCurrentActions = nullptr;
}

void Macro(RyParser* p)
{
    AIScript_ReadActionMacro(p);
}

const RyParCommand kScript[] = {
    {"STATE", State},
    {"ACTIONS", Actions},
    {"ACTIONMACRO", Macro},
    {nullptr, nullptr},
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    AIScript_ResetTables();
    AIScript_RegisterActionTable(gActions);
    AIScript_ResetParser();
    gScript = AIScript{};
    // Globals outlive a run; a stale pointer here would send a leading ACTIONS block to a state of
    // the previous input.
    gState = nullptr;
    gAIScriptParser.script = &gScript;
    gAIScriptParser.highDetail = size & 1;

    std::vector<uint8_t> text(data, data + size);
    if (RyParser* p = RyParOpenMem("fuzz", text.data(), static_cast<uint32_t>(text.size()))) {
        RyParRunCommands(p, kScript);
        RyParCloseFile(p);
    }

    // Run the built-in action over every action that names it.
    AIScriptInstance instance{};
    instance.script = &gScript;
    for (AIScriptState* s = AIScript_Body(&gScript)->states.first; s; s = s->next) {
        instance.state = s;
        for (AIScriptAction* a = s->actions.first; a; a = a->next)
            AIAction_SetReturnToState(nullptr, &instance, nullptr, a->params, a->paramCount, 1);
    }
    AIScript_FreeActions(&gScript);
    AIScript_ResetParser();
    AIScript_ResetTables();
    return 0;
}
