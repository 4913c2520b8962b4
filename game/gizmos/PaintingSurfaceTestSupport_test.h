#pragma once

// A painting's surface as a level has it: a special over an engine special
// whose box is a square across the local x-y plane (half a side each way),
// shown; its corners and sphere come from that box.

#include "game/gizmos/EngineSpecialTestSupport_test.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"

namespace gizmo_test {

class PaintingSurface : private EngineSpecialScene, public NamedSpecial {
public:
    explicit PaintingSurface(float halfSide = 0.5f)
        : EngineSpecialScene({{-halfSide, -halfSide, 0.0f}, {halfSide, halfSide, 0.0f}}), NamedSpecial(Handle())
    {
    }
};

} // namespace gizmo_test
