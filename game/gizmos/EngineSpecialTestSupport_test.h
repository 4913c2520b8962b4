#pragma once

// One engine special in a display record of its own, visible and shown at the
// identity, with the box and bounding sphere a test gives it: what a level's
// scene file makes of one special.

#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

namespace gizmo_test {

struct EngineSpecialBox {
    float low[3];
    float high[3];
};
// A cube of the given half side about the origin.
constexpr EngineSpecialBox CubeBox(float halfSide)
{
    return {{-halfSide, -halfSide, -halfSide}, {halfSide, halfSide, halfSide}};
}

struct EngineSpecialScene {
    explicit EngineSpecialScene(const EngineSpecialBox& box = {}, float sphereRadius = 0.0f)
    {
        engine.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        engine.instance = -1;
        for (int r = 0; r < 4; ++r)
            engine.matrix.m[r][r] = 1.0f;
        for (int k = 0; k < 3; ++k) {
            engine.extentA[k] = box.low[k];
            engine.extentB[k] = box.high[k];
        }
        engine.sphereRadius = sphereRadius;
        display.specialCount = 1;
        display.specials = &engine;
        scene.displayRecord = &display;
    }
    EngineSpecialScene(const EngineSpecialScene&) = delete;
    EngineSpecialScene& operator=(const EngineSpecialScene&) = delete;
    RyHSpecial Handle() { return RyHSpecial{&scene, &engine}; }

    RySpecial engine{};
    RySceneDisplay display{};
    RyGScene scene;
};

// Engine specials of the given names in one display record, each visible and
// shown at the identity: a level scene's named specials.
template <int N>
struct NamedEngineSpecials {
    explicit NamedEngineSpecials(const char* const (&specialNames)[N])
    {
        for (int i = 0; i < N; ++i) {
            names[i] = specialNames[i];
            engine[i].flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
            engine[i].instance = -1;
            engine[i].namePtr = names[i];
            for (int r = 0; r < 4; ++r)
                engine[i].matrix.m[r][r] = 1.0f;
        }
        display.specialCount = N;
        display.specials = engine;
        scene.displayRecord = &display;
    }
    NamedEngineSpecials(const NamedEngineSpecials&) = delete;
    NamedEngineSpecials& operator=(const NamedEngineSpecials&) = delete;
    RyHSpecial Handle(int i) { return RyHSpecial{&scene, &engine[i]}; }

    const char* names[N] = {};
    RySpecial engine[N]{};
    RySceneDisplay display{};
    RyGScene scene;
};

} // namespace gizmo_test
