#pragma once

#include "physics/KineAlloc.h"
#include "physics/KineTypes.h"

// Ray, sphere and shape casts: the cast records, the collectors that keep
// their hits, and the broad-phase callbacks that test candidate entities.

enum KineCastFlags : uint32_t {
    CAST_NORMAL = 0x01,
    CAST_POINT = 0x02,
    CAST_EXIT = 0x04,
    CAST_NO_NEGATIVE = 0x08,
};

// The header every cast record shares.
struct KineRay {
    KineVec4 origin;
    KineVec4 displacement;
    uint32_t flags = CAST_NORMAL | CAST_POINT;
    uint32_t layerMask = 0xFFFF;
    uint32_t exclusionMask = 0;
    uint32_t entityTypeMask = 0xFFFF;
    uint32_t motionMask = 3;
};

struct SphereRay : KineRay {
    float radius = 0.0f;
};

struct ShapeRay : KineRay {
    Geom* shape = nullptr;
    KineMatrix start;

    // Copies the start pose, takes the origin from its position row and sets
    // the filters to their defaults.
    void Init(Geom* shape, const KineMatrix& start, const KineVec4& displacement, int32_t flags);
    void Init(Geom* shape, const KineMatrix& start, const KineVec4& displacement);
};

// Called while a cast record is prepared; has no effect.
void KineCastPrepare();

// Sets the default filters of a cast record (every layer, every type, both motions).
void KineCastSetDefaultFilters(KineRay& ray);

class CastCollector {
public:
    CastCollector();
    virtual ~CastCollector() = default;
    virtual void OnHit(float fraction, Geom* geometry, const KineVec4& point,
                       const KineVec4& normal) = 0;

    float GetFraction() const { return fraction; }
    // Fraction 1.0; the matrix becomes a copy of the shared empty result block.
    void Reset();

    float fraction;
    KineMatrix matrix;  // world matrix of the entity under test
};

class FirstPointCollector : public CastCollector, public ListNode<FirstPointCollector> {
public:
    KINE_POOL_OBJECT

    FirstPointCollector();
    void OnHit(float fraction, Geom* geometry, const KineVec4& point,
               const KineVec4& normal) override;

    Entity* entity = nullptr;
    Geom* geometry = nullptr;
    uint8_t material = 0;
    uint8_t surfaceTag = 0;
    uint16_t groupBits = 0;
    KineVec4 point;
    KineVec4 normal;
};

class AllPointCollector : public CastCollector {
public:
    AllPointCollector();
    ~AllPointCollector();
    void OnHit(float fraction, Geom* geometry, const KineVec4& point,
               const KineVec4& normal) override;
    // Fraction 1.0, identity matrix, every hit node back to the pool.
    void Reset();

    FirstPointCollector* hits = nullptr;  // newest first
};

// The broad phase's view of a cast: test a candidate entity, reset the
// collector, read the fraction.
class BpCastCallBack {
public:
    virtual float Test(Entity* entity) = 0;
    virtual void ResetCollector() = 0;
    virtual float GetFraction() = 0;

protected:
    ~BpCastCallBack() = default;
};

template <class Ray>
class BroadPhaseRayCast final : public BpCastCallBack {
public:
    BroadPhaseRayCast(const Ray* r, CastCollector* c) : ray(r), collector(c) {}
    float Test(Entity* entity) override;
    void ResetCollector() override;
    float GetFraction() override { return collector->fraction; }

    const Ray* ray;
    CastCollector* collector;
};

// Whether an entity's geometry passes a cast record's filters: queryable,
// its owner's layer in the layer mask, no excluded group bit, motion kind in
// the motion mask (the entity-type test comes first, in the callbacks).
bool KineCastAccepts(const KineRay& ray, const Geom* geom, const Entity* entity);

// Brings a cast record's origin and displacement into the frame of matrix m.
void KineCastToLocal(KineRay& ray, const KineMatrix& m);
