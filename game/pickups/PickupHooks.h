#pragma once

// What the pickup code asks of the game core, the characters, the models,
// the status display and the level progress.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
class GizmoPickup;

// A model of the pickup code is a row of the game's things list loaded into
// the current world (Game_ThingObject); drawn faded at a matrix, whether it
// was drawn.
bool Pickups_DrawModel(int32_t modelId, const float* matrix, float opacity);
// The sparkles of an effect-reference entry at a rate per second,
// and the entry's effect started at a position.
void Pickups_EmitSparkles(int32_t entry, const float* position, float rate);
void Pickups_SpawnEffect(int32_t entry, const float* position);

// The game-wide values the pickup code reads and counts into.
struct PickupGameState {
    int32_t gameType = 1;         // 1: this game (the kind table is installed)
    int32_t separateCount = 0;    // the separate-count mode
    uint64_t separateStuds = 0;   // its own counter
    uint64_t sharedStuds = 0;     // the game's shared stud counter
    uint64_t bonusStuds = 0;      // the super-bonus counter
    uint64_t studTarget = 1000000;
    uint64_t studTargetDefault = 1000000; // set by game start-up
    uint32_t boostMask = 0;       // multiplier boost, a bit per player
    int32_t multiplierExtra = 0;  // the multiplier extra is on
    int32_t studLossExtra = 0;    // the stud-loss extra is on
    uint8_t studLossSetting = 0;  // 1 doubles, 255 halves
    int32_t heartChanceExtra = 0; // extra 65
    uint8_t heartChanceSetting = 0; // 1 halves, 255 doubles
    uint8_t saveGameByte = 0;     // byte 1 of the save data
    int32_t studMeter = 0;
    int32_t capPending = -1;
    uint32_t pickupCounter = 0;
    int32_t charkitCounter = 0;
    int32_t goldBrickCounter = 0;
    int32_t perilState = 0;
    int32_t perilModel = -1;     // the game's peril model id
    int32_t holdFlags[2] = {};
    int32_t alternateView = 0;
    int32_t builderMode = 0;
    int32_t progressRefresh = 0; // the level's progress-refresh bit
    int32_t flush = 0;           // set while pending icons are counted at once
    float awardDelay[2] = {};    // the next icon's delay, per player
    float pointerRange = 10.0f;  // the level's pointer range
};
extern PickupGameState gPickupGame;

// Helpers over the hooks and the area record.
bool Pickups_ChallengeMode();
bool Pickups_AreaFlag(const WorldInfo* level, uint32_t bit);
bool Pickups_VehicleArea(const WorldInfo* level);
// The area's or the level's progress entry records the red brick as found.
bool Pickups_RedBrickFound(const WorldInfo* level);
float Pickups_GameTime();
uint32_t Pickups_FrameCounter();
void Pickups_PlaySound(int32_t id, const float* position);
void Pickups_PlayNamed(const char* name, const float* position);
bool Pickups_ModelLoaded(int32_t modelId);
// The world text's scene object of a loaded model; false when it is not loaded.
bool Pickups_ModelObject(int32_t modelId, struct WorldTextObject* out);
// 1 when a player slot's character overlaps the ellipsoid.
bool Pickups_PlayerOverlaps(const float* position, float radius, float halfHeight);
// 1 when the character's definition has its vehicle bit.
bool Pickups_IsVehicle(const CharacterInstance* c);
