#pragma once

// The sample's courtyard: a dark floor and a torch on a bracket that swings
// from side to side (an animated special of the level's scene). Its flame
// is a particle type of the level's own, bound to the torch by the level's
// effect links, so it burns where the torch is; the level's timed effect
// throws sparks from the bracket's post.

#include "sample/SampleData.h"
#include "sample/writers/ParticleFileWriter.h"

#include <vector>

namespace sample {

inline constexpr const char* kCourtyardScenePath = "levels\\courtyard\\courtyard_ruv.gsc";
inline constexpr const char* kCourtyardPhysicsPath = "levels\\courtyard\\courtyard.kne";
inline constexpr const char* kCourtyardParticlesPath = "levels\\courtyard\\courtyard.ptl";
inline constexpr const char* kCourtyardTimedEffectsPath = "levels\\courtyard\\courtyard.par";
inline constexpr const char* kCourtyardLinksPath = "levels\\courtyard\\courtyard.fxl";

inline constexpr float kCourtyardFloorHalf = 8.0f;
inline constexpr float kCourtyardStart[3] = {0.0f, 0.0f, -6.0f};
// The torch's rest place and its swing: along x by up to kCourtyardSwing
// either side, one way and back in kCourtyardSwingFrames frames of the scene's
// clock, which runs kCourtyardSceneRate frames a second.
inline constexpr float kCourtyardTorch[3] = {0.0f, 1.2f, -2.0f};
inline constexpr float kCourtyardSwing = 2.0f;
inline constexpr int kCourtyardSwingFrames = 120;
inline constexpr float kCourtyardSceneRate = 30.0f;
inline constexpr const char* kCourtyardTorchName = "bracket_swing"; // "torch" names an item, which the game hides
inline constexpr const char* kCourtyardFlameType = "TorchFlame";
inline constexpr const char* kCourtyardSparksName = "TorchSparks";
// The flame's colour, bright on the dark floor.
inline constexpr uint8_t kCourtyardFlame[3] = {255, 150, 40};

// The flame: short-lived quads of its colour where they were emitted.
inline ry::test::ParticleTypeDesc SampleCourtyard_FlameType()
{
    ry::test::ParticleTypeDesc flame;
    flame.name = kCourtyardFlameType;
    flame.lifetime = 0.25f;
    for (int i = 0; i < 3; ++i)
        flame.colour[i] = kCourtyardFlame[i];
    flame.size = 500.0f;
    return flame;
}
// The torch emits it at this rate, particles a second.
inline constexpr int32_t kCourtyardFlameRate = 120;

// The level's text tables and its files (scene, physics, particle types,
// timed effects and effect links), appended in writing order.
void SampleCourtyard_MemoryFiles(std::vector<SampleFile>* files);

} // namespace sample
