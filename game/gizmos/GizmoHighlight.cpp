#include "game/gizmos/GizmoHighlight.h"

#include "game/gizmos/GizmoBase.h"
#include "game/app/GameDrawing.h"

// The game's target markers, upright at the gizmo's place.
GizmoHighlightServices gGizmoHighlight{
    [](const float* matrix) { TargetMarkers_Draw(nullptr, matrix + 12, 0, 0, 1.0f, 1.0f, -1, -1); }};

void Gizmo_DrawHighlight(GizmoBase* gizmo)
{
    if (!gizmo || !(gizmo->flags & kGizmoVisible) || !gGizmoHighlight.drawModel)
        return;
    float matrix[16];
    gizmo->GetMatrix(matrix);
    gGizmoHighlight.drawModel(matrix);
}
