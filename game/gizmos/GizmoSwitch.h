#pragma once

// Switches: a lever a character walks up to and pulls. It goes down with its
// animation set and either stays down or holds and returns; a multi-position
// switch counts completed pulls and offers one output per position.

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>
#include <vector>

struct GameAnimSet;

// Switch flag bits (the two low bytes of the word hold position and start position).
constexpr uint32_t kSwitchReturns = 0x10000;
constexpr uint32_t kSwitchWraps = 0x20000;
constexpr uint32_t kSwitchNoMarker = 0x40000;
constexpr uint32_t kSwitchFileFlag4 = 0x80000;
constexpr uint32_t kSwitchHeld = 0x100000;
constexpr uint32_t kSwitchExhausted = 0x200000;
constexpr uint32_t kSwitchDown = 0x400000;
constexpr uint32_t kSwitchPulledGood = 0x800000;
constexpr uint32_t kSwitchPulledEvil = 0x1000000;
constexpr uint32_t kSwitchFileFlags = kSwitchReturns | kSwitchWraps | kSwitchNoMarker | kSwitchFileFlag4;

constexpr float kSwitchNoGround = 2000000.0f;

// States: ready, taken, moving down, held down, returning, down for good.
enum SwitchState : uint16_t { kSwitchReady, kSwitchTaken, kSwitchMovingDown, kSwitchHeldDown, kSwitchReturning, kSwitchDownForGood };

// One object of the switch's animation set as the file names it.
using SwitchObjectRef = GizmoObjectRef;

class GizSwitch : public GizmoBase {
public:
    ~GizSwitch() override;
    int32_t GetNumOutputs() override { return positionCount <= 1 ? 3 : positionCount + 3; }
    uint32_t GetOutput(int32_t index, int32_t force) override;
    const char* GetOutputName(int32_t index) override;
    uint32_t Switch(int32_t value, int32_t mode) override { return Gizmo_DisableSwitch(this, value, mode); }
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    GameAnimSet* GetAnimObject() override { return animSet; }
    // An instance places its set from the template's object origin, or from the object it follows.
    void OnPlacementChanged() override;
    int32_t MainOutput() const { return mainOutputPosition ? mainOutputPosition + 2 : 0; }
    uint8_t Position() const { return static_cast<uint8_t>(switchFlags & 0xFF); }
    uint8_t StartPosition() const { return static_cast<uint8_t>((switchFlags >> 8) & 0xFF); }
    void SetPosition8(uint8_t p) { switchFlags = (switchFlags & ~0xFFu) | p; }
    void SetStartPosition(uint8_t p) { switchFlags = (switchFlags & ~0xFF00u) | (static_cast<uint32_t>(p) << 8); }

    float objectOrigin[3] = {};
    float anchor[3] = {};
    float usePoint[3] = {};
    float markerAlpha = 0.0f;
    uint16_t groundAngle1 = 0, groundAngle2 = 0;
    int32_t pullAnim = 96;
    float useDistance = 0.3f;
    float animSpeed = 1.0f;
    float downFrame = 0.0f;
    float holdTime = 0.0f;
    float holdTimer = 0.0f;
    int16_t downSound = -1;
    int16_t returnSound = -1;
    uint8_t positionCount = 1;
    uint8_t mainOutputPosition = 0;
    uint16_t state = kSwitchTaken;
    uint32_t switchFlags = kSwitchReturns | (1u << 8);
    GameAnimSet* animSet = nullptr;
    std::vector<SwitchObjectRef> objects;
};

class GizSwitchManager : public GizmoManager {
public:
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 5; } // the version SaveData writes
    void PreloadSounds(WorldInfo* level, int32_t, int32_t, int32_t) override;
    // The ghost: the set moved from its object origin to the placement, faded to the colour's top byte.
    uint32_t DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY, int32_t angleZ,
                         float scale, int32_t colour, int32_t, int32_t) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t root) override;
};

extern int32_t gGizSwitchType;

void GizSwitch_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
GizmoManager* GizSwitchManager_Create(WorldInfo* level);
void GizSwitch_ClearProgress(WorldInfo* level, GizmoProgress* progress);
void GizSwitch_UpdateUsePoint(GizSwitch* sw);
void GizSwitch_SetState(GizSwitch* sw, uint16_t state);
// A multi-switch builder piece shows its first handle at position 0, its second elsewhere.
void GizSwitch_ShowHandle(GizSwitch* sw);
// The switch was instanced from a level-builder piece with the multi-switch flag.
bool GizSwitch_IsMultiSwitchPiece(const GizSwitch* sw);
int32_t GizSwitch_IsBeingOperated(GizSwitch* sw);
// The nearest switch a character at a point may take (on, neither held nor
// down, its use point on ground) and its squared distance; null when none.
GizSwitch* GizSwitch_FindNearest(WorldInfo* level, const float* point, float* distanceSq);
// A character starts pulling: the switch is held and taken.
void GizSwitch_Take(GizSwitch* sw);
// The pull's hit frame: the switch starts down, marked as pulled by a good or evil character.
void GizSwitch_PullHit(GizSwitch* sw);
void GizSwitch_MarkPulledBy(GizSwitch* sw, uint32_t definitionFlags);
// A character lets go of everything: a switch not yet down is free again.
void GizSwitch_Release(GizSwitch* sw);

// What operating a switch reads and writes of a character; the character
// code fills it and takes back what changed.
struct SwitchUser {
    void* character = nullptr;
    int32_t actionId = -1;
    GizSwitch* actionObject = nullptr;
    int32_t actionAnim = -1;
    float actionTimer = 0.0f, actionLength = 0.0f, hitFrame = 0.0f, approachBlend = 0.0f;
    bool pullComplete = false;
    uint32_t definitionFlags = 0; // 0x4 evil, 0x200 neither good nor evil
    bool forbidsObjectUse = false;
    uint32_t stateWord = 0;
    bool active = true;
    bool playerControlled = false;
    uint8_t controlMode = 0;
    bool lockMovement = false;
    uint16_t facing = 0;
    float position[3] = {};
    float collisionRadius = 0.0f;
    float steer[3] = {};
    bool usePressed = false; // the pad's use button (0x20) went down this frame
    bool netWaitOnSwitch = false; // in "NetWait", waiting on the switch action
};

// The switch action's id.
struct SwitchUserHooks {
    int32_t switchAction = 126;
};
// What operating asks of the character a view stands for (a view without one answers no,
// none and 0): whether its action allows use and it uses no gizmo; the reach test that
// records the offered switch as use target GLOW_SWITCH, and that recorded target (dropped
// when it is no longer free); ending a network wait; the pull animation, its current frame
// (a blend's target counted), key frame and length; the switch hint marked seen.
bool SwitchUser_ActionAllowsUse(SwitchUser* c);
bool SwitchUser_NotUsingGizmo(SwitchUser* c);
void SwitchUser_CheckUseReach(SwitchUser* c, GizSwitch* sw);
GizSwitch* SwitchUser_RecordedSwitch(SwitchUser* c);
void SwitchUser_ClearNetWait(SwitchUser* c);
bool SwitchUser_HasAnim(SwitchUser* c, int32_t anim);
float SwitchUser_AnimFrame(SwitchUser* c);
float SwitchUser_AnimKeyFrame(SwitchUser* c, int32_t anim);
float SwitchUser_AnimTime(SwitchUser* c, int32_t anim);
void SwitchUser_MarkHintSeen(SwitchUser* c);
extern SwitchUserHooks gSwitchUser;

void Character_UpdateSwitchUse(WorldInfo* level, SwitchUser* c, float frameTime);
int32_t GizSwitch_MoveToUsePoint(SwitchUser* c);
// A character let go of everything: a switch it holds that is not down is free again.
void Character_ReleaseSwitch(SwitchUser* c);
