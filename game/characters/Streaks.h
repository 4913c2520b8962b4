#pragma once

// Streaks: ribbon trails behind moving parts of characters. Each frame a
// caller hands in the two edge points of its ribbon; the gaps between points
// are filled with curve samples, points age out and every trail is drawn as
// one textured strip whose alpha fades in its points' last half second. One
// game-wide pool of 32 trails and 128 points, taken once at start-up.

#include <cstdint>

struct RYMTL;

constexpr int32_t kStreakTrails = 32;
constexpr int32_t kStreakPoints = 128;
constexpr int32_t kStreakMaxSamples = 7;
constexpr int32_t kStreakMaxVertices = 256;

struct StreakPoint {
    StreakPoint* next;     // older
    StreakPoint* previous; // newer
    float edgeA[3];
    float edgeB[3];
    float tangentA[3];
    float tangentB[3];
    // The curve points between this point and its newer neighbour.
    float samplesA[kStreakMaxSamples][3];
    float samplesB[kStreakMaxSamples][3];
    int32_t segments; // 1..8; samples = segments - 1
    float life;
};

struct StreakTrail {
    StreakTrail* next;
    StreakTrail* previous;
    StreakPoint* points; // newest; null when none
    uint16_t index;
    uint8_t material; // 0 the first material, else the second
    uint32_t touched; // 1 when a point came since the last ageing pass
    StreakTrail** handle;
    uint32_t colour; // 0xAABBGGRR
    uint32_t key;
};

struct StreakSystem {
    StreakPoint* points = nullptr;
    StreakTrail* trails = nullptr;
    RYMTL* materials[2] = {};
    StreakTrail* active = nullptr;
    StreakTrail* freeTrails = nullptr;
    StreakPoint* freePoints = nullptr;
};
extern StreakSystem gStreaks;

// Takes the two pools from the region (cursor aligned to 4, or
// the records' own alignment when larger) and, with a
// texture name, makes the two materials; false (nothing taken) when the pools
// do not fit. The pools are left reset.
bool Streaks_Init(uint8_t** cursor, uint8_t* end, const char* textureName);
// The start-up step: the permanent buffer and "stuff\streak.pnt".
void Streaks_Init();
void Streaks_Reset();
// Edges: A then B, three floats each. A full pool adds nothing; with no free
// point the trail's newest point is overwritten.
void Streak_AddPoint(const float* edges, float life, uint32_t colour, StreakTrail** handle, uint8_t material,
                     uint32_t key);
void Streaks_Age(float frameTime);
// The world update's form, on the game frame time.
void Streaks_AgeFrame();
void Streaks_Draw();

// Cubic curve from p1 to p2 with control points p + tangent (each tangent
// negated first when its flag is set).
void Bezier_Evaluate(float* out, const float* p1, const float* p2, const float* tangent1, const float* tangent2,
                     int32_t negate1, int32_t negate2, float t);
