#pragma once

// Real ground for gizmo tests: a physics scene with one fixed floor box, made
// the collision world the game's ground probes read while it lives.

#include "gameapi/kine/CollisionQueries.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"

#include <cmath>

namespace gizmo_test {

class FloorScene {
public:
    // The floor's top passes through (0, top, 0); a tilt (radians, about the x axis) raises it toward +z.
    explicit FloorScene(float top = 0.0f, float tilt = 0.0f)
    {
        KineAgentTable_Fill();
        KineSolver::Create();
        scene_ = new KineScene(64);
        const float c = std::cos(tilt), s = std::sin(tilt);
        KineMatrix pose = KineIdentity();
        pose.row[1] = KineVec(0.0f, c, -s);
        pose.row[2] = KineVec(0.0f, s, c);
        // The centre one half-height below the top, along the floor's own up.
        pose.row[3] = KineVec(0.0f, top - kHalf * c, kHalf * s);
        floor_ = kinetest::MakeBoxBody(KineVec(200.0f, kHalf, 200.0f, 0.0f), pose, 0.0f);
        scene_->AddEntity(floor_);
        Collision_SetWorld(scene_);
    }
    ~FloorScene()
    {
        Collision_SetWorld(kept_);
        scene_->RemoveEntity(floor_);
        delete floor_;
        delete scene_;
    }
    FloorScene(const FloorScene&) = delete;
    FloorScene& operator=(const FloorScene&) = delete;
    // Its body, for tests that put it on another collision layer.
    RigidBody* body() const { return floor_; }

private:
    static constexpr float kHalf = 1.0f;
    KineScene* const kept_ = Collision_GetWorld();
    KineScene* scene_ = nullptr;
    RigidBody* floor_ = nullptr;
};

} // namespace gizmo_test
