#pragma once

// The highlight over a gizmo the player is pointed at (the guide's target).

class GizmoBase;

struct GizmoHighlightServices {
    // The highlight model at a gizmo's matrix.
    void (*drawModel)(const float* matrix) = nullptr;
};
extern GizmoHighlightServices gGizmoHighlight;

// Draws the highlight at the gizmo's matrix; nothing for a null or hidden gizmo.
void Gizmo_DrawHighlight(GizmoBase* gizmo);
