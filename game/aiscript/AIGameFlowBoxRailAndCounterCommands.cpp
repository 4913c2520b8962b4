// Flow-box commands that put a player on a rail special and place the
// level's super counter of a character type at a gizmo.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoTeleport.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SuperCounter.h"
#include "game/actions/RailSystem.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

// A player given by "playerid" rides the rail of the named special, or gets
// off without a valid one.
void FlowAct_SetRailSpecial(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    const char* id = AIGame_FlowKeyValue(words, count, "playerid");
    if (!id || !gCurrentWorld)
        return;
    const int32_t player = AIGame_ToInt(RyStrToFloat(id));
    RyHSpecial special{};
    RySpecialClear(&special);
    char name[64];
    if (AIGame_FlowCopyName(AIGame_FlowKeyValue(words, count, "special"), name) && gCurrentWorld->levelScene)
        RySpecialFind(gCurrentWorld->levelScene, &special, name);
    const bool valid = RySpecialIsValid(&special) != 0;
    if (valid)
        RySpecialSetAnimSpeed(&special, 1.0f); // the rail runs at its own pace
    RailSystem_Attach(gCurrentWorld, player, valid ? &special : nullptr);
    RailSystem_SetJump(gCurrentWorld, player, AIGame_FlowHasWord(words, count, "jump") ? 1 : 0);
}

// The counter stands at the named obstacle, or at a teleport's outer
// ("teleport0") or inner ("teleport1") point.
void FlowAct_SetSuperCounter(RY_FLOWACT_ARGS)
{
    (void)box;
    char name[64];
    const int32_t type = AIGame_FlowCopyName(AIGame_FlowKeyValue(words, count, "char_name"), name)
                             ? CharList_FindByName(name)
                             : -1;
    float position[3];
    bool placed = false;
    if (AIGame_FlowCopyName(AIGame_FlowKeyValue(words, count, "obstacle"), name) && GizmoObstacle_TypeId >= 0)
        if (GizmoBase* g = AIGame_FlowNamedGizmo(flow, GizmoObstacle_TypeId, name))
            placed = g->GetPosition(position);
    for (int32_t pad = 0; pad < 2 && !placed; ++pad) {
        if (!AIGame_FlowCopyName(AIGame_FlowKeyValue(words, count, pad ? "teleport1" : "teleport0"), name) ||
            gGizmoTeleportType < 0)
            continue;
        if (auto* t = dynamic_cast<GizmoTeleport*>(AIGame_FlowNamedGizmo(flow, gGizmoTeleportType, name))) {
            std::memcpy(position, pad ? t->innerPoint : t->outerPoint, sizeof position);
            placed = true;
        }
    }
    if (type >= 0 && placed)
        SuperCounter_Place(type, position, gCurrentWorld);
}
