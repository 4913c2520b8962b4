#include "gameapi/framework/cVadadazManagerBaseThing.h"

#include "gameapi/ai/SwarmPaths.h"
#include "gameapi/kine/CollisionQueries.h"

#include "ry2api/rycore/rymemorymanager.h"

cVadadazManagerBaseThing::cVadadazManagerBaseThing(int32_t recordCapacity, uint32_t recordBytes)
    : IFrameworkEventListener(0xFFFFFFFFu, 0)
{
    const uint64_t bytes = recordCapacity > 0 ? static_cast<uint64_t>(recordCapacity) * recordBytes : 0;
    // A size past the heap's word is refused rather than wrapped.
    if (bytes > 0 && bytes <= 0xFFFFFFFFu)
        records = RyMemAlloc(0, static_cast<uint32_t>(bytes), 16, "cVadadazManager");
    capacity = records ? recordCapacity : 0;
}

cVadadazManagerBaseThing::~cVadadazManagerBaseThing()
{
    RyMemFree(0, records);
    records = nullptr;
}

int32_t cVadadazManagerBaseThing::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    // Only thing events carry a level container; other records are smaller.
    if (!(type & kEventContainerBit) || !event || static_cast<ThingEventData*>(event)->levelContainer != owner)
        return 1;
    if (type == kEventLevelWorldLoaded)
        LevelStarted();
    else if (type == kEventContainerUnloading)
        LevelUnloading();
    return 1;
}

void SwarmGrid_SampleFloor(SwarmGrid* grid, float height)
{
    if (!grid || !grid->rows || grid->cellsX <= 0 || grid->cellsZ <= 0)
        return;
    // A cast from one unit above the height to one unit below it.
    constexpr float kAbove = 1.0f, kReach = 2.0f;
    double sum = 0.0;
    for (int32_t z = 0; z < grid->cellsZ; ++z) {
        SwarmGridCell* row = grid->rows[z];
        if (!row)
            continue;
        for (int32_t x = 0; x < grid->cellsX; ++x) {
            const float start[3] = {grid->origin[0] + (static_cast<float>(x) + 0.5f) * grid->cellSize, height + kAbove,
                                    grid->origin[2] + (static_cast<float>(z) + 0.5f) * grid->cellSize};
            float down[3] = {0.0f, -kReach, 0.0f};
            const bool hit = Collision_CastRay(start, down, 0.0f, 0.0f, 0, 0, 0xFFFFu) != 0;
            row[x].floorHeight = hit ? start[1] + down[1] : height - kAbove;
            sum += row[x].floorHeight;
        }
    }
    grid->averageFloor = static_cast<float>(sum / (static_cast<double>(grid->cellsX) * grid->cellsZ));
}
