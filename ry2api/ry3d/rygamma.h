#pragma once

// The brightness option as a hardware gamma ramp on the Direct3D device.

#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"

#include <cstdint>

// The ramp of a gamma: entry 0 is 0, entry i is (i / 255)^g x 65535, the
// same in all three tables.
void RyGammaBuildRamp(float g, D3DGAMMARAMP* ramp);
// Builds the ramp of gamma x the brightness correction and hands it to the
// device under the render lock; nothing while "GammaAdjust" is set in the
// game's settings. The second argument is not used.
void RySetGamma(float gamma, uint8_t unused);
// RySetGamma with the frame state's gamma value.
void RyApplyGamma();
// The same, under the name the platform layer calls it by.
inline void RyApplyBrightness() { RyApplyGamma(); }
