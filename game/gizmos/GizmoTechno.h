#pragma once

// Technos: hand-operated locks and winches. A character at the use point
// works the mechanism with the pad; the control value (-1..1) drives the
// target, most often an obstacle that plays forward while worked and back
// when let go. Some technos need a crank attached before they work.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"
#include "ry2api/ry3d/ryscene.h"

#include <cstdint>
#include <vector>

class GizmoObstacle;

// One part of the mechanism: object index into the part-object names (-1 none),
// rotation axis (1 x, 2 y, else z; negative reverses), step, base angle, offset.
struct TechnoPart {
    int16_t object;
    int8_t axis;
    uint8_t step;
    uint16_t baseAngle;
    float offset[3];
};

// A techno type row; a table ends with a row whose name is null.
struct TechnoType {
    const char* name;
    uint32_t index; // which of the manager's part-object sets (0 or 1)
    float useOffset[3];
    uint16_t animation;
    uint16_t flags;
    uint8_t controlMode; // 255 keeps the gizmo's own
    uint16_t glowObject; // 0xFFFF none
    uint16_t restAngle;
    TechnoPart parts[6]; // 0-3 fixed (3 the key or crank), 4-5 moving
    const char* sound1Name;
    const char* sound2Name;
    int16_t sound1;
    int16_t sound2;
};

// Type flags (low byte of the type's flags).
constexpr uint16_t kTechnoTypeTurnRound = 0x01;
constexpr uint16_t kTechnoTypeNeedsAbility = 0x02;
constexpr uint16_t kTechnoTypeReversed = 0x04;
constexpr uint16_t kTechnoTypeButtonHeld = 0x10;
constexpr uint16_t kTechnoTypeHalfTurn = 0x20;
constexpr uint16_t kTechnoTypeNoHoldRequest = 0x40;
constexpr uint16_t kTechnoTypeWalkOn = 0x80;

// File flags.
constexpr uint32_t kTechnoOneWay = 0x01;
constexpr uint32_t kTechnoNeedsCrank = 0x02;
constexpr uint32_t kTechnoHoldRequest = 0x04;
constexpr uint32_t kTechnoFinish = 0x08;

// State word: low 16 bits the turn angle.
constexpr uint32_t kTechnoNear = 1u << 24;
constexpr uint32_t kTechnoTargetFlag = 1u << 25;
constexpr uint32_t kTechnoCrankAttached = 1u << 26;
constexpr uint32_t kTechnoForcedBack = 1u << 27;

enum TechnoTargetKind : uint8_t { kTechnoTargetNone, kTechnoTargetCharacter, kTechnoTargetObject, kTechnoTargetGizmo };

class GizmoTechno : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 3; }
    uint32_t GetOutput(int32_t index, int32_t force) override;
    const char* GetOutputName(int32_t index) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    bool CrankAttached() const { return (stateWord & kTechnoCrankAttached) != 0; }
    uint16_t TurnAngle() const { return static_cast<uint16_t>(stateWord & 0xFFFF); }
    void SetTurnAngle(uint16_t a) { stateWord = (stateWord & ~0xFFFFu) | a; }

    float usePoint[3] = {};
    float leverBlend = 0.0f;
    float cameraWeight = 1.0f;
    void* operatorCharacter = nullptr;
    float controlValue = 0.0f;
    const TechnoType* type = nullptr;
    uint16_t groundAngle1 = 0, groundAngle2 = 0;
    uint8_t controlMode = 0;
    uint8_t targetKind = kTechnoTargetNone;
    uint32_t technoFlags = 0;
    uint32_t stateWord = 0;
    char targetName[32] = {};
    char loadedTargetName[32] = {};
    RyHSpecial objectHandle{};
    void* target = nullptr;
    float crankMarkerAlpha = 0.0f;
    float useMarkerAlpha = 0.0f;
    float range = 100.0f;
    uint16_t soundVoice[2] = {};
};

class GizmoTechnoManager : public GizmoManager {
public:
    void Update(WorldInfo* level, float frameTime) override;
    void PostUpdate(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 10; }
    void EndLoad(WorldInfo* level) override;
    void OnGizmoRemoved(GizmoBase* gizmo) override;
    void Draw(WorldInfo* level, float frameTime) override;
    // The builder's ghost: the mechanism drawn at the placement; answers 0.
    uint32_t DrawPreview(GizmoBase* gizmo, const float* position, int32_t angleX, int32_t angleY, int32_t angleZ,
                         float scale, int32_t, int32_t, int32_t) override;
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t angleX, uint16_t angleY,
                          uint16_t angleZ, int32_t root) override;

    uint32_t servedRow = 0;
    // The characters driven through a techno this frame: the character targets of the technos the
    // pre-pass found operated (at most one per techno).
    std::vector<const void*> operatedTargets;
};

// What technos need of characters, ground, scene objects and sounds; their
// owners install them. A missing hook answers as an absent neighbour.
// Whether a scene-object target (its handle) holds the object.
bool GizmoTechno_ObjectContains(const RyHSpecial* handle, const void* object);
void GizmoTechno_DrawUseMarker(const float* point, uint16_t a, uint16_t b, float alpha);
bool GizmoTechno_PlayersMayUse(GizmoTechno* techno);
extern int32_t gGizmoTechnoType;

void GizmoTechno_SetTypeTable(const TechnoType* table);
const TechnoType* GizmoTechno_TypeTable();
// The row of that name (any case); the first row for an unknown name; null without a table.
const TechnoType* GizmoTechno_FindType(const char* name);
// The game's own rows, installed at start-up with their sounds resolved.
const TechnoType* GizmoTechno_GameTypes();

void GizmoTechno_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoTechno_RegisterDefault(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
GizmoManager* GizmoTechnoManager_Create(WorldInfo* level);
GizmoManager* GizmoTechnoManager_CreateDefault(WorldInfo* level);
void GizmoTechno_ClearProgress(WorldInfo* level, GizmoProgress* progress);

void GizmoTechno_UpdateUsePoint(GizmoTechno* techno);
void GizmoTechno_ResolveTarget(WorldInfo* level, GizmoTechno* techno);
int32_t GizmoTechno_IsTargetReady(WorldInfo* level, GizmoTechno* techno);
bool GizmoTechno_GetTargetPosition(GizmoTechno* techno, float* out);
// The obstacle the techno drives; null when its target is no obstacle.
GizmoObstacle* GizmoTechno_TargetObstacle(GizmoTechno* techno);
void GizmoTechno_AttachCrank(GizmoTechno* techno);
// A character in the "Techno" action on this techno operates it this frame.
void GizmoTechno_TakeOperator(GizmoTechno* techno, void* character);
// Draws the mechanism's parts: at the placement, angles and scale when a placement is given (the
// builder's ghost), else at the techno's own y angle and position.
void GizmoTechno_Draw(GizmoTechno* techno, WorldInfo* level, const float* placement, uint16_t angleX, uint16_t angleY,
                      uint16_t angleZ, float scale);
// 1 when one of the player slots holds a player in the "Techno" action whose techno's target is the
// object, with that slot and player; 0 otherwise.
int32_t GizmoTechno_FindOperator(const void* object, int32_t* slot, struct CharacterInstance** player);
// Where the key or crank (part 3) sits in the world: the position for a type without one.
void GizmoTechno_GetCrankPoint(const GizmoTechno* techno, float* out);
// Whether the techno's type has any of the flags (none without a type).
bool GizmoTechno_TestTypeFlags(const GizmoTechno* techno, uint16_t mask);
// The techno whose target is that character; null for none.
GizmoTechno* GizmoTechnoManager_FindByTargetCharacter(WorldInfo* level, const void* character);
// The operator's control value: one-way technos never go below 0; an obstacle target is driven by it.
void GizmoTechno_SetControl(GizmoTechno* techno, float value);
// The pre-pass's default: every live character of the pool in the "Techno" action on a techno of
// the level becomes its operator.
void GizmoTechno_GatherOperators(WorldInfo* level);
// Whether the character is the target of a techno operated this frame (the manager's pre-pass).
bool Character_IsTechnoOperated(WorldInfo* level, const void* character);
// The playback speed of the techno animation the character plays in the "Techno" action (its
// techno's control value with the ratchet); 0 when it does not apply.
int32_t Character_GetTechnoAnimSpeed(struct CharacterInstance* character, float* speed);

// What operating a techno reads and writes of a character; the character code
// fills it and takes back what changed.
struct TechnoUser {
    void* character = nullptr;
    int32_t actionId = -1;
    GizmoTechno* techno = nullptr; // the action's interaction object
    GizmoTechno* secondObject = nullptr;
    int32_t actionAnim = -1;
    float actionTimer = 0.0f, actionLength = 0.0f;
    float startPosition[3] = {};
    uint8_t itemUseMode = 0;
    bool stickInverted = false; // the action's inverted-stick request
    bool released = false;      // the release flag word's bit 0
    bool nearTechno = false;    // the techno word's near bit
    bool playerControlled = false;
    bool active = true;
    bool lockMovement = false;
    uint8_t controlMode = 0;
    int32_t playerSlot = -1;
    uint16_t facing = 0;
    float position[3] = {};
    float collisionRadius = 0.0f;
    float steer[3] = {};
    bool animPlaying = true; // the techno animation has started
    // The pad: held use (0x20) and back (0x80), pressed use and exit (0x10), the extra button, three axes.
    bool useHeld = false, usePressed = false, backHeld = false, exitPressed = false, extraHeld = false;
    float axis[3] = {};
    bool carriesCrank = false; // item ability 0x400
    bool hasAbility = false;   // the techno-capable ability the type may ask for
    bool netWaitOnTechno = false;
    // The recorded use target and its kind (35 operate, 36 attach a crank).
    GizmoTechno* useTarget = nullptr;
    uint8_t useKind = 0;
};

constexpr uint8_t kTechnoUseOperate = 35;
constexpr uint8_t kTechnoUseAttachCrank = 36;

// The action and animation ids operating uses.
struct TechnoUserHooks {
    int32_t technoAction = 77;
    int32_t shrugAction = 144;
    int32_t itemAction = 127;
    int32_t crankAnim = 251;
};
extern TechnoUserHooks gTechnoUser;

bool GizmoTechno_CanCharacterUse(const TechnoUser* c, const GizmoTechno* techno);
// The control value from the operator's pad (none: the value of no operator) driving the target.
void GizmoTechno_ApplyControl(GizmoTechno* techno, TechnoUser* c);
void Character_UpdateTechnoUse(WorldInfo* level, TechnoUser* c);
void Character_ReleaseTechno(TechnoUser* c, int32_t keep);
int32_t GizmoTechno_MoveToUsePoint(TechnoUser* c);
// The smoothed stick value of player slots 0 and 1.
float GizmoTechno_SmoothedControl(int32_t slot);
