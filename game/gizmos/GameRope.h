#pragma once

// The rope renderers: a rope is drawn as one textured strip through its
// points, turned towards the camera, the texture running along the rope.

#include <cstdint>

struct RYMTL;
struct GrappleRopeType;

constexpr int32_t kGameRopeMaxPoints = 32; // the start included
// A row's width of 1 is this many world units across.
constexpr float kGameRopeWidthUnit = 0.1f;

// A point of a rope as ropes keep them.
struct GameRopePoint {
    float position[3] = {};
    float extra[3] = {};
    uint32_t colour = 0xFFFFFFFF; // 0xAABBGGRR
    uint32_t words[2] = {};
};

// How a rope looks: its type row's values and the rope's own.
struct GameRopeLook {
    RYMTL* material = nullptr; // null: the engine's default material
    float width = 0.5f;        // 0.5 when not above 0
    float scaleA = 12.5f;      // texture repeats per unit along a rope
    float scaleB = 12.5f;      // the same along a whip
    float ropeLength = 0.0f;
    float covered = 0.0f;      // the distance from the start to the last point
    uint8_t brightness = 255;  // scales the points' colours
    float fifth = 0.0f;        // how much a whip narrows towards its end
};

// Whether GameRope_DrawRow draws its rope as a whip.
extern bool gGameRopeWhip;

// Draws the strip from start through count points (at most 31 of them are
// used); whip picks the second scale and the narrowing end. The number of
// points drawn with the start; 0 (nothing drawn) without a start or a point.
int32_t GameRope_DrawPoints(const float* start, const GameRopePoint* points, int32_t count, int32_t whip,
                            const GameRopeLook& look);
// A straight rope between two points: width in row units, the texture (null: the
// engine's default material), the time it has been out and three shape values
// (drawn straight). The points drawn, 0 without both ends.
int32_t Rope_Draw(const float* from, const float* to, float width, RYMTL* texture, float time, float shapeA,
                  float shapeB, float shapeC);
// The same with the look of a rope-type row; gGameRopeWhip says whether it is a whip.
int32_t GameRope_DrawRow(const float* start, const GameRopePoint* points, int32_t count, int32_t,
                         const GrappleRopeType* row, float ropeLength, float covered, uint8_t brightness);
