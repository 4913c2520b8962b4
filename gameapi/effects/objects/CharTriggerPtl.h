#pragma once

// The particle core's side of the character system's "Particle" animation
// triggers: the emitter operations its tracked triggers use, and the start of
// an untracked trigger (a one-burst emitter left to itself, or one frame's
// emission at the trigger's rate).

#include <cstdint>

// The trigger data's flags as the particle side reads them.
enum CharTriggerPtlFlags : uint32_t {
    kCharPtlTrackMatrix = 1,   // tracked emitter following the locator's whole matrix
    kCharPtlEmitFrame = 2,     // (bits 0 and 3 clear) one frame's emission at the rate
    kCharPtlAtFloor = 4,       // the placement's height is the character's floor height
    kCharPtlTrackPosition = 8, // tracked emitter following the locator's position only
};

// While 0 no trigger starts particles.
extern uint8_t gCharTriggerParticles;

// An untracked trigger's particles at the matrix.
void CharTriggerPtl_Start(int32_t type, const float* matrix, uint32_t flags, float rate);
// Fills the particle operations of the character system's effect services,
// keeping the visual-effect operations already installed.
void CharTriggerPtl_InstallServices();
