#pragma once

// The level-lighting modifier the framework object creates at start-up and
// refreshes at render stage 800.

#include "ry2api/ry3d/PC/rypostfxhooks_pc.h"

#include <cstdint>

class KuboIrradianceModifier : public RyIrradianceModifier {
public:
    KuboIrradianceModifier(int32_t kind, int32_t enabled) : kind(kind), enabled(enabled) {}

    int32_t kind;
    int32_t enabled;
    float ambient[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float tint[4] = {};
};

// Takes the ambient value A and the tint value B from the current world's
// level (or A from a playing cutscene with its own lighting); 1.0 and 0.65
// without a level.
void KuboIrradianceModifier_Update(KuboIrradianceModifier* modifier);
