#pragma once

// Flocks: the per-level flock data of the data-only gizmo type "GizFlock",
// its section of the gizmo file, and the progress masks of the first 16
// placed flocks.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct FlockBoid {
    float position[3] = {};
    float direction[3] = {0.0f, 0.0f, 1.0f};
    float heading = 0.0f;
    float speed = 0.0f;
    float scratchDistance = 0.0f;
    float segmentFraction = 0.0f;
    uint8_t state = 0;
    uint8_t segment = 0;
    float wobbleA = 0.0f;
    float wobbleB = 0.0f;
    float flightTimer = 0.0f;
};

constexpr int32_t kFlockNameChars = 31;
constexpr int32_t kFlockVolumeNameChars = 33;

struct FlockVolume {
    float position[3] = {};
    float halfExtents[3] = {}; // box
    float radius = 0.0f;       // sphere
    uint8_t kind = 0;          // 0 sphere, 1 box
    uint8_t flags = 0;         // bit 0 second list, bit 1 starts triggered, bit 2 triggered
    char name[kFlockVolumeNameChars + 1] = {};
};

struct FlockRecord {
    char name[kFlockNameChars + 1] = {};
    RyHSpecial model = {};
    int16_t characterType = -1;
    float modelAnimSpeed = 0.0f;
    uint16_t boidCount = 0;
    FlockBoid* boids = nullptr;
    uint32_t flags = 0;
    float home[3] = {};
    float wobbleA[2] = {}; // enable, amplitude
    float wobbleB[2] = {};
    float flightTimes[4] = {};
    int16_t crowdLimit = 0;
    float rules[5] = {};
    float spawnInterval = 0.0f;
    float speed[5] = {};
    float spawnRadius = 0.0f;
    float spawnBox[3] = {};
    float homingWeight = 0.0f;
    void* spline = nullptr;
    int32_t splinePoints = 0;
    float splineSpeed = 0.0f;
    float splineTolerance = 0.0f;
    float fleeScale = 0.0f;
    float attractScale = 0.0f;
    FlockVolume* volumes = nullptr;
    uint16_t volumeCount = 0;
    uint8_t actionKind = 0;
    uint8_t actionOption = 0;
    float actionOffset[3] = {};
    float actionRadius = 0.0f;
    float actionBox[3] = {};
    uint32_t runtimeFlags = 0; // bit 0 shown, 1 active, 2 triggered, 3 finished, 4 volume action
};
constexpr uint32_t kFlockModelExtra = 1u << 16;
constexpr uint32_t kFlockModelCharacter = 1u << 17;

constexpr int32_t kFlockExtras = 5;
struct FlockExtra {
    RyGScene* scene = nullptr;
    float animSpeed = 0.0f;
};

// The level's flock data, its arrays in the level buffer.
struct FlockLevelData {
    FlockExtra extras[kFlockExtras];
    uint8_t extraCount = 0;
    FlockRecord* flocks = nullptr;
    uint16_t flockCount = 0;
    uint16_t flockCapacity = 0;
    FlockBoid* boids = nullptr;
    uint16_t boidCapacity = 0;
    FlockVolume* volumes = nullptr;
    uint16_t volumeCount = 0;       // first list
    uint16_t secondVolumeCount = 0; // at the end of the array
    uint16_t volumeCapacity = 0;
};

// The game's extra spawned flocks and boids beside each level's own counts
// (the game start-up sets them).
void Flock_SetExtraFlocks(uint8_t count);
void Flock_SetExtraBoids(uint16_t count);
uint8_t Flock_ExtraFlocks();
uint16_t Flock_ExtraBoids();

// Takes the arrays from the buffer (null when they do not fit).
FlockLevelData* Flock_CreateLevelData(uint8_t** cursor, uint8_t* end, uint16_t flocks, uint16_t boids,
                                      uint16_t volumes);

// What reading resolves names with; a null entry finds nothing.
struct FlockResolvers {
    // A named object of the extras scenes, with its animation speed.
    bool (*findExtra)(const char* name, RyHSpecial* out, float* animSpeed) = nullptr;
    // The character type index of that name (case-sensitive), -1 none.
    int32_t (*characterType)(const char* name) = nullptr;
    // A level spline by name and its point count (null none).
    void* (*findSpline)(const char* name, int32_t* points) = nullptr;
};

// Reads the GizFlock section (little-endian, at most size bytes). Versions
// above 2 read as 2; version 1 lacks the flight times and spawn interval.
// Flocks, boids and volumes beyond the capacities stop there. False, with
// the flocks read so far kept, for a negative text length or a section that
// ends early.
bool Flock_ReadSection(FlockLevelData* data, const uint8_t* bytes, uint32_t size, const FlockResolvers& resolve);

// Progress: four masks, one bit per placed flock of the first 16 (shown,
// active, runtime bits 2 and 3).
void Flock_SaveProgress(const FlockLevelData* data, uint32_t masks[4]);
void Flock_LoadProgress(FlockLevelData* data, const uint32_t masks[4]);
void Flock_ResetProgress(uint32_t masks[4]);

// Loads a scene of the flock extras into the level's memory (null: none);
// the engine's scene reader by default.
extern RyGScene* (*gFlockLoadScene)(uint8_t** cursor, uint8_t* end, const char* path);

// Reads the flock-extras text (NUL-terminated, at most 65535 bytes):
// "flock_extra_start" ... "flock_extra_end" entries with "name" and
// "anim_speed", at most five; with wantDefaultSwarm and no "BatSwarm" entry
// a further one loads the bat swarm while there is room.
void Flock_LoadExtras(FlockLevelData* data, const char* text, bool wantDefaultSwarm, uint8_t** cursor,
                      uint8_t* end);
