#pragma once

#include "physics/KineAlloc.h"
#include "physics/KineTypes.h"

struct MassProperties;

// The motion state of a rigid body: pose, velocities, mass, inertia and the
// force accumulators.
struct alignas(16) KineBodyState {
    KineVec4 position;
    KineVec4 orientation;  // quaternion x, y, z, w
    KineVec4 velocity;
    KineVec4 angularVelocity;
    KineVec4 centreOffset;
    KineVec4 force;
    KineVec4 torque;
    float mass;
    float inverseMass;
    float inverseInertia[6];  // xx, yy, zz, xy, xz, yz
    uint32_t stateFlags;      // low two bits used
    KineMatrix* worldInverseInertia;
    float linearDamping;
    float angularDamping;

    KineBodyState();

    float GetMass() const { return mass; }
    void AddForce(const KineVec4& f);
    void AddForceAtPoint(const KineVec4& f, const KineVec4& p);
    void ApplyImpulse(const KineVec4& j);
    void ApplyImpulseAtPoint(const KineVec4& j, const KineVec4& p);
    void GetPointVelocity(const KineVec4& p, KineVec4& out) const;
    void ResolveCollision(const KineVec4& point, const KineVec4& normal, KineVec4& otherVelocity,
                          float otherMass, float restitution, float maxImpulse);
    void SetMassProperties(const MassProperties& props);
    void SetBoxMass(float mass, const KineVec4& halfExtents);
    void SetMass(float mass);
    void GetWorldInverseInertia(KineMatrix& out) const;
    void SetFromMatrix(const KineMatrix& m);
    void GetMatrix(KineMatrix& out) const;
    void Integrate(float dt);

    // A new state from the pool with the source's mass, inertia, centre,
    // damping and flags; velocities and accumulators zero.
    static KineBodyState* Clone(const KineBodyState* source);
    // Fills a motion state with its defaults (as RyPhysStateInit).
    static KineBodyState* Init(KineBodyState* state);
};

// Writes the initial values of a motion state and returns it.
KineBodyState* RyPhysStateInit(KineBodyState* state);

// The state rows use for the world (a null body or one without dynamics).
KineBodyState& KineWorldState();

// Allocation of motion states and 4x4 blocks from the pool.
KineBodyState* KineBodyStateNew();
void KineBodyStateDelete(KineBodyState* state);
KineMatrix* KineMatrixNew();
void KineMatrixDelete(KineMatrix* m);
