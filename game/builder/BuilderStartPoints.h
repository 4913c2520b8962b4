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
