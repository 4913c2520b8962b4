#pragma once

// A display's screen object of the test's own: the game's special over a scene
// object drawing a one-special scene whose render instance spans the given
// box, at the identity (or where the test places it). Filed in a level's
// special list under a name, the displays find it the way they find a level's.

#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstring>
#include <memory>

namespace displaytest {

class ScreenObject {
public:
    ScreenObject(const float min[3], const float max[3])
    {
        engine_.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        engine_.instance = -1;
        for (int i = 0; i < 4; ++i)
            engine_.matrix.m[i][i] = 1.0f;
        std::memcpy(engine_.extentA, min, sizeof engine_.extentA);
        std::memcpy(engine_.extentB, max, sizeof engine_.extentB);
        display_.specialCount = 1;
        display_.specials = &engine_;
        scene_.displayRecord = &display_;
        special_ = std::make_unique<gizmo_test::NamedSpecial>(RyHSpecial{&scene_, &engine_});
    }
    ScreenObject(const ScreenObject&) = delete;
    ScreenObject& operator=(const ScreenObject&) = delete;

    KuboSpecial* get() const { return special_.get(); }
    operator KuboSpecial*() const { return special_.get(); }
    void File(SpecialSystem* list, const char* name) { special_->File(list, name); }

private:
    RySpecial engine_{};
    RySceneDisplay display_{};
    RyGScene scene_;
    std::unique_ptr<gizmo_test::NamedSpecial> special_;
};

} // namespace displaytest
