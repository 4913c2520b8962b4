/*
 * Reads which doors lead to which levels from the area's text files and plans the shortest way
 * through them to a named door. LoadDoorWeb fills one door list per level of the area, LinkDoors
 * then ties the doors to each other and to the live doors of the current level, and PlanRoute
 * searches from each door of that level with the recursive FindRoute. The search relies on the
 * levelSlot that LinkDoors sets, so the three run in this order. A door's list number equals its
 * level's position in the area, which is how destinations are turned into lists.
 */
#include "game/levels/GuideManager.h"

#include "game/gizmos/GizmoDoor.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/progress/StoryYears.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A running total over all loads; clearing the web does not reset it.
uint32_t gDoorWebDoorsRead = 0;
// The doors in the order the search entered them, for the start door tried last. Doors beyond the
// array's size are not recorded.
DoorWebDoor* gDoorWebTrace[kDoorWebTraceDoors] = {};
int32_t gDoorWebTraceCount = 0;

namespace {

bool HasCommonFolder(const LevelRecord* level) { return level && level->commonFolder && level->commonFolder[0]; }

// The value after a marker found anywhere in the word, ignoring case; null without it.
const char* AfterMarker(const char* word, const char* marker)
{
    const size_t n = std::strlen(marker);
    for (const char* p = word; *p; ++p)
        if (RyStrNICmp(p, marker, int32_t(n)) == 0)
            return p + n;
    return nullptr;
}

// Compares pointers, not names, since doors of the same name stand in different levels.
bool Holds(const DoorWebRoute& list, const DoorWebDoor* door)
{
    return std::find(list.doors, list.doors + list.count, door) != list.doors + list.count;
}

// A full list stays as it is and the door is left out.
void Append(DoorWebRoute* list, DoorWebDoor* door)
{
    if (list->count < kDoorWebRouteDoors)
        list->doors[list->count++] = door;
}

// Later doors move down one place, so the order is kept. A door not in the list changes nothing.
void Remove(DoorWebRoute* list, const DoorWebDoor* door)
{
    DoorWebDoor** end = list->doors + list->count;
    DoorWebDoor** at = std::find(list->doors, end, door);
    if (at == end)
        return;
    std::copy(at + 1, end, at);
    list->doors[--list->count] = nullptr;
}

} // namespace

// The lists own the doors, so this destroys them and ends every raw pointer to them, such as next
// or a planned route.
void GuideManager::ClearDoorWeb()
{
    for (auto& list : doorLists_)
        list.clear();
    std::memset(hasDoors_, 0, sizeof hasDoors_);
}

// Builds the name of the level's variant for the current story year and looks it up. Falls back to
// the index it was given when the level, the variant's name or the variant itself is missing.
int32_t GuideManager::YearLevelIndex(const AreaRecord*, int32_t levelIndex)
{
    const LevelRecord* level = Level_FindByIndex(levelIndex);
    char name[32];
    if (!level || !Level_YearVariantName(name, Story_GetCurrentYear(gCurrentWorld, nullptr), level->name))
        return levelIndex;
    const LevelRecord* variant = Level_FindByName(name, nullptr);
    return variant ? variant->index : levelIndex;
}

int32_t GuideManager::LoadDoorWeb(const AreaRecord* area)
{
    ClearDoorWeb();
    if (!area)
        return 1;
    for (int32_t i = 0; i < area->levelCount && i < kAreaMaxLevels; ++i) {
        const LevelRecord* level = area->levels[i] < 0 ? nullptr : Level_FindByIndex(area->levels[i]);
        if (!level)
            continue;
        // A common folder takes precedence over the level's own.
        const char* folder = HasCommonFolder(level) ? level->commonFolder : level->folder;
        if (!folder)
            continue;
        char path[256];
        const int written = std::snprintf(path, sizeof path, "levels\\%s\\doorweb.txt", folder);
        // A path that would be cut short is skipped rather than opened.
        if (written <= 0 || written >= int(sizeof path))
            continue;
        if (RyParser* parser = RyParOpenFile(path)) {
            ReadDoorWeb(parser, level);
            RyParCloseFile(parser);
        }
    }
    return 1;
}

void GuideManager::ReadDoorWeb(RyParser* parser, const LevelRecord* fileLevel)
{
    if (!parser)
        return;
    // A file from a common folder serves several years, so the levels it names are exchanged for
    // those of the current year.
    const bool yearly = HasCommonFolder(fileLevel);
    // The current list and door carry over from word to word and line to line: "Level:" chooses
    // the list for the doors after it, and "Dest:" applies to the last door made.
    std::vector<std::unique_ptr<DoorWebDoor>>* list = nullptr;
    DoorWebDoor* last = nullptr;
    char word[256];
    while (RyParNextLine(parser) > 0) {
        while (RyParReadWord(parser, word, sizeof word)) {
            if (const char* name = AfterMarker(word, "Level:")) {
                const LevelRecord* level = Level_FindByName(name, nullptr);
                if (level && yearly)
                    level = Level_FindByIndex(YearLevelIndex(nullptr, level->index));
                // An unknown level, or one placed past the last list, leaves no list, and "Door:"
                // words are skipped until the next usable "Level:".
                list = level && level->positionInArea < kDoorWebLists ? &doorLists_[level->positionInArea] : nullptr;
            } else if (const char* name = AfterMarker(word, "Door:")) {
                if (!list)
                    continue;
                auto door = std::make_unique<DoorWebDoor>();
                std::snprintf(door->name, sizeof door->name, "%s", name);
                last = door.get();
                list->push_back(std::move(door));
                hasDoors_[list - doorLists_] = 1;
                ++gDoorWebDoorsRead;
            } else if (const char* value = AfterMarker(word, "Dest:")) {
                if (!last)
                    continue;
                const LevelRecord* level = Level_FindByName(value, nullptr);
                // The destination may be a level's name or its number; the name is tried first.
                long index = level ? level->index : std::strtol(value, nullptr, 10);
                if (yearly && index >= 0 && index < kDoorWebNone)
                    index = YearLevelIndex(nullptr, int32_t(index));
                // Anything outside 0 to kDoorWebNone - 1 becomes kDoorWebNone, so the cast to 16
                // bits cannot turn it into another level.
                last->destination = index >= 0 && index < kDoorWebNone ? uint16_t(index) : kDoorWebNone;
            }
        }
    }
}

int32_t GuideManager::ListOfLevel(const AreaRecord* area, int32_t levelIndex) const
{
    for (int32_t i = 0; area && i < area->levelCount && i < kDoorWebLists; ++i)
        if (area->levels[i] == levelIndex)
            return i;
    return -1;
}

void GuideManager::LinkDoors(WorldInfo* world)
{
    const AreaRecord* area = world ? world->area : nullptr;
    if (!area || !world->level)
        return;
    const int32_t current = world->level->positionInArea;
    GizmoDoorManager* doors = GizmoDoor_Manager(world);
    const int32_t lists = std::min<int32_t>(area->levelCount, kDoorWebLists);
    // This pass must finish for all lists before the next one, which compares the slots and
    // destinations set here. In the current level the live door's destination replaces the one
    // read from the file.
    for (int32_t i = 0; i < lists; ++i)
        for (auto& door : doorLists_[i]) {
            door->gizmo = nullptr;
            door->next = nullptr;
            door->levelSlot = uint16_t(i);
            if (i != current || !doors)
                continue;
            if (GizmoDoor* gizmo = GizmoDoorManager_FindByName(doors, door->name)) {
                door->gizmo = gizmo;
                door->destination = gizmo->level >= 0 ? uint16_t(gizmo->level) : kDoorWebNone;
            }
        }
    // Links each door to its other side: the door of the same name in the level it leads to. For
    // example, "A" in list 0 with the level of list 2 as destination gets "A" of list 2 as next.
    for (int32_t i = 0; i < lists; ++i)
        for (auto& d : doorLists_[i]) {
            if (d->destination == kDoorWebNone)
                continue;
            for (int32_t j = 0; j < lists; ++j) {
                if (j == i)
                    continue;
                for (auto& e : doorLists_[j])
                    if (RyStrICmp(e->name, d->name) == 0 && e->levelSlot < kAreaMaxLevels &&
                        area->levels[e->levelSlot] == d->destination) {
                        d->next = e.get();
                        break;
                    }
            }
        }
}

// Depth-first search from one door. On success route runs from door to the target and depth is the
// number of doors entered on that path; on failure route may still hold door, so callers throw it
// away.
bool GuideManager::FindRoute(DoorWebDoor* door, DoorWebRoute* route, DoorWebRoute* visited, int32_t* depth,
                             const char* target, const AreaRecord* area)
{
    if (++*depth > kDoorWebMaxDepth)
        return false;
    Append(route, door);
    Append(visited, door);
    if (gDoorWebTraceCount < kDoorWebTraceDoors)
        gDoorWebTrace[gDoorWebTraceCount++] = door;
    if (RyStrICmp(door->name, target) == 0)
        return true;
    // A door that leads nowhere, or out of the area, is a dead end unless it was the target
    // itself.
    const int32_t s = door->destination == kDoorWebNone ? -1 : ListOfLevel(area, door->destination);
    if (s < 0) {
        Remove(visited, door);
        return false;
    }
    const int32_t here = door->levelSlot < kAreaMaxLevels ? area->levels[door->levelSlot] : -1;
    const int16_t sLevel = area->levels[s];
    // True when the current path already has a door in that list, which keeps the search from
    // circling through levels.
    auto visitedIn = [&](int32_t list) {
        for (int32_t k = 0; k < visited->count; ++k)
            if (list >= 0 && visited->doors[k]->levelSlot == list)
                return true;
        return false;
    };
    DoorWebRoute best;
    int32_t bestDepth = 0;
    bool found = false;
    for (auto& owned : doorLists_[s]) {
        DoorWebDoor* e = owned.get();
        if (Holds(*route, e) || Holds(*visited, e))
            continue;
        const int32_t eDestination = e->destination == kDoorWebNone ? -1 : ListOfLevel(area, e->destination);
        if (visitedIn(eDestination) || visitedIn(s))
            continue;
        const bool isTarget = RyStrICmp(e->name, target) == 0;
        // Skips doors that lead straight back to the level just left, and doors that lead to their
        // own level unless one is the target.
        if (e->destination == here || (e->destination == sLevel && !isTarget))
            continue;
        DoorWebRoute sub;
        // Each branch counts from its own copy, so one branch does not lengthen the next.
        int32_t subDepth = *depth;
        // Only a strictly shorter branch replaces the best, so of equal ones the first stays.
        if (FindRoute(e, &sub, visited, &subDepth, target, area) && (!found || subDepth < bestDepth)) {
            best = sub;
            bestDepth = subDepth;
            found = true;
            // The branch's doors leave visited again. Left in, they would make visitedIn(s) true
            // and block every remaining door of this list.
            for (int32_t k = 0; k < sub.count; ++k)
                Remove(visited, sub.doors[k]);
        } else {
            Remove(visited, e);
        }
    }
    if (!found) {
        Remove(visited, door);
        return false;
    }
    *depth = bestDepth;
    // The door itself was added on entry, so appending the best branch keeps the order from start
    // to target.
    for (int32_t k = 0; k < best.count; ++k)
        Append(route, best.doors[k]);
    return true;
}

// Tries every door of the current level as a start and keeps the shortest route, the first one on
// a tie. A start door leading to a level that holds the target gives depth 2, and beats any longer
// way. When nothing is found, out is left empty.
bool GuideManager::PlanRoute(const WorldInfo* world, const char* target, DoorWebRoute* out)
{
    const AreaRecord* area = world ? world->area : nullptr;
    if (!out)
        return false;
    *out = DoorWebRoute{};
    if (!area || !world->level || !target || world->level->positionInArea >= kDoorWebLists)
        return false;
    int32_t bestDepth = 0;
    bool found = false;
    for (auto& door : doorLists_[world->level->positionInArea]) {
        gDoorWebTraceCount = 0;
        // Fresh lists for each start door, so one search does not limit the next.
        DoorWebRoute route, visited;
        int32_t depth = 0;
        if (FindRoute(door.get(), &route, &visited, &depth, target, area) && (!found || depth < bestDepth)) {
            *out = route;
            bestDepth = depth;
            found = true;
        }
    }
    return found;
}
