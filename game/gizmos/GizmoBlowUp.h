#pragma once

// Destroyable objects ("Blowup"): scenery that breaks when hit enough,
// hiding its special, playing its effects and sound, scattering its brick
// piece set, spilling studs and, when so set, coming back after a delay.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/specials/BrickSet.h"

#include <cstdint>

class KuboSpecial;

constexpr uint32_t kBlowUpSectionVersion = 12;

// State bits.
constexpr uint32_t kBlowUpBroken = 0x1;
constexpr uint32_t kBlowUpBlownUp = 0x2;
constexpr uint32_t kBlowUpPunched = 0x4;
constexpr uint32_t kBlowUpPlugging = 0x8;
constexpr uint32_t kBlowUpPickedUp = 0x10;
constexpr uint32_t kBlowUpHitPending = 0x20;
constexpr uint32_t kBlowUpDecalGrowing = 0x40;
constexpr uint32_t kBlowUpValueReduced = 0x80;
constexpr uint32_t kBlowUpAttackTarget = 0x100;
constexpr uint32_t kBlowUpListed = 0x200;
constexpr uint32_t kBlowUpExtraFlag = 0x400;

// Type flag bits.
constexpr uint32_t kBlowUpTypeNoDecal = 1u << 0;
constexpr uint32_t kBlowUpTypeTarget = (1u << 1) | (1u << 3);
constexpr uint32_t kBlowUpTypeBoltTarget = 1u << 6;
constexpr uint32_t kBlowUpTypeNotSought = 1u << 18;
constexpr uint32_t kBlowUpTypeShiny = 1u << 16;
constexpr uint32_t kBlowUpTypeNoBounce = 1u << 20;
constexpr uint32_t kBlowUpTypeStaysVisible = 1u << 23;

constexpr uint16_t kBlowUpNone = 65535;
constexpr float kBlowUpBlinkTime = 2.0f;

struct BlowUpData {
    KuboSpecial* special = nullptr;
    KuboSpecial* decalSpecial = nullptr;
    float size = 0.0f;
    float centreOffset[3] = {};
    uint32_t typeFlags = (1u << 6) | (1u << 11) | (1u << 12);
    uint32_t typeFlags2 = 0;
    float decalScale = 0.0f;
    float decalHeightOffset = 0.01f;
    float radius = 1.0f;
    float blastRadius = 0.0f;
    float respawnDelay = 0.0f;
    uint16_t timedEffects[2] = {kBlowUpNone, kBlowUpNone};
    // Break 1-3, respawn 1-2, continuous 1-2 (the file's order).
    uint16_t particles[7] = {kBlowUpNone, kBlowUpNone, kBlowUpNone, kBlowUpNone,
                             kBlowUpNone, kBlowUpNone, kBlowUpNone};
    int32_t studValue = 0;
    uint8_t multiplier = 1;
    uint8_t hitCount = 1;
    uint8_t axis = 3;
    uint8_t decalFlags = 0;
    uint16_t sound = kBlowUpNone;
    uint32_t soundWord = 0;
    uint8_t spare = 0;
};

class BlowUp : public GizmoBase {
public:
    ~BlowUp() override;
    int32_t GetNumOutputs() override { return 4; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    KuboSpecial* GetSpecial() override { return special; }
    // 1 when this hit broke it.
    int32_t TakeHit(WorldInfo* level);
    // Whether a ray's hit belongs to this object: the hit object is its special's body, or the
    // point (through the matrix, none for world points) lies within the kind's size of the centre.
    int32_t IsHitBy(const float* matrix, const float* point, intptr_t hitObject) const;

    BlowUpData* data = nullptr;
    bool ownsData = false;
    KuboSpecial* special = nullptr;
    float centre[3] = {};
    uint32_t state = 0;
    int16_t itemType = -1;
    float respawnTimer = 0.0f;
    float decalGrowTimer = 0.0f;
    int8_t hitsLeft = 0;
    uint16_t aiSlot = 0;
    BrickSetLink pieceLink;
};

class BlowUpManager : public GizmoManager {
public:
    void Update(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return kBlowUpSectionVersion; }
    // Every object's piece link finds its set once the level's gizmos are in.
    void ResolveLinks(WorldInfo* level) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angle) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX,
                          uint16_t angleY, uint16_t angleZ, int32_t flags) override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;

    // A sweep through the points (radius, swept box): breaks the nearest
    // object it reaches when the bolt may break it, else bounces the bolt.
    int32_t HitBySweep(WorldInfo* level, void* character, const float* points, int32_t count, float radius,
                       const float* boxMin, const float* boxMax, void* bolt);

    KuboSpecial* defaultDecal = nullptr;
};

// One AI character's visits: a bit and a time stamp per object slot.
constexpr int32_t kBlowUpVisitSlots = 1024;
struct BlowUpAIVisits {
    uint32_t bits[kBlowUpVisitSlots / 32] = {};
    uint16_t stamps[kBlowUpVisitSlots] = {};
};
// Picks the object an AI character at the position goes for next (null for
// none): never one more than 10 units away horizontally, broken, inactive or
// hidden; of the rest the one visited longest ago.
BlowUp* BlowUp_AISeekTarget(GizmoManager* manager, const float* position, BlowUpAIVisits* visits);
void BlowUp_ClearAIVisits(BlowUpAIVisits* visits);
// The other name of the same search.
inline BlowUp* BlowUp_FindAISeekTarget(GizmoManager* m, const float* p, BlowUpAIVisits* v)
{
    return BlowUp_AISeekTarget(m, p, v);
}

// What the breaking reaches; a null hook is an absent neighbour.
struct BlowUpHooks {
    uint16_t (*findParticleType)(const char* name) = nullptr;
    uint16_t (*findTimedEffect)(WorldInfo* level, const char* name) = nullptr;
    uint16_t (*findSample)(WorldInfo* level, const char* name) = nullptr;
    // A sample of the level's table, or one of the game's sounds, at a point.
    void (*playSample)(uint16_t sample, const float* at) = nullptr;
    void (*playGameSound)(int32_t sound, const float* at) = nullptr;
    void (*startParticles)(uint16_t type, const float* at) = nullptr;
    void (*startTimedEffect)(uint16_t effect, const float* at) = nullptr;
    void (*spawnStuds)(WorldInfo* level, int32_t value, const float* at) = nullptr;
    void (*clearBoltTarget)(BlowUp* target) = nullptr;
    // The game's frame counter (the respawn blink, the AI visit stamps).
    uint32_t (*frameCounter)() = nullptr;
    // The bolt rules: whether the bolt may break the object; whether the
    // bolt never bounces; the bounce off the object.
    bool (*canBeHitBy)(WorldInfo* level, BlowUp* target, void* bolt) = nullptr;
    bool (*boltNoBounce)(void* bolt) = nullptr;
    void (*bounceBolt)(void* bolt, BlowUp* target) = nullptr;
    void (*hitReport)(WorldInfo* level, BlowUp* target, void* character) = nullptr;
};
extern BlowUpHooks gBlowUpHooks;
extern int32_t gBlowUpTypeId;

// Attack-target search kinds: 3 takes objects on every side, 4 only those
// ahead of the heading.
constexpr int32_t kBlowUpTargetAround = 3;
constexpr int32_t kBlowUpTargetAhead = 4;
// The breakable object an attacker at the position goes for: the nearest one
// whose edge lies within radius horizontally and, ahead, within spread of the
// heading's line (kind 4); null for none. minimum is kept for the callers' form.
BlowUp* BlowUp_FindAttackTarget(GizmoManager* manager, const float* position, uint16_t heading, float radius,
                                float spread, float minimum, int32_t kind);
// The level's destroyable-object manager; null without one.
GizmoManager* BlowUp_ManagerOf(WorldInfo* level);
// The record as one of the manager's objects, null when it is none of them
// (the records characters keep are untyped).
BlowUp* BlowUp_FromRecord(GizmoManager* manager, const void* record);

// A one-shot break of a placed destroyable object's kind at a position: a
// temporary object with the template's data is broken there and deleted.
// 1 when it broke.
int32_t BlowUp_BreakAt(WorldInfo* level, GizmoBase* templateHolder, const float* position);
// A kind's break bursts (and, unless particlesOnly, its timed effects) at a point.
void BlowUp_PlayEffectsAt(const BlowUpData* data, const float* at, bool particlesOnly);
// The game's default break effect at a point.
void BlowUp_PlayDefaultEffectAt(const float* at);
void Blowup_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void Blowup_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
GizmoManager* BlowUpManager_Create(WorldInfo* level);
