#pragma once

// The cellar's shadow lamp: a directional light of the level's own, lit by
// the forward path, whose shadow maps take the crate's shadow onto the floor.

#include "sample/SampleCellar.h"

class DynamicLightManager;

namespace sample {

// The lamp's light comes down this way (normalised): its shadow falls from
// the crate toward +x, onto the open floor between the crate and the walk.
inline constexpr float kCellarLampDirection[3] = {0.70710678f, -0.70710678f, 0.0f};
// Its shadow maps are nested squares about the crate, the finest this wide.
inline constexpr float kCellarLampSplits[4] = {8.0f, 16.0f, 32.0f, 64.0f};

// A new "DeferredLight" object of the manager set up as the lamp (null when
// the manager makes none); the caller destroys it through the manager.
void* SampleCellar_ShadowLamp(DynamicLightManager* manager);

} // namespace sample
