#pragma once

// The flat grid over the ground plane that an object cloud buckets its
// objects into, so that a creature's steering tests only the objects of the
// cells around it. An object goes into every cell its square touches.

#include <cstdint>

// An object of a cloud: a position and a radius.
class ObjectCloudObject {
public:
    virtual ~ObjectCloudObject() = default;
    virtual float Radius() const = 0;
    float position[3] = {};
};

struct ObjectCloudCellEntry {
    ObjectCloudCellEntry* next = nullptr;
    ObjectCloudCellEntry* previous = nullptr;
    ObjectCloudObject* object = nullptr;
};

struct ObjectCloudCell {
    ObjectCloudCellEntry* first = nullptr;
    ObjectCloudCellEntry* last = nullptr;
    int32_t count = 0;
};

struct ObjectCloudGrid {
    int32_t across = 0; // cells in x
    int32_t down = 0;   // cells in z
    float inverseCellX = 0.0f, inverseCellZ = 0.0f;
    float originX = 0.0f, originZ = 0.0f;
    ObjectCloudCell* cells = nullptr; // row-major: row = z cell
    int32_t total = 0;
    ObjectCloudGrid() = default;
    ObjectCloudGrid(const ObjectCloudGrid&) = delete;
    ObjectCloudGrid& operator=(const ObjectCloudGrid&) = delete;
    ~ObjectCloudGrid();
};

// Cells of the given counts and sizes from the origin, all empty.
bool ObjectCloudGrid_Init(ObjectCloudGrid* grid, int32_t across, int32_t down, float cellX, float cellZ,
                          float originX, float originZ);
// Frees every entry; the cells stay.
void ObjectCloudGrid_Empty(ObjectCloudGrid* grid);
void ObjectCloud_InsertObject(ObjectCloudGrid* grid, ObjectCloudObject* object);
