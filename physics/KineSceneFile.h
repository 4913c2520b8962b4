#pragma once

#include "physics/ComplexGeom.h"
#include "physics/KdTerrain.h"
#include "physics/KineTypes.h"

#include <cstddef>
#include <cstdint>

// A physics scene file (".kne") parsed into native records. Nothing is
// simulated here; the build operations instantiate from it.

template <class T>
struct KineFileArray {
    uint16_t count = 0;
    uint16_t capacity = 0;
    T* items = nullptr;

    bool InRange(int32_t i) const { return i >= 0 && i < count; }
};

struct KineEntityDesc {
    float mass = 1.0f;
    float value2 = 0.0f;  // cloth: damping override when non-zero
    float value3 = 0.0f;
    int16_t nameIndex = -1;
    int16_t matrixIndex = -1;
    uint8_t motion = 0;  // 0 fixed, 1 dynamic, 2 keyframed
    uint8_t build = 1;
    uint8_t reserved18 = 0;
    uint8_t massMode = 0;
    uint8_t controllerOwned = 0;
    uint8_t kind = 1;  // 1 body, 2 character, 4 water, 8 cloth
    uint8_t inertiaMode = 2;
    uint8_t flag7 = 0;
    float extents[3] = {};
    int16_t* list = nullptr;  // listCount indices (record version 19 and above)
    uint8_t listCount = 0;
    uint8_t flag6 = 0;
    uint8_t reserved42 = 0;
    uint8_t reserved43 = 0;
};

struct KineJointDesc {
    float anchorA[3] = {};
    float anchorB[3] = {};
    float rotationA[4] = {0, 0, 0, 1};
    float rotationB[4] = {0, 0, 0, 1};
    float angle2 = 0.0f;
    float angle1 = 0.0f;
    float limitLow = 0.0f;
    float limitHigh = 0.0f;
    int16_t bodyA = -1;
    int16_t bodyB = -1;
    uint8_t type = 0;  // 1 ball, 2 hinge, 3 distance, 4 rag doll, 5 glue, 6 wheel
    uint8_t collide = 0;
    uint8_t mode1 = 0;
    uint8_t mode2 = 0;
};

struct KineGeomDesc {
    float size[3] = {};
    float extraSize = -1.0f;
    int16_t entity = -1;
    int16_t matrixIndex = -1;
    int16_t shapeIndex = -1;
    uint16_t groupBits = 0;
    uint8_t surfaceTag = 0;
    uint8_t flags = 0;
    int8_t material = 0;
    uint8_t shapeKind = 0;  // 1 sphere ... 9 tile map
    uint8_t reserved[4] = {};
};

enum KineShapeKind : uint8_t {
    SHAPE_SPHERE = 1,
    SHAPE_CAPSULE = 2,
    SHAPE_BOX = 3,
    SHAPE_CONVEX = 4,
    SHAPE_KD = 5,
    SHAPE_SPLINE = 6,
    SHAPE_ELLIPSOID = 7,
    SHAPE_TRIMESH = 8,
    SHAPE_TILEMAP = 9,
};

struct KineMeshFace {
    uint32_t word0 = 0, word1 = 0;
    int16_t value8 = 0;
    uint8_t byte10 = 0, byte11 = 0, byte12 = 0, byte13 = 0;
};

struct KineMeshDesc {
    char* name = nullptr;
    float* vertices = nullptr;  // three floats a vertex
    uint32_t* indexWords = nullptr;
    KineMeshFace* faces = nullptr;
    uint32_t reserved = 0;
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    uint32_t indexCount = 0;
    KineDynamicMeshDesc dynamic;  // the vertices as a deformable mesh's source
};

struct KineControllerDesc {
    uint8_t kind = 0;  // 0 contraption, 1 rag doll, 3 vehicle
    uint8_t entityCount = 0;
    uint8_t jointCount = 0;
    uint8_t kindByte = 0;  // contraption: starts whole when non-zero
    int16_t firstEntity = 0;
    int16_t firstJoint = 0;
    uint8_t enabled = 1;
    uint8_t byte9 = 0;
};

// A convex mesh: the file's counts and the payload parsed into the hull record
// the geometry reads (hull.frame holds the writer's 64 leading bytes).
struct KineConvexDesc {
    uint16_t counts[12] = {};  // 0 adjacency, 1 neighbours, 2 faces, 3 vertices, 4 face indices
    KineHullVertex* vertices = nullptr;
    KineHullFace* faces = nullptr;
    uint16_t* faceVertices = nullptr;
    KineVec4* planes = nullptr;
    uint16_t* vertexFaces = nullptr;  // adjacency
    uint16_t* neighbours = nullptr;
    KineHull hull;
};

// A kd-tree mesh: the file's header counts and the payload parsed into the
// records the terrain reads, with desc pointing at them.
struct KineKdFileMesh {
    uint32_t header[6] = {};  // 0 byte value, 1 vertices, 2 nodes, 3 triangles, 4 bounds, 5 leaves
    float* vertices = nullptr;
    KineKdFace* faces = nullptr;
    KineKdLeaf* leafBoxes = nullptr;    // the bounds records
    uint16_t* edgeCodes = nullptr;      // two a triangle; absent below record version 14
    uint8_t* faceSurfaces = nullptr;
    KineKdNode* nodes = nullptr;
    KineKdSurface* surfaces = nullptr;  // the leaf records
    KineKdMeshDesc desc;
};

struct KineSceneFile {
    int32_t version = 0;  // negated once the file is read
    KineFileArray<char*> names;
    KineFileArray<KineMatrix> matrices;
    KineFileArray<KineEntityDesc> entities;
    KineFileArray<KineMeshDesc> meshesA;
    KineFileArray<KineJointDesc> joints;
    KineFileArray<KineGeomDesc> geoms;
    KineFileArray<KineSplineDesc> splines;
    KineFileArray<KineControllerDesc> controllers;
    KineFileArray<KineTileGridDesc> tileGrids;
    KineFileArray<KineConvexDesc> convexMeshes;
    KineFileArray<KineKdFileMesh> kdMeshes;
    KineFileArray<KineMeshDesc> meshesB;
    const void* block = nullptr;  // the memory block it was loaded from, if any
};

// Loads "name" (".kne" appended unless the name contains it) through the
// engine's file layer; null when the file is missing or malformed.
KineSceneFile* KineSceneFileLoad(const char* name);
// Reads the file at path into an empty object; 0, with the object left empty
// (version 0), when it cannot be opened or read or is malformed.
int KineSceneFileRead(KineSceneFile* file, const char* path);
// Parses a block of size bytes. The block's first word is negated once it is
// read, and loading it again returns the same object. Null on malformed data,
// with the reason in *error when error is given.
KineSceneFile* KineSceneFileLoadMemory(void* block, size_t size, void* scratch = nullptr,
                                       const char** error = nullptr);
// The name the physics block request uses for the same load.
inline KineSceneFile* KineSceneMemoryLoad(void* block, size_t size, void* scratch = nullptr,
                                          const char** error = nullptr)
{
    return KineSceneFileLoadMemory(block, size, scratch, error);
}
// Parses bytes into a new object; null on malformed data.
KineSceneFile* KineSceneFileParse(const uint8_t* data, size_t size, const char** error);
void KineSceneFileDestroy(KineSceneFile* file);
