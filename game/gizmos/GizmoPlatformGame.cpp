#include "game/gizmos/GizmoPlatformGame.h"

#include "game/gizmos/GizmoPlatform.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialHookup.h"
#include "game/gizmos/GizmoLift.h"
#include "game/sound/GameSfx.h"
#include "game/levels/LevelSets.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryscenelitdraw.h"

bool GizmoPlatform_FindPiece(WorldInfo* level, RyHSpecial* handle, const char* modelName)
{
    return level && Level_FindNamedPosition(level->setList, level, handle, modelName, 1) != 0;
}

KuboSpecial* GizmoPlatform_CloneTop(WorldInfo* level, const RyHSpecial* topModel)
{
    return Specials_InstanceOfModel(level, topModel);
}

void GizmoPlatform_ReleaseTop(KuboSpecial* s)
{
    if (s)
        s->ReleaseInstance();
}

void GizmoPlatform_SetTopVisible(KuboSpecial* s, int32_t on)
{
    if (s)
        s->SetVisible(on);
}

void GizmoPlatform_SetTopMatrix(KuboSpecial* s, const float* m, bool stored)
{
    if (!s || !m)
        return;
    Specials_MoveCarrier(s, m);
    if (stored)
        for (int i = 0; i < 16; ++i)
            s->startMatrix[i] = m[i];
}

void GizmoPlatform_SetTopSaveMatrix(KuboSpecial* s)
{
    if (s)
        s->flags |= kSpecialSaveMatrix;
}

void GizmoPlatform_ClearTopFlag19(KuboSpecial* top)
{
    if (top && top->object)
        top->object->SetStateBit(kSceneObjectKept, false);
}
