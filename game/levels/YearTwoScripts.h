#pragma once

// Year-2 level scripts: the forest that throws broom and frog riders off
// outside its safe area, and the chase whose boost all players share.

#include <cstdint>

struct CharacterInstance;
struct WorldInfo;

constexpr float kChaseBoostTime = 2.0f;
constexpr float kChaseBoostLock = 10.0f;
constexpr uint32_t kChaseHornButton = 128;
constexpr uint32_t kChaseBoostButton = 64;

// The forest's safe area: its index in the level's AI areas, -1 without one.
extern int32_t gBroomSafeArea;
// Ends a rider's ride (the take-over release).
extern void (*gBroomForestRelease)(CharacterInstance* c, const float* position);
void BroomForest_BeginPlay(WorldInfo* world);
void BroomForest_PlayUpdate(WorldInfo* world);

struct ChaseState {
    uint8_t firstFrame = 0;
    uint8_t boostAvailable = 1;
    float boostTimer = 0.0f;
    uint8_t hornLatch = 0;
};
extern ChaseState gChase;

// What the chase reaches of the characters and their vehicles (null: nothing).
struct ChaseServices {
    // Whether the character takes part: state bit 20 or the chase-run action.
    bool (*chasing)(const CharacterInstance* c) = nullptr;
    bool (*running)(const CharacterInstance* c) = nullptr;
    bool (*human)(const CharacterInstance* c) = nullptr;
    // The buttons held and newly pressed (input masks).
    uint32_t (*held)(const CharacterInstance* c) = nullptr;
    bool (*inBoost)(const CharacterInstance* c) = nullptr;
    void (*startBoost)(CharacterInstance* c) = nullptr;
    void (*endAction)(CharacterInstance* c) = nullptr;
    void (*setDrive)(CharacterInstance* c, bool on) = nullptr;
    void (*setSpeedFactor)(CharacterInstance* c, float factor) = nullptr;
    void (*horn)(CharacterInstance* c) = nullptr;
    bool (*riding)(const CharacterInstance* c) = nullptr;
};
extern ChaseServices gChaseServices;
// Puts the player flag and the pads' held buttons into the services still empty.
void ChaseServices_Install();

void Chase_Start(WorldInfo* world);
void Chase_PlayUpdate(WorldInfo* world);

// The infirmary: its idle cutscene comes back whenever nothing else plays,
// and the bed cutscene keeps it away until its last second.
struct LevelCutscene;
extern const char* const kInfirmaryIdleCutscene;
extern const char* const kInfirmaryBedCutscene;
struct InfirmaryState {
    LevelCutscene* idle = nullptr;
    LevelCutscene* bed = nullptr;
};
extern InfirmaryState gInfirmary;
void Infirmary_BeginPlay(WorldInfo* world);
void Infirmary_PlayUpdate(WorldInfo* world);

// The second washroom: its frog never falls faster than the limit (the
// creature is looked up again while the level lacks it).
constexpr float kFrogFallLimit = -2.07f;
extern const char* const kWashroomFrog;
extern CharacterInstance* gWashroomFrog;
void Frog_BeginPlay(WorldInfo* world);
void Frog_PlayUpdate(WorldInfo* world);
