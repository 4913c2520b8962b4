#pragma once

// A painting's surface as a level has it: a special over an engine special
// whose box is a square across the local x-y plane (half a side each way),
// shown; its corners and sphere come from that box.

#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

namespace gizmo_test {

struct PaintingSurfaceEngine {
    explicit PaintingSurfaceEngine(float halfSide)
    {
        engine.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        engine.instance = -1;
        for (int r = 0; r < 4; ++r)
            engine.matrix.m[r][r] = 1.0f;
        engine.extentA[0] = engine.extentA[1] = -halfSide;
        engine.extentB[0] = engine.extentB[1] = halfSide;
        display.specialCount = 1;
        display.specials = &engine;
        scene.displayRecord = &display;
    }
    RySpecial engine{};
    RySceneDisplay display{};
    RyGScene scene;
};

class PaintingSurface : private PaintingSurfaceEngine, public NamedSpecial {
public:
    explicit PaintingSurface(float halfSide = 0.5f)
        : PaintingSurfaceEngine(halfSide), NamedSpecial(RyHSpecial{&scene, &engine})
    {
    }
};

} // namespace gizmo_test
