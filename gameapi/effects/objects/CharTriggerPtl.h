#pragma once

// Particles of the "Particle" animation-trigger layer: a trigger places its
// particle type at the character's origin and at each locator of its mask,
// as an emitter the character keeps following the locator, a one-burst
// emitter left to itself, or an emission for the current frame.

#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharSysClasses.h"

#include <cstdint>

enum CharTriggerPtlFlags : uint32_t {
    kCharPtlTrackMatrix = 1,   // tracked emitter following the locator's whole matrix
    kCharPtlEmitFrame = 2,     // (bits 0 and 3 clear) one frame's emission at the rate
    kCharPtlAtFloor = 4,       // the placement's height is the character's floor height
    kCharPtlTrackPosition = 8, // tracked emitter following the locator's position only
};

// While 0 the handler does nothing.
extern uint8_t gCharTriggerParticles;

// The handler of the "Particle" trigger layer.
void CharAnimTriggerPTL_Fire(CharInst* character, const CharTriggerPtlData* trigger);
// One firing at a locator (-1: the character's origin).
void CharInst_StartTriggerPTL(CharInst* character, int32_t type, int32_t locator, const float* offset, uint32_t flags,
                              int32_t rate);

// The emitters characters keep per (type, locator): created at the matrix's
// position when missing, moved with it at every firing.
constexpr int kCharTrackedPtl = 64;
struct CharInstTrackingPTL {
    const CharInst* character; // null: free
    int32_t type;
    int32_t locator;
    int16_t emitter; // -1 none; retried at the next firing
};
void CharInst_StartTrackedPTL(CharInst* character, int32_t type, int32_t locator, uint32_t flags, const float* matrix);
// Releases the character's tracked emitters (when the character goes).
void CharInst_ClearTrackedPTL(const CharInst* character);
const CharInstTrackingPTL* CharInst_FindTrackedPTL(const CharInst* character, int32_t type, int32_t locator);
