#pragma once

// Magic targets ("Magic"): level objects a character's spell plays from their
// start pose to their end pose. Released, they slide back; finished, they
// may rest, swap for a finished model, blow up a destroyable object, drop a
// reward or land on a stack with the other targets of their group.

#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "ry2api/ry3d/ryscene.h"

#include <cstdint>
#include <vector>

struct CharacterInstance;
class GizmoMagic;

constexpr uint32_t kMagicSectionVersion = 20;
constexpr uint16_t kMagicNoSound = 0xFFFF;
constexpr int32_t kMagicGroups = 8;
constexpr int32_t kMagicStackSize = 8;
constexpr int32_t kMagicOutputs = 8;

// magicFlags.
constexpr uint32_t kMagicPlatform = 0x1; // characters stand on its objects
constexpr uint32_t kMagicReleaseAtOnce = 0x2;
constexpr uint32_t kMagicShadow = 0x4;
constexpr uint32_t kMagicRearmReward = 0x8;
constexpr uint32_t kMagicDark = 0x10;
constexpr uint32_t kMagicLegacy = 0x20;
constexpr uint32_t kMagicSwap = 0x40;
constexpr uint32_t kMagicBoltCompletes = 0x100;
constexpr uint32_t kMagicBoltDestroys = 0x200;
constexpr uint32_t kMagicPerObject = 0x400;
constexpr uint32_t kMagicLineOfSight = 0x800;
constexpr uint32_t kMagicKeepBounds = 0x2000;
constexpr uint32_t kMagicRearmAtOnce = 0x4000;

// magicState.
constexpr uint32_t kMagicDisabled = 0x4;
constexpr uint32_t kMagicStacked = 0x8;
constexpr uint32_t kMagicFlipped = 0x10;
constexpr uint32_t kMagicTagged = 0x20;
constexpr uint32_t kMagicRewardDropped = 0x40;
constexpr uint32_t kMagicUnresolved = 0x80;
constexpr uint32_t kMagicSwapped = 0x100;
constexpr uint32_t kMagicJiggled = 0x200;
constexpr uint32_t kMagicHoldReached = 0x400;
constexpr uint32_t kMagicFinished = 0x800;
constexpr uint32_t kMagicCompleting = 0x1000;
constexpr uint32_t kMagicDestroyed = 0x2000;
constexpr uint32_t kMagicFrameScratch = 0x4000;
constexpr uint32_t kMagicHadCaster = 0x40000;
constexpr uint32_t kMagicListed = 0x80000;
constexpr uint32_t kMagicSpeedBoost = 0x100000;
constexpr uint32_t kMagicSpringBack = 0x200000;
constexpr uint32_t kMagicForcedBack = 0x400000;

// Group flags.
constexpr uint8_t kMagicGroupMoved = 0x1;
constexpr uint8_t kMagicGroupComplete = 0x2;
constexpr uint8_t kMagicGroupInOrder = 0x4;

struct GizmoMagicGroup {
    GizmoMagic* members[kMagicStackSize] = {};
    float stackHeight = 0.0f;
    uint8_t flags = 0;
    uint8_t count = 0;
    uint8_t total = 0;
};

// One listed character of a target: its object id, switched off by bit 0.
constexpr uint32_t kMagicTargetEntryOff = 0x1;
struct GizmoMagicTargetEntry {
    uint32_t flags = 0;
    int32_t id = -1;
};

class GizmoMagic : public GizmoBase {
public:
    GizmoMagic();
    ~GizmoMagic() override;
    int32_t GetNumOutputs() override { return kMagicOutputs; }
    uint32_t GetOutput(int32_t index, int32_t force) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    // The disable switch: with query bit 0, whether value differs from the disabled bit.
    uint32_t Switch(int32_t value, int32_t mode) override;
    void SetVisible(int32_t on) override;
    void SetInstanceByte(uint8_t value, int32_t raiseOnly) override;
    void SetObjectEnabled(int32_t on) override;
    void SetRenderFlag(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void OnPlacementChanged() override;
    bool GetPosition(float* out) override;
    void SetCollisionLayer(int32_t layer) override;
    void SetObjectsParam(uint32_t value) override;
    GameAnimSet* GetAnimObject() override { return animSet; }
    void GetUsePointA(float* out) override;
    void GetUsePointB(float* out) override;
    void GetUsePointC(float* out, int32_t, int32_t) override;

    // "At end": the animation's end pose, or its start when the direction is flipped.
    bool AtEnd() const;
    // Any of: released at once; a hold not reached; a swap not made.
    bool Holding() const;
    void PlayToEnd();
    void PlayToStart();
    // One frame of the update (the sparkle pick and the eligible count run through the frame).
    void Step(WorldInfo* level, float frameTime, int32_t* pick, int32_t* eligible, int32_t lastCount);
    // Centre and radius from the objects, starting from the position and 1.0.
    void Rebound();

    GameAnimSet* animSet = nullptr; // owned
    RyHSpecial swapSpecial = {};
    float centre[3] = {};
    CharacterInstance* user = nullptr;
    uintptr_t claim = 0;
    GizmoMagicGroup* group = nullptr;
    float returnDelay = 0.0f;
    float returnTimer = 0.0f;
    float holdTime = 0.0f;
    float holdTimer = 0.0f;
    float targetRange = 3.0f;
    float playSpeed = 1.0f;
    float forwardSpeed = 1.0f;
    float backwardSpeed = 1.0f;
    float autoCompleteFrames = 0.0f;
    float radius = 1.0f;
    float shadowOffset = 0.0f;
    float effectScale = 1.0f;
    uint32_t magicFlags = kMagicLineOfSight;
    int8_t groupIndex = -1;
    int8_t stackOrderMask = 0;
    GizmoRef* blowUpRef = nullptr; // owned
    int8_t fileByte = 0;
    uint8_t viewMask = 0;
    uint16_t zone = 0xFFFF;
    uint16_t holdSound = kMagicNoSound;
    uint16_t arriveSound = kMagicNoSound;
    uint16_t returnSound = kMagicNoSound;
    int16_t legacyTrigger = -1;
    int16_t rewardCount = 0;
    int16_t rewardAngleY = 0;
    int16_t rewardAngleZ = 0;
    float rewardOffset[3] = {};
    float rewardSpread = 1.75f;
    uint32_t magicState = 0;
    float fileFloat = 0.5f;
    std::vector<GizmoObjectRef> objects; // the file's reference block, written back as read
    // The characters a target answers alone (when targetsListedOnly is set).
    uint8_t targetsListedOnly = 0;
    std::vector<GizmoMagicTargetEntry> targetList;
};

// The game mode's magic settings; the game core sets them each frame.
struct GizmoMagicSettings {
    uint8_t sparkles = 0;
    uint8_t callbackMode = 0;
    uint8_t speedUp = 0;
    uint8_t holdBack = 0;
    float speedMultiplier = 1.0f;
    float levitationThreshold = 4.0f;
};
extern GizmoMagicSettings gGizmoMagicSettings;

class GizmoMagicManager : public GizmoManager {
public:
    ~GizmoMagicManager() override;
    // The frame's move of every target, after the characters have cast.
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void LateUpdate(WorldInfo* level, float frameTime);
    void Draw(WorldInfo* level, float frameTime) override;
    // A sweeping bolt (trail points, bolt radius, swept box): hits the reached target nearest the caster (a
    // character, or null).
    uint32_t TestBoltOverlap(WorldInfo* level, void* caster, const float* points, int32_t count, float radius,
                             const float* boxMin, const float* boxMax, void* bolt, int32_t mode, void*) override;
    // A bolt that struck a level object: the target whose tagged objects include it.
    uint32_t BoltHit(WorldInfo* level, void* bolt, int32_t arg) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return kMagicSectionVersion; }
    void EndLoad(WorldInfo* level) override;
    void OnGizmoDeleted(GizmoBase* gizmo) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t flags) override;
    // The builder's ghost: the objects moved from their start to the placement, faded by the colour's top byte.
    uint32_t DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY, int32_t angleZ,
                         float scale, int32_t colour, int32_t, int32_t) override;
    // Adds every target's three samples to a bounded list once each; the new count.
    int32_t CollectSounds(uint16_t* list, int32_t count, int32_t maximum);
    // The targets' samples go into the level's sound list.
    void PreloadSounds(WorldInfo* level, int32_t, int32_t, int32_t) override;

    void Unlist(GizmoMagic* target);

    std::vector<GizmoMagic*> visible; // the update's visible list
    GizmoMagicGroup groups[kMagicGroups];
};

// What a spell bolt tells a target: its target restriction, where it is, the
// level object it struck (for a bolt that hit a body) and who cast it.
struct MagicBolt {
    bool restricted = false;   // bolt flag 0x20000
    uint32_t targetKind = 0;   // low four bits: 9 a magic target
    bool hasTarget = false;    // a target of any kind
    GizmoBase* target = nullptr; // a magic target only
    float position[3] = {};
    intptr_t struckObject = -1; // engine object of the struck level object, -1 none
    int32_t player = -1;       // the caster's player slot, -1 not player controlled
};

// The target effect's drawing; its set's routines are the game anims unit's
// (GizmoGameAnims.h). A missing hook draws nothing.
struct GizmoMagicHooks {
    // The magic-target effect at a point, at an intensity of 0 to 1 (no hook: nothing drawn).
    void (*drawTargetEffect)(WorldInfo* level, const float* at, float intensity) = nullptr;
};
extern GizmoMagicHooks gGizmoMagic;
// What a live bolt (a `Bolt` of the bolt system) tells a target; false for none.
bool GizmoMagic_ReadBolt(void* bolt, MagicBolt* out);
// The bolt ricochets off along the direction (normalised here; nothing for a zero one).
void GizmoMagic_SendBack(void* bolt, const float* direction);
// The zone holding a point (0xFFFF none); whether a zone is hidden.
uint16_t GizmoMagic_FindZone(WorldInfo* level, const float* position);
bool GizmoMagic_ZoneHidden(WorldInfo* level, uint16_t zone);
// An extra with the speed-up flag is on.
bool GizmoMagic_BoostExtra();
// A player uses the target (its use prompt).
bool GizmoMagic_PlayerUsing(GizmoMagic* target);
// The caster: still in the action "Magic"; dropped (action none, no chosen target).
bool GizmoMagic_UserInMagic(CharacterInstance* user);
void GizmoMagic_DropUser(CharacterInstance* user);
// The finished model drawn where the set's first object stands, with its mirrored shadow when asked.
void GizmoMagic_DrawSwapModel(const RyHSpecial& special, GameAnimSet* matrixFrom, int32_t shadow, float offset);
// The box about object index of a target's set (its sphere's bounds); false without the object.
bool GizmoMagic_ObjectBox(GameAnimSet* set, int32_t index, float* min, float* max);
// One emission of the purple (or, dark, the evil) sparkle particles at the point.
void GizmoMagic_EmitSparkles(int32_t dark, const float* at, int32_t count);
// The player's pad rumbles at the strength.
void GizmoMagic_Rumble(int32_t player, float amount);
// The level's sound samples by name (0xFFFF unknown) and back; a sample, or a game sound, played at a point.
uint16_t GizmoMagic_FindSample(const char* name);
const char* GizmoMagic_SampleName(uint16_t sample);
bool GizmoMagic_SampleRepeats(uint16_t sample);
// The small target tests the character predicates and script conditions ask.
// 1 when the target answers only listed characters and the character's own
// physics object is listed and not switched off.
int32_t GizmoMagic_TargetsCharacter(GizmoMagic* gizmo, CharacterInstance* character);
// The target's "Complete" output, 0 while it is disabled.
int32_t GizmoMagic_IsComplete(GizmoMagic* gizmo);
// At its finishing pose (1 for a null target or one that does not move).
int32_t GizmoMagic_IsAtFinish(GizmoMagic* gizmo);
// A thrown part lands: the camera jolts and shakes, every pad rumbles, the impact sounds.
void GizmoMagic_ThrowImpact(const float* at);
void GizmoMagic_PlaySample(uint16_t sample, const float* at);
void GizmoMagic_PlayGameSound(int32_t sound, const float* at);
// The game's switch of the target effect; on at start.
extern uint8_t gMagicTargetEffectOn;
void GizmoMagic_DrawTargetEffect(WorldInfo* level, const float* at, float intensity);
extern int32_t GizmoMagic_TypeId;

void GizmoMagic_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
GizmoManager* GizmoMagicManager_Create(WorldInfo* level);
void GizmoMagic_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
GizmoMagicManager* GizmoMagic_GetManager(WorldInfo* level);

// A bolt reaching the target: 1 when it reacts (completes with 0x100, is
// destroyed with 0x200) and the player's pad rumbles.
int32_t GizmoMagic_HitByBolt(GizmoMagic* target, int32_t player);
// The studs of the level's targets (0 without a manager).
int32_t GizmoMagic_SumRewards(WorldInfo* level);
// 1 when the target has collision-tagged objects and one bears the id.
int32_t GizmoMagic_HasTaggedObject(GizmoMagic* target, intptr_t objectId);
// The level load's hook: nothing to do.
void GizmoMagic_LevelHook(WorldInfo* level);
// The swap special's name for an object: up to and including its first "_"
// (the whole name without one, at most 63 characters) followed by "b".
void GizmoMagic_SwapName(const char* objectName, char* out, int32_t size);
// The eligible targets the last frame counted (the sparkle pick's range).
int32_t GizmoMagic_LastEligibleCount();
void GizmoMagic_ResetEligibleCount();
