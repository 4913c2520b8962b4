#pragma once

// The guide of the year hubs, for now its door web: one list of doors per
// level of the current area, read from each level's "doorweb.txt", each door
// linked to the door of the same name on the other side, and the search for
// the shortest chain of doors to a target door.

#include <cstdint>
#include <memory>
#include <vector>

struct AreaRecord;
struct LevelRecord;
struct RyParser;
struct WorldInfo;
class GizmoDoor;

constexpr int32_t kDoorWebLists = 40;
constexpr int32_t kDoorWebRouteDoors = 30;
constexpr int32_t kDoorWebTraceDoors = 200;
constexpr int32_t kDoorWebMaxDepth = 25;
constexpr uint16_t kDoorWebNone = 0xFFFF;

struct DoorWebDoor {
    char name[32] = {};
    GizmoDoor* gizmo = nullptr;       // the live door, for doors of the current level
    DoorWebDoor* next = nullptr;      // the door of the same name on the far side
    uint16_t levelSlot = kDoorWebNone; // the owning level's position in the area
    uint16_t destination = kDoorWebNone; // the level index the door leads to
};

struct DoorWebRoute {
    DoorWebDoor* doors[kDoorWebRouteDoors] = {};
    int32_t count = 0;
};

// Every door read from a door-web file since start-up, and the doors the last
// route search went through (for the guide's debug page).
extern uint32_t gDoorWebDoorsRead;
extern DoorWebDoor* gDoorWebTrace[kDoorWebTraceDoors];
extern int32_t gDoorWebTraceCount;

class GuideManager {
public:
    // Frees every door and empties the 40 lists and their has-doors flags.
    void ClearDoorWeb();
    // Clears the door web, then reads the door-web file of every level of
    // the area's level list. 1.
    int32_t LoadDoorWeb(const AreaRecord* area);
    // Reads one level's door-web text; the file belongs to fileLevel.
    void ReadDoorWeb(RyParser* parser, const LevelRecord* fileLevel);
    // At level start: the current level's doors take their gizmos and the
    // gizmos' destinations, every door its level slot, and doors are joined
    // to their namesakes in their destination levels.
    void LinkDoors(WorldInfo* world);
    // The shortest chain from a door of the current level to the door of
    // that name, starting with the door to take; false when none is found.
    bool PlanRoute(const WorldInfo* world, const char* target, DoorWebRoute* out);
    // One step of the search (the route being built, the visited doors and
    // the depth reached).
    bool FindRoute(DoorWebDoor* door, DoorWebRoute* route, DoorWebRoute* visited, int32_t* depth, const char* target,
                   const AreaRecord* area);
    // The same level of the current story year (the year-1 level's name with
    // "Y" and the year in front); the index given when there is none.
    static int32_t YearLevelIndex(const AreaRecord* area, int32_t levelIndex);

    const std::vector<std::unique_ptr<DoorWebDoor>>& Doors(int32_t list) const { return doorLists_[list]; }
    bool HasDoors(int32_t list) const { return hasDoors_[list] != 0; }

private:
    int32_t ListOfLevel(const AreaRecord* area, int32_t levelIndex) const;

    std::vector<std::unique_ptr<DoorWebDoor>> doorLists_[kDoorWebLists];
    uint8_t hasDoors_[kDoorWebLists] = {};
};
