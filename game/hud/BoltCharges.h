#pragma once

// Bolt charges: the small bolt objects some characters trail behind them in a
// chain, which regenerate up to a capacity, lock on to a target, are handed
// over to nearby players and are fired as homing bolts; and the homing bolt
// types' steering, hits and deflection.

#include "ry2api/ry3d/ryscene.h"

#include <cstddef>
#include <cstdint>

struct Bolt;
struct CharacterInstance;
struct EffectPart;

constexpr int32_t kBoltChargeSlots = 5;
constexpr int32_t kBoltPoolRecords = 16;

// Target kinds.
constexpr uint32_t kBoltTargetCharacter = 2, kBoltTargetGizmo = 5, kBoltTargetObject = 6, kBoltTargetModel = 12;

// Record flags.
constexpr uint8_t kBoltInUse = 1u << 0, kBoltLocked = 1u << 1, kBoltSteering = 1u << 2,
                  kBoltDeflectRequested = 1u << 3, kBoltDeflectRunning = 1u << 4, kBoltMayHandOver = 1u << 5;

struct BoltRecord {
    void* target = nullptr;
    uint32_t targetKind = 0; // low 4 bits
    uint8_t count = 0;
    uint8_t flags = 0;
    uint8_t deflectArmed = 0;
    uint8_t fresh = 0;
    float popIn = 0.0f;
    float deflectTimer = 0.0f;
    float handOverCooldown = 0.0f;
    int32_t yaws[kBoltChargeSlots] = {};
    int32_t pitches[kBoltChargeSlots] = {};
    float positions[kBoltChargeSlots][3] = {};
    float deflectPoint[3] = {};
};

constexpr float kBoltHandOverDistance = 2.0f, kBoltHandOverCooldown = 2.0f, kBoltLifetimeLimit = 10.0f;
constexpr float kBoltPopInTime = 0.4f, kBoltLockTime = 0.25f;

// A bolt type's record as the charges and homing bolts read it.
constexpr uint32_t kBoltTypeNoHitJolt = 0x4, kBoltTypeDropsFirst = 0x8000;
struct BoltTypeInfo {
    uint32_t flags = 0;
    float range = 0.0f, factor = 1.0f;
    float period = 1.0f; // of the steering's turn-in
    float scale = 1.0f;
    int32_t models[2] = {-1, -1};
    int32_t hint = -1;
    int32_t burstParticles = -1;
};

// What a character that carries charges offers them.
struct BoltCharacterDef {
    uint8_t capacity = 3; // 0: 3
    int32_t canFire = 1;
    int32_t regenerates = 0;
    int32_t refills = 0;
    int32_t boltType = -1;
};
struct BoltCharacter {
    BoltRecord* record = nullptr;
    const BoltCharacterDef* def = nullptr;
    float position[3] = {};
    float centre[3] = {};
    float facing[3] = {0.0f, 0.0f, 1.0f};
    uint16_t yaw = 0;
    int16_t pitch = 0;
    uint16_t spin = 0;
    float size = 1.0f;
    uint8_t playerByte = 255; // 255: in no player slot
    int32_t playerControlled = 0;
    int32_t busy = 0;
    int32_t boltType = -1; // current, -1: the definition's
    float fireCooldown = 0.0f;
    float lockTimer = 0.0f;
    uint32_t firingFlags = 0;
    uint32_t kindFlags = 0; // 0x202: a player character
    int32_t blocked = 0;
};

// A charge bolt's bits (`Bolt::chargeFlags`).
constexpr uint32_t kBoltFromCharge = 1u << 1, kBoltNoOrigin = 1u << 2;

// A target the search may take.
constexpr uint32_t kCandidateTargetable = 1u << 0, kCandidateExcluded = 1u << 1, kCandidatePlayer = 1u << 2,
                   kCandidateImmune = 1u << 3, kCandidateCasterSide = 1u << 4, kCandidateActive = 1u << 5,
                   kCandidateModel = 1u << 6;
struct BoltCandidate {
    void* object = nullptr;
    float position[3] = {};
    float radius = 0.0f;
    uint32_t flags = 0;
    uint32_t teamBits = 0;
};

// What the charges reach; tests put recording doubles here.
struct BoltServices {
    // The candidates of a kind (5 gizmos, 2 characters, 12 model gizmos).
    int32_t (*candidates)(uint32_t kind, const BoltCandidate** out) = nullptr;
    const BoltTypeInfo* (*boltType)(int32_t type) = nullptr;
    // Whether a bolt the character cast of the type is still in flight.
    int32_t (*boltInFlight)(const BoltCharacter* character, int32_t type) = nullptr;
    Bolt* (*launch)(BoltCharacter* character, int32_t type, const float* position, uint32_t yaw) = nullptr;
    int32_t (*pathBlocked)(const Bolt* bolt) = nullptr;
    // The charge carrier a bolt's owner is (null: none).
    BoltCharacter* (*casterOf)(const CharacterInstance* owner) = nullptr;
    void (*burst)(int32_t particles, const float* position) = nullptr;
    void (*trail)(const float* from, const float* to) = nullptr;
    void (*deflectBurst)(const float* position) = nullptr;
    void (*rumble)(const BoltCharacter* character, float strength, int32_t frames) = nullptr; // null character: all
    int32_t (*refillExtraOn)() = nullptr;
    // The player characters that may receive a charge.
    int32_t (*players)(BoltCharacter* const** out) = nullptr;
    void (*addMarker)(const float* position, float size) = nullptr;
    void (*spawnPickup)(const float* position) = nullptr;
    void (*drawCharge)(int32_t model, const float* position, float scale, uint32_t xTurn, uint32_t yTurn) = nullptr;
    // Hits on targets by kind.
    void (*hitTarget)(uint32_t kind, void* target, const float* position, uint8_t playerByte) = nullptr;
    // Scene objects by index (the glow object): whether one exists, and
    // drawing it at a matrix (rows, the fourth the position).
    int32_t (*objectValid)(int32_t object) = nullptr;
    void (*drawObject)(int32_t object, const float* matrix) = nullptr;
    int32_t gameModeWord = 0;
};
extern BoltServices gBoltServices;

// The pool of 16 records, made from the permanent buffer at the permanent load.
BoltRecord* BoltPool_Create(uint8_t** cursor, uint8_t* end);
BoltRecord* BoltPool_Alloc();
void BoltPool_Free(BoltRecord** holder);
// The pool's records (null before it is made); tests give their own.
extern BoltRecord* gBoltPool;

extern int32_t gBoltLowTargetMode;
extern int32_t gBoltLowTargetFrames;
void BoltTargetMode_Tick();

// The score of a candidate (lower is better), or a negative value when the
// candidate is behind the caster.
float Bolt_Score(uint32_t kind, const float* from, const float* facing, const float* at);
void* Bolt_FindTarget(const float* position, float maxScore, uint32_t* outKind, uint32_t firstKind,
                      uint32_t secondKind, const BoltCharacter* caster);

int32_t Bolt_Capacity(const BoltCharacter* character);
float Bolt_Reach(const BoltCharacter* character);

void BoltCharges_Update(BoltCharacter* character, int32_t fireRequest, float cooldown);
void BoltCharges_Follow(BoltCharacter* character);
void BoltCharges_Fire(BoltCharacter* character);
void BoltCharges_Draw(const BoltCharacter* character);
void BoltCharges_Spill(BoltRecord* record, int32_t count);
// Moves the lock timer and the target for one frame.
void BoltCharges_UpdateLock(BoltCharacter* character);

// The homing bolt type's callbacks (launch, per frame, end) on live bolts.
void HomingBolt_Launch(Bolt* bolt);
void HomingBolt_Steer(Bolt* bolt, BoltRecord* record);
void HomingBolt_Update(Bolt* bolt);
void HomingBolt_Hit(Bolt* bolt);
void* HomingBolt_SetDeflect(Bolt* bolt, const float* point);
void HomingBolt_Deflect(Bolt* bolt);

// The glow object's index; -1 until start-up sets it.
extern int32_t gBoltGlowObject;
// What the bolt effect that is spawning parts gives them: two sizes and the
// model they show.
struct BoltPartSpawner {
    float sizes[2] = {0.1f, 0.1f};
    RyHSpecial object = {nullptr, nullptr};
};
// The spawner whose parts are being made; null between effects.
extern const BoltPartSpawner* gBoltPartSpawner;
constexpr float kBoltPartGravity = -10.0f, kBoltPartScale = 4.0f;
// Draw filter of the bolt effect parts: the part's default draw test, and
// when it passes the glow object at the part's matrix scaled by 4. The test's
// result.
int32_t HomingBolt_DrawGlow(EffectPart* part);
// Makes one bolt effect part at the position from the current spawner (when
// its model is valid); the other arguments are unused. The part or null.
EffectPart* HomingBolt_SpawnPart(const float* position, const void*, const void*, const void*);

// Numbers a table of 16-byte entries ended by a zero first word: 1, 2, 3 ...
// into each entry's second word. The count.
struct IdTableEntry {
    int32_t first;
    int32_t number;
    int32_t spare[2];
};
int32_t IdTable_Number(IdTableEntry* table);
