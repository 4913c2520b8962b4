#pragma once

// A level special of the test's own: a scene object over a one-special scene
// of its own, wrapped by the game's special, placed at a matrix that the test
// may move. The scene object is let go before the special goes.

#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstring>
#include <memory>

namespace gizmo_test {

class SceneSpecial {
public:
    // At the identity, or at the given 4 x 4 matrix (row vectors).
    explicit SceneSpecial(const float* matrix = nullptr)
    {
        engine_.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        engine_.instance = -1;
        for (int i = 0; i < 4; ++i)
            engine_.matrix.m[i][i] = 1.0f;
        display_.specialCount = 1;
        display_.specials = &engine_;
        scene_.displayRecord = &display_;
        object_ = std::make_unique<SceneObject>(nullptr, RyHSpecial{&scene_, &engine_}, 3);
        special_ = std::make_unique<KuboSpecial>(object_.get());
        if (matrix)
            special_->SetMatrix(matrix);
    }
    ~SceneSpecial()
    {
        special_->object = nullptr;
        object_->special = nullptr;
    }
    SceneSpecial(const SceneSpecial&) = delete;
    SceneSpecial& operator=(const SceneSpecial&) = delete;

    KuboSpecial* get() const { return special_.get(); }
    operator KuboSpecial*() const { return special_.get(); }
    // Moves it to a translation, turned by none.
    void MoveTo(float x, float y, float z)
    {
        const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1};
        special_->SetMatrix(m);
    }

private:
    RySpecial engine_{};
    RySceneDisplay display_{};
    RyGScene scene_;
    std::unique_ptr<SceneObject> object_;
    std::unique_ptr<KuboSpecial> special_;
};

} // namespace gizmo_test
