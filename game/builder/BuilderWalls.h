#pragma once

// The level builder's three boundary walls (low x, high x, far z), each
// dragging a row of 18 segments, pushed and pulled by players through the
// BuilderPushWall action to resize the build area.

#include <cstdint>

struct CharacterInstance;
struct WorldInfo;
class KuboSpecial;

// A wall or segment: its position and the special that shows it (may be null).
struct BuilderWallPiece {
    float position[3] = {};
    KuboSpecial* special = nullptr;
    uint8_t visible = 1;
};

// The build area record: low x, high x, far z, the changed bit (0x10000), the centre.
struct BuildAreaRecord {
    float lowX = 0.0f;
    float highX = 0.0f;
    float farZ = 0.0f;
    uint32_t flags = 0;
    float centreX = 0.0f;
    float centreZ = 0.0f;
};

struct BuilderWallSet {
    BuilderWallPiece* walls[3] = {};       // 0 low x, 1 high x, 2 far z
    BuilderWallPiece* rows[4][18] = {};    // A with wall 0, B with wall 1, C with wall 2, D fixed
    BuildAreaRecord* area = nullptr;
};
extern BuilderWallSet gBuilderWalls;

// The builder unit and the smallest distance between opposite walls (32 cells).
constexpr float kBuilderUnit = 0.00762f;
constexpr float kBuilderWallGap = kBuilderUnit * 10.0f * 32.0f;

int32_t Builder_AnyPlayerPushingWall();
// The same test under the name the builder's Parts use.
inline int32_t BuilderWalls_IsBeingPushed() { return Builder_AnyPlayerPushingWall(); }
void BuilderWalls_UpdateSegments(BuilderWallSet* set);
void BuilderWall_Move(BuilderWallSet* set, const float* oldPosition, const float* newPosition, int32_t index,
                      int32_t updateGrid);
// The level's wall i (0 left, 1 right, 2 back) moved, by the name the builder uses.
inline void BuilderWalls_Move(WorldInfo*, const float* oldPosition, const float* newPosition, int32_t index,
                              int32_t updateGrid)
{
    BuilderWall_Move(&gBuilderWalls, oldPosition, newPosition, index, updateGrid);
}
// The BuilderPushWall start (wall yaw facing into the wall) and its frame.
void BuilderPushWall_Start(CharacterInstance* character, uint16_t wallYaw);
void BuilderPushWall_Step(CharacterInstance* character);
