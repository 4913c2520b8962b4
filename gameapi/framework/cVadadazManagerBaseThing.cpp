#include "gameapi/framework/cVadadazManagerBaseThing.h"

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
