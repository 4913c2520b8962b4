#pragma once

// The level's pool of 64 character records, the globals every character loop
// starts from, and the pool operations and finders.

#include "game/characters/CharacterInstance.h"

#include <cstdint>

struct RyMemContext;
class KineScene;
struct WorldInfo;

constexpr int32_t kCharacterPoolSize = 64;

struct CharacterPool {
    CharacterInstance* instances = nullptr;
    uint64_t sight[kCharacterPoolSize] = {}; // bit j of word i: i sees j
    int32_t goodieCursor = 0;
    int32_t baddieCursor = 0;
    uint32_t sightFlags = 0; // bit 0 skips the line-of-sight test
};

// What the characters use of the loaded level: its pool and its physics scene
// (null without a level or with the character system off).
struct CharacterLevel {
    CharacterPool* pool = nullptr;
    KineScene* physics = nullptr;
    // Words of the level and area records and the game core the set-up reads.
    int32_t levelStart = 0;      // the game's level-start flag
    int32_t swappedSides = 0;    // the area swaps baddies and goodies
    int32_t playerLevel = 1;     // the level has player characters
    int32_t doorStartLevel = 0;  // the level starts at a door: no switching
    const int16_t* defaultPlayers = nullptr; // the area's default list, ended by -1
    uint32_t levelWord84 = 0;    // bit 1: mud always kills
    // The level's character particle table and its two picks (-1 none), the
    // emitters' two spin angles, and whether the area is a floating vehicle area.
    const struct CharParticleRecord* particles = nullptr;
    int32_t particleCount = 0;
    int32_t sprayParticle = -1;
    int32_t splashParticle = -1;
    uint16_t spinAngles[2] = {};
    int32_t floatingVehicleArea = 0;
    int32_t drivingVehicleArea = 0; // a vehicle area neither flying nor floating
    // The level's distance fade: full up to near, none from far on.
    uint8_t fadeNear = 0;
    uint8_t fadeFar = 0;
    // Falling below the kill height kills (byte +319; -4 without a level),
    // unless the level word +80 has any of bits 5 to 7.
    int8_t killHeight = -4;
    // The level record's first flag word (bit 18: an in-space level, whose
    // characters want no ground matrix).
    uint32_t levelWord80 = 0;
};
extern CharacterLevel gCharacterLevel;
// The level's floor height: a unit below its kill height. Thrown items fall
// out of the level below it; vehicles are kept above it less 2.
inline float CharacterLevel_FloorHeight() { return static_cast<float>(gCharacterLevel.killHeight) - 1.0f; }

// The instance array of the level and one more than the highest index in use.
extern CharacterInstance* gCharacterInstances;
extern int32_t gCharacterCount;
// The level scripts' eight character references.
extern CharacterInstance* gLevelScriptCharacters[8];

// The pool and its instances in the context (operator new without one);
// null when the pool cannot be allocated.
CharacterPool* CharacterPool_Create(RyMemContext* context);
void CharacterPool_Destroy(CharacterPool* pool);
// The first free record, cleared and given its index and defaults; null when full.
CharacterInstance* CharacterPool_Alloc(CharacterPool* pool);
// Zeroes all records and the count; the sight masks and cursors stay.
void CharacterPool_Clear(CharacterPool* pool);

// A record of the level's pool with the game's defaults, active; null when full.
CharacterInstance* Character_AllocInstance();
// Takes the character out of the level and every record that refers to it.
void Character_Remove(WorldInfo* world, CharacterInstance* character);
// One more than the highest index in use.
int32_t Characters_RecountInstances();

// Finders over records 0 to count-1, first or nearest match, null for none.
CharacterInstance* Characters_Find(int32_t typeId, uint32_t sideMask, int32_t notBusy, int32_t activeOnly,
                                   int32_t unowned);
CharacterInstance* Characters_FindNearestFlagged(const float* point, float radius, const CharacterInstance* excluded);
// Player filter: 0 to count-1 of the player table that player only, 99 players only,
// 100 non-players only, other values no filter.
CharacterInstance* Characters_FindNearest(const float* point, const CharacterInstance* self, uint32_t typeFlagMask,
                                          float radius, float extraReach, int32_t animation, int32_t typeId,
                                          int32_t playerFilter, float* outDistSqr, int32_t horizontalOnly,
                                          int32_t (*filter)(CharacterInstance*));
int32_t Characters_SumSpawnedValue();

// Single-character queries and setters.
float* Character_GetPosition(CharacterInstance* character);
int32_t Character_TestStateBit20(const CharacterInstance* character);
void Character_SetStateBit13(CharacterInstance* character, int32_t on);
int32_t Character_IsPlayerControlled(const CharacterInstance* character);
// Also known as Character_SetSpecialRequest.
void Character_SetControlMode(CharacterInstance* character, CharacterInstance* target, uint8_t mode, uint8_t subMode,
                              float value);
void Character_SetSpecialRequest(CharacterInstance* character, CharacterInstance* target, uint8_t mode,
                                 uint8_t subMode, float value);
extern int32_t gControlModeOneSeen;
// The same request with an object (gizmo) as its target; the character target is cleared.
void Character_SetControlModeObject(CharacterInstance* character, void* gizmo, uint8_t mode, uint8_t subMode,
                                    float value);
void Character_SetZoneOverride(CharacterInstance* character, int32_t on, int32_t highBit, int32_t zone,
                               const struct RyGScene* scene);
int32_t Character_TerrainHasFlag(const CharacterInstance* character, uint32_t mask);
// Also known as Character_StickPointsBack.
int32_t Character_StickPointsAway(const CharacterInstance* character);
int32_t Character_StickPointsBack(const CharacterInstance* character);
int32_t Character_IsActionBlocked(const CharacterInstance* character);
void Character_SetAttachSlot(CharacterInstance* character, int32_t slot);
int32_t Game_StubReturnZero();
const char* Character_GetDisplayName(int32_t typeId, const CharacterInstance* character, char* buffer,
                                     int32_t bufferSize, int32_t withSuffix);
// The camera yaw a character's stick is read against; 0 without a camera.
extern uint16_t (*gCharacterCameraYaw)(const CharacterInstance* character);
// The builder's mode word (1 while a built level is played).
extern int32_t gBuilderMode;
// The game's default name text.
extern const char* gDefaultCharacterName;

// Whether the character is either side of a special move.
bool Character_InSpecialMove(const CharacterInstance* character);
// The current action's type record, null for none.
const struct ActionType* Character_ActionType(const CharacterInstance* character);
