#pragma once

// A pickup's display character: an animated character drawn in place of
// the kind's model while that model is not loaded. Whoever gives a pickup
// one makes it with new; the pickup code animates it, draws it, and
// releases and frees it.

#include <cstdint>

struct WorldInfo;
class GizmoPickup;

// 1 and the world position of the character's root when its model is
// loaded; else 0 and out untouched.
int32_t Pickups_DisplayCharacterPosition(const GizmoPickup* pickup, float* out);
// Releases and frees the pickup's display character, if it has one.
void Pickups_ReleaseDisplayCharacter(GizmoPickup* pickup);
// The idle animation of a drawn pickup's display character: advanced and
// evaluated; when the idle timer runs out, "Idle2" or "Idle" by the low bit
// of the engine's generator, and the timer starts again at 1 to 5 seconds.
void Pickups_AnimateDisplayCharacter(GizmoPickup* pickup, float frameTime);
// Draws the display character at the matrix in place of an unloaded model:
// without its own model a warning text shows at the pickup instead. True
// when drawn.
bool Pickups_DrawDisplayCharacter(GizmoPickup* pickup, const float* matrix);
