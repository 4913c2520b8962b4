#pragma once

// A room of level collision for push blocks, made the world the game's ground
// probes read while it lives. Its ground is untagged fixed slabs whose surface
// byte is the ground's surface; collision-material layers are thin tagged
// slabs laid a hair over it, as a level lays them: a probe takes its height
// from the ground and its material from the layer. Blocks bring their own
// bodies: the special's cube with a material layer over its top.

#include "game/gizmos/GizmoPushblock.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Agent.h"
#include "physics/ComplexGeom.h"
#include "physics/ConvexGeom.h"
#include "physics/Entity.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"

#include <vector>

namespace gizmo_test {

class PushRoom {
public:
    PushRoom()
    {
        KineAgentTable_Fill();
        KineSolver::Create();
        scene_ = new KineScene(256);
        Collision_SetWorld(scene_);
    }
    ~PushRoom()
    {
        Collision_SetWorld(kept_);
        RemoveBlocks();
        Clear();
        delete scene_;
    }
    PushRoom(const PushRoom&) = delete;
    PushRoom& operator=(const PushRoom&) = delete;

    // Untagged ground over the rectangle, its top at the height, of the surface.
    void Ground(float minX, float minZ, float maxX, float maxZ, float top, uint8_t surface = 0)
    {
        Slab(minX, minZ, maxX, maxZ, top - kGroundHalf, kGroundHalf, surface, 0);
    }
    // A layer of the collision material over the rectangle, its top a hair above the height.
    void Layer(float minX, float minZ, float maxX, float maxZ, float height, uint8_t material)
    {
        Slab(minX, minZ, maxX, maxZ, height + kLayerHalf, kLayerHalf, 0, material);
    }
    // Every piece of ground and every layer gone; the blocks stay.
    void Clear()
    {
        for (RigidBody* b : fixed_) {
            scene_->RemoveEntity(b);
            delete b;
        }
        fixed_.clear();
    }
    // The special's body into the room where the special stands: a cube of the half side with a
    // layer of the material over its top. The body stays the special's own.
    void AddBlock(KuboSpecial* special, float halfSide, uint8_t topMaterial)
    {
        RigidBody* body = special->Body();
        if (!body || body->scene == scene_)
            return;
        auto* shape = new CompoundGeom(2);
        shape->AddChild(new BoxGeom(KineVec(halfSide, halfSide, halfSide, 0.0f)));
        auto* plate = new BoxGeom(KineVec(halfSide, kLayerHalf, halfSide, 0.0f));
        plate->surfaceTag = topMaterial;
        auto* over = new TransformGeom(plate);
        KineMatrix local = KineIdentity();
        local.row[3] = KineVec(0.0f, halfSide + kLayerHalf, 0.0f);
        over->SetLocalMatrix(local);
        shape->AddChild(over);
        delete body->geom;
        body->SetGeom(shape);
        blocks_.push_back(special);
        Follow(special);
        scene_->AddEntity(body);
    }
    // Every block's body out of the room, before its special goes.
    void RemoveBlocks()
    {
        for (KuboSpecial* s : blocks_)
            if (RigidBody* body = s->Body(); body && body->scene == scene_)
                scene_->RemoveEntity(body);
        blocks_.clear();
    }
    // As the frame's physics step does: each block's body to where its special stands.
    void FollowBlocks()
    {
        for (KuboSpecial* s : blocks_)
            Follow(s);
    }

private:
    static constexpr float kGroundHalf = 1.0f;
    static constexpr float kLayerHalf = 0.0005f;

    void Slab(float minX, float minZ, float maxX, float maxZ, float centreY, float halfY, uint8_t surface,
              uint8_t material)
    {
        KineMatrix pose = KineIdentity();
        pose.row[3] = KineVec((minX + maxX) * 0.5f, centreY, (minZ + maxZ) * 0.5f);
        RigidBody* b =
            kinetest::MakeBoxBody(KineVec((maxX - minX) * 0.5f, halfY, (maxZ - minZ) * 0.5f, 0.0f), pose, 0.0f);
        b->geom->material = static_cast<int8_t>(surface);
        b->geom->surfaceTag = material;
        scene_->AddEntity(b);
        fixed_.push_back(b);
    }
    static void Follow(KuboSpecial* s)
    {
        const float* t = GizmoPushblock_Translation(s);
        s->Body()->SetPosition(KineVec(t[0], t[1], t[2]));
    }

    KineScene* const kept_ = Collision_GetWorld();
    KineScene* scene_ = nullptr;
    std::vector<RigidBody*> fixed_;
    std::vector<KuboSpecial*> blocks_;
};

} // namespace gizmo_test
