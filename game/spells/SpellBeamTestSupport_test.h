#pragma once

// The mind-control beam's model as drawn: the engine special behind a real
// one cannot be made without a scene, so the draw records what it was given.

#include "gameapi/scene/SceneObject.h"

#include <cstdint>
#include <cstring>

namespace spelltest {

class BeamModel : public SceneObject {
public:
    BeamModel() : SceneObject(nullptr, RyHSpecial{}, 3) {}
    void Draw(const float* m, uint32_t) override
    {
        std::memcpy(matrix, m, sizeof matrix);
        tint = drawn.tint;
        zoneWord = drawn.zoneWord;
        ++draws;
    }
    float matrix[16] = {};
    uint32_t tint = 0, zoneWord = 0;
    int32_t draws = 0;
};

} // namespace spelltest
