#pragma once

// The cellar's shadow lamps: directional lights of the level's own, one
// lit by the forward path, one whose shadow the deferred pass draws; their
// shadow maps take the crate's shadow onto the floor.

#include "sample/SampleCellar.h"

class DynamicLightManager;

namespace sample {

// The lamp's light comes down this way (normalised): its shadow falls from
// the crate toward +x, onto the open floor between the crate and the walk.
inline constexpr float kCellarLampDirection[3] = {0.70710678f, -0.70710678f, 0.0f};
// Its shadow maps are nested squares about the crate, the finest this wide.
inline constexpr float kCellarLampSplits[4] = {8.0f, 16.0f, 32.0f, 64.0f};

// How much of the light the deferred lamp's shadow takes from the floor.
inline constexpr float kCellarDeferredShadowStrength = 0.6f;

// A new "DeferredLight" object of the manager set up as the lamp (null when
// the manager makes none); the caller destroys it through the manager.
void* SampleCellar_ShadowLamp(DynamicLightManager* manager);
// The same lamp's shadow drawn by the deferred pass: a listed light that
// only casts shadows, which the deferred filter lays over the drawn scene.
void* SampleCellar_DeferredShadowLamp(DynamicLightManager* manager);

} // namespace sample
