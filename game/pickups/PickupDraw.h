#pragma once

// Drawing of pickups: the drawn bits the collection relies on, the
// distances of a pickup and the draw of one pickup.

#include <cstdint>

struct WorldInfo;
class GizmoPickup;
class GizmoPickupManager;

// Clears the drawn bit of every placed pickup; once a frame before drawing.
void Pickups_ClearDrawnBits(GizmoPickupManager* manager);
// The full and the shadow distance of a pickup.
void Pickups_DrawDistances(const GizmoPickupManager* manager, const WorldInfo* level, const GizmoPickup* pickup,
                           float* full, float* shadow);
// Draws one pickup (at a position with angles X, Y, Z in builder mode, when
// given); true when its model was drawn.
bool Pickups_DrawOne(GizmoPickupManager* manager, WorldInfo* level, GizmoPickup* pickup, const float* at,
                     const uint16_t* angles);
