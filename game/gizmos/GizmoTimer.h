#pragma once

// Timers and random gizmos: the countdowns and weighted branches that flow
// graphs make at run time. Neither has data in the level's gizmo file.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

struct GizmoSys;

constexpr uint32_t kTimerRandom = 0x10000;
constexpr int32_t kRandomMaxOutputs = 8;

// A countdown: activation (on or off) loads its time; "Ping" is on while it
// is active and its time has run out.
class GizmoTimer : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return 1; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;

    float timeLeft = 0.0f;
    float maximum = 0.0f;
    float minimum = 0.0f;
    uint32_t timerFlags = 0;
};

class GizmoTimerManager : public GizmoManager {
public:
    void Update(WorldInfo* level, float frameTime) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    bool Load(WorldInfo*, int32_t) override { return true; }
    void SaveGizmos(WorldInfo*, int32_t) override {}
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t angleX,
                          uint16_t angleY, uint16_t angleZ, int32_t arg) override;
};

// Exactly one of its outputs, all named "Random Output", is on after
// activation, chosen by weight in percent; weights short of 100 may choose none.
class GizmoRandom : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return outputCount; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    // A new choice from the game's random generator.
    void Choose();

    int32_t outputCount = 0;
    uint32_t weights[kRandomMaxOutputs] = {};
    int32_t chosen = -1;
};

class GizmoRandomManager : public GizmoManager {
public:
    bool Load(WorldInfo*, int32_t) override { return true; }
    void SaveGizmos(WorldInfo*, int32_t) override {}
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t angleX,
                          uint16_t angleY, uint16_t angleZ, int32_t arg) override;
};

// A timer in the level's timer manager: maximum the larger of a and b, minimum
// the smaller, random from bit 0; named uniquely from the name (empty when no
// name can be made). Null without a timer manager.
GizmoTimer* GizmoTimer_Create(GizmoSys* gizmoSys, float a, float b, int32_t random, const char* name);
// A random gizmo with the first count weights (count clamped to 0-8), named
// uniquely from the prefix. Null without a random-gizmo manager.
GizmoRandom* GizmoRandom_Create(WorldInfo* level, int32_t outputCount, const uint32_t* weights, const char* prefix);
void GizTimer_ClearProgress(WorldInfo* level, GizmoProgress* progress);
void GizTimer_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizRandom_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
// What the flow text writes of these two types: a timer's times (maximum
// first) and random flag, false for another gizmo; a random gizmo's chances
// (chances[8]) and its output count, 0 for another gizmo.
bool GizmoTimer_FlowSettings(GizmoHead* head, float* first, float* second, bool* randomTime);
int32_t GizmoRandom_FlowSettings(GizmoHead* head, int32_t* chances);
