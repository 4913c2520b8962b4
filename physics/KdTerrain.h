#pragma once

#include "physics/ComplexGeom.h"

// The static level mesh: triangles and quads searched through a kd-tree whose
// inner nodes carry two split planes. The arrays live in a loaded scene file
// (the reader checks every index against its array); the geometry only points
// into them.

struct KineKdFace {
    uint16_t v[4];      // v[3] == v[2] for a triangle
    uint16_t selectors; // 2-bit fields: which vertex holds min x, y, z, max x, y, z
};

struct KineKdSurface {
    uint8_t material;
    uint8_t surfaceTag;
    uint16_t groupBits;
};

// Inner node: the first child is the next node and covers [split1, inf) on the
// axis; the second child covers (-inf, split0].
struct KineKdNode {
    float split0;
    float split1;
    uint16_t second;  // a leaf: its leaf number
    uint8_t axis;     // 0, 1, 2; 3 = leaf
    uint8_t spare;
};

struct KineKdLeaf {
    float min[3];
    uint32_t faceCount;
    float max[3];
    uint32_t firstFace;
};

constexpr uint8_t KINE_KD_LEAF = 3;

struct KineKdMeshDesc {
    const float* vertices = nullptr;  // three floats a vertex
    const KineKdFace* faces = nullptr;
    const uint8_t* faceSurfaces = nullptr;
    const KineKdSurface* surfaces = nullptr;
    const uint16_t* edgeCodes = nullptr;  // two a face; may be absent
    const KineKdNode* nodes = nullptr;
    const KineKdLeaf* leaves = nullptr;
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    uint16_t nodeCount = 0;
    uint16_t surfaceCount = 0;
    uint16_t leafCount = 0;
    uint8_t flags = 0;
};

// Depth of each kd traversal stack; entries past it are refused and counted.
constexpr int32_t KINE_KD_STACK_DEPTH = 256;

class KdTerrain : public ComplexGeom {
public:
    KINE_POOL_OBJECT
    explicit KdTerrain(const KineKdMeshDesc& desc);

    bool SetScale(const KineVec4& scale) override;
    bool GetScale(KineVec4& scale) override;
    Geom* Clone() override;
    void DebugDraw(const KineMatrix& matrix) override;
    bool CastRay(const KineRay& ray, CastCollector& collector) override;
    bool CastShape(const ShapeRay&, CastCollector&) override { return false; }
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

    void QueryFaces(const KineVec4& min, const KineVec4& max, KineList<void>& list, uint32_t mask);
    void MakeTerrainTriangle(uint32_t face, bool second, TriangleGeom& triangle);

    KineVec4 Vertex(uint32_t i) const;  // as stored
    const KineKdSurface& Surface(uint32_t face) const;
    bool IsQuad(uint32_t face) const { return desc.faces[face].v[3] != desc.faces[face].v[2]; }
    void FaceBox(uint32_t face, KineVec4& min, KineVec4& max) const;

    KineVec4 boxMin, boxMax;
    KineVec4 scale = KineVec(1, 1, 1, 1);
    KineKdMeshDesc desc;

private:
    // The faces of a leaf whose group bits pass the mask, with their boxes.
    template <class Visit>
    void ForLeafFaces(const KineKdLeaf& leaf, uint32_t mask, Visit visit);
    template <class Ray, class Test>
    bool Traverse(const Ray& ray, float radius, Test test, CastCollector& c);
    void ComputeBox();
};
