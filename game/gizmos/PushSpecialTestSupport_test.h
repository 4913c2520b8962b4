#pragma once

// A push block's special as a level has it: a special over an engine special
// whose box is a cube of the given half side about its origin and whose
// bounding sphere has the given radius, shown, filed under a name when the
// test files it.

#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

namespace gizmo_test {

struct PushSpecialEngine {
    PushSpecialEngine(float halfSide, float radius)
    {
        engine.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        engine.instance = -1;
        for (int r = 0; r < 4; ++r)
            engine.matrix.m[r][r] = 1.0f;
        for (int k = 0; k < 3; ++k) {
            engine.extentA[k] = -halfSide;
            engine.extentB[k] = halfSide;
        }
        engine.sphereRadius = radius;
        display.specialCount = 1;
        display.specials = &engine;
        scene.displayRecord = &display;
    }
    RySpecial engine{};
    RySceneDisplay display{};
    RyGScene scene;
};

class PushSpecial : private PushSpecialEngine, public NamedSpecial {
public:
    explicit PushSpecial(float halfSide = 0.5f, float radius = 0.8f)
        : PushSpecialEngine(halfSide, radius), NamedSpecial(RyHSpecial{&scene, &engine})
    {
    }
    // Its world translation: its scene object's own.
    float* const translation = object->matrix + 12;
};

} // namespace gizmo_test
