#pragma once

// Mini-cuts: up to 32 camera shots handed at once to the game camera's shot
// sequence when the gizmo is activated, followed until the sequence has run.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

constexpr int32_t kMiniCutShots = 32;

struct MiniCutShot {
    char targetName[32] = {};
    const float* target = nullptr;
    float fallback[3] = {};
    float distance = 0.0f;
    int16_t pitch = 0;
    int16_t yaw = 0;
    uint16_t shotValue = 0;
    float shotValue2 = 0.0f;
    float shotValue3 = 0.0f;
};

// One shot as the game camera's sequence takes it.
struct MiniCutCameraShot {
    uint32_t flags;
    float distance;
    int16_t pitch;
    int16_t yaw;
    uint16_t shotValue;
    const float* target;
    float cameraPosition[3];
    float parameters[5]; // in the order handed on: 1, 3, 2, 4, then 5
    float shotValue2;
    float shotValue3;
};

enum : uint8_t { kMiniCutIdle, kMiniCutWaiting, kMiniCutHanded, kMiniCutRunning, kMiniCutPlayed };

class GizmoMiniCut : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 2; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;

    MiniCutShot shots[kMiniCutShots];
    int32_t shotCount = 0;
    uint8_t state = kMiniCutIdle;
    uint8_t options = 0;
    float cameraParameters[5] = {0.0f, 10.0f, 1.0f, 1.0f, 10.0f};
};

class GizmoMiniCutManager : public GizmoManager {
public:
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 3; }
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
};

// What mini-cuts would hand the game camera's shot sequence. Every entry is
// optional: the game camera keeps no shot sequence, so the game installs none
// and a mini-cut runs through its states without moving the camera.
struct GizmoMiniCutHooks {
    bool (*sequenceRunning)();
    void (*queueShot)(const MiniCutCameraShot& shot);
    void (*setSequenceOption)();
    // Split screens: the game's current camera record (a player slot, -1 the
    // default) and the view set-up of a player's half for a shot.
    void (*setCurrentCamera)(int32_t slot);
    void (*setupView)(int32_t slot, float parameter3, float parameter4);
};
extern GizmoMiniCutHooks gGizmoMiniCut;
// The world's pause.
bool GizmoMiniCut_WorldPaused();
// A character's centre point (it moves with the character).
const float* GizmoMiniCut_CharacterCentre(void* character);
// A special's live position; null when it gives none.
const float* GizmoMiniCut_SpecialPosition(KuboSpecial* special);
// The point of the level's AI locator of the name; null for none.
const float* GizmoMiniCut_FindLocator(WorldInfo* level, const char* name);
// Whether the framework's screen is split; the position of the character in a
// player slot (null when the slot holds none).
bool GizmoMiniCut_SplitScreen();
const float* GizmoMiniCut_PlayerPosition(int32_t slot);

void GizmoMiniCut_ResolveTargets(GizmoMiniCut* gizmo, WorldInfo* level);
void GizmoMiniCut_Start(GizmoMiniCut* gizmo);
// The half of a split screen a shot at the target belongs to: the nearer of
// the first two players (the second on a tie); -1, the default camera, when
// the screen is not split or a player is missing.
int32_t GizmoMiniCut_ChooseView(const float* target, float parameter3, float parameter4);
