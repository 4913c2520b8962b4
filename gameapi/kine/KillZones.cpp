/*
 * Keeps two fixed-size lists of axis-aligned boxes and tells whether a point lies in a box of one
 * list.
 */
#include "gameapi/kine/KillZones.h"

KillZoneQuery gKillZoneQuery;

namespace {

struct KillZoneList {
    KillZoneBox zones[kKillZonesPerList];
    int32_t count = 0;
};
KillZoneList gKillZoneLists[kKillZoneLists];

} // namespace

int32_t Collision_InKillZone(int32_t list, const float* position)
{
    if (list < 0 || list >= kKillZoneLists || !position)
        return 0;
    const KillZoneList& l = gKillZoneLists[list];
    for (int32_t i = 0; i < l.count; ++i) {
        const KillZoneBox& z = l.zones[i];
        bool inside = true;
        // The bounds are inclusive, so a point on a face is inside.
        for (int32_t k = 0; k < 3 && inside; ++k)
            inside = position[k] >= z.min[k] && position[k] <= z.max[k];
        if (inside)
            return 1;
    }
    return 0;
}

void Collision_SetKillZones(int32_t list, const KillZoneBox* zones, int32_t count)
{
    if (list < 0 || list >= kKillZoneLists)
        return;
    KillZoneList& l = gKillZoneLists[list];
    // Null zones or a count of 0 or less empties the list; a count of 20 is cut to 16.
    l.count = zones && count > 0 ? (count < kKillZonesPerList ? count : kKillZonesPerList) : 0;
    for (int32_t i = 0; i < l.count; ++i)
        l.zones[i] = zones[i];
}
