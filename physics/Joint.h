#pragma once

#include "physics/KineAlloc.h"
#include "physics/KineTypes.h"

struct KineSolver;

// Ties two bodies (or a body and the world, for a null body) together.
class Joint : public ListNode<Joint> {
public:
    KINE_POOL_OBJECT

    Joint() = default;
    virtual ~Joint() = default;
    virtual void DebugDraw() {}
    virtual void AddRows(KineSolver& solver) = 0;
    virtual void StoreImpulses(KineSolver& solver) = 0;

    uint8_t active = 0;
    uint8_t solve = 0;
    uint8_t collideConnected = 1;
    Entity* bodyA = nullptr;
    Entity* bodyB = nullptr;
};
