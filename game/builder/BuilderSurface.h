#pragma once

// The surface layer that floods a builder level (0 none, 1 fall-kill,
// 2 water, 3 mud, 4 lava): its requested kind and target height, the height
// and kind shown now, and the questions characters ask of it.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
class BuilderEditor;

struct BuilderSurfaceState {
    int32_t requestedKind = -1;
    float targetHeight = 0.0f;
    float currentHeight = 0.0f;
    int32_t shownKind = -1;
    int32_t previousKind = -1;
    float previousTarget = 0.0f;
    int32_t defaultKind = -1;
    int32_t changed = 0;
};
extern BuilderSurfaceState gBuilderSurface;

// The terrain's lowest ground less 0.1 (0 without terrain or raised ground).
float Builder_SurfaceFloor(WorldInfo* world);
void Builder_ResetSurface(BuilderEditor* builder, WorldInfo* world);
// The frame start: this frame's request starts from the floor and the default kind.
void Builder_SurfaceFrameStart(WorldInfo* world);
// A surface piece's request: it raises the target only above the current one.
void Builder_RequestSurface(int32_t kind, float height);
// The surface pieces' request pass: every placed surface obstacle (kind 9)
// raises the height above its own and sets the kind (its fill kind + 1).
void Builder_SurfaceRequests(WorldInfo* world, int32_t* kind, float* height);
// The obstacles' view of the fill layers: this pass's request, the floor and whether the level is played.
bool Builder_SurfaceFillTarget(WorldInfo* world, struct ObstacleBuilderFill* out);
void Builder_UpdateSurface(BuilderEditor* builder, WorldInfo* world, float frameTime);
// 1 when a character (its height) is under a water surface, or sunk in a deadly one.
int32_t Builder_UnderWater(WorldInfo* world, float height, bool canDrown);
int32_t Builder_InDeadlySurface(WorldInfo* world, float lowerHeight, bool canDrown);
// 0 when a deadly surface lies more than 0.11 above the point.
int32_t Builder_PointAboveSurface(const float* point);
// Nonzero when the builder takes charge of a character caught in a deadly
// terrain (only on builder levels).
int32_t Builder_ClaimsCharacter(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);
