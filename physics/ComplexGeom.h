/*
 * Declares geometries that cover more than a single primitive, together with the plain records
 * they are built from. A compound owns several children in one common frame, while a transform
 * owns one child and places it by a matrix, so a displaced child of a compound is a transform
 * around the real geometry. A query asks CollectParts for a linked list of parts, runs casts over
 * it and hands it to FreePartList. Kinds that override the casts, such as the compound, can do
 * without that list.
 */
#pragma once

#include "physics/ConvexGeom.h"

// The kinds made of parts (tile map, kd terrain, compound, dynamic mesh,
// spline), the transform and the convex mesh, and the part-query protocol:
// QueryBox names candidates, ResolveParts makes geometries of them,
// CollectParts wraps each in a pool node with its matrix.

class ComplexGeom : public Geom {
public:
    explicit ComplexGeom(uint8_t kind) : Geom(kind) {}
    void CollectParts(const KineMatrix& matrix, const KineVec4& min, const KineVec4& max,
                      PartNode** head, uint32_t mask) override;
    // A kind that does not override this adds nothing to the submerged sums; CompoundGeom
    // overrides it and asks its children.
    void AddSubmerged(const KineMatrix&, float, KineVec4&, float&, float&) override {}
};

// Returns every node to the pool, deleting the triangles made for the query.
void FreePartList(PartNode** head);
// A null head gives false. The walk leaves the list as it is, so one collected list can serve
// several casts before it is freed.
bool CastRayParts(PartNode* head, const KineRay& ray, CastCollector& collector);
bool CastSphereParts(PartNode* head, const SphereRay& ray, CastCollector& collector);

// Hull record of a convex mesh, as the scene-file reader lays it out.
struct KineHullVertex {
    float x, y, z;
    int16_t degree;
    int16_t first;
};
struct KineHullFace {
    uint16_t count;
    uint16_t first;
};
struct KineHull {
    KineMatrix frame;  // 3x3: unit-mass covariance about the centre; row 3: centre
    const KineHullVertex* vertices = nullptr;
    const KineHullFace* faces = nullptr;
    const uint16_t* faceVertices = nullptr;
    const KineVec4* facePlanes = nullptr;
    const uint16_t* vertexFaces = nullptr;
    const uint16_t* vertexNeighbours = nullptr;
    uint16_t counts[5] = {};  // [0] faces, [1] vertices, the rest unused here
};

// Refers to its hull through a const pointer and declares no destructor that would free it, so the
// hull record must outlive the mesh. Scale is a member of the mesh and not of the hull, so meshes
// on one hull can differ in size.
class ConvexMesh : public ConvexGeom {
public:
    KINE_POOL_OBJECT
    explicit ConvexMesh(const KineHull* hull);

    bool SetScale(const KineVec4& scale) override;
    bool GetScale(KineVec4& scale) override;
    Geom* Clone() override;
    void DebugDraw(const KineMatrix& matrix) override;
    void GetLocalBounds(KineVec4& min, KineVec4& max) override;
    float GetVolume() override;
    void GetMassProperties(float mass, MassProperties& out) override;
    void AddSubmerged(const KineMatrix& matrix, float waterHeight, KineVec4& centroidSum,
                      float& volume, float& area) override;
    void Support(const KineVec4& direction, KineVec4& point, int16_t& feature) override;
    void GetSupportFeature(const KineMatrix& matrix, const KineVec4& direction, int16_t feature,
                           SupportFeature& out) override;
    virtual void SetCentreSource(const KineHull* source);

    KineVec4 Vertex(int i) const;  // scaled
    KineVec4 Centre() const;

    KineVec4 scale = KineVec(1, 1, 1, 1);
    KineVec4 extents;
    const KineHull* centreSource;
    const KineHull* hull;
    int32_t faceCount;
    int32_t vertexCount;

private:
    void ComputeExtents();
};

// Cell of a tile map: corner heights at (x0,z0), (x0,z1), (x1,z1), (x1,z0).
struct KineTileCell {
    // The order runs around the cell, not row by row: h[1] and h[2] are the two corners on the z1
    // side, h[3] and h[0] those on the z0 side.
    float h[4];
};

struct KineTileGridDesc {
    const KineTileCell* cells = nullptr;
    float cellSizeX = 0, cellSizeZ = 0;
    int16_t countX = 0, countZ = 0;
    uint8_t copy = 0;
};

class TileMapGeom : public ComplexGeom {
public:
    KINE_POOL_OBJECT
    TileMapGeom();
    explicit TileMapGeom(const KineTileGridDesc& desc);
    ~TileMapGeom() override;

    // Null means that the kind cannot be cloned, and callers have to expect it: a cloned compound
    // leaves such a child out, and a cloned transform ends up without a child.
    Geom* Clone() override { return nullptr; }
    void DebugDraw(const KineMatrix& matrix) override;
    bool CastRay(const KineRay& ray, CastCollector& collector) override;
    bool CastSphere(const SphereRay& ray, CastCollector& collector) override;
    void GetLocalBounds(KineVec4& min, KineVec4& max) override;
    // Ids made by QueryBox have a meaning private to the kind, so they must go back to
    // ResolveParts of the same object. For a compound they are child indices.
    void ResolveParts(KineList<void>& candidates, KineList<void>& parts) override;
    void QueryBox(const KineVec4& min, const KineVec4& max, KineList<void>& candidates,
                  uint32_t mask) override;

    void SetGrid(float extentX, float extentZ, int16_t countX, int16_t countZ);
    KineTileCell* GetCell(int ix, int iz);
    void SetCell(int ix, int iz, const KineTileCell& cell);
    void GetGridSize(int16_t& x, int16_t& z) const;
    void GetCellCorners(int ix, int iz, KineVec4& c0, KineVec4& c1, KineVec4& c2, KineVec4& c3);
    void GetCellRange(const KineVec4& min, const KineVec4& max, int& x0, int& z0, int& x1,
                      int& z1) const;
    void GetCellBounds(int ix, int iz, KineVec4& min, KineVec4& max);
    void MakeCellTriangles(uint32_t id, KineList<void>& parts);
    void MakeWallTriangles(const KineVec4& a, const KineVec4& b, const KineVec4& c,
                           const KineVec4& d, uint32_t id1, uint32_t id2, KineList<void>& parts);
    static void ComputeEdgeCodes(KineList<void>& triangles, int32_t first);

    float halfX = 0, halfZ = 0;
    float cellSizeX = 0, cellSizeZ = 0;
    int16_t countX = 0, countZ = 0;
    KineTileCell* cells = nullptr;
    uint8_t ownsCells = 0;

private:
    void FreeCells();
    void SetHalves();
};

// Closest points p0 + s d0 and p1 + t d1 of two segments; squared distance.
float SegmentClosestPoints(const KineVec4& p0, const KineVec4& d0, const KineVec4& p1,
                           const KineVec4& d1, float& s, float& t);

struct KineDynamicMeshDesc {
    int32_t vertexCount = 0;
    const float* positions = nullptr;  // three floats a vertex
    int32_t faceCount = 0;
    // Indices are 16 bits wide, so a face can reach vertices 0 to 65535 even though vertexCount
    // could be larger.
    const uint16_t* faces = nullptr;  // three vertex indices a face
};

// Holds vertices and bounds but takes no part in ray or sphere casts, which return false at once.
// QueryBox and ResolveParts are empty, so CollectParts adds no nodes for it.
class DynamicMesh : public ComplexGeom {
public:
    KINE_POOL_OBJECT
    explicit DynamicMesh(const KineDynamicMeshDesc* mesh);
    ~DynamicMesh() override;

    Geom* Clone() override { return nullptr; }
    bool CastRay(const KineRay&, CastCollector&) override { return false; }
    bool CastSphere(const SphereRay&, CastCollector&) override { return false; }
    void GetLocalBounds(KineVec4& min, KineVec4& max) override;
    void QueryBox(const KineVec4&, const KineVec4&, KineList<void>&, uint32_t) override {}
    void ResolveParts(KineList<void>&, KineList<void>&) override {}

    // Kept as a bare pointer and not freed here, so the descriptor must live as long as something
    // reads it through this member.
    const KineDynamicMeshDesc* mesh;
    int32_t vertexCount = 0;
    // Own copy of the descriptor's positions, vertexCount entries long, or null when that is zero.
    // Later changes to the source array do not show up here.
    KineVec4* positions = nullptr;
    uint32_t reserved = 0;
};

struct KineSplineDesc {
    const float* points = nullptr;  // three floats a point
    uint16_t count = 0;
    // Non-zero makes the spline a wall, which changes how the constructor pads the box.
    uint8_t wall = 0;
};

struct KineSplinePoint {
    // The bounds loops read these three as an array starting at x, so they must stay adjacent and
    // in this order.
    float x, y, z;
    KineSplinePoint* next;
};

// Keeps its points in a linked list that it owns. The ray and sphere casts are inherited from Geom
// and work on parts, and since QueryBox and ResolveParts are empty here, they find nothing and
// return false.
class SplineGeom : public ComplexGeom {
public:
    KINE_POOL_OBJECT
    explicit SplineGeom(const KineSplineDesc& desc);
    ~SplineGeom() override;

    Geom* Clone() override { return nullptr; }
    void DebugDraw(const KineMatrix& matrix) override;
    void GetLocalBounds(KineVec4& min, KineVec4& max) override;
    void QueryBox(const KineVec4&, const KineVec4&, KineList<void>&, uint32_t) override {}
    void ResolveParts(KineList<void>&, KineList<void>&) override {}

    void MakeSegmentWall(int32_t index, const KineVec4& a, const KineVec4& b,
                         TriangleGeom* out);

    // Reach of a wall above and below its points, so the default makes it 20 high. The constructor
    // reads it for the box, which a later change does not update.
    float height = 10.0f;
    float radius = 0.0f;
    KineSplinePoint* points = nullptr;
    // Set once by the constructor, padding included. GetLocalBounds does not use them and can give
    // a different box.
    KineVec4 boxMin, boxMax;
    uint8_t isWall = 0;
};

// Owns its children and deletes them in the destructor. They hold no placement within the
// compound: calls that take a matrix pass the same one to each child, and a child that needs an
// offset has to be wrapped in a TransformGeom.
class CompoundGeom : public ComplexGeom {
public:
    KINE_POOL_OBJECT
    explicit CompoundGeom(int16_t capacity);
    ~CompoundGeom() override;

    void SetOwner(Entity* body) override;
    Geom* Clone() override;
    void DebugDraw(const KineMatrix& matrix) override;
    void AddFlags(uint8_t bits) override;
    void SetFlags(uint8_t value) override;
    void ClearFlags(uint8_t bits) override;
    void SetQueryMask(uint16_t value) override;
    bool CastRay(const KineRay& ray, CastCollector& collector) override;
    bool CastShape(const ShapeRay& ray, CastCollector& collector) override;
    bool CastSphere(const SphereRay& ray, CastCollector& collector) override;
    void GetLocalBounds(KineVec4& min, KineVec4& max) override;
    float ClosestPoint(const KineMatrix& matrix, const KineVec4& point, KineVec4& closest,
                       float boundSqr) override;
    void ResolveParts(KineList<void>& candidates, KineList<void>& parts) override;
    void QueryBox(const KineVec4& min, const KineVec4& max, KineList<void>& candidates,
                  uint32_t mask) override;
    float GetVolume() override;
    void GetMassProperties(float mass, MassProperties& out) override;
    void AddSubmerged(const KineMatrix& matrix, float waterHeight, KineVec4& centroidSum,
                      float& volume, float& area) override;

    // Adds a child (owned); false when the compound is full.
    bool AddChild(Geom* child);
    Geom* GetChild(int32_t index) const;

    // Stays between 0 and capacity. Entries below it are non-null and carry their index in
    // userWord.
    int16_t count = 0;
    // Fixed at construction, as the array does not grow; the destructor also needs it for the size
    // of the block.
    int16_t capacity = 0;
    Geom** children = nullptr;
};

// Wraps one owned child, which may be null. Owner, flags, material, surface tag, group bits and
// query mask are written to wrapper and child together, so they should be changed through the
// wrapper; a change made directly on the child does not come back up.
class TransformGeom : public Geom {
public:
    KINE_POOL_OBJECT
    explicit TransformGeom(Geom* child);
    ~TransformGeom() override;

    void SetOwner(Entity* body) override;
    Geom* Clone() override;
    void DebugDraw(const KineMatrix& matrix) override;
    void AddFlags(uint8_t bits) override;
    void SetFlags(uint8_t value) override;
    void ClearFlags(uint8_t bits) override;
    void SetMaterial(int8_t value) override;
    void SetSurfaceTag(uint8_t value) override;
    void SetGroupBits(uint16_t value) override;
    void SetQueryMask(uint16_t value) override;
    bool CastRay(const KineRay& ray, CastCollector& collector) override;
    bool CastShape(const ShapeRay& ray, CastCollector& collector) override;
    bool CastSphere(const SphereRay& ray, CastCollector& collector) override;
    void GetLocalBounds(KineVec4& min, KineVec4& max) override;
    void GetWorldBounds(const KineMatrix& matrix, KineVec4& min, KineVec4& max) override;
    float ClosestPoint(const KineMatrix& matrix, const KineVec4& point, KineVec4& closest,
                       float boundSqr) override;
    void CollectParts(const KineMatrix& matrix, const KineVec4& min, const KineVec4& max,
                      PartNode** head, uint32_t mask) override;
    // Empty because CollectParts is overridden to go straight to the child and does not call it.
    void QueryBox(const KineVec4&, const KineVec4&, KineList<void>&, uint32_t) override {}
    float GetVolume() override;
    void GetMassProperties(float mass, MassProperties& out) override;
    void AddSubmerged(const KineMatrix& matrix, float waterHeight, KineVec4& centroidSum,
                      float& volume, float& area) override;

    void SetLocalMatrix(const KineMatrix& matrix);

    // Leads from the child's frame to this geometry's. SetLocalMatrix keeps it orthonormal; a
    // direct write, as in Clone, skips that step and must supply a matrix that is rigid already.
    KineMatrix local;
    // Deleted by the destructor, so it must come from new and belong to no other geometry.
    Geom* child;
};
