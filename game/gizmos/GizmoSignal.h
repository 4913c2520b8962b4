#pragma once

// Signals: a spot of moonlight, a moon model with a flickering beam at the
// signal's position. A player of the signal's character type who walks into
// the lit beam is drawn to its centre and changed into another character
// type. One output, "Active"; progress keeps the active and visible bits and
// one byte per signal.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"
#include "gameapi/lights/RTLSearch.h"

#include <cstdint>

class KuboSpecial;

constexpr int32_t kSignalDataVersion = 9;
constexpr uint32_t kSignalBaseDrawn = 0x10;
constexpr uint16_t kSignalTargetGiven = 1;
// The beam point lies this far along the beam from the position.
constexpr float kSignalBeamReach = 0.6f;
// The game's ground probe answers this height when it found no ground.
constexpr float kSignalNoGround = 2000000.0f;

// The game's signal record the level runs with (its two variant characters).
struct SignalThemeRecord {
    char variant[2];
};

class GizmoSignal : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 1; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    // The disable switch: asked (mode bit 0), 1 when the call would change
    // the active bit; else active = (value == 0).
    uint32_t Switch(int32_t value, int32_t mode) override;
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void SetPosition(const float* position) override;

    // The signal kind's level object at the matrix (-1 when the kind is -1).
    void CreateLevelObject();

    float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    KuboSpecial* linkedSpecial = nullptr;
    uint16_t tilt[2] = {}; // x, z
    int16_t moonThings[3] = {-1, -1, -1}; // dark moon, lit moon, beam
    char variant[2] = {};
    uint32_t signalFlags = 0;
    float flicker = 0.85f;
    float fade = 0.0f;
    float beamDirection[3] = {0.0f, 1.0f, 0.0f};
    const SignalThemeRecord* theme = nullptr;
    float beamPoint[3] = {};
    uint16_t targetFlags = 0;
    float targetPoint[3] = {};
    int32_t levelObject = -1;
    int16_t characterType = -1;
    RTLLightResult light = {}; // the level's lighting at the signal
    float approach = 1.0f;
    float groundRatio = 1.0f;
};

class GizmoSignalsManager : public GizmoManager {
public:
    void Update(WorldInfo* level, float frameTime) override;
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return kSignalDataVersion; }
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
};

// The game's values, installed at start-up: two rows of {dark moon, lit
// moon, beam, character type, fifth id}, the moon base thing, the level-object
// kind (-1 none), the change's target character type and the action ids
// (-1 when the game has none), and the game's current signal record (null:
// none; a signal keeps the variant its data gave).
struct GizmoSignalSettings {
    int16_t rows[2][5] = {{-1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1}};
    int16_t moonBaseThing = -1;
    int32_t levelObjectKind = -1;
    int16_t targetCharacterType = -1;
    int32_t signalAction = -1;
    int32_t bigJumpAction = -1;
    int32_t doomedAction = -1;
    int32_t floatAction = -1;
    int32_t netWaitAction = -1;
    int32_t changeAnim = -1;
    int32_t fallAnim = -1;
    const SignalThemeRecord* theme = nullptr;
};
extern GizmoSignalSettings gSignalSettings;


// -1 until registration.
extern int32_t GizmoSignal_TypeId;

void GizmoSignal_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizmoSignal_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
GizmoSignalsManager* GizmoSignal_Manager(WorldInfo* level);
// At level start: every signal gets its level object and is reset.
void Signals_SetupLevel(WorldInfo* world);
// The beam's opacity factor for a camera at the point: 0 near the beam's
// axis, 1 from 1.5 away or 0.75 beyond either end of its 2-unit length.
float GizmoSignal_CameraFactor(const GizmoSignal* signal, const float* camera);

// The character's side, over a view the character code fills and copies
// back (the action block's fields the "Signal" action uses).
struct SignalCharacter {
    void* owner; // the character record, for the hooks
    bool playerControlled;
    int16_t charTypeId;
    float centrePoint[3];
    int32_t action; // -1 none
    void* actionObject;
    float actionTime;
    int32_t actionAnim;
    float actionAnimLength;
    uint32_t actionFlags;
    uint16_t yaw;
    uint16_t savedYaw;
    float moveVelocity[3];
};
constexpr uint32_t kSignalNoChange = 0x40;

// The view's character record answers these.
bool SignalCharacter_HasAnim(SignalCharacter* c, int32_t anim);
// The action animation is playing (false: not yet started).
bool SignalCharacter_AnimPlaying(SignalCharacter* c);
float SignalCharacter_AnimFrame(SignalCharacter* c);
float SignalCharacter_AnimKeyFrame(SignalCharacter* c, int32_t anim, int32_t key);
float SignalCharacter_AnimTime(SignalCharacter* c, int32_t anim);
void SignalCharacter_SetAction(SignalCharacter* c, int32_t action);
void SignalCharacter_StartFall(SignalCharacter* c);
void SignalCharacter_ChangeType(SignalCharacter* c, int16_t toType, int16_t fromType);
void SignalCharacter_Rumble(SignalCharacter* c, float seconds, float strength);
// Waiting to begin the action with the object.
bool SignalCharacter_IsUsingObject(SignalCharacter* c, int32_t action, void* object);

// Per frame for every character.
void Character_UpdateSignal(WorldInfo* world, SignalCharacter* c, float frameTime);
// The "Signal" action's movement: towards the beam point; 3.
int32_t SignalAction_Move(SignalCharacter* c);
