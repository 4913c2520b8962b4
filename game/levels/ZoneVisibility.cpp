/*
 * Keeps one byte per zone in memory cut from the world's level buffer and refills it from the
 * portal set. A prepare must succeed before an update does anything. An update publishes the table
 * through the two globals only for the current world, and the visibility question reads nothing
 * else, so without a table each zone reads as hidden.
 */
#include "game/levels/ZoneVisibility.h"

#include "game/levels/GameWorld.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <cstring>

uint8_t* ZoneVisibilityTable = nullptr;
int32_t ZoneVisibilityCount = 0;

namespace {

const RyPortalSet* PortalsOf(const WorldInfo* world)
{
    const RyGScene* scene = world ? world->levelScene : nullptr;
    if (!scene)
        return nullptr;
    // A portal set attached to the scene takes precedence over the one embedded in it.
    return scene->portalSet ? scene->portalSet : &scene->portals;
}

} // namespace

bool ZoneVisibility_Prepare(WorldInfo* world, const RyPortalSet* portals)
{
    if (!world)
        return false;
    // The old table is dropped first, so a prepare that fails leaves the world with no table.
    world->zoneVisibility = nullptr;
    world->zoneVisibilityCount = 0;
    const uint32_t n = portals ? portals->zones.count : 0;
    if (n == 0 || !world->bufferCursor || !world->bufferEnd ||
        static_cast<size_t>(world->bufferEnd - world->bufferCursor) < n)
        return false;
    world->zoneVisibility = world->bufferCursor;
    world->zoneVisibilityCount = static_cast<int32_t>(n);
    world->bufferCursor += n;
    std::memset(world->zoneVisibility, 0, n);
    return true;
}

void ZoneVisibility_Update(WorldInfo* world, const RyPortalSet* portals)
{
    if (!world || !world->zoneVisibility)
        return;
    uint8_t* table = world->zoneVisibility;
    const int32_t n = world->zoneVisibilityCount;
    std::memset(table, 0, static_cast<size_t>(n));
    if (portals) {
        if (portals->cameraZone >= 0 && portals->cameraZone < n)
            table[portals->cameraZone] = 1;
        // At most 16 views are read: a count of 20 still stops after slot 15. Null slots are
        // passed over.
        const uint32_t seen = portals->visibleCount < 16 ? portals->visibleCount : 16;
        for (uint32_t i = 0; i < seen; ++i)
            if (const RyPortalView* v = portals->visible[i])
                if (v->zone < n)
                    table[v->zone] = 1;
    }
    if (world == gCurrentWorld) {
        ZoneVisibilityTable = table;
        ZoneVisibilityCount = n;
    }
}

bool ZoneVisibility_PrepareLevel(WorldInfo* world) { return ZoneVisibility_Prepare(world, PortalsOf(world)); }

void ZoneVisibility_FrameStep()
{
    WorldInfo* world = gCurrentWorld;
    if (!world || !world->zoneVisibility) {
        ZoneVisibilityTable = nullptr;
        ZoneVisibilityCount = 0;
        return;
    }
    ZoneVisibility_Update(world, PortalsOf(world));
}

bool ZoneVisibility_IsVisible(int32_t zone)
{
    return ZoneVisibilityTable && zone >= 0 && zone < ZoneVisibilityCount && ZoneVisibilityTable[zone] != 0;
}
