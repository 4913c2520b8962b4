#include "game/gizmos/GizmoHints.h"

#include "platform/foundation/system/Pending.h"

GizmoHintManager* GizmoHintManager_Create(LevelContainer*)
{
    PENDING("GizmoHintManager_Create");
    return nullptr;
}

BaseThing* GizmoHintManager_AsThing(GizmoHintManager*)
{
    PENDING("GizmoHintManager_AsThing");
    return nullptr;
}
