#pragma once

// The effects module's live pools and the small routines the game calls on
// them: parts near a point or touching a path, the per-frame part callbacks,
// the draw order of each render layer's emitters, the effect slots of owner
// groups, timed effects, named effect definitions, level entity attachments
// and the particle value stack.

#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

class EdClassInterface;
class Entity;

// A physics object attached to a part: its body, in a physics world or not,
// and the level object that owns the body (what the releasing helper gets).
struct PartPhysicsObject {
    Entity* body;
    void* levelObject = nullptr;
};

constexpr uint32_t PART_FLAG_ACTIVE = 0x1;
constexpr uint32_t PART_FLAG_CONTACT = 0x4;
constexpr uint32_t PART_FLAG_HIT_OBJECT = 0x10;
constexpr uint32_t PART_FLAG_GROWING = 0x20;
constexpr uint32_t PART_FLAG_GROWN = 0x40;

struct EffectPart;
using EffectPartCallback = void (*)(EffectPart*);

// The owner callbacks a part is made with, in their order.
struct PartCallbacks {
    EffectPartCallback onPostUpdate;
    void (*onMove)(EffectPart*, float time); // replaces the ballistic step
    EffectPartCallback spare1;               // kept for the owner
    EffectPartCallback onHit;
    EffectPartCallback onCheck;
    void (*onEnd)(EffectPart*, int32_t reason);
    EffectPartCallback onWorldUpdate;
    EffectPartCallback onUpdate;
    EffectPartCallback onRest;
    EffectPartCallback onRecycle;
    int32_t (*onDrawFilter)(EffectPart*); // 0 skips drawing
};

// A part: `flags` holds its state bits (live, at rest, hit predicted, hit
// object, size mode; PART_STATE_* below), `partFlags` the behaviour bits it
// was made with; `position` is the fourth row of `matrix`, kept in step.
// `collisionMask` is the description's second flag word, `stepTime` the
// time to the predicted hit, `radiusA` the full radius and `radiusB` the
// current size, `contactPoint`/`contactNormal` the predicted hit.
struct EffectPart {
    float position[3];
    float boundsMin[3];
    float boundsMax[3];
    uintptr_t owner;
    float radius;
    uint32_t collisionMask;
    uint32_t flags;
    EffectPartCallback callback;
    int32_t kind;
    void* buffer;
    uint32_t bufferSize;
    PartPhysicsObject* physics;
    // The ballistic sweep.
    float velocity[3];
    float gravity;
    float age;
    float radiusA; // the growing radius' limit
    float radiusB;
    int32_t contactSurface; // -1 none
    intptr_t hitObject;     // -1 none
    float stepTime;
    float contactPoint[3];
    float contactNormal[3];
    // The part module's record.
    float matrix[16];
    float prevMatrix[16];
    float startPosition[3];
    uintptr_t ownerData;
    float radius2;
    float bounce;
    float killHeight;
    float growTimer;
    float lifeLeft, lifeTotal;
    float planeHeight;
    float fadeIn, fadeOut, growIn, shrinkOut;
    uint32_t partFlags;
    int32_t spinBase[3], spinRange[3], spinRate[3];
    int32_t tumbleRate1, tumbleRate2;
    uint16_t pitch, yaw;
    int16_t modelIndex;
    uint8_t tumbleAxis1, tumbleAxis2;
    RyHSpecial special;
    const RyHSpecial* specialRef;
    float lighting[7][3]; // three colours, three directions, ambient
    PartCallbacks callbacks;
    int16_t ownEmitter;
    int16_t* emitter;
    int32_t* light;
    float trailRate1, trailRate2;
    int16_t trailType1, trailType2, hitEffectType, endEffectType, hitPartEffect, splashType, splashPartEffect;
    float effectScale;
    uint16_t ownerShort;
    uint8_t ownerByte0, ownerByte1, ownerByte2, hitSurface, ownerFlags, ownerByte3;
    uintptr_t ownerWord;
    float drawScale;
    uintptr_t renderParam;
    uintptr_t ownerWords[10];
};

struct EffectPartPool {
    EffectPart* parts = nullptr;
    int32_t count = 0;
    int32_t attachedObjects = 0;
    int32_t word = 0;
    EdClassInterface* levelObjects = nullptr; // releases the level objects made for parts
};
extern EffectPartPool effectParts;

// Each active part's world-update callback, once per world update (the world
// update's name for it is Parts_CallWorldHook).
void Parts_RunFrameCallbacks();
inline void Parts_CallWorldHook() { Parts_RunFrameCallbacks(); }
void Parts_FreeBuffers();
EffectPart* Parts_FindNearest(const float* position, int32_t kind, uint32_t owner);
// Live parts not owned by skipOwner whose kind holds every bit of kindMask:
// with a range above 0 the nearest to the point within it; otherwise (best
// distance 100) the nearest moving part whose path passes the point: within
// half its speed of it and within the radius of its line of flight.
EffectPart* Parts_FindNearest(uintptr_t skipOwner, const float* point, float radius, uint32_t kindMask, float range);
// The first live part of the kind made by the owner; null when none.
EffectPart* Parts_FindOwned(int32_t kind, uintptr_t owner);
EffectPart* Parts_FindTouching(uintptr_t skipOwner, const float (*points)[3], int32_t pointCount, float extraRadius,
                               const float* boxMin, const float* boxMax, uint32_t mask);
// Takes the parts' bodies out of their physics worlds and releases their
// level objects (at level unload).
void Parts_ReleaseBodies();
// One part's body: out of its world, and its level object released.
void Parts_ReleaseBody(PartPhysicsObject* object);
// The same when objects are attached, then zeroes the part table.
void Parts_Clear();

// Loads a particle definition file into a local result; the loader's result.
int32_t Particles_LoadParFile(const char* name, int32_t kind);

// ---- draw order of the layer lists

struct ParticleSortState {
    int32_t cursor = 0;
    int32_t keyCountdown = 3;
    int32_t sortCountdown = 6;
};
extern ParticleSortState particleSort;

void Particles_RefreshSortKeys();
void Particles_SortStep();

// ---- effect slots of owner groups

constexpr int PARTICLE_EFFECT_SLOTS = 64;
constexpr int PARTICLE_OWNER_GROUPS = 8;
constexpr int PARTICLE_SLOT_HANDLES = 16;

// The object an effect slot is found for: its identifier is its second word.
struct ParticleEffectObject {
    uint32_t kind;
    uint32_t identifier;
};

struct ParticleEffectSlot {
    int32_t key; // -1 free
    uint32_t objectId;
    int16_t handles[PARTICLE_SLOT_HANDLES];
    int32_t handleCount;
    uint8_t group;
    uint8_t flag;
};

struct ParticleEffectSlots {
    ParticleEffectSlot slots[PARTICLE_EFFECT_SLOTS];
    int32_t pending[PARTICLE_OWNER_GROUPS];
    int32_t second[PARTICLE_OWNER_GROUPS];
    int32_t active[PARTICLE_OWNER_GROUPS];
    int32_t releaseRequested[PARTICLE_OWNER_GROUPS];
    int32_t slot[PARTICLE_OWNER_GROUPS];
    int32_t liveCount;
    int32_t word;
};
extern ParticleEffectSlots particleEffectSlots;

int16_t Particles_FindEffectSlot(const ParticleEffectObject* object);
void Particles_ResetEffectSlots();
void Particles_RequestGroupRelease(int32_t group);
void Particles_ReleaseGroupHandles(int32_t group);
void Particles_ReleaseGroup(int32_t group);
void Particles_ReleaseFlaggedEmitters();

// ---- emitter record setters (index -1 ignored)

void ParticleEmitter_SetStateZero(const int16_t* index);
void ParticleEmitter_SetStateTwo(const int16_t* index);
void ParticleEmitter_SetPosition(int32_t index, float x, float y, float z);
void ParticleEmitter_SetMatrix(int32_t index, const float* matrix);
void ParticleEmitter_SetMatrixAndPosition(int32_t index, const float* matrix);

// ---- timed effects

constexpr int TIMED_EFFECT_DEFINITIONS = 128;
constexpr int TIMED_EFFECT_RECORDS = 512;
constexpr int32_t TIMED_EFFECT_RELEASED = 99999;

struct TimedEffectRecord {
    int16_t emitter;
    int32_t state; // -1 free, TIMED_EFFECT_RELEASED released
    uint8_t owner;
};
struct TimedEffectOwner {
    uint8_t flag;
    uint8_t active;
    uint8_t third;
    uint8_t fourth;
};
// The live timed-effect instances are TimedFx.h's; these are the group kill
// requests and the long-lived emitter records of the owners.
struct TimedEffectPools {
    uint8_t killRequested[PARTICLE_OWNER_GROUPS];
    TimedEffectRecord records[TIMED_EFFECT_RECORDS];
    TimedEffectOwner owners[PARTICLE_OWNER_GROUPS];
    uint8_t anyActive;
    int32_t word;
};
extern TimedEffectPools timedEffects;

// The timed-effect definition (TimedFx.h) a placed instance of file slot
// `kind` names, or -1.
int32_t TimedEffect_FindDefinition(const char* name, int32_t kind);
int32_t TimedEffect_FindDefinitionByName(const char* name);
// Every instance in use of the file slot is treated as seen from afar
// (its camera distance 9999.9), and the slot's kill byte is set.
void TimedEffect_KillGroup(int32_t group);
void TimedEffect_ClearKill(int32_t group);
void TimedEffect_ResetAll();
void TimedEffect_ReleaseOwner(int32_t owner);

// ---- named effect definitions (entry 0 is not a named entry)

struct EffectDefinition {
    char name[32];
    float phases[4];
};
struct EffectNameList {
    EffectDefinition** entries = nullptr;
    int32_t count = 0;
};
extern EffectNameList effectNames;

int32_t EffectNameList_FindIndex(const char* name);
float EffectNameList_GetDuration(int32_t index);

// ---- level entity attachments

constexpr int LEVEL_ENTITY_COUNT = 128;
constexpr uint32_t LEVEL_ENTITY_HAS_ATTACHMENTS = 0x1;
constexpr uint32_t LEVEL_ENTITY_POSITION_SET = 0x6;

struct LevelEntityAttachment {
    LevelEntityAttachment* next;
    int32_t value; // an emitter handle or a timed-effect instance index
    int32_t kind;  // 0 emitter, 1 timed effect
};

struct LevelEntity {
    float matrix[4][4]; // row vectors; row 3 the position
    int32_t state;      // negative: free
    int32_t key;
    int32_t parentKey;
    int32_t word;
    uint32_t flags;
    LevelEntityAttachment* attachments;
    int32_t word2;
    int32_t attachmentCount;
};

struct LevelEntityData {
    uint8_t header[96];
    LevelEntity* entries; // LEVEL_ENTITY_COUNT entries, or null
};

void LevelEntity_SetPosition(LevelEntityData* data, int32_t key, const float* position);
void LevelEntity_ReleaseAttachments(LevelEntityData* data, int32_t key);

// ---- the particle value stack

struct ParticleValueStack {
    int32_t values[4];
    int32_t count;
};
extern ParticleValueStack particleValues;

void ParticleValueStack_Clear();
void ParticleValueStack_Push(int32_t value);
void ParticleValueStack_Reset(int32_t value);
