// Flow-box commands on the level's scene specials: the special named by a
// command's words, shown or hidden and moved to another special's place.

#include "game/aiscript/AIGameFlowBoxActions.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/locomote/GizmoLocomote.h"
#include "game/specials/KuboSpecial.h"

#include <cstring>

namespace {

KuboSpecial* LevelSpecial(const char* value)
{
    char name[64];
    if (!AIGame_FlowCopyName(value, name))
        return nullptr;
    WorldInfo* level = GizmoWorld_CurrentLevel();
    return level ? GizmoWorld_FindLevelSpecial(level, name) : nullptr;
}

} // namespace

KuboSpecial* AIGame_FlowSpecialByWords(GIZFLOW* flow, char** words, int32_t count, bool* on)
{
    (void)flow;
    if (on)
        *on = AIGame_FindKeyValue(words, count, "FALSE") == nullptr;
    return LevelSpecial(AIGame_FindKeyValue(words, count, "name="));
}

void FlowAct_SetVisibility(RY_FLOWACT_ARGS)
{
    (void)box;
    bool on = true;
    KuboSpecial* special = AIGame_FlowSpecialByWords(flow, words, count, &on);
    if (!special)
        return;
    // The level's side first: a hidden piece of a construction lets go of its joins.
    GizmoLocomote_ReleaseObject(special, on ? 1 : 0, GizmoWorld_CurrentLevel());
    special->SetVisible(on ? 1 : 0);
    KuboSpecial* from = LevelSpecial(AIGame_FindKeyValue(words, count, "pos_from_special="));
    if (from && from != special)
        special->SetPosition(from->GetMatrix() + 12);
}
