#pragma once

// The sonar: the "Sonar" action sends a pulse in front of the character that
// stuns nearby enemies and breaks objects that give way to it; with the bats
// extra each sonar also releases a swarm of bats from the camera that hits
// the nearest enemies and flies back when the sonar ends.

#include <cstdint>

struct CharacterInstance;
struct FlockRecord;
struct WorldInfo;

constexpr int16_t kActionSonar = 80;
constexpr int16_t kAnimSonar = 162;
constexpr int16_t kAnimSonar2 = 428;
constexpr int16_t kAnimSonarTurn = 471;
constexpr int32_t kSonarSound = 164;
constexpr int32_t kSonarBatMembers = 10;
constexpr float kSonarBatSize = 20.0f;
constexpr int32_t kSonarSwarms = 8;
// Bit 13 of behaviour word 5: the AI script's "AlwaysSonar".
constexpr uint32_t kAlwaysSonarBit = 1u << 13;

// A bat swarm: one per player slot. The flock draws the bats: its
// runtimeFlags bits 0-3 switch it, its actionPoint is where it flies, its
// actionOffset[1] the height it flies above a target, rules[0] and rules[1]
// its two tuning values and spawnRadius its size.
struct SonarSwarm {
    float start[3] = {};
    float target[3] = {};
    FlockRecord* flock = nullptr;
    CharacterInstance* owner = nullptr;
    float timer = 0.0f;
    float bestDistance = 1.0e9f;
    float hitTimer = 0.0f;
    int16_t state = 0; // 0 idle, 1 searching, 2 attacking, 3 leaving
    int16_t searchIndex = 0;
};
extern SonarSwarm gSonarSwarms[kSonarSwarms];

// The sonar cone switch (on from the start).
extern int32_t gSonarCone;

void CharAbility_Sonar(WorldInfo* level, CharacterInstance* character);
void SonarBats_Init(WorldInfo* level);
void SonarBats_Update(WorldInfo* level);
