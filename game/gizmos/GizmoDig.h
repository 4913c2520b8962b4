#pragma once

// Dig spots: ground to dig with a spade (mode 0) or a mechanism to fix with
// tools (mode 1). Each stroke counts one unit of work; the spot's objects (an
// animation set, or its objects as pieces moved between their start and end
// placements) advance with the work done, and at the required count the spot
// is complete and pays out its stud reward once. The animation set and the
// scene objects are reached through hooks that their owners install.

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>
#include <vector>

struct GameAnimSet;
class KuboSpecial;

constexpr uint32_t kDigRewardGiven = 0x10;
constexpr uint32_t kDigCompleted = 0x20;
constexpr uint32_t kDigHighlighted = 0x40;
constexpr uint32_t kDigComplete = 0x80;

constexpr uint32_t kDigPiecesHidden = 0x1;
constexpr uint32_t kDigOwnDrawState = 0x2;
constexpr uint32_t kDigKeepStandPoint = 0x4;
constexpr uint32_t kDigPlaced = 0x8;
constexpr uint32_t kDigScaledRadius = 0x10;

constexpr int16_t kDigModeDig = 0;
constexpr int16_t kDigModeFix = 1;

// One object of the spot moved from its start to its end placement.
struct DigPiece {
    KuboSpecial* object = nullptr;
    bool refused = false; // its animation-set node has flag 0x20
    float startMatrix[16] = {};
    float endMatrix[16] = {};
    float currentMatrix[16] = {};
    // The object's bounding sphere (centre in its own space, radius).
    float sphere[4] = {};
};

class GizmoDig : public GizmoBase {
public:
    ~GizmoDig() override;
    int32_t GetNumOutputs() override { return 3; }
    uint32_t GetOutput(int32_t index, int32_t force) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    bool GetPosition(float* out) override;
    GameAnimSet* GetAnimObject() override { return animSet; }

    bool HasPieces() const { return !pieces.empty(); }
    void BuildPieces(WorldInfo* level);
    // The set's play state: 0 at start, 2 at its end.
    int32_t SetState() const;

    float standPoint[3] = {};
    GameAnimSet* animSet = nullptr;
    GizmoDig* donor = nullptr;
    char donorName[32] = {};
    std::vector<DigPiece> pieces;
    float startCentre[3] = {};
    float endCentre[3] = {};
    float workRadius = 0.7071f;
    float scale = 1.0f;
    uint32_t spotFlags = 0;
    float animSpeed = 1.0f;
    float standRadius = 0.7071f;
    float rewardOffset[3] = {};
    float rewardSpread = 1.75f;
    int16_t rewardParamA = 0;
    int16_t rewardParamB = 0;
    int16_t mode = kDigModeDig;
    uint8_t requiredStrokes = 3;
    uint8_t strokesDone = 0;
    float progress = 0.0f;
    int16_t zoneIndex = -1;
    int16_t digSound = -1;
    uint16_t soundParams[4] = {};
    int16_t rewardValue = 1000;
    uint32_t digState = 0;
    // The file's sample name and objects, written back as read.
    char soundName[32] = {};
    std::vector<GizmoObjectRef> objects;
};

class GizmoDigManager : public GizmoManager {
public:
    void Update(WorldInfo* level, float frameTime) override;
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 23; }
    void EndLoad(WorldInfo* level) override;
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t angleX,
                          uint16_t angleY, uint16_t angleZ, int32_t arg) override;
};

int32_t GizmoDig_ZoneOf(WorldInfo* level, const float* position);
bool GizmoDig_ZoneShown(WorldInfo* level, int32_t zone);
void GizmoDig_PlaySound(int32_t sample, const float* position, uint16_t* params);
uint32_t GizmoDig_Random(); // 0..65535
bool GizmoDig_BuilderLevel(WorldInfo* level);
int32_t GizmoDig_BuilderMode();

// -1 until registration.
extern int32_t GizmoDig_TypeId;

void GizmoDig_RegisterType(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
// The game table's name for the same routine.
void GizDig_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoDig_ProgressDefaults(WorldInfo* level, GizmoProgress* progress);
GizmoManager* GizmoDigManager_Create(WorldInfo* level);
GizmoDig* GizmoDig_FindByName(WorldInfo* level, const char* name);
// endCentre and 1 with pieces, else the set's average position (its answer); 0 without a set.
int32_t GizmoDig_GetWorkPoint(GizmoDig* spot, float* out);
int32_t GizmoDig_IsFinished(GizmoDig* spot);
// A dig spot made at run time at the donor's position and y angle, named from the prefix (or "dig").
GizmoDig* GizmoDig_CreateFor(WorldInfo* level, const char* prefix, GizmoBase* donor);
GizmoDig* GizmoDig_CreateForGizmo(WorldInfo* level, const char* prefix, GizmoBase* donor);
void GizmoDig_EmitWorkEffects(GizmoDig* spot, float frameTime);
void GizmoDig_UpdateBuilderEffects(GizmoManager* manager, WorldInfo* level, float frameTime);
// Frees the unit's particle lists (they are filled again at the next use).
void GizmoDig_ForgetEffectLists();

// ---- the character side --------------------------------------------------

// What the work reads and writes of one character; the character code fills
// it each frame and applies what the step changed.
struct DigCharacter {
    void* character = nullptr;
    bool player = true;
    bool mayAct = true;        // a player that may act now
    bool held = false;         // the work button, held and pressed this frame
    bool pressed = false;
    bool onGround = true;
    bool inSearch = false;
    bool builderPlaying = false;
    bool blockedType = false;  // type flags 0x2010
    bool canDig = true;        // type flag or spade ability 0x100
    bool canFix = false;       // type flag or wrench ability 0x200
    bool matchingTool = false; // carries the work tool that matches the spot's mode
    bool useFree = true;
    bool lockFacing = false;
    bool animHasEvents = false;
    bool spadeInEvent = false;  // this frame's animation reached the spade-in event
    bool spadeOutEvent = false; // this frame's animation reached the spade-out event
    bool spadeAbility = false;  // ability bit 0x100 (picks which dig hint is shown)
    float toolPoint[3] = {};
    float animLength = 1.0f;    // the current work animation's length
    float position[3] = {};
    float eyeHeight = 1.0f;     // above the position
    float hangDistance = 0.3f;
    uint16_t facing = 0;
    int32_t action = -1;
    int32_t actionAnim = -1;
    int32_t actionPhase = 0;
    float actionTime = 0.0f;
    GizmoDig* actionObject = nullptr;
    GizmoDig* useCandidate = nullptr; // use kind 33
    bool nearDig = false;
    bool toolOut = false;
    float moveVelocity[3] = {};
};

struct DigIds {
    int32_t actionDigIt = 95;
    int32_t actionNone = -1; // the character's no-action
    int32_t animSpadeDig = -1;
    int32_t animFix[4] = {-1, -1, -1, -1}; // "mechanic" ... "mechanic4" that the character has
};
extern DigIds gDigIds;

// The player characters whose work blocks a spot for others (8 slots).
extern DigCharacter* gDigPlayers[8];

// What the work gives back to the player through its character: the pad's rumble, the
// camera's blend and jolt, and the tool in hand (Character_SelectBestItem with the ability,
// 0x100 spade or 0x200 wrench; 0 puts the items away). A record with no character feels nothing.
void DigCharacter_Rumble(DigCharacter* character, int32_t strength);
void DigCharacter_CameraBlend(DigCharacter* character, float seconds);
void DigCharacter_Jolt(DigCharacter* character);
void DigCharacter_TakeOutTool(DigCharacter* character, uint32_t ability);

// Game sounds and hints of the work.
constexpr int32_t kDigSoundSpadeIn = 162;
constexpr int32_t kDigSoundSpadeOut = 163;
constexpr int32_t kDigSoundFix = 167;
constexpr int32_t kDigSoundDone = 79;
enum DigHint : int32_t { kDigHintDig = 0, kDigHintSpade = 1, kDigHintFix = 2, kDigHintFix2 = 3 };

float Character_GetDigSpeed(const DigCharacter* character);
// Seconds a stroke takes: the animation's length over the speed, never under 0.2.
float Character_GetStrokeTime(const DigCharacter* character);
int32_t Character_PickFixAnim(DigCharacter* character);
void Character_UpdateDig(WorldInfo* level, DigCharacter* character, float frameTime);
int32_t DigAction_Move(DigCharacter* character);
