#pragma once

#include "physics/ConvexAgent.h"

// Agents of complex geometries: one child agent per part near the other
// geometry (complex), every child pair (compound), the wrapped geometry of a
// transform, and the mirrors that run an agent on the swapped pair.

// A child of a complex agent: the agent, the part reference it was made for,
// and the temporary triangle it owns (if any).
struct KineComplexChild : ListNode<KineComplexChild> {
    Agent* agent = nullptr;
    void* reference = nullptr;
    Geom* ownedPart = nullptr;
};

class ComplexAgent : public Agent {
public:
    KINE_POOL_OBJECT

    ComplexAgent(Geom* a, Geom* b);
    ~ComplexAgent() override;
    bool Overlap(const KineMatrix& poseA, const KineMatrix& poseB) override;
    void Collide(const KineMatrix& poseA, const KineMatrix& poseB,
                 KineContactList& contacts) override;
    bool FindContact(const KineMatrix& poseA, const KineMatrix& poseB, KineContactList& contacts,
                     const KineVec4& tolerance) override;
    bool LinearCast(const KineMatrix& poseA, const KineMatrix& poseB, const KineVec4& motionA,
                    const KineVec4& motionB, KineContact& out, KineVec4& fraction) override;

    // Refreshes the child set for B's box (in A's frame).
    void UpdateParts(const KineVec4& min, const KineVec4& max);
    void ClearChildren();
    int32_t ChildCount() const;

    KineVec4 regionMin;
    KineVec4 regionMax;
    KineComplexChild* children = nullptr;

protected:
    // B's bounds in A's frame, grown by margin and swept by the local motion.
    void LocalBounds(const KineMatrix& poseA, const KineMatrix& poseB, const KineVec4& motion,
                     float margin, KineVec4& min, KineVec4& max);
};

// Spline geometries take part in the table but report nothing.
class SplineAgent : public ComplexAgent {
public:
    KINE_POOL_OBJECT

    SplineAgent(Geom* a, Geom* b) : ComplexAgent(a, b) {}
    bool Overlap(const KineMatrix&, const KineMatrix&) override { return false; }
    void Collide(const KineMatrix&, const KineMatrix&, KineContactList&) override {}
    bool FindContact(const KineMatrix&, const KineMatrix&, KineContactList&,
                     const KineVec4&) override
    {
        return false;
    }
    bool LinearCast(const KineMatrix&, const KineMatrix&, const KineVec4&, const KineVec4&,
                    KineContact&, KineVec4&) override
    {
        return false;
    }
};

class CompoundAgent : public Agent {
public:
    KINE_POOL_OBJECT

    CompoundAgent(Geom* a, Geom* b);
    ~CompoundAgent() override;
    void Reset() override;
    bool Overlap(const KineMatrix& poseA, const KineMatrix& poseB) override;
    void Collide(const KineMatrix& poseA, const KineMatrix& poseB,
                 KineContactList& contacts) override;
    bool FindContact(const KineMatrix& poseA, const KineMatrix& poseB, KineContactList& contacts,
                     const KineVec4& tolerance) override;
    bool LinearCast(const KineMatrix& poseA, const KineMatrix& poseB, const KineVec4& motionA,
                    const KineVec4& motionB, KineContact& out, KineVec4& fraction) override;
    int32_t ChildCount() const;

    Agent* children = nullptr;
};

enum KineTransformSides : uint8_t {
    TRANSFORM_A = 1,
    TRANSFORM_B = 2,
};

class TransformAgent : public Agent {
public:
    KINE_POOL_OBJECT

    TransformAgent(Geom* a, Geom* b, uint8_t sides);
    ~TransformAgent() override;
    void Reset() override;
    bool Overlap(const KineMatrix& poseA, const KineMatrix& poseB) override;
    void Collide(const KineMatrix& poseA, const KineMatrix& poseB,
                 KineContactList& contacts) override;
    bool FindContact(const KineMatrix& poseA, const KineMatrix& poseB, KineContactList& contacts,
                     const KineVec4& tolerance) override;
    bool LinearCast(const KineMatrix& poseA, const KineMatrix& poseB, const KineVec4& motionA,
                    const KineVec4& motionB, KineContact& out, KineVec4& fraction) override;

    Agent* inner = nullptr;

private:
    void Poses(const KineMatrix& poseA, const KineMatrix& poseB, KineMatrix& a, KineMatrix& b) const;
};

// Swaps the A and B sides of a contact (normal negated).
void KineContactSwapSides(KineContact& c);

// Runs an agent made for (B, A) on the pair (A, B).
template <class Inner, class GA, class GB>
class MirrorAgent : public Agent {
public:
    KINE_POOL_OBJECT

    MirrorAgent(Geom* a, Geom* b) : Agent(a, b), inner(b, a) {}
    bool Overlap(const KineMatrix& poseA, const KineMatrix& poseB) override;
    void Collide(const KineMatrix& poseA, const KineMatrix& poseB,
                 KineContactList& contacts) override;
    bool FindContact(const KineMatrix& poseA, const KineMatrix& poseB, KineContactList& contacts,
                     const KineVec4& tolerance) override;
    bool LinearCast(const KineMatrix& poseA, const KineMatrix& poseB, const KineVec4& motionA,
                    const KineVec4& motionB, KineContact& out, KineVec4& fraction) override;

    Inner inner;
};

typedef MirrorAgent<TriangleBoxAgent, Geom, Geom> MirrorTriangleBoxAgent;
typedef MirrorAgent<ComplexAgent, Geom, Geom> MirrorComplexAgent;
class SplineGeom;
typedef MirrorAgent<SplineAgent, Geom, SplineGeom> MirrorSplineAgent;
