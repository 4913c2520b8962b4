#pragma once

// What a placed piece occupies: its stud rectangle and band of levels, hung
// on the gizmo, and the blocking query the character code probes.

#include <cstdint>

struct WorldInfo;
class GizmoBase;
class BuilderEditor;

struct BuilderPlacement {
    int16_t studX, level, studZ;
    int16_t minX, maxX;
    int16_t bottom, top;
    int16_t minZ, maxZ;
    int16_t plateX, plateZ;
    int16_t spare;
    uint32_t carriedHead; // carried and support lists
    uint32_t supportHead;
};

// Block answers.
constexpr int32_t kBuilderNoBlock = 0;
constexpr int32_t kBuilderBlocked = 2;
constexpr int32_t kBuilderJumpBlock = 3;
constexpr int32_t kBuilderNoCell = 4;

// Recomputes the gizmo's record (created and listed on first placement).
void Builder_UpdatePlacement(BuilderEditor* builder, GizmoBase* gizmo, WorldInfo* world);
// Empties the record's extents before its piece is lifted or removed; with
// restoreTerrain an embedded piece hands its embedding back to the terrain.
void Builder_ClearPlacement(BuilderEditor* builder, GizmoBase* gizmo, WorldInfo* world, int32_t restoreTerrain);
// Sets the terrain under the gizmo's footprint to its base height plus change.
void Builder_SetFootprintHeight(BuilderEditor* builder, GizmoBase* gizmo, WorldInfo* world, int32_t change);
// The road tutorial's check word of a base-plate cell (-1 for other cells):
// the four cells its plates must be laid on.
int32_t Builder_RoadCheckOfCell(int32_t plateX, int32_t plateZ);
// Frees the gizmo's record (the gizmo's end).
void Builder_ReleasePlacement(GizmoBase* gizmo);
// 1 when the footprint of the gizmo's piece at a position and yaw lies
// within the level's walls and the terrain's front edge (always without a
// terrain; never without a piece).
int32_t Builder_IsInsideTerrain(BuilderEditor* builder, GizmoBase* gizmo, const float* position, uint16_t yaw);
int32_t Builder_BlockAtCell(int32_t studX, int32_t studZ, float height);
int32_t Builder_BlockAtPoint(float x, float z, float height);
