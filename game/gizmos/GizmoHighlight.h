#pragma once

// The highlight over a gizmo the player is pointed at (the guide's target).

class GizmoBase;

// Draws the game's target markers, upright at the gizmo's place; nothing for a null or hidden gizmo.
void Gizmo_DrawHighlight(GizmoBase* gizmo);
