#pragma once

#include "physics/Geom.h"

// The convex kinds: sphere, box, capsule, ellipsoid, triangle and skin, with
// the generic convex queries they share (GJK point distance, conservative
// advancement, clipped-triangle buoyancy).

// The library-wide convex skin.
constexpr float KINE_CONVEX_MARGIN = 0.005f;
// Squared-length threshold below which vectors count as zero.
constexpr float KINE_EPSILON = 1.1920929e-07f;
// The library's pi for volumes and mass.
constexpr float KINE_PI = 3.141579f;

class ConvexGeom : public Geom {
public:
    explicit ConvexGeom(uint8_t kind);

    bool CastRay(const KineRay& ray, CastCollector& collector) override;
    bool CastSphere(const SphereRay& ray, CastCollector& collector) override;
    float ClosestPoint(const KineMatrix& matrix, const KineVec4& point, KineVec4& closest,
                       float boundSqr) override;
    void CollectParts(const KineMatrix&, const KineVec4&, const KineVec4&, PartNode**,
                      uint32_t) override {}
    void QueryBox(const KineVec4&, const KineVec4&, KineList<void>&, uint32_t) override {}
    float GetMargin() override;
    void Support(const KineVec4& direction, KineVec4& point, int16_t& feature) override = 0;
    virtual void GetSupportFeature(const KineMatrix& matrix, const KineVec4& direction,
                                   int16_t feature, SupportFeature& out) = 0;
    virtual bool AcceptContact(const KineMatrix& matrix, KineVec4& normal, float distance,
                               uint8_t second);
    virtual bool AlwaysFalse();
};

class SphereGeom : public ConvexGeom {
public:
    KINE_POOL_OBJECT
    explicit SphereGeom(float radius);

    Geom* Clone() override;
    bool CastRay(const KineRay& ray, CastCollector& collector) override;
    bool CastSphere(const SphereRay& ray, CastCollector& collector) override;
    void GetLocalBounds(KineVec4& min, KineVec4& max) override;
    float GetVolume() override;
    void GetMassProperties(float mass, MassProperties& out) override;
    void AddSubmerged(const KineMatrix& matrix, float waterHeight, KineVec4& centroidSum,
                      float& volume, float& area) override;
    float GetMargin() override;
    void Support(const KineVec4& direction, KineVec4& point, int16_t& feature) override;
    void GetSupportFeature(const KineMatrix& matrix, const KineVec4& direction, int16_t feature,
                           SupportFeature& out) override;

    void SetRadius(float r) { radius = r; }

    float radius;
};

class BoxGeom : public ConvexGeom {
public:
    KINE_POOL_OBJECT
    explicit BoxGeom(const KineVec4& halfExtents);

    Geom* Clone() override;
    void DebugDraw(const KineMatrix& matrix) override;
    bool CastRay(const KineRay& ray, CastCollector& collector) override;
    void GetLocalBounds(KineVec4& min, KineVec4& max) override;
    void GetWorldBounds(const KineMatrix& matrix, KineVec4& min, KineVec4& max) override;
    float ClosestPoint(const KineMatrix& matrix, const KineVec4& point, KineVec4& closest,
                       float boundSqr) override;
    float GetVolume() override;
    void GetMassProperties(float mass, MassProperties& out) override;
    void AddSubmerged(const KineMatrix& matrix, float waterHeight, KineVec4& centroidSum,
                      float& volume, float& area) override;
    float GetMargin() override;
    void Support(const KineVec4& direction, KineVec4& point, int16_t& feature) override;
    void GetSupportFeature(const KineMatrix& matrix, const KineVec4& direction, int16_t feature,
                           SupportFeature& out) override;

    void SetHalfExtents(const KineVec4& halfExtents);

    KineVec4 core;  // half extents less the margin, w = 0
    KineVec4 half;  // w = 1
};

class CapsuleGeom : public ConvexGeom {
public:
    KINE_POOL_OBJECT
    CapsuleGeom(float radius, float halfHeight);

    Geom* Clone() override;
    void DebugDraw(const KineMatrix& matrix) override;
    void GetLocalBounds(KineVec4& min, KineVec4& max) override;
    float ClosestPoint(const KineMatrix& matrix, const KineVec4& point, KineVec4& closest,
                       float boundSqr) override;
    float GetVolume() override;
    void GetMassProperties(float mass, MassProperties& out) override;
    void AddSubmerged(const KineMatrix& matrix, float waterHeight, KineVec4& centroidSum,
                      float& volume, float& area) override;
    float GetMargin() override;
    void Support(const KineVec4& direction, KineVec4& point, int16_t& feature) override;
    void GetSupportFeature(const KineMatrix& matrix, const KineVec4& direction, int16_t feature,
                           SupportFeature& out) override;

    float radius;
    float halfHeight;
};

class EllipsoidGeom : public ConvexGeom {
public:
    KINE_POOL_OBJECT
    explicit EllipsoidGeom(const KineVec4& radii);

    Geom* Clone() override;
    void GetLocalBounds(KineVec4& min, KineVec4& max) override;
    float GetVolume() override;
    void GetMassProperties(float mass, MassProperties& out) override;
    void AddSubmerged(const KineMatrix& matrix, float waterHeight, KineVec4& centroidSum,
                      float& volume, float& area) override;
    void Support(const KineVec4& direction, KineVec4& point, int16_t& feature) override;
    void GetSupportFeature(const KineMatrix& matrix, const KineVec4& direction, int16_t feature,
                           SupportFeature& out) override;

    KineVec4 radii;  // core radii
};

// A face of a mesh kind, or a free triangle.
class TriangleGeom : public ConvexGeom {
public:
    KINE_POOL_OBJECT
    TriangleGeom();
    TriangleGeom(const KineVec4& p0, const KineVec4& p1, const KineVec4& p2);

    Geom* Clone() override;
    bool CastRay(const KineRay& ray, CastCollector& collector) override;
    bool CastShape(const ShapeRay& ray, CastCollector& collector) override;
    bool CastSphere(const SphereRay& ray, CastCollector& collector) override;
    void GetLocalBounds(KineVec4& min, KineVec4& max) override;
    float GetVolume() override;
    void GetMassProperties(float, MassProperties&) override {}
    void AddSubmerged(const KineMatrix& matrix, float waterHeight, KineVec4& centroidSum,
                      float& volume, float& area) override;
    float GetMargin() override;
    void Support(const KineVec4& direction, KineVec4& point, int16_t& feature) override;
    void GetSupportFeature(const KineMatrix& matrix, const KineVec4& direction, int16_t feature,
                           SupportFeature& out) override;
    bool AcceptContact(const KineMatrix& matrix, KineVec4& normal, float distance,
                       uint8_t second) override;

    uint16_t edgeCode = 0;
    Geom* parent = nullptr;
    KineVec4 vertices[3];
};

// Grows a wrapped convex geometry by a radius; lives on the caller's stack.
class GhkSkin : public ConvexGeom {
public:
    GhkSkin(ConvexGeom* wrapped, float radius);

    Geom* Clone() override { return nullptr; }
    void DebugDraw(const KineMatrix&) override {}
    void GetLocalBounds(KineVec4&, KineVec4&) override {}
    void AddSubmerged(const KineMatrix& matrix, float waterHeight, KineVec4& centroidSum,
                      float& volume, float& area) override;
    float GetMargin() override;
    void Support(const KineVec4& direction, KineVec4& point, int16_t& feature) override;
    void GetSupportFeature(const KineMatrix&, const KineVec4&, int16_t, SupportFeature&) override {}

    ConvexGeom* wrapped;
    float skinRadius;
};

// Library-wide switch: capsules and triangles give single-point features.
extern bool singlePointFeatures;

// A triangle of a mesh kind, appended to parts (deleted when the list is full).
TriangleGeom* MakeMeshTriangle(Geom* parent, const KineVec4& v0, const KineVec4& v1,
                               const KineVec4& v2, int32_t index, KineList<void>& parts);

// GJK simplex of a point query.
struct KineGjkState {
    KineVec4 w[4];  // Minkowski points (query point - support point)
    KineVec4 q[4];  // query points
    KineVec4 s[4];  // support points
    KineVec4 v = KineVec(0, 1, 0);
    int32_t count = 0;
    int8_t order[4] = {0, 1, 2, 3};
    int16_t hint = -1;
};

// Squared distance between a point and the core of a convex geometry placed by
// m; the simplex's v is then the vector from the core's closest point to p.
float GjkPointDistance(const KineVec4& p, const KineMatrix& m, Geom* g, KineGjkState& simplex,
                       float boundSqr);

// First contact of a point (or a sphere of radius extra) moving from o to o + d
// against g placed by m.
bool ConservativeAdvance(const KineMatrix& m, Geom* g, const KineVec4& o, const KineVec4& d,
                         KineVec4& normal, float& fraction, float extra);

void AddSubmergedTetrahedron(float waterHeight, const KineVec4& a, const KineVec4& b,
                             const KineVec4& c, KineVec4& sum, float& volume, float& area);
void AddSubmergedTriangle(float waterHeight, const KineVec4& a, const KineVec4& b,
                          const KineVec4& c, KineVec4& sum, float& volume, float& area);

// Mass properties helpers shared by the kinds.
void MassPropertiesMoveCentre(MassProperties& m, const KineVec4& centre);
void MassPropertiesAdd(MassProperties& a, MassProperties& b);
void MassPropertiesSetSolidEllipsoid(MassProperties& m, float mass, const KineVec4& radii);
// Mass from density when negative (0 when the geometry is massless).
float KineResolveMass(Geom* g, float mass);

// Reports a local-frame hit to the collector in world space.
void KineReportHit(CastCollector& c, float t, Geom* g, const KineVec4& localPoint,
                   const KineVec4& localNormal);
