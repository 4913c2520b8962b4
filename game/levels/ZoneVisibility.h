#pragma once

// The level's zone visibility table: one byte per zone of the level scene,
// non-zero while the zone can be seen, rebuilt every frame from the render
// core's camera zone and the portals it sees from there.

#include <cstdint>

struct RyPortalSet;
struct WorldInfo;

// The current world's table (null: none) and its length.
extern uint8_t* ZoneVisibilityTable;
extern int32_t ZoneVisibilityCount;

// Takes the table from the level buffer for the level scene's zones; false
// (no table) when the scene has none or the buffer has no room.
bool ZoneVisibility_Prepare(WorldInfo* world, const RyPortalSet* portals);
// Fills the world's table from the portal set's camera zone and visible
// portals; zones out of range are ignored.
void ZoneVisibility_Update(WorldInfo* world, const RyPortalSet* portals);
// The same for the world's level scene.
bool ZoneVisibility_PrepareLevel(WorldInfo* world);
// The current world's step over its level scene's portals.
void ZoneVisibility_FrameStep();
bool ZoneVisibility_IsVisible(int32_t zone);
