#pragma once

// Where the players start a test play, the pull onto a start point while
// building, and the race gates of the obstacle groups.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
struct BuilderObstacleGroup;
class GizmoBase;
class BuilderEditor;

// The start points handed to the level change that starts a test play.
struct BuilderStartPoints {
    float position[2][3] = {};
    uint16_t yaw[2] = {};
};
extern BuilderStartPoints gBuilderStartPoints;

constexpr uint32_t kRaceGateRunning = 1u << 26;
constexpr uint32_t kRaceGateFinished = 1u << 31;

// 1 when start points were chosen among the level's start pieces, 0 when it has none.
int32_t Builder_ChooseStartPoints(BuilderEditor* builder, WorldInfo* world);
// One frame of a race; the world update calls it for every group with gates.
void Builder_UpdateGates(BuilderEditor* builder, BuilderObstacleGroup* group, WorldInfo* world, float frameTime);
// 1 when player 1 or 2 walked through the gate this frame.
int32_t Builder_GatePassed(BuilderEditor* builder, GizmoBase* gate);
// 1 when the character was just pulled onto a start point (given in out).
int32_t Builder_StartPointSnap(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character,
                               GizmoBase** out);
// A new level's player 1 and 2 starts and its exit, on the grid near its front.
void Builder_CreateDefaultObjects(BuilderEditor* builder, WorldInfo* world);
// Keeps the character inside the walls and in front of the terrain's front edge.
void Builder_ClampToWalls(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);

// The start points' markers while editing: each visible start-point piece,
// 0.4 above it, kind 0 for a player-1 start and 1 otherwise (none while the
// tutorial holds the start points back). Answers the count.
constexpr int32_t kBuilderStartMarkers = 32;
struct BuilderStartMarker {
    float position[3];
    int32_t kind;
};
int32_t Builder_StartPointMarkers(BuilderEditor* builder, WorldInfo* world, BuilderStartMarker* out, int32_t capacity);
// The markers' particle types by kind (game data).
constexpr const char* kBuilderStartParticles[2] = {"builder_start1", "builder_start2"};
// Emits the markers' particles for this frame.
void Builder_DrawStartPoints(BuilderEditor* builder, WorldInfo* world);

// A light beam between two points (colour 0xAARRGGBB) drawn with the light
// beam gizmos' quad and beam material, width x 0.1 wide; nothing in a level
// without light beams.
void Builder_DrawBeam(WorldInfo* world, const float* a, const float* b, uint32_t colour, float width);
