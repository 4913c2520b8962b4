#pragma once

// A push block's special as a level has it: a special over an engine special
// whose box is a cube of the given half side about its origin and whose
// bounding sphere has the given radius, shown, filed under a name when the
// test files it.

#include "game/gizmos/EngineSpecialTestSupport_test.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"

namespace gizmo_test {

class PushSpecial : private EngineSpecialScene, public NamedSpecial {
public:
    explicit PushSpecial(float halfSide = 0.5f, float radius = 0.8f)
        : EngineSpecialScene(CubeBox(halfSide), radius), NamedSpecial(Handle())
    {
    }
    // Its world translation: its scene object's own.
    float* const translation = object->matrix + 12;
};

} // namespace gizmo_test
