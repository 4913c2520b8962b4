#pragma once

// The screen transitions: seven kinds on one base that cover the picture,
// hold it covered while the game changes what lies behind, and uncover the
// new one. One is current at a time; the screen-fade functions steer it.

#include "game/transitions/Fade.h"
#include "gameapi/framework/GameFrameworkState.h"

#include <cstdint>

struct RYMTL;

class FadeBase : public FrameworkOverlay {
public:
    virtual void Start();
    void Update() override;
    virtual void Draw() {}
    virtual int32_t GetType() const = 0;
    void Render() override { Draw(); }

    int32_t overlaySlot = -1;
    uint32_t variant = 0;
    float level = 0.0f; // 1.0 fully covered
    float rate = 0.0f;  // per second, negative while uncovering
    int32_t justCovered = 0;
    int32_t direction = 0; // bit 0 uncover, bit 1 cover

    bool Uncovering() const { return (direction & 1) != 0; }

protected:
    void StartLevels(float uncoverRate, float coverRate);
    void PickVariant();
};

constexpr int32_t kScreenFadeKinds = 7;

struct ScreenFadeTable {
    FadeBase* kinds[kScreenFadeKinds] = {};
    uint8_t stillCapture = 1; // the covering spin and black cross-fade ask for a still
};
extern ScreenFadeTable gScreenFadeTable;

// Module state.
extern FadeBase* gScreenFadeCurrent;
extern int32_t gScreenFadeDelay; // frames before a still kind draws
extern int32_t gScreenFadeInGameType;
extern int32_t gScreenFadeAreaChangeType;
extern int32_t (*gScreenFadeInGameTypeHook)();
extern int32_t (*gScreenFadeAreaChangeTypeHook)();

// The seven kinds, in type order, registered into the table.
void ScreenFade_RegisterKinds(ScreenFadeTable* table);
FadeBase* ScreenFade_Kind(int32_t type);
// Drops the current transition and stops every kind (level starts, tests).
void ScreenFade_ClearCurrent();

int32_t ScreenFade_SetCurrent(ScreenFadeTable* table, const int32_t* type, uint32_t parameter);
void ScreenFade_Start(ScreenFadeTable* table, int8_t direction);
int32_t ScreenFade_GetState(const ScreenFadeTable* table);
void ScreenFade_SetRate(ScreenFadeTable* table, float rate);
void ScreenFade_SetLevel(ScreenFadeTable* table, float level);
float ScreenFade_GetLevel(const ScreenFadeTable* table);
int32_t ScreenFade_GetDirection(const ScreenFadeTable* table);
// A current transition still covering (below 1.0) or uncovering (above 0.0).
bool ScreenFade_IsMoving(const ScreenFadeTable* table);
// The variant word; the level and rate follow it. Null when none is current.
uint32_t* ScreenFade_GetParams(ScreenFadeTable* table);
inline int32_t ScreenFade_TypeFromName(const char* name) { return Fade_TypeFromName(name); }
// The game's one-call start: makes the kind current, starts it in the
// direction and, for a level of 0 or more, sets the level.
void ScreenFade_StartKind(int32_t kind, int32_t direction, float level);
int32_t ScreenFade_GetInGameType();
int32_t ScreenFade_GetAreaChangeType();

constexpr int32_t kArrivalSound = 66;

// The current transition's level for the units that only ask whether the
// screen fades.
float ScreenFade_CurrentLevel();
int32_t ScreenFade_CurrentLevelNonZero();
// Points the neighbours' screen-fade questions at the current transition.
