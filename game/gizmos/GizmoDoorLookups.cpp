// Doors found by name, by distance and by destination, and the exit choice
// toward other levels.
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoDoorGame.h"

#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
// A door with this bit is passed over by GizmoDoor_ChooseExit; the name, distance and level
// lookups still return it.
constexpr uint16_t kDoorNoExit = 0x4000;

// Stays squared to spare the root, so limits compared with it are squares too: 4.0f stands for 2
// units and 1.0e6f for 1000.
float DistanceSquared(const float* a, const float* b)
{
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

// A missing level shares the value 255 with a level of unknown area, so two such levels compare as
// the same area.
int32_t AreaOf(int32_t level) { return level >= 0 ? GizmoDoor_LevelArea(level) : 255; }
} // namespace

// Null comes back for a world without a gizmo system, while the door type id is negative, or when
// the manager under that id is of another class.
GizmoDoorManager* GizmoDoor_Manager(WorldInfo* world)
{
    GizmoSys* sys = GizmoWorld_GizmoSys(world);
    return sys && GizmoDoor_TypeId >= 0 ? dynamic_cast<GizmoDoorManager*>(GizmoSys_GetManager(sys, GizmoDoor_TypeId))
                                        : nullptr;
}

// Names compare without case and the walk stops at the first match, so of two doors with equal
// names the earlier one wins.
GizmoDoor* GizmoDoorManager_FindByName(GizmoDoorManager* manager, const char* name)
{
    GizmoDoor* found = nullptr;
    if (name)
        GizmoDoor_ForEach(manager, [&](GizmoDoor* d) {
            if (RyStrICmp(d->name, name) != 0)
                return false;
            found = d;
            return true;
        });
    return found;
}

GizmoDoor* GizmoDoor_FindByName(int32_t, WorldInfo* world, const char* name)
{
    return world ? GizmoDoorManager_FindByName(GizmoDoor_Manager(world), name) : nullptr;
}

GizmoDoor* GizmoDoor_FindNearest(int32_t, WorldInfo* world, const float* point)
{
    GizmoDoor* best = nullptr;
    // This limit is a square as well: doors farther than about 31,600 units are not found.
    float bestDistance = 1.0e9f;
    if (point)
        GizmoDoor_ForEach(GizmoDoor_Manager(world), [&](GizmoDoor* d) {
            const float dist = DistanceSquared(point, d->position);
            // The strict comparison keeps the earlier of two equally distant doors; disabled doors
            // take part too.
            if (dist < bestDistance) {
                bestDistance = dist;
                best = d;
            }
            return false;
        });
    return best;
}

// A negative area or level means that it is not asked for, and both negative find nothing. Without
// a point the first matching door in list order is taken, with one the nearest.
GizmoDoor* GizmoDoor_FindForLevel(int32_t, WorldInfo* world, int32_t area, int32_t level, const float* point)
{
    if (area < 0 && level < 0)
        return nullptr;
    auto matches = [&](const GizmoDoor* d) {
        if (area < 0)
            return d->level == level;
        if (level < 0)
            return AreaOf(d->level) == area;
        // With both given either is enough: for area 2 and level 3, a door to level 3 in area 1
        // matches, and so does a door to level 5 in area 2.
        return d->level == level || AreaOf(d->level) == area;
    };
    GizmoDoor* best = nullptr;
    float bestDistance = 1.0e6f; // only doors nearer than 1000 units
    GizmoDoor_ForEach(GizmoDoor_Manager(world), [&](GizmoDoor* d) {
        // Doors without a level are refused before the match, since their area reads 255 and would
        // answer a search for area 255.
        if ((d->doorFlags & kDoorDisabled) || d->level < 0 || !matches(d))
            return false;
        if (!point) {
            best = d;
            return true;
        }
        const float dist = DistanceSquared(point, d->position);
        if (dist < bestDistance) {
            bestDistance = dist;
            best = d;
        }
        return false;
    });
    return best;
}

// Gathers the doors that lead to another, reachable level, thins them out when a weight hook is
// set and some weight differs from 1, and returns the one with the smallest squared distance.
GizmoDoor* GizmoDoor_ChooseExit(GizmoDoorManager* manager, const float* point, const float* direction,
                                float* outDistance, int32_t* outLevel)
{
    // The outputs are set before the arguments are checked, so every null return leaves 1.0e9f and
    // -1 in them.
    if (outDistance)
        *outDistance = 1.0e9f;
    if (outLevel)
        *outLevel = -1;
    if (!manager || !point || !direction)
        return nullptr;
    WorldInfo* world = manager->world;
    const int32_t here = GizmoDoor_CurrentLevel(world);
    const int32_t hereArea = GizmoDoor_CurrentArea(world);
    struct Candidate {
        GizmoDoor* door;
        float dist2;
        float weight;
        int32_t level;
        int32_t priorityLevel;
        bool dropped;
    };
    std::vector<Candidate> list;
    bool weighted = false;
    GizmoDoor_ForEach(manager, [&](GizmoDoor* d) {
        if (!(d->flags & kGizmoActive) || (d->doorFlags & (kDoorDisabled | kDoorNoExit)))
            return false;
        const int32_t dest = GizmoDoor_GetDestLevel(d);
        if (dest < 0 || dest == here)
            return false;
        const int32_t area = AreaOf(dest);
        // Doors into the current area need no hook; without the hook no other area is reachable.
        const bool reachable = area == hereArea || (gGizmoDoor.areaReachable && gGizmoDoor.areaReachable(hereArea, area));
        // The area records keep no exit-closing byte: a reachable area is open.
        if (!reachable)
            return false;
        const float v[3] = {d->position[0] - point[0], d->position[1] - point[1], d->position[2] - point[2]};
        float dist2 = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
        const float length = std::sqrt(dist2);
        const float c = length > 0.0f ? (v[0] * direction[0] + v[1] * direction[1] + v[2] * direction[2]) / length : 0.0f;
        // A door straight ahead (c = 1) weighs 0.5, one to the side 1.0 and one behind 1.5. The
        // clamps hold that range when rounding or a long direction vector takes c past 1 or -1.
        float weight = c < -1.0f ? 1.5f : 1.0f - 0.5f * std::min(c, 1.0f);
        // Without the hook the distance stays plain and the heading has no influence. With it, a
        // door 3 units ahead and a hook value of 1 count as 9 * 0.25 = 2.25.
        if (gGizmoDoor.exitWeight) {
            weight *= gGizmoDoor.exitWeight(world, d);
            dist2 *= weight * weight;
            weighted = weighted || weight != 1.0f;
        }
        const int32_t linked = GizmoDoor_CutsceneLevel(dest);
        list.push_back({d, dist2, weight, dest, linked >= 0 ? linked : dest, false});
        return false;
    });
    if (weighted) {
        // Lighter doors come first, so the pair loop below need only compare a door with those
        // before it.
        std::stable_sort(list.begin(), list.end(), [](const Candidate& a, const Candidate& b) { return a.weight < b.weight; });
        // One priority door within 10 weighted units (100 squared) drops the candidates that are
        // not priority doors.
        const bool priorityNear = std::any_of(list.begin(), list.end(), [&](const Candidate& c) {
                                      return GizmoDoor_PriorityLevel(c.priorityLevel) &&
                                             c.dist2 <= 100.0f;
                                  });
        for (Candidate& c : list)
            if (priorityNear && !GizmoDoor_PriorityLevel(c.priorityLevel))
                c.dropped = true;
        // Of two doors less than 2 units apart the heavier is dropped; doors of equal weight both
        // stay, and a dropped door no longer drops others.
        for (size_t i = 0; i < list.size(); ++i)
            for (size_t j = 0; j < i && !list[i].dropped; ++j)
                if (!list[j].dropped && list[j].weight < list[i].weight &&
                    DistanceSquared(list[j].door->position, list[i].door->position) < 4.0f)
                    list[i].dropped = true;
    }
    list.erase(std::remove_if(list.begin(), list.end(), [](const Candidate& c) { return c.dropped; }), list.end());
    if (list.empty())
        return nullptr;
    const auto best = std::min_element(list.begin(), list.end(),
                                       [](const Candidate& a, const Candidate& b) { return a.dist2 < b.dist2; });
    // The distance handed out is squared and, with a weight hook, weighted; it is not a length in
    // units.
    if (outDistance)
        *outDistance = best->dist2;
    if (outLevel)
        *outLevel = best->level;
    return best->door;
}
