#pragma once

// The loading cauldron: two scene objects of the builder's default scene drawn spinning in a lower
// corner while the game loads.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct RyGScene;

struct CauldronDisplay {
    uint32_t flags = 0; // bit 0: started (the covered-screen wait is over)
    float timer = 0.0f;
    RyHSpecial first = {};  // "CauldronBoil_nearlyFull"
    RyHSpecial second = {}; // "CauldronBoil_nearlyFull_LG"
    int32_t spin = 0;       // 16-bit angle units, not wrapped
};
extern CauldronDisplay gLoadingCauldron;

constexpr uint32_t kCauldronStarted = 0x1;
constexpr float kCauldronCoveredWait = 3.0f;
constexpr float kCauldronQuickWait = 0.5f; // after a level with flag 0x400
constexpr int32_t kCauldronFadeType = 6;

// Looks both objects up in the scene; a name not found leaves its handle empty.
void Cauldron_FindSpecials(CauldronDisplay* display, RyGScene* scene);
// Back to waiting (the world map does this when it starts a transition).
void Cauldron_Reset(CauldronDisplay* display);
// 1 when it drew or still waits, 0 when either object is missing.
int32_t Cauldron_Draw(CauldronDisplay* display);
// The object matrix of a spin angle at a camera-space point (16 floats).
void Cauldron_Matrix(int32_t spin, const float* point, float* out);
// The loading icon as the loading screens ask for it.
inline int32_t GameLoadingIcon_Draw() { return Cauldron_Draw(&gLoadingCauldron); }
