#pragma once

// Pull chains: a chain hanging from a base that a strong character hauls
// down ("Down", and whether a good or a bad character pulled it) and that
// springs back; a weak one gives up part-way. This is the gizmo: its data,
// section, progress, spring, display and the marker where a puller stands.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

class KuboSpecial;

// Chain flag bits.
constexpr uint32_t kChainRepeatable = 0x1;
constexpr uint32_t kChainReleased = 0x2;
constexpr uint32_t kChainNoMarker = 0x4;
constexpr uint32_t kChainRemeasure = 0x8;
constexpr uint32_t kChainInUse = 0x10;
constexpr uint32_t kChainGrab = 0x20;
constexpr uint32_t kChainHold = 0x40;
constexpr uint32_t kChainPull = 0x80;
constexpr uint32_t kChainSpring = 0x100;
constexpr uint32_t kChainDown = 0x400;
constexpr uint32_t kChainDownGood = 0x800;
constexpr uint32_t kChainDownBad = 0x1000;

constexpr float kChainStandDistance = 0.335f;
constexpr float kChainNoGround = 2000000.0f;

class GizmoPullChain : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 3; }
    uint32_t GetOutput(int32_t index, int32_t force) override;
    const char* GetOutputName(int32_t index) override;
    uint32_t Switch(int32_t value, int32_t mode) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;

    float matrix[16] = {};
    float standPoint[3] = {};
    float markerAlpha = 0.0f;
    uint16_t groundAngleA = 0;
    uint16_t groundAngleB = 0;
    float amount = 0.0f;
    uint32_t chainFlags = 0;
    KuboSpecial* special = nullptr;
    // An offset the level scripts give a chain that mirrors another.
    float displayOffset = 0.0f;
};

// The five shared scene objects, by their index here.
enum ChainObject { kChainBase, kChain4, kChain1, kChain2, kChain3, kChainObjects };

class GizmoPullChainManager : public GizmoManager {
public:
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY, int32_t angleZ,
                         float scale, int32_t f, int32_t g, int32_t h) override;
    uint32_t GetSectionVersion() override { return 2; }
    void EndLoad(WorldInfo* level) override;
    void PreloadSounds(WorldInfo* level, int32_t a, int32_t b, int32_t c) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t root) override;

    KuboSpecial* objects[kChainObjects] = {};
};

// The ground marker ("target2" of the level objects) at a point, tilted by two angles, faded.
void GizmoPullChain_DrawMarker(const float* point, uint16_t a, uint16_t b, float alpha);
extern int32_t gGizmoPullChainType;

// The game's strength test of a character (1 strong, 0 weak); strong without one.
using PullChainStrengthHook = int32_t (*)(WorldInfo* level, void* character);
void GizmoPullChain_SetStrengthHook(PullChainStrengthHook hook);
int32_t GizmoPullChain_Strength(WorldInfo* level, void* character);

void PullChain_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
inline void GizmoPullChain_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    PullChain_Register(typeIndex, descriptor);
}
GizmoManager* GizmoPullChainManager_Create(WorldInfo* level);
void GizmoPullChain_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
void GizmoPullChain_SetVisibleBit(GizmoBase* gizmo, int32_t on);
// The scripts' name for the same: the visible bit alone, the special left as it is.
inline void Gizmo_SetVisibleBit(GizmoBase* gizmo, int32_t on) { GizmoPullChain_SetVisibleBit(gizmo, on); }
// The matrix and the stand point, with the ground below it.
void GizmoPullChain_Measure(GizmoPullChain* chain);
// The condition of the strength hints (6 strong, 7 weak): a free chain with such a player at its stand point.
int32_t GizmoPullChain_StrengthHintDue(WorldInfo* level, int32_t hintId);
// A character that lets go of everything: its chain loses the phase bits unless it is down.
void GizmoPullChain_ReleaseChain(GizmoPullChain* chain);

// What pulling reads and writes of a character; the character code fills it
// and takes back what changed.
struct ChainPuller {
    void* character = nullptr;
    int32_t actionId = -1;
    GizmoPullChain* actionObject = nullptr;
    int32_t actionAnim = -1;
    float actionTime = 0.0f, actionTimer = 0.0f, actionPeak = 0.0f, actionAnimLength = 0.0f;
    int32_t inputRequest = 0;
    bool playerControlled = false;
    uint8_t aiMode = 0;
    bool lockFacing = false;
    bool copyFacing = false;
    uint16_t facing = 0, yaw = 0, yawCopy = 0;
    float searchPoint[3] = {};
    float hangDistance = 0.0f;
    float position[3] = {};
    float moveVelocity[3] = {};
    uint32_t padPressed = 0;
    float stickAmount = 0.0f;
    uint32_t typeFlags = 0; // 0x4 a bad character, 0x200 neither good nor bad
    bool holdingItem = false;
};

// The game's ids that pulling uses.
struct PullChainCharacterHooks {
    int32_t pullChainAction = 123;
    int32_t grabAnim = 193, pullAnim = 196, failAnim = 197;
    uint32_t dropButton = 0x20;
};
extern PullChainCharacterHooks gPullChainCharacter;

// The puller's character: its animations, the current animation's frame
// counter (false without one), its use record (not using a gizmo of kind 41,
// the reach check, the recorded chain, clearing it), its breakout and stop
// states, the animation's speeds, putting its items away, the chain hints,
// the drop sound and the jolt.
bool PullChainCharacter_HasAnim(ChainPuller* c, int32_t anim);
float PullChainCharacter_AnimLength(ChainPuller* c, int32_t anim);
bool PullChainCharacter_AnimFrame(ChainPuller* c, float* frame);
bool PullChainCharacter_NotUsingChain(ChainPuller* c);
void PullChainCharacter_CheckUseReach(ChainPuller* c, GizmoPullChain* chain);
GizmoPullChain* PullChainCharacter_UsedChain(ChainPuller* c);
void PullChainCharacter_ClearUse(ChainPuller* c);
int32_t PullChainCharacter_BreakoutState(ChainPuller* c);
bool PullChainCharacter_AnimSpeeds(ChainPuller* c, int32_t anim, float* x, float* z);
bool PullChainCharacter_AnimAtStop(ChainPuller* c);
void PullChainCharacter_PutAwayItems(ChainPuller* c);
void PullChainCharacter_MarkHintSeen(ChainPuller* c, int32_t hint);
void PullChainCharacter_MarkHintSeenOrHold(ChainPuller* c, int32_t hint);
void PullChainCharacter_PlayDrop(const float* position);
void PullChainCharacter_JoltAndRumble(ChainPuller* c);

void Character_PullChainUpdate(WorldInfo* level, ChainPuller* c, float frameTime);
int32_t PullChainAction_Move(WorldInfo* level, ChainPuller* c);
// The chain of the character's use record when it is free to take, else null (the record is cleared).
GizmoPullChain* Character_GetUsedPullChain(ChainPuller* c);
