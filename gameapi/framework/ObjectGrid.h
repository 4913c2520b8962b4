#pragma once

// Object grids: flat sets of objects also sorted into a uniform horizontal
// grid of cells, and the query shapes area effects find their objects with.

#include <cstdint>

struct GridObject;
using GridObjectEffect = void (*)(GridObject* object, void* argument);

// The class operations of a grid object.
struct GridObjectClass {
    GridObjectEffect effect;
};

struct GridObject {
    float position[3];
    GridObject* nextInCell;
    const GridObjectClass* objectClass;
};

struct GridCell {
    GridObject* first;
};

// Rows, cells and the grid come from the engine heap (heap 0).
struct ObjectGrid {
    float origin[3];
    float inverseCellSize;
    int32_t maxX; // highest cell index
    int32_t maxZ;
    GridCell** rows; // maxZ + 1 rows of maxX + 1 cells
};

struct GridSetNode {
    GridSetNode* next;
};
struct GridSetNodeList {
    GridSetNode* first;
    int32_t count;
};

struct GridSetOwner;
using GridHandleRelease = void (*)(GridSetOwner* owner, void* handle);
struct GridSetOwner {
    GridHandleRelease release;
};

struct ObjectGridSet {
    ObjectGrid* grid;
    void* handle;
    uint32_t handleWord;
    GridSetOwner* owner;
    GridSetNodeList* nodes;
    // The flat array: objects lie at first + i x stride.
    uint8_t* first;
    uint32_t stride;
    int32_t count;
    ObjectGridSet* next;
};

enum QueryShapeKind : int32_t {
    QUERY_CYLINDER = 0,
    QUERY_BOX = 1,
    QUERY_BOX_2 = 2,
    QUERY_SLAB = 3,
    QUERY_EVERYTHING = 4,
};

struct QueryShape {
    float boundsMin[4];
    float boundsMax[4];
    int32_t kind;
    uint8_t firstHitOnly;
    float centre[4];
    // Kind 0.
    float radiusSquared;
    float halfHeight;
    // Kinds 1 and 2 (halfHeight as well).
    float axisA[3];
    float axisB[3];
    float halfWidthB;
    float low, high; // along axis A
    // Kind 3.
    float normal[4];
    float halfWidth;
};

constexpr int32_t OBJECT_GRID_APPLY_MAX = 512;

int32_t ObjectGrid_Query(const ObjectGridSet* set, const QueryShape* shape, GridObject** out, int32_t capacity);
int32_t ObjectGrid_ApplyToShape(ObjectGridSet* list, const QueryShape* shape, void* argument);
void QueryShape_SetSlab(QueryShape* shape, int32_t kind, uint8_t firstHitOnly, const float* centre,
                        const float* direction, float halfWidth);
void QueryShape_SetEverything(QueryShape* shape, int32_t kind, uint8_t firstHitOnly);
void ObjectGrid_Release(ObjectGridSet* set);
void ObjectGrid_ReleaseSet(ObjectGridSet* set);

// Builds a grid of the given cells over the objects of the set's flat array
// (each object goes into the cell of its position).
ObjectGrid* ObjectGrid_Build(ObjectGridSet* set, const float* origin, float cellSize, int32_t cellsX, int32_t cellsZ);
