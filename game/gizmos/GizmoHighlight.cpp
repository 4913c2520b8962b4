/*
 * Passes only the translation row of the gizmo's matrix to the markers, so its rotation is
 * ignored.
 */
#include "game/gizmos/GizmoHighlight.h"

#include "game/gizmos/GizmoBase.h"
#include "game/app/GameDrawing.h"

void Gizmo_DrawHighlight(GizmoBase* gizmo)
{
    if (!gizmo || !(gizmo->flags & kGizmoVisible))
        return;
    float matrix[16];
    gizmo->GetMatrix(matrix);
    TargetMarkers_Draw(nullptr, matrix + 12, 0, 0, 1.0f, 1.0f, -1, -1);
}
