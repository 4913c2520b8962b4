// The flow-box command on the level's real-time lights: switched on or off
// and given a colour, the level keeping each light's first state to restore.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelLights.h"
#include "game/levels/WorldLoad.h"
#include "gameapi/lights/RTLLights.h"
#include "ry2api/rycore/rystring.h"

void FlowAct_SetRTL(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    const char* id = AIGame_FlowKeyValue(words, count, "rtl_id");
    if (!id)
        return;
    const int32_t key = AIGame_ToInt(RyStrToFloat(id));
    RTLRecord* light = key >= 0 ? LevelLight_FindById(key) : nullptr;
    if (!light)
        return;
    LevelLight_SaveBackup(gActiveWorld, light, key);
    float colour[3] = {light->hiCol[0], light->hiCol[1], light->hiCol[2]};
    bool coloured = false;
    const char* keys[3] = {"r=", "g=", "b="};
    for (int32_t i = 0; i < 3; ++i)
        if (const char* v = AIGame_FindKeyValue(words, count, keys[i])) {
            colour[i] = RyStrToFloat(v);
            coloured = true;
        }
    if (coloured)
        LevelLight_SetColour(light, colour);
    LevelLight_SetOff(light, AIGame_FindKeyValue(words, count, "FALSE") ? 1 : 0);
}
