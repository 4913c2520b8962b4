#pragma once

// Turrets: gun emplacements built from a level's objects. A base turns about
// the vertical axis, a gun turns and tilts; the turret finds a character in
// range, turns toward it and fires spell bolts, or follows the pad of the
// character that mans it. Bolts and area hits wear it down until it is
// wrecked (its model swapped) or kept at rest, dropping a stud reward.

#include "game/gizmos/GizmoClassHelpers.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct Bolt;
struct BoltType;
struct CharacterInstance;

// File flags.
constexpr uint32_t kTurretBoxTargeting = 0x1;
constexpr uint32_t kTurretAimFromObjects = 0x2;
constexpr uint32_t kTurretSecondList = 0x4;
constexpr uint32_t kTurretPreferState200 = 0x8;
constexpr uint32_t kTurretPreferType10 = 0x10;
constexpr uint32_t kTurretControlledOnly = 0x20;
constexpr uint32_t kTurretNoTilt = 0x40;
constexpr uint32_t kTurretNoTurn = 0x80;
constexpr uint32_t kTurretFireWhileAnimating = 0x100;
constexpr uint32_t kTurretAimHelp = 0x200;
constexpr uint32_t kTurretSnap = 0x400;
constexpr uint32_t kTurretFireRangeIsRange = 0x800;
constexpr uint32_t kTurretManagerDraws = 0x1000;
constexpr uint32_t kTurretKeepModel = 0x2000;
constexpr uint32_t kTurretNeverFires = 0x4000;
constexpr uint32_t kTurretBoltFlag10 = 0x8000;
constexpr uint32_t kTurretNeedsControlledOwner = 0x10000;
constexpr uint32_t kTurretNeedsPlayerOwner = 0x20000;
constexpr uint32_t kTurretRewardEveryTime = 0x40000;
constexpr uint32_t kTurretOnlyFlag4Bolts = 0x80000;
constexpr uint32_t kTurretInvulnerable = 0x100000;

// State bits (the high half of the state word; the low half the destroy sound).
constexpr uint32_t kTurretTargetingOff = 1u << 16;
constexpr uint32_t kTurretDisabled = 1u << 17;
constexpr uint32_t kTurretDestroyedKept = 1u << 18;
constexpr uint32_t kTurretWrecked = 1u << 19;
constexpr uint32_t kTurretShotQueued = 1u << 20;
constexpr uint32_t kTurretFired = 1u << 21;
constexpr uint32_t kTurretShootableParts = 1u << 23;
constexpr uint32_t kTurretRewardSpawned = 1u << 24;
constexpr uint32_t kTurretTurnSoundPlaying = 1u << 25;

enum TurretRole : uint8_t { kTurretRoleNone, kTurretRoleGun, kTurretRoleBase, kTurretRoleWreck, kTurretRoleOther };

constexpr int32_t kTurretMuzzles = 4;
constexpr int32_t kTurretClassId = 18;

// One object of the turret's set: its scene name and frames, the per-object
// flag and role bytes, the engine hit id (runtime) and the object's special.
struct TurretObject {
    char name[32] = {};
    float startFrame = 0.0f, endFrame = 0.0f;
    uint32_t objectFlags = 0;
    uint8_t flagByte = 0;
    uint8_t role = kTurretRoleNone;
    intptr_t hitId = -1; // the body the collision queries name, -1 none
    KuboSpecial* special = nullptr;
};

class GizmoTurret : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 3; }
    uint32_t GetOutput(int32_t index, int32_t force) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    uint32_t Switch(int32_t value, int32_t mode) override;
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    bool GetPosition(float* out) override;
    // An instance places its objects from its template's origin and takes the template's aim points.
    void OnPlacementChanged() override;

    bool Destroyed() const { return (state & (kTurretDestroyedKept | kTurretWrecked)) != 0; }
    uint16_t DestroySound() const { return static_cast<uint16_t>(state & 0xFFFF); }
    TurretObject* GunPart() { return gunPart >= 0 ? &objects[static_cast<size_t>(gunPart)] : nullptr; }
    TurretObject* BasePart() { return basePart >= 0 ? &objects[static_cast<size_t>(basePart)] : nullptr; }

    std::vector<TurretObject> objects;
    int32_t gunPart = -1, basePart = -1; // indices into objects
    float aimOrigin[3] = {};
    float pivot[3] = {};
    float box[3] = {10.0f, 10.0f, 10.0f};
    uint32_t pitch = 0, yaw = 0;
    int32_t pitchMax = 0, pitchMin = 0, yawMax = 0, yawMin = 0, restPitch = 0, restYaw = 0;
    float muzzles[kTurretMuzzles][3] = {};
    float partRelation[16] = {};
    CharacterInstance* target = nullptr;
    float targetPoint[3] = {}; // the aimed point in target point mode 2
    CharacterInstance* controller = nullptr;
    float range = 10.0f, fireRange = 10.0f, drawDistance = 0.0f;
    float cooldown = 0.0f, fireInterval = 1.0f;
    float pitchSpeed = 8.0f, yawSpeed = 8.0f;
    uint32_t turretFlags = 0x802;
    uint16_t studValue = 0;
    uint16_t zone = 0xFFFF;
    int16_t rewardAngles[2] = {};
    float rewardOffset[3] = {};
    float rewardSpread = 1.75f;
    int16_t turnSound = -1, fireSound = -1;
    uint8_t targetPointMode = 0;
    int8_t boltType = -1;
    int8_t health = 1;
    uint8_t maxHealth = 1;
    uint8_t muzzleCount = 1;
    uint8_t shotsToCount = 1;
    uint8_t shotsFired = 0;
    uint16_t boxAngle = 0;
    uint32_t state = 0xFFFF;
    CharacterInstance* crosshairTarget = nullptr;
};

class GizmoTurretManager : public KuboGizmoManager {
public:
    const char* GetName() const override { return "GizmoTurretManager"; }
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo* level, float frameTime) override;
    uint32_t BoltHit(WorldInfo* level, void* bolt, int32_t arg) override;
    uint32_t TestBoltOverlap(WorldInfo* level, void* attacker, const float* points, int32_t count, float pointRadius,
                             const float* boxMin, const float* boxMax, void* bolt, int32_t hitKind,
                             void* out) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 9; }
    // The fire, turn and destroy sounds of every turret join the level's sound list.
    void PreloadSounds(WorldInfo* level, int32_t, int32_t, int32_t) override;
    // The builder's ghost: the set moved from its origin to the placement, faded to the colour's top byte.
    uint32_t DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY, int32_t angleZ,
                         float scale, int32_t colour, int32_t, int32_t) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t root) override;

    // The editor's view: the turrets of the file, bound in number order.
    void* CreateObject(const void* parameters, int32_t parameterSize, uint32_t flags, uint32_t extra,
                       const EdCreationContext* context) override;
    void DestroyObject(void*, uint32_t, uint32_t, EdCreationContext*) override {}
    int32_t CountObjects(EdClassRecord* record) override;
    void* NextObject(EdClassRecord* record, void* current) override;

    uint32_t editorCursor = 0;
    // The turret the target search serves next (an int: levels beyond 128 turrets stay in order).
    int32_t roundRobin = -1;
};

// The editor's helper: get and set of a turret's editor tag.
class GizTurretHelper : public KuboClassHelper {
public:
    GizTurretHelper() : KuboClassHelper(kTurretClassId) {}
    uint16_t GetTag(void* object) const;
    void SetTag(void* object, uint16_t tag) const;
};
extern GizTurretHelper gGizTurretHelper;

// The character's pad slot as a gunner steers by it: the engine pad's sticks (left x, y, right x, y) and the
// held and pressed logical bits; false without a pad slot.
bool GizmoTurret_ReadPad(const CharacterInstance* c, float* axes, uint32_t* held, uint32_t* pressed);
// A special's engine hit id: the body the collision queries name when a ray meets it (-1 without one).
intptr_t GizmoTurret_SpecialHitId(KuboSpecial* special);
// The special's position with the radius about its origin that encloses its engine special; false
// without an engine special.
bool GizmoTurret_SpecialSphere(KuboSpecial* special, float* centre, float* radius);
bool GizmoTurret_AimPoint(CharacterInstance* c, float* out);
int32_t GizmoTurret_CharactersInPlay(CharacterInstance** out, int32_t max);
int32_t GizmoTurret_CameraTransition();
bool GizmoTurret_SoundRepeats(int32_t sample);
const char* GizmoTurret_SoundName(int16_t sample);
uint16_t GizmoTurret_FindZone(WorldInfo* level, const float* point);
bool GizmoTurret_ZoneHidden(WorldInfo* level, uint16_t zone);
// The set's current bounds centre, its drawing, the reward drop.
bool GizmoTurret_BoundsCentre(GizmoTurret* t, float* out);
extern int32_t gGizTurretType;

void GizTurret_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
GizmoManager* GizmoTurretManager_Create(WorldInfo* level);
void GizTurret_ClearProgress(WorldInfo* level, GizmoProgress* progress);
GizmoTurretManager* GizmoTurret_Manager(WorldInfo* level);
// The sum of the stud values of the level's turrets.
uint32_t GizmoTurretManager_TotalValue(WorldInfo* level);

// Serves the next turret of the level in turn: its target from list 1, or list 2 with flag 0x4.
void GizmoTurret_FindTarget(WorldInfo* level, int32_t count1, CharacterInstance** list1, int32_t count2,
                            CharacterInstance** list2);
// The character in play nearest the gun inside its firing cone (20 degrees), or null.
CharacterInstance* GizmoTurret_PickCrosshairTarget(GizmoTurret* t, const float* gunMatrix);
// The direction toward where a bolt of that speed meets the moving target; with fallBack, a meeting
// point outside the cone gives the gun's forward axis (and the origin as point).
void GizmoTurret_LeadTarget(const float* origin, const float* gunMatrix, const float* position, const float* velocity,
                            float speed, float* outDirection, float* outPoint, int32_t fallBack);
// 1 when the turret absorbed the hit, 0 when it did not (the caller deflects the bolt).
int32_t GizmoTurret_TakeHit(WorldInfo* level, GizmoTurret* t, const float* point, int32_t attacker, int32_t damage);
// The turret's angles and whether it fires this frame, without moving anything (the update's decision).
void GizmoTurret_UpdateOne(WorldInfo* level, GizmoTurret* t, float dt);
// Links a turret to the character that mans it (null: back to automatic).
void GizmoTurret_SetController(GizmoTurret* t, CharacterInstance* controller);
// The muzzle whose bolt sounds in a volley (random 0..65535 over count muzzles).
int32_t GizmoTurret_ChooseMuzzle(uint32_t random, uint8_t count);
// A volley's pitch and yaw jitter for spread angle s and two random values in [0, 1).
void GizmoTurret_Jitter(float spread, float r1, float r2, int32_t* pitch, int32_t* yaw);
