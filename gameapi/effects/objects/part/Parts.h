#pragma once

// The parts module: a fixed ring of flying pieces with ballistic motion,
// predicted collisions (bounce or stop), a splash plane, a fall-out height,
// grow-in, tumbling and spin, a follower emitter, trails, a dynamic light
// and owner callbacks. Parts are made from a description that callers copy
// from the module's default and change.

#include "gameapi/effects/objects/part/EffectParts.h"

#include <cstdint>

struct LightSet;
struct RyGScene;

// Behaviour bits of a part's `partFlags`.
constexpr uint32_t PART_END_AT_REST = 1u << 0;
constexpr uint32_t PART_CALL_CHECK = 1u << 1;
constexpr uint32_t PART_TRACK_VISIBILITY = 1u << 4;
constexpr uint32_t PART_TUMBLE = 1u << 7;
constexpr uint32_t PART_STOP_AT_HIT = 1u << 8;
constexpr uint32_t PART_NEVER_RECYCLE = 1u << 9;
constexpr uint32_t PART_NO_COLLISION = 1u << 10;
constexpr uint32_t PART_FACE_VELOCITY = 1u << 11;
constexpr uint32_t PART_HIDDEN = 1u << 12;
constexpr uint32_t PART_MAKE_LIGHT = 1u << 13;
constexpr uint32_t PART_EMITTER_FOLLOWS = 1u << 17;
constexpr uint32_t PART_TRAILS = 1u << 18;
constexpr uint32_t PART_REPORT_HITS = 1u << 19;
constexpr uint32_t PART_SPIN = 1u << 20;
constexpr uint32_t PART_QUIET_AT_REST = 1u << 21;
constexpr uint32_t PART_PLANE_BOUNCE = 1u << 29;
constexpr uint32_t PART_PHYSICAL = 1u << 30;
// Second flag word: bit 1 keeps the part from recycling and keeps its body.
constexpr uint32_t PART_AWAKE_BY_OWNER = 1u << 0;
constexpr uint32_t PART_KEEP = 1u << 1;

// State bits (the part's `flags`).
constexpr uint32_t PART_STATE_LIVE = 1u << 0;
constexpr uint32_t PART_STATE_REST = 1u << 1;
constexpr uint32_t PART_STATE_OWN_LIGHTS = 1u << 3;
constexpr uint32_t PART_STATE_FELL = 1u << 8;
constexpr uint32_t PART_STATE_SEEN = 1u << 9;
constexpr uint32_t PART_STATE_TESTED = 1u << 10;
constexpr uint32_t PART_STATE_OWN_AMBIENT = 1u << 13;
constexpr uint32_t PART_STATE_NEW = 1u << 18;

constexpr float PART_NO_HEIGHT = 2000000.0f;
constexpr int32_t PART_KILL_SILENT = 6;
constexpr int PART_POOL_SIZE = 192;
constexpr int PART_MAX_BODIES = 32;
constexpr int PART_BODY_OWNER_SLOTS = 4;

struct PartDesc {
    const float* matrix = nullptr;   // rows; the fourth the position
    const float* position = nullptr; // when matrix is null
    const float* velocity = nullptr; // required
    uintptr_t owner = 0;
    uintptr_t ownerData = 0;
    float radius = 0.1f;
    float radius2 = 0.1f;
    float gravity = -5.0f;
    float bounce = 0.75f;
    const RyHSpecial* special = nullptr;
    int32_t modelIndex = -1; // without special: -1 or 9999
    uint32_t flags = 0;
    uint32_t flags2 = 0;
    PartCallbacks callbacks{};
    int32_t emitterType = -1;
    int16_t* emitter = nullptr;
    int32_t trailType1 = -1, trailType2 = -1;
    float trailRate1 = 60.0f, trailRate2 = 60.0f;
    int32_t hitEffectType = -1;
    int32_t hitPartEffect = -1;
    int32_t endEffectType = -1;
    float effectScale = 1.0f;
    int32_t splashType = -1;
    int32_t splashPartEffect = -1;
    float planeHeight = PART_NO_HEIGHT;
    int32_t* light = nullptr; // must hold -1 on entry
    int32_t lightTemplate = -1;
    float killHeight = PART_NO_HEIGHT;
    float growTime = 1.0f / 60.0f;
    int32_t ownerByte1 = -1;
    const float (*lightSet)[3] = nullptr; // 7 rows: three colours, three directions, ambient
    void* renderData = nullptr;
    uintptr_t renderParam = 0;
    float ambient[3] = {1.0f, 1.0f, 1.0f};
    float life = 0.0f;
    float fadeIn = 0.0f, fadeOut = 0.0f, growIn = 0.0f, shrinkOut = 0.0f;
    int32_t spinBase[3] = {0, 0, 0};
    int32_t spinRange[3] = {0, 0, 0};
    float drawScale = 1.0f;
    uint8_t ownerFlags = 0;
    uint8_t ownerByte2 = 0;
};

struct PartModuleState {
    int32_t ring = 0;
    uint32_t seed = 6031769u;
    float defaultAmbient[3] = {0.5f, 0.5f, 0.5f};
    PartDesc defaults{};
    LightSet* lightOwner = nullptr; // null: no part lights
    int32_t hits[4] = {};
    int32_t hitCount = 0;
    uint32_t lastDrawFrame = 0;
    // The creation scene slot of part bodies' level objects (slot 0); -1 the
    // current level.
    int32_t bodyOwners[PART_BODY_OWNER_SLOTS] = {-1, -1, -1, -1};
};
extern PartModuleState partModule;

// Takes `count` records from the bump region (aligned to 16 bytes) and
// resets the pool and the timed effects.
void Parts_Init(int32_t count, uint8_t** bump, uint8_t* bumpEnd, int32_t allPhysical);
// The game's pool of 192 parts, kept for the whole run.
void Parts_InitPermanent(int32_t allPhysical);
EffectPart* Part_Create(const PartDesc* desc, int32_t group);
void Part_Kill(EffectPart* part, int32_t reason);
// Timed-effect playback, then every live part.
void Parts_Update(float time);
// Releases a timed-effect file slot: its definitions and instances, and the
// live parts showing its scenes' models (no callbacks, no effects).
void Parts_ClearGroup(int32_t slot);
// Ends the live parts showing a model of the scene (no callbacks, no
// effects): they go before the scene does.
void Parts_EndShowing(const RyGScene* scene);
// Every record zeroed (no callbacks, no effects), the ring at 0.
void Parts_Reset();
// The draw pass: models are drawn through the hook (the scene draw of the
// part's special by default); parts without a model, and tracked ones that
// fell out, end unless paused. `frame` tells a new frame from a repeat.
using PartDrawModel = bool (*)(EffectPart* part, const float* matrix, float opacity);
extern PartDrawModel partDrawModel;
void Parts_Draw(int32_t paused, uint32_t frame);
// Predicts the part's next hit over at most `window` seconds.
void Part_PredictHit(EffectPart* part, float window);
// A dynamic light made from the set's definition of that key; -1 when none.
int32_t Parts_CreateLightFromTemplate(LightSet* owner, int32_t key);
float Parts_Random();
// The physical body of a part flagged physical; null without one.
PartPhysicsObject* Part_CreateBody(EffectPart* part);
// The owner value part bodies are made with (slot 0: their scene slot).
void Parts_SetBodyOwner(int32_t slot, int32_t value);
