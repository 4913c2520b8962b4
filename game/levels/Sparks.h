#pragma once

// Sparks off metal surfaces: at level load, the points beside the paths of
// moving objects of the spark kind where metal (surface type 5) lies; each
// frame, sparks at random sampled points, along moving objects in motion, and
// on players that come close, who also feel it in their pads.

#include <cstdint>

struct CharacterInstance;
struct WorldInfo;

constexpr int32_t kSparkRecords = 8;
constexpr int32_t kSparkPoints = 128;
constexpr int32_t kSparkSurface = 5;
constexpr int32_t kSparkCount = 53;
constexpr int32_t kBodySparkCount = 95;

struct SparkRecord {
    float* points = nullptr; // three floats each
    int32_t count = 0;
};
struct SparkTable {
    SparkRecord records[kSparkRecords];
    int32_t count = 0;
    int32_t points = 0;
};

void Sparks_Build(WorldInfo* world, uint8_t** cursor, uint8_t* end);
void Sparks_MovingObjects(WorldInfo* world);
void Sparks_Update(WorldInfo* world);

// One moving level object as the sparks see it.
struct SparkMover {
    int32_t kind = 0;
    bool hasController = false;
    bool moving = false;
    int32_t pathPoints = 0;
    float pathLength = 0.0f;
};

// The neighbours: the level's moving objects and their paths; empty entries
// answer as absent. The random draws are the engine's float generator's.
struct SparkServices {
    int32_t sparkKind = -1;
    int16_t climbAction = -1;
    int32_t sparkSlot = -1, bodySparkSlot = -1;
    int32_t (*moverCount)(WorldInfo* world) = nullptr;
    bool (*mover)(WorldInfo* world, int32_t index, SparkMover* out) = nullptr;
    // The point at a distance along the mover's path; false past its end.
    bool (*pathPoint)(WorldInfo* world, int32_t index, float distance, float out[3]) = nullptr;
};
extern SparkServices gSparkServices;
// Sparks of the particle type at each of the sixteen body locators the
// character's model has, once they are placed.
void Sparks_BodySparks(CharacterInstance* c, int32_t type, int32_t count);
