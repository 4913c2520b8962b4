#pragma once

// Flocks: the per-level flock data of the data-only gizmo type "GizFlock",
// its section of the gizmo file, and the progress masks of the first 16
// placed flocks.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>
#include <new>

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
    // Run-time state.
    float centre[3] = {};
    float actionPoint[3] = {};
    float spawnTimer = 0.0f;
    uint32_t released = 0;
    uint32_t finished = 0;
    float animFrame = 0.0f;          // extras models: 0 to 8
    float animTimes[5] = {};         // character models: one controller per boid group
    int32_t animId = -1;             // character models: the animation playing
    uint16_t drawnCount = 0;
    float nearestDistance = 1.0e9f;  // squared, to player 1's or 2's character
    float nearest[3] = {};
};
constexpr uint32_t kFlockRules = 1u << 0;
constexpr uint32_t kFlock3D = 1u << 1;
constexpr uint32_t kFlockSpawnSphere = 1u << 2;
constexpr uint32_t kFlockSpawnBox = 1u << 3;
constexpr uint32_t kFlockSplineRestart = 1u << 6;
constexpr uint32_t kFlockSplineClosed = 1u << 7;
constexpr uint32_t kFlockReacts = 1u << 9;
constexpr uint32_t kFlockNoContainment = 1u << 14;
constexpr uint32_t kFlockStartHidden = 1u << 15;
constexpr uint32_t kFlockRising = 1u << 18;
constexpr uint32_t kFlockOnGround = 1u << 19;
constexpr uint32_t kFlockAtHome = 1u << 20;
constexpr uint32_t kFlockAlongSpline = 1u << 21;
constexpr uint32_t kFlockShown = 1u << 0;
constexpr uint32_t kFlockActive = 1u << 1;
constexpr uint32_t kFlockTriggered = 1u << 2;
constexpr uint32_t kFlockFinished = 1u << 3;
constexpr uint32_t kFlockVolumeAction = 1u << 4;
constexpr uint8_t kBoidReleased = 1u << 0;
constexpr uint8_t kBoidFinished = 1u << 1;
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
    // The flocks spawned at run time and their boid pool.
    FlockRecord* spawned = nullptr;
    uint16_t spawnedCount = 0;
    uint16_t spawnedCapacity = 0;
    FlockBoid* spawnedBoids = nullptr;
    uint16_t spawnedBoidsUsed = 0;
    uint16_t spawnedBoidCapacity = 0;
};

// The game's extra spawned flocks and boids beside each level's own counts
// (the game start-up sets them).
void Flock_SetExtraFlocks(uint8_t count);
void Flock_SetExtraBoids(uint16_t count);
uint8_t Flock_ExtraFlocks();
uint16_t Flock_ExtraBoids();

// Value-initialises `count` records in `block`; an empty array is no object,
// so no count or no block gives null rather than a placement new on null.
template <class T> T* Flock_ConstructArray(void* block, uint16_t count)
{
    return block && count ? new (block) T[count]() : nullptr;
}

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
// the engine's scene reader by default. The release lets one go again (the
// engine's scene data release by default).
extern RyGScene* (*gFlockLoadScene)(uint8_t** cursor, uint8_t* end, const char* path);
extern void (*gFlockReleaseScene)(RyGScene* scene);
// The level's unload: every extras scene released, none left.
void Flock_ReleaseExtras(FlockLevelData* data);

// Reads the flock-extras text (NUL-terminated, at most 65535 bytes):
// "flock_extra_start" ... "flock_extra_end" entries with "name" and
// "anim_speed", at most five; with wantDefaultSwarm and no "BatSwarm" entry
// a further one loads the bat swarm while there is room.
void Flock_LoadExtras(FlockLevelData* data, const char* text, bool wantDefaultSwarm, uint8_t** cursor,
                      uint8_t* end);

// What the flocks' update and draw reach of the rest of the game. A null
// entry is not called: no characters, no ground, nothing drawn.
struct FlockCharacter {
    float centre[3];
    float radius;
    uint32_t stateFlags;  // the character's flag word
    uint32_t sideFlags;   // its secondary flags (bit 0 the other side)
    int8_t playerIndex;   // -1 none
    bool typeFlag13;      // the character type's flag 13
};
constexpr int32_t kFlockCharacterMax = 64;
// The level's characters in use, at most max.
int32_t Flock_LevelCharacters(FlockCharacter* out, int32_t max);
// Player 1's or 2's character centre while it is in play and a player controls it.
bool Flock_PlayerCentre(int32_t player, float out[3]);
// The level's ground below a boid, found by the game's ground probe (false: none).
bool Flock_GroundHeight(const float point[3], float* height);
// How the flocks are drawn: an extras boid is its scene object at its
// animation frame (0 to 8) and matrix.
struct FlockServices {
    // The two game animations of character-model flocks: idle, then triggered.
    int32_t characterAnimations[2];
};
extern FlockServices gFlockServices;

// Starts the flock again: boids placed, runtime flags from the flags.
void Flock_Restart(FlockRecord* flock);
// The placed flocks, then the spawned ones; only active flocks move.
void Flock_UpdateAll(FlockLevelData* data, float frameTime);
void Flock_UpdateOne(FlockLevelData* data, FlockRecord* flock, float frameTime);
// Every shown flock of both arrays.
void Flock_DrawAll(FlockLevelData* data, float frameTime);
// The next spawned flock with up to boidCount boids of the spawned pool
// (null when no record or no boid is left).
FlockRecord* Flock_Spawn(FlockLevelData* data, uint16_t boidCount);
bool Flock_FindExtraObject(const FlockLevelData* data, RyHSpecial* out, const char* name, float* animSpeed);
void Flock_SetVolumeFlag(FlockVolume* volume, int32_t on);
// The volume of the first list of that name (case-sensitive), or null.
FlockVolume* Flock_FindVolume(const FlockLevelData* data, const char* name);

// Flock antinodes are the trigger volumes: while triggered (bit 2) the boids
// keep away from them. By name in the current level's first list.
using FlockAntinode = FlockVolume;
FlockAntinode* FlockAntinode_FindByName(const char* name);
void FlockAntinode_SetActive(FlockAntinode* antinode, int32_t on);
