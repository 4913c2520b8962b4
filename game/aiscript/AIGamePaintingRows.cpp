// The script row and the flow command that make a painting fire a bolt out
// of its picture at a character, a player or a gizmo.

#include "game/actions/BoltTypes.h"
#include "game/actions/Bolts.h"
#include "game/characters/BoltFiring.h"
#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoPainting.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kSourceNameMax = 128;

// The value after a key and one more character (the separator); null when the key is absent or empty.
const char* After(char** words, int32_t count, const char* key)
{
    const char* v = AIGame_FindKeyValue(words, count, key);
    return v && v[0] && v[1] ? v + 1 : nullptr;
}

GizmoPainting* PaintingNamed(const char* name)
{
    if (!name || gGizmoPaintingType < 0)
        return nullptr;
    return dynamic_cast<GizmoPainting*>(GizmoSys_FindManagedGizmo(GizmoWorld_GizmoSys(gCurrentWorld), gGizmoPaintingType, name));
}

CharacterInstance* Slot(int32_t slot) { return slot >= 0 && slot < kMaxPlayers ? PlayerSlots[slot] : nullptr; }

// The target point: a named character's centre, a player slot's character's centre, or a gizmo's position.
bool TargetPoint(AISystem* system, char** words, int32_t count, int32_t firstSlot, float* out)
{
    const CharacterInstance* c = nullptr;
    if (const char* n = After(words, count, "targetobject"))
        c = GameHook_Call(system, n);
    else if (const char* s = After(words, count, "targetplayer")) {
        const int32_t slot = std::atoi(s) - firstSlot;
        c = Slot(slot);
        if (!c && firstSlot == 1)
            c = Slot(0); // numbers outside 1-8 take the first player
    }
    if (c) {
        std::memcpy(out, c->centre, 3 * sizeof(float));
        return true;
    }
    if (const char* g = After(words, count, "targetgizmo")) {
        GizmoSys* sys = GizmoWorld_GizmoSys(gCurrentWorld);
        GizmoBase* gizmo = GizmoSys_FindManagedGizmo(sys, -1, g);
        if (!gizmo)
            gizmo = Gizmo_AsBase(GizmoSys_FindGizmo(sys, -1, g));
        if (gizmo) {
            std::memcpy(out, gizmo->position, 3 * sizeof(float));
            return true;
        }
    }
    return false;
}

} // namespace

int32_t AIAct_PaintingShootBolt(RY_AIACT_ARGS)
{
    (void)first;
    CharacterInstance* source = AIGame_CreatureCharacter(creature);
    if (const char* n = After(words, count, "sourceobject"))
        source = GameHook_Call(system, n);
    (void)instance;
    GizmoPainting* painting = PaintingNamed(After(words, count, "painting"));
    float target[3];
    if (!source || !painting || !TargetPoint(system, words, count, 0, target))
        return 1;
    const int32_t type = Character_GetBoltType(source);
    Painting_ShootBoltFrom(painting, source->position, target, type >= 0 ? type : 0);
    return 1;
}

void FlowAct_PaintingShootBolt(RY_FLOWACT_ARGS)
{
    (void)flow, (void)box;
    GizmoPainting* painting = PaintingNamed(After(words, count, "painting"));
    const char* typeName = After(words, count, "bolttype");
    const int32_t type = BoltType_FindByName(typeName ? typeName : "magic", gCurrentWorld);
    float target[3];
    if (!painting || type < 0 || !TargetPoint(nullptr, words, count, 1, target))
        return;
    char source[kSourceNameMax + 1] = {};
    if (const char* s = After(words, count, "sourceobject"))
        std::strncpy(source, s, kSourceNameMax);
    Painting_ShootBolt(painting, source[0] ? source : nullptr, target, type);
}
