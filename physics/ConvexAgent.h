#pragma once

#include "physics/Agent.h"
#include "physics/Geom.h"

// Convex pairs: GJK distance, EPA penetration, conservative-advancement cast
// and contact manifolds from support features.

// GJK simplex of a pair query, in A's frame. The fourth float of each
// Minkowski point holds the vertex's barycentric weight.
struct KineGjkPairState {
    struct Vertex {
        KineVec4 w;  // support of A - support of B
        KineVec4 a;  // support point of A
        KineVec4 b;  // support point of B, in A's frame
        int16_t indexA;
        int16_t indexB;
    } vertices[4];
    KineVec4 v = KineVec(0, 1, 0, 0);
    int32_t count = 0;
    int32_t order[4] = {0, 1, 2, 3};
    int16_t hintA = -1;
    int16_t hintB = -1;
};

// Squared distance of the cores of a and b; rel places b in a's frame.
float KineGjkDistance(const KineMatrix& rel, Geom* a, Geom* b, KineGjkPairState& state,
                      float thresholdSqr);
// Closest points of the two cores (in a's frame) for the state's simplex.
void KineGjkWitness(const KineGjkPairState& state, KineVec4& pointA, KineVec4& pointB);
// Penetration vector and witness points (in a's frame) of overlapping shapes.
bool KineEpaPenetration(const KineMatrix& rel, Geom* a, Geom* b, KineGjkPairState& state,
                        KineVec4& penetration, KineVec4& pointA, KineVec4& pointB);

// Clips a polygon by planes {normal, distance} (keeps normal . p - d <= 0).
int32_t KineClipPolygon(int32_t planeCount, int32_t pointCount, const KineVec4* points,
                        const KineVec4* planes, KineVec4* out);
// Appends the contacts of two support features; n points from A to B.
void KineFeatureManifold(KineContactList& list, SupportFeature& a, SupportFeature& b,
                         const KineVec4& n);
// Separating-axis test of two boxes; the normal points from A to B.
bool KineBoxBoxSat(const KineMatrix& poseA, const KineMatrix& poseB, const KineVec4& halfA,
                   const KineVec4& halfB, KineVec4& normal);

class ConvexConvexAgent : public Agent {
public:
    KINE_POOL_OBJECT

    ConvexConvexAgent(Geom* a, Geom* b) : Agent(a, b) {}
    bool Overlap(const KineMatrix& poseA, const KineMatrix& poseB) override;
    void Collide(const KineMatrix& poseA, const KineMatrix& poseB,
                 KineContactList& contacts) override;
    bool FindContact(const KineMatrix& poseA, const KineMatrix& poseB, KineContactList& contacts,
                     const KineVec4& tolerance) override;
    bool LinearCast(const KineMatrix& poseA, const KineMatrix& poseB, const KineVec4& motionA,
                    const KineVec4& motionB, KineContact& out, KineVec4& fraction) override;

    KineVec4 direction = KineVec(0, 1, 0, 0);
    int16_t hintA = -1;
    int16_t hintB = -1;
};

class BoxBoxAgent : public ConvexConvexAgent {
public:
    KINE_POOL_OBJECT

    BoxBoxAgent(Geom* a, Geom* b) : ConvexConvexAgent(a, b) {}
    void Collide(const KineMatrix& poseA, const KineMatrix& poseB,
                 KineContactList& contacts) override;
};

class TriangleBoxAgent : public ConvexConvexAgent {
public:
    KINE_POOL_OBJECT

    TriangleBoxAgent(Geom* a, Geom* b) : ConvexConvexAgent(a, b) {}
    void Collide(const KineMatrix& poseA, const KineMatrix& poseB,
                 KineContactList& contacts) override;
    // A second triangle-box collision built on the engine's vector calls.
    virtual void CollideAlt(const KineMatrix& poseA, const KineMatrix& poseB,
                            KineContactList& contacts);
};

// Triangle-box separating-axis test in the box's frame. Returns the depth
// against the grown box (negative largest float when separated); the normal
// is in world space, pointing from the triangle to the box.
float KineTriangleBoxSat(const KineMatrix& triPose, const KineVec4* vertices,
                         const KineMatrix& boxPose, const KineVec4& half, KineVec4& normal);

// Fills the geometry fields of a contact from its two geometries.
void KineContactSetGeoms(KineContact& c, Geom* a, Geom* b, bool meshParents);

Agent* KineCreateConvexConvexAgent(Geom* a, Geom* b);
Agent* KineCreateBoxBoxAgent(Geom* a, Geom* b);
Agent* KineCreateTriangleBoxAgent(Geom* a, Geom* b);
