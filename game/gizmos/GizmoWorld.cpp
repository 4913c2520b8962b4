/*
 * Gives the gizmo code null-tolerant access to the world record and its specials, so callers can
 * pass on a missing level or special without testing it. A getter then yields null, 0 or false,
 * and a setter or draw does nothing. The game-thread check stands apart and depends on which
 * thread calls it first.
 */
#include "game/gizmos/GizmoWorld.h"

#include "game/gizmos/GameAnimSet.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryscenelitdraw.h"

#include <cassert>
#include <thread>

int32_t gBuilderPaused = 0;

KuboSpecial* GizmoWorld_FindLevelSpecial(WorldInfo* level, const char* name)
{
    return level && name ? SpecialSystem_FindSpecial(level->specialSystem, name, 0) : nullptr;
}

void GizmoWorld_DrawSpecialLit(KuboSpecial* special, const float* matrix)
{
    if (special && special->object && matrix)
        SceneInstance_DrawLit(&special->object->drawn, matrix, 0, nullptr, nullptr);
}

void GizmoWorld_DrawSpecialFaded(KuboSpecial* special, const float* matrix, float alpha)
{
    if (special && special->object && matrix)
        PlaceableInstance_Draw(&special->object->drawn.special, matrix, alpha);
}

const float* GizmoWorld_SpecialMatrix(KuboSpecial* special) { return special ? special->GetMatrix() : nullptr; }

LevelContainer* GizmoWorld_Container(WorldInfo* level) { return level ? level->container : nullptr; }
GizmoSys* GizmoWorld_GizmoSys(WorldInfo* level) { return level ? level->gizmoSys : nullptr; }
uint8_t GizmoWorld_InstanceByte(WorldInfo* level) { return level ? level->instanceByte : 0; }
GIZFLOW* GizmoWorld_LevelFlow(WorldInfo* level) { return level ? level->flow : nullptr; }
void GizmoWorld_SetLevelFlow(WorldInfo* level, GIZFLOW* flow)
{
    if (level)
        level->flow = flow;
}
bool GizmoWorld_BuiltByBuilder(WorldInfo* level)
{
    return level && level->level && (level->level->flags2 & kLevel2BuiltByBuilder);
}
WorldInfo* GizmoWorld_CurrentLevel() { return gCurrentWorld; }

void Gizmo_AssertGameThread()
{
    // Initialised once, by whichever thread calls first, and each later call is compared with that
    // id. The first call must therefore come from the game thread, or the assert fires on the
    // right thread. With NDEBUG the assert vanishes and the cast to void keeps the variable used.
    static const std::thread::id gameThread = std::this_thread::get_id();
    assert(std::this_thread::get_id() == gameThread);
    (void)gameThread;
}
