// Script actions that switch and show gizmos, by name or the caller's own.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "ry2api/rycore/rystring.h"

namespace {

// "name=" (any type) or "my_gizmo"; *on is false with a whole "FALSE".
GizmoHandle NamedOrMine(AICreature* creature, char** words, int32_t count, bool* on)
{
    GizmoHandle g = nullptr;
    *on = true;
    for (int32_t i = 0; i < count; ++i) {
        const char* w = words[i];
        if (!w)
            continue;
        if (RyStrICmp(w, "FALSE") == 0) {
            *on = false;
        } else if (RyStrICmp(w, "my_gizmo") == 0) {
            if (CharacterInstance* c = AIGame_CreatureCharacter(creature))
                g = c->myGizmo;
        } else if (const char* at = RyStrIStr(w, "name=")) {
            g = GizmoSys_FindGizmo(GizmoWorld_GizmoSys(gCurrentWorld), -1, at + 5);
        }
    }
    return g;
}

} // namespace

int32_t AIAct_GizmoActivate(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    bool on = true;
    if (first)
        if (GizmoHandle g = NamedOrMine(creature, words, count, &on))
            Gizmo_SetActive(gCurrentWorld, g, on ? 1 : 0);
    return 1;
}

int32_t AIAct_GizmoSetVisibility(RY_AIACT_ARGS)
{
    (void)system;
    (void)instance;
    bool on = true;
    if (first)
        if (GizmoHandle g = NamedOrMine(creature, words, count, &on))
            Gizmo_SetVisible(gCurrentWorld, g, on ? 1 : 0);
    return 1;
}
