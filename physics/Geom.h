#pragma once

#include "physics/KineAlloc.h"
#include "physics/KineTypes.h"

// Collision geometry: the abstract base of the fourteen kinds. Queries that
// need a placement take a world matrix; casts report to a collector that
// carries the body's world matrix.

struct KineRay;
struct SphereRay;
struct ShapeRay;
class CastCollector;
struct PartNode;

enum KineGeomKind : uint8_t {
    GEOM_KDTERRAIN = 0,
    GEOM_SPLINE = 1,
    GEOM_TRIANGLE = 2,
    GEOM_CONVEXMESH = 3,
    GEOM_BOX = 4,
    GEOM_ELLIPSOID = 5,
    GEOM_SPHERE = 6,
    GEOM_CAPSULE = 7,
    GEOM_COMPOUND = 8,
    GEOM_TRANSFORM = 11,
    GEOM_DYNAMICMESH = 12,
    GEOM_TILEMAP = 13,
    GEOM_SKIN = 14,
    GEOM_KIND_COUNT = 15,
};

enum KineGeomFlags : uint8_t {
    GEOMF_CONVEX = 0x01,
    GEOMF_QUERYABLE = 0x02,
    GEOMF_CHARACTER = 0x04,
    GEOMF_MASSLESS = 0x08,
    GEOMF_AGENT = 0x40,
};

struct MassProperties {
    float mass = 0.0f;
    KineMatrix inertia;
    KineVec4 centreOfMass;
};

struct SupportFeature {
    KineVec4 points[50];
    KineVec4 normal;
    KineVec4 witness;
    uint8_t material = 0;
    Geom* geometry = nullptr;
    int16_t featureId = 0;
    int32_t count = 0;
    uint8_t flipped = 0;
    float radius = 0.0f;
};

// The geometry a cast hit reports: a triangle's owning mesh, else g itself.
Geom* KineHitGeometry(Geom* g);

// One part of a complex geometry placed by a matrix (pool node).
struct PartNode {
    PartNode* next = nullptr;
    PartNode* prev = nullptr;
    Geom* part = nullptr;
    KineMatrix matrix;
};

// Candidate ids travel in void* lists.
inline void* KinePartId(uint32_t id) { return (void*)(uintptr_t)id; }
inline uint32_t KinePartIdOf(void* p) { return (uint32_t)(uintptr_t)p; }

// Capacity of the candidate and part lists of one part query.
constexpr int32_t KINE_PART_QUERY_CAPACITY = 1024;

// The box of a local box moved by a matrix.
void TransformBox(const KineMatrix& m, const KineVec4& min, const KineVec4& max, KineVec4& outMin,
                  KineVec4& outMax);

class Geom {
public:
    Geom(uint8_t kind);
    virtual ~Geom();

    virtual bool SetScale(const KineVec4& scale);
    virtual bool GetScale(KineVec4& scale);
    virtual void SetOwner(Entity* body);
    virtual Geom* Clone() = 0;
    virtual void DebugDraw(const KineMatrix& matrix);
    virtual void AddFlags(uint8_t bits);
    virtual void SetFlags(uint8_t value);
    virtual void ClearFlags(uint8_t bits);
    virtual void SetMaterial(int8_t value);
    virtual void SetSurfaceTag(uint8_t value);
    virtual void SetGroupBits(uint16_t value);
    virtual void SetQueryMask(uint16_t value);
    virtual bool CastRay(const KineRay& ray, CastCollector& collector);
    virtual bool CastShape(const ShapeRay& ray, CastCollector& collector);
    virtual bool CastSphere(const SphereRay& ray, CastCollector& collector);
    virtual void GetLocalBounds(KineVec4& min, KineVec4& max) = 0;
    virtual void GetWorldBounds(const KineMatrix& matrix, KineVec4& min, KineVec4& max);
    virtual float ClosestPoint(const KineMatrix& matrix, const KineVec4& point, KineVec4& closest,
                               float boundSqr);
    virtual void CollectParts(const KineMatrix& matrix, const KineVec4& min, const KineVec4& max,
                              PartNode** head, uint32_t mask) = 0;
    virtual void ResolveParts(KineList<void>& candidates, KineList<void>& parts);
    virtual void QueryBox(const KineVec4& min, const KineVec4& max, KineList<void>& candidates,
                          uint32_t mask) = 0;
    virtual float GetVolume();
    virtual void GetMassProperties(float mass, MassProperties& out);
    virtual void AddSubmerged(const KineMatrix& matrix, float waterHeight, KineVec4& centroidSum,
                              float& volume, float& area) = 0;
    // Convex kinds, and the dynamic mesh, spline and transform (which answer 0).
    virtual float GetMargin();
    virtual void Support(const KineVec4& direction, KineVec4& point, int16_t& feature);

    // Swept world bounds: the bounds at pose, stretched by the displacement and
    // grown by margin.x on every axis.
    void GetSweptBounds(const KineMatrix& pose, KineVec4& min, KineVec4& max,
                        const KineVec4& displacement, const KineVec4& margin);

    // Copies every base field but the kind (clones keep the owner).
    void CopyBase(const Geom& from);
    // The density of the geometry's material; 0 for a massless geometry.
    float GetMaterialDensity() const;

    uint8_t kind;
    uint8_t flags = GEOMF_QUERYABLE;
    int8_t material = 0;
    uint8_t surfaceTag = 0;
    uint16_t groupBits = 0;
    uint16_t queryMask = 512;
    int32_t userWord = -1;
    Entity* owner = nullptr;
};
