// Flow-box commands the AI system answers itself: the words go to its own
// action of the same name on the level's AI system, as a script line's first call.

#include "game/aiscript/AIGameHandlers.h"

#include "game/aiscript/AICharacterPass.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIRegistration.h"
#include "ry2api/rycore/rystring.h"

namespace {

// Nothing without a level AI system or while the AI action has no handler.
void Forward(const char* command, char** words, int32_t count)
{
    if (!gLevelAISystem)
        return;
    for (const AIScriptCommand* a = gAIBuiltInActions; a->name; ++a)
        if (RyStrICmp(a->name, command) == 0) {
            if (a->handler)
                a->handler(gLevelAISystem, nullptr, nullptr, words, count, 1);
            return;
        }
}

} // namespace

void FlowAct_EdgeGroupFlags(RY_FLOWACT_ARGS)
{
    (void)flow;
    (void)box;
    Forward("EdgeGroupFlags", words, count);
}

void FlowAct_SetZoneAbility(RY_FLOWACT_ARGS)
{
    (void)flow;
    (void)box;
    Forward("SetZoneAbility", words, count);
}

void FlowAct_SetGraphID(RY_FLOWACT_ARGS)
{
    (void)flow;
    (void)box;
    Forward("SetGraphID", words, count);
}

void FlowAct_NodeGroup(RY_FLOWACT_ARGS)
{
    (void)flow;
    (void)box;
    Forward("NodeGroup", words, count);
}
