#pragma once

// Destroyable objects ("Blowup"): scenery that breaks when hit enough,
// hiding its special, playing its effects and sound, scattering its brick
// piece set, spilling studs and, when so set, coming back after a delay.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/specials/BrickSet.h"

#include <cstdint>
#include <vector>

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
constexpr uint32_t kBlowUpTypeTargetOne = 1u << 1;
constexpr uint32_t kBlowUpTypeTargetAll = 1u << 3;
constexpr uint32_t kBlowUpTypeBoltTarget = 1u << 6;
constexpr uint32_t kBlowUpTypeFlag8 = 1u << 8;
constexpr uint32_t kBlowUpTypeGlints = kBlowUpTypeFlag8;
constexpr int32_t kBlowUpGlintCandidates = 16;
constexpr float kBlowUpGlintRate = 10.0f;
constexpr uint32_t kBlowUpTypeNeedsEnabled = 1u << 24;
constexpr uint32_t kBlowUpTypeContact = 1u << 12;
constexpr uint32_t kBlowUpTypeTorpedoOnly = 1u << 15;
constexpr uint32_t kBlowUpTypeNotByKinds2And7 = 1u << 17;
constexpr uint32_t kBlowUpTypeNotSought = 1u << 18;
constexpr uint32_t kBlowUpTypeShiny = 1u << 16;
constexpr uint32_t kBlowUpTypeNoBounce = 1u << 20;
constexpr uint32_t kBlowUpTypeStaysVisible = 1u << 23;

constexpr uint16_t kBlowUpNone = 65535;
constexpr float kBlowUpNoGround = 2000000.0f;
// Manager flag: place every decal at the next tick.
constexpr uint32_t kBlowUpPlaceAllDecals = 0x1;
constexpr float kBlowUpDecalGrowTime = 0.035f;
constexpr int32_t kBlowUpAreaHitKind = 39;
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
    // The newest layout, with the names the level's tables give back.
    bool SaveData(WorldInfo* level) override;
    // From section version 11: the extra flag byte and the dropped item's type name.
    void LoadExtraData(WorldInfo* level, int32_t sectionVersion) override;
    void SaveExtraData(WorldInfo* level) override;
    KuboSpecial* GetSpecial() override { return special; }
    // 1 when this hit broke it.
    int32_t TakeHit(WorldInfo* level);
    // The 4-bit layer on the special's rigid body; its broad-phase entry is
    // refreshed when the layer changed.
    void SetCollisionLayer(int32_t layer) override;
    // 1 when the object id is the special's body, or the point (through the
    // matrix, when given) lies within the size of the centre, in its sphere
    // and its cube.
    int32_t IsHitBy(const float* matrix, const float* point, const void* objectId);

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
    // The scorch mark: where it lies, the yaw and pitch of its surface, its
    // roll and size jitter.
    float decalPosition[3] = {};
    uint16_t decalYaw = 0;
    uint16_t decalPitch = 0;
    uint16_t decalRoll = 0;
    float decalJitter = 0.0f;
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
    // The second pass before drawing: pending hits break, unbroken objects of
    // the attack families become attack targets and the target list follows.
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Glint(WorldInfo* level, float frameTime);
    void DeleteAll() override;
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    // Shiny objects' grey pulse and the scorch marks of broken ones.
    void Draw(WorldInfo* level, float frameTime) override;
    // 1 when the bolt that hit the body broke the object whose special's body
    // it is; a bolt locked on a target (lockedOn) considers only that one.
    int32_t HitByBody(WorldInfo* level, const void* body, void* bolt, BlowUp* lockedOn);

    // A sweep through the points (radius, swept box): breaks the nearest
    // object it reaches when the bolt may break it, else bounces the bolt.
    int32_t HitBySweep(WorldInfo* level, void* character, const float* points, int32_t count, float radius,
                       const float* boxMin, const float* boxMax, void* bolt);
    // The framework's bolt queries: a bolt that struck a body (its owner the
    // attacker) and a bolt's swept path.
    uint32_t BoltHit(WorldInfo* level, void* bolt, int32_t arg) override;
    uint32_t TestBoltOverlap(WorldInfo* level, void* character, const float* points, int32_t count, float radius,
                             const float* boxMin, const float* boxMax, void* bolt, int32_t mode, void*) override;
    // The aiming search (GizmoAimSearch): the nearest breakable bolt target
    // inside the square, distance and cone; an AI character only considers
    // the objects its visit block marks; with the game's line-of-sight option
    // a hidden one gives way to the next nearest (type flag 18: never hidden).
    GizmoHead* FindTarget(struct CharacterInstance* character, const struct GizmoTargetSearch* search,
                          float* outDistance, float* outPoint, float* outNormal, uint8_t* outExtra) override;
    BlowUp* FindAimTarget(WorldInfo* level, void* character, const struct GizmoTargetSearch* search,
                          float* outDistance, float* outPoint);
    // The editor's draw of one object: the data special at the placement,
    // with the alpha in the colour's top byte.
    uint32_t DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY, int32_t angleZ,
                         float scale, int32_t colour, int32_t, int32_t) override;

    KuboSpecial* defaultDecal = nullptr;
    // Objects that are attack targets (state bit 9 marks the listed ones).
    std::vector<BlowUp*> targets;
    uint32_t managerFlags = 0;
    // The broken object whose mark is placed again next (in turn).
    int32_t decalCursor = 0;
};

// The object after the given one (the first for null); null at the end.
BlowUp* BlowUpManager_Next(GizmoManager* manager, BlowUp* after);
// The level's first object of the name (letter case ignored), among
// instances, templates or both as asked.
BlowUp* BlowUp_FindByName(WorldInfo* level, const char* name, bool instances, bool templates);
// The first visible, active object whose special's body is the body.
BlowUp* BlowUp_FindBySpecialBody(GizmoManager* manager, const void* body);
// Where the scorch mark lies: a ray along the axis from the centre, the hit
// point pulled back by the height offset, else 0.95 of the way; with new
// jitter a fresh roll and size jitter.
void BlowUp_PlaceDecal(BlowUp* b, WorldInfo* level, bool newJitter);

// A character that breaks things by touch: its attack points (x, y, z, radius
// each), its position and radius, and what its kind may break.
struct BlowUpToucher {
    const float* points = nullptr;
    int32_t pointCount = 0;
    float position[3] = {};
    float radius = 0.0f;
    // The definition's all-targets bit: objects of type flag 3, else of flag 1.
    bool allTargets = false;
    // The character's type may break objects of type flag 8.
    bool breaksFlag8 = false;
};
// Marks every active listed target the character touches as hit pending,
// to be broken by the manager's second pass; nothing in builder play mode.
void BlowUp_MarkTouched(GizmoManager* manager, WorldInfo* level, const BlowUpToucher* toucher);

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
// Room for the two AI characters' visit blocks, 16-aligned, taken from the
// permanent buffer at the cursor and zeroed; null when it does not fit.
BlowUpAIVisits* BlowUp_AllocAIVisits(uint8_t** cursor, uint8_t* end);
inline BlowUpAIVisits* GizBlowup_InitLOS(uint8_t** cursor, uint8_t* end) { return BlowUp_AllocAIVisits(cursor, end); }
// The other name of the same search.
inline BlowUp* BlowUp_FindAISeekTarget(GizmoManager* m, const float* p, BlowUpAIVisits* v)
{
    return BlowUp_AISeekTarget(m, p, v);
}

// The bolt rules: type flag 8 wants a bolt that may destroy shiny things
// (bit 0 of its second flag word), flag 15 a torpedo (bit 2), flag 20 a bolt
// whose type has the water bit (bit 1); a null bolt passes them.
bool BlowUp_CanBeHitBy(WorldInfo* level, BlowUp* target, void* bolt);
// Whether the segment a-b comes within radius of the centre (a point: a = b).
bool BlowUp_SegmentReachesSphere(const float* a, const float* b, const float* centre, float radius);

// What the breaking reaches; a null hook is an absent neighbour.
struct BlowUpHooks {
    void (*hitReport)(WorldInfo* level, BlowUp* target, void* character) = nullptr; // optional: called when set
    // The level's record asks for scorch marks.
    bool (*decalsOn)(WorldInfo* level) = nullptr;
    // The extras' report of a thing broken by an attack (kinds other than 2 and 6).
    void (*extrasReport)(void* character) = nullptr;
    // Whether the character's enabling word is set (type flag 24); null: set.
    bool (*characterEnabled)(void* character) = nullptr;
    // Aiming: an AI character's visit block (null for others).
    BlowUpAIVisits* (*aiVisits)(void* character) = nullptr;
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
// What an attack's rules ask of the attacker's record: the two bits of its
// type (the first lets it break glinting and shiny objects, the second
// flag-20 ones), its enabling word, and how the attack is deflected.
struct BlowUpAttacker {
    bool typeFirstBit = false;
    bool typeSecondBit = false;
    bool enabled = true;
    void* self = nullptr;
    void (*deflect)(void* self, BlowUp* from) = nullptr;
};
// Whether an attack of the kind (0 contact; 2, 4, 5, 6, 7, 9 the action
// families) by the attacker (null: none) may hit the object at all.
bool BlowUp_AttackMayHit(const BlowUp* b, const BlowUpAttacker* attacker, int32_t kind);
// The nearest object an attack swept through the points (point radius, swept
// box) hits, broken by the hit; one it did not break deflects the attack.
// Null when none is hit.
BlowUp* BlowUp_FindHitByAttack(GizmoManager* manager, WorldInfo* level, void* character, const float* points,
                               int32_t count, float radius, const float* boxMin, const float* boxMax,
                               const BlowUpAttacker* attacker, int32_t kind);
inline int32_t BlowUp_HitAlongSegment(GizmoManager* manager, WorldInfo* level, void* character, const float* points,
                                      int32_t count, float radius, const float* boxMin, const float* boxMax,
                                      const BlowUpAttacker* attacker, int32_t kind)
{
    return BlowUp_FindHitByAttack(manager, level, character, points, count, radius, boxMin, boxMax, attacker, kind)
               ? 1
               : 0;
}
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
