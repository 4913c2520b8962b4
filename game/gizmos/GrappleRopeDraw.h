#pragma once

// The grapple points' rope drawing on the game's rope renderer: a rope that
// characters hold and a rope hanging free, each with its faint shadow on the
// ground under its last point.

#include <cstdint>

class GizmoGrapple;

constexpr float kRopeShadowOpacity = 0.333f;

// A held rope from start through the points (the hands, then the slack) in
// the row of the rope type; a rope of a grapple point that is no whip hook
// also casts its shadow.
void GrappleRope_DrawHeld(GizmoGrapple* grapple, const float* start, const float (*points)[3], int32_t count,
                          int32_t ropeType);
// A rope nobody holds: from the hook through the grapple's six rope nodes;
// its shadow while the grapple point is active.
void GrappleRope_DrawHanging(GizmoGrapple* grapple, int32_t ropeType, bool whip);
