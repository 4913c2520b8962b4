#pragma once

// The stud-requirement markers of the builder's default set and the
// footprint markers that show whether a piece fits where it would go.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct WorldInfo;
struct RyGScene;
class GizmoBase;
class BuilderEditor;

constexpr int32_t kBuilderStudMarkers = 6;
// The default set's "StudReqRed1".."6" and "StudReqGreen1".."6", and its two
// base-plate markers; empty handles where the set has none.
struct BuilderStudMarkers {
    RyHSpecial red[kBuilderStudMarkers] = {};
    RyHSpecial green[kBuilderStudMarkers] = {};
    RyHSpecial redBasePlate = {};
    RyHSpecial underBasePlate = {};
};
extern BuilderStudMarkers gBuilderStudMarkers;
// Looks the markers up in a scene (null clears them all).
void Builder_FindStudMarkers(RyGScene* scene);

// A footprint height of 2,000,000: the piece's resting height is used.
constexpr float kBuilderRestingHeight = 2000000.0f;
constexpr int32_t kBuilderFootprintCells = 256;
enum BuilderMarkerKind : uint8_t { kMarkerGreen3, kMarkerGreen4, kMarkerRed3, kMarkerRed4 };
struct BuilderFootprintMarker {
    BuilderMarkerKind kind;
    float position[3];
};
// The markers of a gizmo's footprint at a position and yaw (forced height, or
// kBuilderRestingHeight), at most capacity of them; an invalid footprint
// shows red only while the game clock blinks on. Answers the count.
int32_t Builder_FootprintMarkers(BuilderEditor* builder, GizmoBase* gizmo, const float* position, uint16_t yaw,
                                 float forcedHeight, float clock, BuilderFootprintMarker* out, int32_t capacity);
// Draws them with the stud markers, the renderer's switch byte cleared.
void Builder_DrawFootprint(BuilderEditor* builder, GizmoBase* gizmo, const float* position, uint16_t yaw,
                           float forcedHeight);
