#pragma once

#include "physics/KineAlloc.h"
#include "physics/KineTypes.h"

struct KineSolver;
struct KineSolverRow;
struct KineBodyState;
class Geom;

// Ties two bodies (or a body and the world, for a null body) together.
class Joint : public ListNode<Joint> {
public:
    KINE_POOL_OBJECT

    Joint() = default;
    Joint(Entity* a, Entity* b) : bodyA(a), bodyB(b) {}
    virtual ~Joint() = default;
    virtual void DebugDraw() {}
    virtual void AddRows(KineSolver& solver) = 0;
    virtual void StoreImpulses(KineSolver& solver) = 0;

    // Lets the two bodies collide (1) or not (0); a joint in a scene updates
    // the scene's disabled-pair list.
    void SetCollideConnected(uint8_t flag);

    uint8_t active = 0;
    uint8_t solve = 0;
    uint8_t collideConnected = 1;
    Entity* bodyA = nullptr;
    Entity* bodyB = nullptr;
};

// The motion state of a body, or null for the world and for fixed bodies.
KineBodyState* KineJointState(Entity* body);
// A body's world matrix (identity for the world).
KineMatrix KineJointMatrix(Entity* body);
// Points the row at the two bodies' motion states (the world's where absent).
void KineRowBodies(KineSolverRow& row, Entity* a, Entity* b);

// One contact point: a normal row and, while touching, two friction rows.
class ContactJoint : public Joint {
public:
    KINE_POOL_OBJECT

    ContactJoint(Entity* a, Entity* b, float friction, uint32_t userWord);
    void AddRows(KineSolver& solver) override;
    void StoreImpulses(KineSolver& solver) override;
    // Per-step update of a wheel contact from a surface record.
    void SetContact(const KineVec4& point, const float* surface, float depth);

    KineVec4 point;  // w = depth
    KineVec4 normal = KineVec(0, 1, 0);
    float friction;
    float approach = 1.0e9f;
    float restitution = 0.0f;
    Geom* geometryA = nullptr;
    Geom* geometryB = nullptr;
    uint32_t userWord;
    float normalForce = 0.0f;
    float frictionForce1 = 0.0f;
    float frictionForce2 = 0.0f;
    const float* surface = nullptr;

    float Depth() const { return point.w; }
};

// Keeps two anchors at their initial distance.
class DistanceJoint : public Joint {
public:
    KINE_POOL_OBJECT

    DistanceJoint(Entity* a, Entity* b, const KineVec4& anchorA, const KineVec4& anchorB);
    void AddRows(KineSolver& solver) override;
    void StoreImpulses(KineSolver& solver) override;

    KineVec4 anchorA, anchorB;
    float force = 0.0f;
    float restLength = 0.0f;
    float lowerBound = -1.0e9f;
    float upperBound = 1.0e9f;
};

// Makes two anchors coincide with a small free play.
class BallJoint : public Joint {
public:
    KINE_POOL_OBJECT

    BallJoint(Entity* a, Entity* b) : Joint(a, b) {}
    void SetAnchors(const KineVec4& anchorA, const KineVec4& anchorB);
    void AddRows(KineSolver& solver) override;
    void StoreImpulses(KineSolver& solver) override;

    KineVec4 localA, localB;
    KineVec4 worldA, worldB;
    float forces[4] = {0, 0, 0, 1.0f};
};

// Locks two bodies in their relative pose with capped strengths.
class GlueJoint : public Joint {
public:
    KINE_POOL_OBJECT

    GlueJoint(Entity* a, Entity* b) : Joint(a, b) {}
    void SetWorldFrames(const KineMatrix& worldFrameA, const KineMatrix& worldFrameB);
    void AddRows(KineSolver& solver) override;
    void StoreImpulses(KineSolver& solver) override;

    KineVec4 rotationA = KineVec(0, 0, 0, 1);
    KineVec4 anchorA;
    KineVec4 rotationB = KineVec(0, 0, 0, 1);
    KineVec4 anchorB;
    float linearForces[4] = {0, 0, 0, 1.0f};
    float angularForces[4] = {0, 0, 0, 1.0f};
    float angularStrength = 1.0e9f;
    float linearStrength = 1.0e9f;
    float tolerance = 0.01f;
    float linearFactor = 0.05f;
};

// Stores two joint frames made orthonormal (row 0 normalised, row 2 = row 0
// x row 1, row 1 = row 2 x row 0) and sets solve.
void KineJointSetFrames(Joint& joint, KineMatrix& frameA, KineMatrix& frameB, const KineMatrix& a,
                        const KineMatrix& b);

// Two bodies turning about one shared axis (frame row 1), optionally limited.
class LimitedHinge : public Joint {
public:
    KINE_POOL_OBJECT

    LimitedHinge(Entity* a, Entity* b) : Joint(a, b) {}
    void SetFrames(const KineMatrix& a, const KineMatrix& b);
    void AddRows(KineSolver& solver) override;
    void StoreImpulses(KineSolver& solver) override;
    // The signed hinge angle of the current poses.
    float Angle() const;

    KineMatrix frameA = KineIdentity();
    KineMatrix frameB = KineIdentity();
    float limitLow = -1.5707894f;
    float limitHigh = 1.5707894f;
    float axisFriction = 0.0f;
    float forces[5] = {};
    float limitForce = 0.0f;
    int32_t limitMode = 3;
};

// A wheel on a chassis: suspension along frame A row 0, steering, drive.
class WheelJoint : public Joint {
public:
    KINE_POOL_OBJECT

    WheelJoint(Entity* a, Entity* b) : Joint(a, b) {}
    void SetFrames(const KineMatrix& a, const KineMatrix& b);
    void AddRows(KineSolver& solver) override;
    void StoreImpulses(KineSolver& solver) override;

    KineMatrix frameA = KineIdentity();
    KineMatrix frameB = KineIdentity();
    float softness = 0.0006f;
    float springFactor = 0.3f;
    float restOffset = 0.25f;
    float driveTorque = 1.0e9f;
    float driveSpeed = 0.0f;
    float steerAngle = 0.0f;
    float forces[6] = {};
};

// Sine and cosine of an angle in degrees by the library's polynomial.
void KineSinCosDegrees(float degrees, float& s, float& c);

// A rag-doll limb link: point joint with optional cone and twist limits.
class RagDollJoint : public Joint {
public:
    KINE_POOL_OBJECT

    RagDollJoint(Entity* a, Entity* b) : Joint(a, b) {}
    void AddRows(KineSolver& solver) override;
    void StoreImpulses(KineSolver& solver) override;
    // The twist angle (radians) of the current poses.
    float TwistAngle() const;

    KineMatrix frameA = KineIdentity();
    KineMatrix frameB = KineIdentity();
    float coneSinA = 1.0f;
    float coneSinB = 1.0f;
    float twistLow = 0.0f;
    float twistHigh = 0.0f;
    uint8_t twistRowUsed = 0;
    uint8_t coneRowUsed = 0;
    int32_t swingLimitMode = 3;
    int32_t twistLimitMode = 3;
    float spare = 0.3f;
    int32_t rowCount = 3;
    float forces[3] = {};
    float twistForce = 0.0f;
    float coneForce = 0.0f;
};
