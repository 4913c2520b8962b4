#include "game/gizmos/GizmoHighlight.h"

#include "game/gizmos/GizmoBase.h"

GizmoHighlightServices gGizmoHighlight;

void Gizmo_DrawHighlight(GizmoBase* gizmo)
{
    if (!gizmo || !(gizmo->flags & kGizmoVisible) || !gGizmoHighlight.drawModel)
        return;
    float matrix[16];
    gizmo->GetMatrix(matrix);
    gGizmoHighlight.drawModel(matrix);
}
