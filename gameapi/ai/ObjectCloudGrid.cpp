/*
 * Buckets cloud objects into a flat row-major array of cells, each holding a doubly linked list of
 * entries. Init must succeed before inserting has any effect. Insertion turns an object's square
 * into a range of columns and rows and appends one entry per step. Emptying and the destructor
 * free entries and cells but leave the objects alone, since the grid only points at them.
 */
#include "gameapi/ai/ObjectCloudGrid.h"

#include <algorithm>
#include <new>

ObjectCloudGrid::~ObjectCloudGrid()
{
    ObjectCloudGrid_Empty(this);
    delete[] cells;
}

bool ObjectCloudGrid_Init(ObjectCloudGrid* g, int32_t across, int32_t down, float cellX, float cellZ, float originX,
                          float originZ)
{
    if (!g || across <= 0 || down <= 0 || cellX <= 0.0f || cellZ <= 0.0f)
        return false;
    // Entries go first, while across and down still describe the old array; deleting the cells
    // alone would leak them.
    ObjectCloudGrid_Empty(g);
    delete[] g->cells;
    g->cells = new (std::nothrow) ObjectCloudCell[static_cast<size_t>(across) * static_cast<size_t>(down)];
    if (!g->cells) {
        // Zero counts keep the dimensions in step with the null array.
        g->across = g->down = 0;
        return false;
    }
    g->across = across;
    g->down = down;
    g->inverseCellX = 1.0f / cellX;
    g->inverseCellZ = 1.0f / cellZ;
    g->originX = originX;
    g->originZ = originZ;
    return true;
}

void ObjectCloudGrid_Empty(ObjectCloudGrid* g)
{
    if (!g || !g->cells)
        return;
    for (int32_t i = 0; i < g->across * g->down; ++i) {
        ObjectCloudCell& c = g->cells[i];
        for (ObjectCloudCellEntry* e = c.first; e;) {
            // The link is read before the entry holding it is deleted.
            ObjectCloudCellEntry* next = e->next;
            delete e;
            e = next;
        }
        c = ObjectCloudCell{};
    }
    g->total = 0;
}

void ObjectCloud_InsertObject(ObjectCloudGrid* g, ObjectCloudObject* object)
{
    if (!g || !g->cells || !object)
        return;
    const float r = object->Radius();
    const float x = object->position[0], z = object->position[2];
    // The cast truncates toward zero, so with unit cells from origin 0 a left side at -0.1 gives
    // column 0, not -1.
    const int32_t c0 = static_cast<int32_t>((x - r - g->originX) * g->inverseCellX);
    const int32_t c1 = static_cast<int32_t>((x + r - g->originX) * g->inverseCellX);
    const int32_t r0 = static_cast<int32_t>((z - r - g->originZ) * g->inverseCellZ);
    const int32_t r1 = static_cast<int32_t>((z + r - g->originZ) * g->inverseCellZ);
    if (c0 > c1)
        return;
    for (int32_t column = c0; column <= c1; ++column)
        for (int32_t row = r0; row <= r1; ++row) {
            const int32_t cx = std::clamp(column, 0, g->across - 1);
            const int32_t cz = std::clamp(row, 0, g->down - 1);
            ObjectCloudCell& cell = g->cells[cz * g->across + cx];
            ObjectCloudCellEntry* e = new (std::nothrow) ObjectCloudCellEntry;
            if (!e)
                return;
            e->object = object;
            e->previous = cell.last;
            (cell.last ? cell.last->next : cell.first) = e;
            cell.last = e;
            ++cell.count;
            // Counts entries, not objects: a square over three columns and three rows adds 9.
            ++g->total;
        }
}
