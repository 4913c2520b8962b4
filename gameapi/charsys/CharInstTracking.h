#pragma once

// Effects started by animation triggers that follow the character while the
// trigger keeps firing: one record per (effect, locator) pair, refreshed by
// every firing and aged by every advance; a record not refreshed for more
// than one advance ends its effect. Tracked particle emitters are the
// particle system's, kept per (character, type, locator) until cleared.

#include "gameapi/charsys/CharInst.h"

#include <cstdint>

constexpr int32_t kCharTrackedVfxLimit = 64;

// The effect system's operations the instance uses (the level's visual-effect
// set); the game installs them. A missing operation does nothing (a start
// finds no free instance).
struct CharSysEffectServices {
    void* (*effectSet)(void* levelContainer);
    // Starts an effect at the matrix; its instance id or -1.
    int32_t (*startEffect)(void* set, int32_t effect, const float* matrix);
    // Starts an effect once (not tracked), with the trigger's flags.
    void (*startEffectOnce)(void* set, int32_t effect, const float* matrix, uint32_t flags);
    // The instance's flag word and matrix; null when no instance has the id.
    uint32_t* (*instanceFlags)(void* set, int32_t id);
    float* (*instanceMatrix)(void* set, int32_t id);
    // Bakes the children of the instance into the world and resets it.
    void (*releaseInstance)(void* set, int32_t id);
};
// Replaces the operations (null: none); returns the previous table.
const CharSysEffectServices* CharSys_SetEffectServices(const CharSysEffectServices* services);
const CharSysEffectServices& CharSys_EffectServices();

// Tracked effect flags (the trigger data's "Flags").
enum : uint32_t {
    CHAR_FX_FOLLOW = 0x1,       // follows the locator's whole matrix
    CHAR_FX_NO_ROTATION = 0x2,  // keeps the position, not the orientation
    CHAR_FX_AT_FLOOR = 0x4,     // height replaced by the floor height
    CHAR_FX_FOLLOW_POSITION = 0x8,
};

void CharInst_StartTrackedVFX(CharInst* instance, int32_t effect, int32_t locator, uint32_t flags,
                              const float* worldMatrix);
// Ages the tracked sounds and effects, ending those not refreshed.
void CharInst_AgeTracked(CharInst* instance);
// Ends every tracked sound, effect and particle emitter of the instance.
void CharInst_ClearTracked(CharInst* instance);
