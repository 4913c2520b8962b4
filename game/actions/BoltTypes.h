#pragma once

// Bolt types: the game-wide table read from "Stuff\BoltTypes.txt" at the
// permanent load, the 64 types a level may add after it, lookups by id and by
// name, and the link pass that binds the game's named types to their ids and
// callbacks at every level start.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct Bolt;
struct CharacterInstance;
struct RyParser;
struct WorldInfo;

// A type's six callbacks, in the record's order; each may be null.
struct BoltTypeCallbacks {
    void (*launch)(Bolt* bolt) = nullptr;
    void (*frame)(Bolt* bolt) = nullptr;
    void (*end)(Bolt* bolt) = nullptr;
    void (*lookAheadHit)(Bolt* bolt) = nullptr;
    void (*spare)(Bolt* bolt) = nullptr; // carried for the game, never called here
    void (*characterHit)(CharacterInstance* character, Bolt* bolt) = nullptr;
};

// Flag bits: `flags` is the low word, `flags2` the high word.
constexpr uint32_t kBoltFiredByPlayer0 = 0x1;
constexpr uint32_t kBoltFiredByPlayer1 = 0x2;
constexpr uint32_t kBoltNoTerrain = 0x4;
constexpr uint32_t kBoltNoSteal = 0x8;
constexpr uint32_t kBoltLaunched = 0x10;
constexpr uint32_t kBoltNoOffscreenCull = 0x20;
constexpr uint32_t kBoltOnlyHitsPlayers = 0x80;
constexpr uint32_t kBoltNoDeflect = 0x100;
constexpr uint32_t kBoltSingle = 0x200;
constexpr uint32_t kBoltConverge = 0x400;
constexpr uint32_t kBoltNeedsNoTarget = 0x800;
constexpr uint32_t kBoltOrientate = 0x1000;
constexpr uint32_t kBoltSpinShell = 0x2000;
constexpr uint32_t kBoltNoAngleChecks = 0x4000;
constexpr uint32_t kBoltNoBounce = 0x8000;
constexpr uint32_t kBoltNoCollide = 0x10000;
constexpr uint32_t kBoltFlatAim = 0x20000; // the 2-D angle check
constexpr uint32_t kBoltCarrierFired = 0x40000;
constexpr uint32_t kBoltTrooper = 0x80000;
constexpr uint32_t kBoltNoDeflectedBolt = 0x100000;
constexpr uint32_t kBoltFlung10 = 0x200000;
constexpr uint32_t kBoltFlung20 = 0x400000;
constexpr uint32_t kBoltCanDeactivate = 0x800000;
constexpr uint32_t kBoltNoScale = 0x2000000;
constexpr uint32_t kBoltCanDamageShields = 0x4000000;
constexpr uint32_t kBolt2DCollision = 0x8000000;
constexpr uint32_t kBoltDeflectedCopy = 0x10000000;
constexpr uint32_t kBoltSingleDebris = 0x20000000;
constexpr uint32_t kBoltAdjustFlungAngle = 0x40000000;
constexpr uint32_t kBoltFreeze = 0x80000000u;

constexpr uint32_t kBolt2CanDestroyShiny = 0x1;
constexpr uint32_t kBolt2Water = 0x2;
constexpr uint32_t kBolt2Torpedo = 0x4;
constexpr uint32_t kBolt2ShootAlongBarrel = 0x8;
constexpr uint32_t kBolt2OnlyTargetBosses = 0x10;
constexpr uint32_t kBolt2ShootFlash = 0x20;
constexpr uint32_t kBolt2Poison = 0x400;
constexpr uint32_t kBolt2ImpactDetonate = 0x800;
constexpr uint32_t kBolt2PlayerDeflect = 0x1000;
constexpr uint32_t kBolt2NonLethal = 0x2000;
constexpr uint32_t kBolt2VfxGroundImpact = 0x4000;
constexpr uint32_t kBolt2Underslung = 0x8000;
constexpr uint32_t kBolt2Homing = 0x10000;
constexpr uint32_t kBolt2IgnoreOthers = 0x20000;
constexpr uint32_t kBolt2DebrisRamp = 0x80000;
constexpr uint32_t kBolt2Streaks = 0x100000;

constexpr int32_t kBoltTypeNameSize = 16;
constexpr int32_t kLevelBoltTypes = 64;

struct BoltType {
    char name[kBoltTypeNameSize] = {'n', 'u', 'l', 'l'};
    float speed = 4.0f;
    float duration = 2.0f;
    float gravity = 0.0f;
    float radius = 0.125f;
    float scale = 1.0f;
    float scaleTime = 0.1f;
    int16_t shootDebris = -1;
    int16_t hitDebris[3] = {-1, -1, -1};
    int16_t movingDebris[2] = {-1, -1};
    uint16_t movingDebrisRate[2] = {0, 0};
    int16_t partHitEffect = -1;
    uint8_t damage = 1;
    int8_t ricochetType = -1;
    int32_t randomAngle = 0;
    BoltTypeCallbacks callbacks;
    uint32_t flags = 0;
    uint32_t flags2 = 0;
    int16_t shootSound = -1;
    int16_t hitSound = -1; // -1 the default hit sound, -2 none
    float nearRange = 1.5625f; // near target distance, squared
    float farRange = 9.0f;     // mid target distance, squared
    uint16_t angles[3] = {10922, 8192, 5461}; // near, mid, far band angles
    int16_t hint = -1;
    RyHSpecial model = {};
    RyHSpecial glowModel = {};
    RyHSpecial reflectionModel = {};
    RyHSpecial reflectionGlowModel = {};
    RyHSpecial shadowModel = {};
    int32_t muzzleEffect = -1;
    float muzzleEffectTime = 0.0f;
    int32_t hitEffect = -1;
    int32_t trailEffect = -1;
    int32_t animation = -1; // the hit animation a character hit plays ("action_hit"), -1 none
    // What the game's spell rules read of a type beside the file's fields.
    int16_t id = -1;
    uint8_t affectsCharacters = 0;
    int32_t shopEntry = -1;
};

// One of the game's named types: the id variable it fills and the callbacks
// it installs. A table of them ends with a null name.
struct BoltTypeLink {
    const char* name;
    uint16_t* id;
    BoltTypeCallbacks callbacks;
};

struct BoltTypeTable {
    BoltType* records = nullptr;
    const BoltTypeLink* links = nullptr;
    int32_t count = 0;
};

// The current game-wide table: before a load, the default record alone.
extern BoltTypeTable* gBoltTypeTable;
extern const BoltType kDefaultBoltType;

// Allocates the live-bolt slots from {cursor, end}; with a table, makes it
// current, installs the default hooks still missing and reads "Stuff\" + name.
void BoltTypes_Load(const char* name, BoltTypeTable* table, uint8_t** cursor, uint8_t* const* end);
// The two passes over an open file: the first counts blocks, the second,
// over the same text, reads them into records from {cursor, end}; `level`
// is the level the text is read for (null: the game-wide table). Returns the
// number of types kept.
int32_t BoltTypes_Read(RyParser* counting, RyParser* reading, BoltTypeTable* table, WorldInfo* level,
                       uint8_t** cursor, uint8_t* const* end);

// Lookups with a level record or null (game-wide only); the one-argument
// forms search the current world.
const BoltType* BoltType_Get(int32_t id, const WorldInfo* level);
const BoltType* BoltType_Get(int32_t id);
int32_t BoltType_FindByName(const char* name, const WorldInfo* level);
int32_t BoltType_FindByName(const char* name);
const BoltType* BoltType_FindRecordByName(const char* name, const WorldInfo* level);
void BoltTypes_LinkLevel(WorldInfo* level);
// Appends each type's shoot sound once, game-wide first, up to capacity.
void BoltTypes_CollectSounds(const WorldInfo* level, int32_t* list, int32_t* count, int32_t capacity);
// The level's 64 bolt-type records (null: none).
BoltType* BoltTypes_LevelRecords(const WorldInfo* level);

struct AimCone;
// The cone of a bolt type from its record in the current world (0: no such
// type, the cone left as it was).
int32_t BoltType_AimCone(int32_t boltType, AimCone* out);
