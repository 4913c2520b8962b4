#pragma once

// The particle module's block pools, draw records and event queues: emitters
// take particle blocks from two fixed pools (normal blocks of 32 particles,
// small blocks of 12), and released blocks travel back to their pools through
// two time-ordered event queues, one per clock. The same queues bounce
// particles off the ground and off walls.
//
// The pools, the free-node stack and the queues are shared with the effects
// update: every change to them is made under the module's spin-lock word.

#include "ry2api/rymesh/rypartdraw.h"

#include <atomic>
#include <cstdint>
#include <vector>

struct RyGScene;

constexpr uint8_t PARTICLE_KIND_SMALL = 7; // types of this kind use small blocks
constexpr int PARTICLE_SMALL_BLOCK_PARTICLES = 12;
constexpr int PARTICLE_LAYERS = 6;
constexpr int PARTICLE_SECOND_CLOCK_LAYER = 4; // layers 4 and 5 run on the second clock
constexpr float PARTICLE_FREE_TIME = 32768.0f;  // the time word of a free particle
constexpr float PARTICLE_RESET_TIME = 1e10f;    // the time word of a particle in a returned block
constexpr float PARTICLE_RESET_LAST = 128.0f;   // the last word of a particle in a returned block
constexpr float PARTICLE_EVENT_STEP = 0.1f;     // between the stages of a released block
constexpr float PARTICLE_BOUNCE_MIN_STEP = 0.02f;
constexpr uint16_t PARTICLE_NO_HANDLE = 0xFFFF;
constexpr int PARTICLE_EMITTER_HANDLES = 2;

constexpr int PARTICLE_CURVE_KEYS = 8;
// Eight keys {normalised time, value} with increasing times.
struct ParticleCurve {
    float key[PARTICLE_CURVE_KEYS][2];
};

constexpr int PARTICLE_TYPE_SOUNDS = 4;
constexpr int32_t PARTICLE_SOUND_NONE = 9998; // as -1: no sample
enum ParticleSoundTrigger : int32_t {
    PARTICLE_SOUND_BURST_START = 1,
    PARTICLE_SOUND_BURST_END = 2,
    PARTICLE_SOUND_EACH = 3,
    PARTICLE_SOUND_CONTINUOUS = 4,
};
struct ParticleSound {
    int32_t sample; // -1 or PARTICLE_SOUND_NONE: none
    int32_t trigger;
    uint32_t words[2];
    uint32_t voice; // the player's handle
};

// A colour curve: eight keys {normalised time, red, green, blue, alpha}.
struct ParticleColourKey {
    float time;
    uint8_t rgba[4];
};
struct ParticleColourCurve {
    ParticleColourKey key[PARTICLE_CURVE_KEYS];
};

constexpr int PARTICLE_BURST_EMITTERS = 8;
constexpr float PARTICLE_PARAM_BIAS = 524288.0f;

struct ParticlePreparedBlock;

// A particle type. Several fields carry the names the emitter update was
// built with: `kind` is the draw kind, `emissionCount` the rate in particles
// per second, `particleCount` the most live particles of one emitter,
// `burstBase`/`burstRange` the burst length and its random part,
// `gapBase`/`gapRange` the pause and its random part, `nearDistance` and
// `farDistance` the emission limits, `soundRange` {draw distance, sound
// distance}, `maxRate` the per-type rate divisor. `timingKind` always equals
// `layer` (layers 4 and 5 run on the screen clock); `activation` is the
// file's activation byte (3 by default: emitters follow their own state).
struct ParticleType {
    uint8_t kind;        // PARTICLE_KIND_SMALL: small blocks
    uint8_t layer;       // render layer 0..5
    float lifetime;
    int32_t emissionCount;
    float trailStep;     // birth-time step between a particle and each trail copy
    float gravity;       // height = start + vy t + gravity t^2
    // Contacts of harmful particles.
    uint8_t contactClass;   // bits 0 and 1 tested
    uint8_t inlineCount;    // particles of an emitter's inline list
    ParticleCurve size;
    float ringDuration;     // 0: not a ring
    float ringRadiusScale;
    float ringThicknessScale;
    ParticleCurve ringRadius;
    ParticleCurve ringThickness[2]; // horizontal, vertical
    // Looked up by name; the emitter update's timing, distance limits and sounds.
    char name[32];
    uint16_t particleCount;
    float burstBase;
    float burstRange;
    float gapBase;
    float gapRange;
    uint8_t activation; // 0 forces emitters off, 2 forces them on
    float nearDistance;
    float farDistance;  // 0: unlimited
    float soundRange[2];
    uint8_t setupFirst; // the first particle of a frame is set up
    uint8_t timingKind; // 4 and 5: the real-time clock, no distance limits
    uint8_t flags;      // bit 0: no distance limits, drawn in screen space
    float maxRate;
    ParticleSound sounds[PARTICLE_TYPE_SOUNDS];
    // Unloading: effects of a group owner go with the owner's emitters; a
    // type loaded in the marked mode carries PARTICLE_TYPE_MARK.
    uint32_t groupOwner; // 0 none
    char mark;
    uint16_t resourceHandle = PARTICLE_NO_HANDLE; // returned to the handle stack when unloaded
    // Loaded from type files; the draw data and the spawn functions read them.
    int8_t group;         // 0..31, 32 for a level file's type
    uint8_t suppressible;
    int8_t drawVariant;
    float emitPhase;
    int8_t spawnKind;
    int8_t spawnShape;
    uint8_t active;
    float auxValue;
    float drawParamB;
    float speedY;
    float speedJitter[3];
    float posJitter[3];
    float sweepVelocity[3];
    float auxBlock[12];
    int16_t auxShort;
    int8_t prepA;
    float prepB, prepC, prepD;
    float wobbleX[2]; // {turns per life, amplitude}
    float wobbleY[2];
    ParticleColourCurve colourCurve;
    ParticleCurve alphaCurve;
    float drawParamC, drawParamD;
    float auxSize;
    float sizeMargin; // ten-thousandths of a unit
    ParticleCurve widthCurve;
    ParticleCurve heightCurve;
    float auxRangeMin, auxRangeMax;
    ParticleCurve rotationCurve; // angle units
    ParticleCurve auxCurve1, auxCurve2;
    float biasedParams[4]; // stored with PARTICLE_PARAM_BIAS added
    ParticlePreparedBlock* prepared;
    float lastDrawTime;
    ParticleCurve childCurve;
    int8_t childSlots;
    float screenVec[3];
    float auxTriple[3];
    ParticleCurve auxCurve3, auxCurve4, auxCurve5;
    int16_t burstEmitters[PARTICLE_BURST_EMITTERS]; // -1 free
    int8_t trailCopies;
    int8_t starPoints;
    uint8_t facingMatrix;
    uint8_t auxByte2;
    float ringGrowTime;
    float starInner;
    float scale;      // 1.0, or the scale of a scaled copy
    int32_t baseType; // 0, or the type a scaled copy was made from
    float inheritFactor;
};

// A particle of an emitter's inline list.
struct ParticleInline {
    float start[3];
    float velocity[3];
    float birthTime;
};

struct ParticleDrawEntry;
struct ParticleEmitter;
using ParticleEmitCallback = RyPart* (*)(ParticleEmitter* emitter, const ParticleType* type, float time);
using ParticleSpawnShapeFn = void (*)(ParticleEmitter* emitter, const ParticleType* type, RyPart* particle);

// A particle followed for child effects; birthTime -1 is free.
struct ParticleChildTrack {
    float position[3];
    float velocity[3];
    float birthTime;
};
constexpr int PARTICLE_CHILD_TRACKS = 8;

// An emitter record: its placement and state words set by the game, and the
// block set the module grows and shrinks to the wanted count.
struct ParticleEmitter {
    float matrix[16];
    float position[3];
    uint16_t inUse;
    uint8_t state;
    uint8_t flag;
    uint32_t trailing;
    RyPartBlock* blocks[RY_PART_MAX_BLOCKS];
    uint16_t blockCount;
    uint16_t type;          // index into the module's type table
    uint16_t capacity;      // particles
    uint16_t wantedBlocks;
    uint16_t finalCapacity; // the capacity once blockCount == wantedBlocks
    uint32_t params[3];     // copied into its draw record
    uint8_t layerListFlag;  // its draw record is kept in its layer's list
    uint16_t sortKey;
    uint16_t handles[PARTICLE_EMITTER_HANDLES]; // returned to the handle stack with its last block
    uint16_t basePriority;
    float distanceTerm;
    uint8_t distanceFlag;
    uint8_t collide;
    const ParticleInline* inlineParticles;
    int32_t inlineCapacity;
    float ringStart[2];
    float ringCentre[3];
    // Activity, bursts and emission.
    float displacement[3];
    ParticleEmitCallback emit; // makes one particle at a time
    ParticleEmitter* nextEmitter;
    int32_t lives;  // above 0 counts bursts down, below 0 counts up
    uint16_t hidden;
    int8_t viewMask;
    float burstStart;
    float nextBurstStart;
    float burstEnd;
    int32_t switchKind;   // 1: driven by a switch
    int32_t switchNumber; // -1 none
    uint16_t group;       // 0 none
    uint8_t stateAtInit;
    uint8_t soundsEnabled;
    float cameraDistance;
    float startTime;
    float lastEmissionTime;
    int16_t effectHandle;
    float velocity[3];
    uint16_t emitCounters[2];
    uint32_t owner; // compared with a type's group owner word
    // `matrix` is the draw matrix; `velocity` the sweep of a running
    // emitter (its spawn origin drifts by it); `nextBurstStart` the start of
    // the current or next burst and `burstStart` that of the last finished
    // one; `capacity`, `wantedBlocks` and `finalCapacity` the slot count and
    // the wanted blocks and slots; `lives` the bursts left; `stateAtInit`
    // the mode; `effectHandle` its own pool index.
    float emitMatrix[16];   // orientation of new particles, no translation
    float quadMatrix[16];   // the quads' orientation while ownQuadMatrix is set
    float boundsMatrix[16]; // emitMatrix at the position: the bounds' space
    float boundsMin[3];
    float boundsMax[3];
    float radius;           // 0: the bounds must be rebuilt
    float spawnOrigin[3];
    float particleVelocity[3]; // added to every new particle
    ParticleSpawnShapeFn shapeFn;
    ParticleEmitter* prevEmitter;
    int16_t cursor;         // next slot written; a ring of `capacity` slots
    int16_t registeredBlocks;
    int16_t spawnAngleA, spawnAngleB;
    ParticleChildTrack children[PARTICLE_CHILD_TRACKS];
    uint16_t childCursor;
    int32_t linkWord;       // the third owner word of a placement
    int16_t planeParam;
    int16_t planeAngle;
    float hitParam;
    float bounce;
    uint16_t soundState[PARTICLE_TYPE_SOUNDS];
    int16_t zone;           // -1 none
    const RyGScene* zoneScene;
    uint8_t visible;
    uint8_t releaseOnReset;
    uint8_t ownQuadMatrix;
    uint32_t busy;          // spin-lock word
};

struct ParticleDrawEntry {
    RyPartBlock* firstBlock; // null: the record is free
    const ParticleType* type;
    ParticleEmitter* emitter; // null once its blocks were released
    float matrix[16];
    uint32_t params[3];
    float savedPosition[3]; // the emitter's position when its blocks were released
    ParticleDrawEntry* prev;
    ParticleDrawEntry* next;
    uint16_t sortKey;
    int8_t list; // the layer list holding it, -1 none
};

enum ParticleEventKind : int32_t {
    PARTICLE_EVENT_RELEASED = 0,
    PARTICLE_EVENT_DETACH = 1,
    PARTICLE_EVENT_UNCHAIN = 2,
    PARTICLE_EVENT_RETURN = 3,
    PARTICLE_EVENT_BOUNCE = 5,
    PARTICLE_EVENT_WALL = 6,
    PARTICLE_EVENT_RELEASED_SMALL = 7,
    PARTICLE_EVENT_RETURN_SMALL = 8,
    PARTICLE_EVENT_UNCHAIN_SMALL = 9,
};

struct ParticleEvent {
    RyPartBlock* block;
    float time;
    int32_t kind;
    ParticleEmitter* emitter; // kind 1
    ParticleEvent* next;
    // Kinds 5 and 6.
    int32_t particle;     // index in the block
    float particleTime;
    uint16_t type;
    uint16_t wallAngle;
    float groundLevel;
    float elasticity;
};

struct ParticleBlockPool {
    std::vector<RyPartBlock*> blocks; // [0, used) handed out, [used, limit) free
    int32_t used = 0;
    int32_t limit = 0;
};

constexpr int PARTICLE_TYPE_SLOTS = 400;        // the type table's size
constexpr char PARTICLE_TYPE_MARK = ' ';
constexpr int PARTICLE_EFFECT_RECORDS = 512;
constexpr int32_t PARTICLE_EFFECT_RELEASED = 99999; // an effect record whose emitter was released
constexpr int PARTICLE_TYPE_GROUPS = 8;

// An effect naming a type and the emitter it runs (-1 none).
struct ParticleEffectRecord {
    int32_t type = -1;
    int32_t emitter = -1; // -1 none, PARTICLE_EFFECT_RELEASED released
    int8_t group = 0;
};

struct ParticleModule {
    bool enabled = false;
    std::vector<const ParticleType*> types;
    ParticleBlockPool normal;
    ParticleBlockPool small;
    std::vector<ParticleDrawEntry> drawRecords; // normal + small limit records
    ParticleDrawEntry* layers[PARTICLE_LAYERS] = {};
    std::vector<ParticleEvent> nodes;
    std::vector<ParticleEvent*> freeNodes; // taken at nodesInUse, returned at nodesInUse - 1
    int32_t nodesInUse = 0;
    ParticleEvent* queues[2] = {};
    float clocks[2] = {};
    std::atomic<uint32_t> lock{0};
    std::vector<uint16_t> handleStack;
    // The emitter records, addressed by their 16-bit handles.
    ParticleEmitter* emitters = nullptr;
    int32_t emitterCount = 0;
    // The memory laid out by Particles_InitBuffers.
    int32_t workBlockCount = 0;
    std::vector<uint8_t*> workBlocks;
    std::vector<uint8_t> elements;       // (N + S) elements of 88 bytes
    std::vector<uint8_t*> elementPtrs;   // 2 (N + S), at 44-byte steps
    uint8_t* base = nullptr;
    uint32_t baseSize = 0;
    // Unloading of types: one busy word per type-table slot, the counts of
    // loaded and marked types, the effect records naming types and emitters.
    std::atomic<uint32_t> typeBusy[PARTICLE_TYPE_SLOTS] = {};
    int32_t loadedTypes = 0;
    int32_t markedTypes = 0;
    ParticleEffectRecord effectRecords[PARTICLE_EFFECT_RECORDS] = {};
    int32_t activeEffectRecords = 0;
    int32_t currentEffectRecord = -1;
    int32_t groupEntries[PARTICLE_TYPE_GROUPS][3] = {};
};
extern ParticleModule particleModule;

constexpr uint32_t PARTICLE_BLOCK_STRIDE = (sizeof(RyPartBlock) + 15u) & ~15u;
constexpr uint32_t PARTICLE_WORK_BLOCK_BYTES = 4272;
constexpr uint32_t PARTICLE_ELEMENT_BYTES = 88;

// Sizes the pools, draw records and node stack and clears everything; the
// blocks themselves come from Particles_InitBuffers.
void Particles_Configure(int32_t normalLimit, int32_t smallLimit, int32_t workBlocks);
// Lays out the blocks and work blocks from the arena cursor (16-aligned) the
// first time, reuses that memory later, and resets pools, queues and lists.
void Particles_InitBuffers(uint8_t** arenaCursor);
// The bytes Particles_InitBuffers takes from the arena (without alignment).
uint32_t Particles_BufferBytes();

void Particles_ChainBlocks(RyPartBlock** blocks, int32_t count);
void Particles_Lock();
void Particles_Unlock();

// The particle code's spin-lock words (the block lock, a type's and an
// emitter's busy word): taken by a compare-and-swap from 0 to the calling
// thread's tag, sleeping 1 ms between tries, and released by storing 0. A
// thread taking a word it already holds asserts instead of waiting for
// itself for ever.
uint32_t ParticleLock_ThreadTag();
void ParticleLock_Take(std::atomic<uint32_t>& word);
void ParticleLock_Take(uint32_t& word);
void ParticleLock_Release(std::atomic<uint32_t>& word);
void ParticleLock_Release(uint32_t& word);

void Particles_ResizeEmitterBlocks(ParticleEmitter* emitter);
void Particles_ProcessEvents(int32_t clock);
// Queues a node (kinds 5 and 6 fill the particle words after it is taken);
// null when the free-node stack is empty. Call under the lock.
ParticleEvent* Particles_TakeNode();
void Particles_QueueEvent(int32_t clock, ParticleEvent* node);

// The draw-record layer lists.
void Particles_LinkDrawRecord(ParticleDrawEntry* record);
void Particles_UnlinkDrawRecord(ParticleDrawEntry* record);
ParticleDrawEntry* Particles_FindDrawRecord(const RyPartBlock* firstBlock);
// The list order: key high to low, then the type's table index low to high
// (a scaled copy sorts by its base; a type outside the table by address).
bool Particles_DrawRecordBefore(const ParticleDrawEntry* a, const ParticleDrawEntry* b);
uintptr_t ParticleType_SortIndex(const ParticleType* type);

// Releases the emitter of the handle: its blocks finish their particles and
// go back to the pools; the handle becomes -1. -1 or a free handle does nothing.
void Particles_ReleaseEmitter(int16_t* handle);
// As Particles_ReleaseEmitter, but the blocks stop being drawn at once.
void Particles_DetachEmitter(int16_t* handle);

int32_t Particles_FindSpecialByName(const char* name, const RyGScene* scene);
