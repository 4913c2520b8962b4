#pragma once

// The guide of the year hubs: its door web (one list of doors per level of
// the current area, read from each level's "doorweb.txt", each door linked to
// the door of the same name on the other side, and the search for the
// shortest chain of doors to a target door), the choice of the hub's next
// task, the doors that belong to the tasks and the guide character who waits
// at the task's door.

#include "game/levels/GuideMarker.h"
#include "gameapi/framework/FrameworkEvent.h"

#include <cstdint>
#include <memory>
#include <vector>

class AIManager;
class AStarItem;
class SearchQuery;
struct AreaGuide;
struct AreaRecord;
struct AreaTask;
struct CharacterInstance;
struct LevelRecord;
struct RyParser;
struct WorldInfo;
class GizmoBase;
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

constexpr uint32_t kTaskRoutePlanned = 0x100;
constexpr uint32_t kTaskLevelReached = 0x200;
constexpr uint8_t kTaskPriorityNone = 255;
constexpr int32_t kGuideLocators = 8;
constexpr uint32_t kGuideEventReset = 0x801D;
constexpr float kGuideNoGround = 2000000.0f;

// The task bits of each story year: a task is done when the bit its priority
// numbers is set in its area's year.
extern uint16_t gGuideYearTasks[4];
// The hub area's year, stored at each level start.
extern int32_t gGuideHubYear;
// Keeps the route search running every frame when it finds nothing.
extern uint8_t gGuideDebugForce;

class GuideManager : public IFrameworkEventListener {
public:
    GuideManager();
    ~GuideManager() override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;

    // The hub's undone task of the lowest priority (one at random among equals).
    void ChooseTask(WorldInfo* world);
    void UpdateTaskDoors(WorldInfo* world);
    void OnLevelStarted(WorldInfo* world);
    void Restart(WorldInfo* world);
    void Update(float dt, WorldInfo* world);
    // The frame's route planning toward the current task's door.
    void PlanRoute(WorldInfo* world);
    void OnLevelEnding(WorldInfo* world);
    // The frame's drawing: the debug page while its switch (or the debug flag) is on.
    void Draw(WorldInfo* world);
    void OnDoorUsed(GizmoDoor* door, CharacterInstance* character);
    // Marks the task done; 1 when its bit was not set yet.
    int32_t CompleteTask(AreaTask* task);
    // The script's "SpawnGuide": makes the task current (force: even when done).
    void SetScriptedTask(WorldInfo* world, AreaTask* task, void* locator, bool atNextDoor, bool force,
                         const char* scriptOverride);
    CharacterInstance* SpawnGuide(const AreaGuide* entry, AreaTask* task, bool atDoor, void* locator,
                                  const char* name);
    // The point in front of (or behind) the route's first door; false without one.
    bool GetDoorMarkerPosition(float* out, bool behind) const;
    // The gizmo the marker points at: the first shown door on the navigation
    // path inside the level, else the route's first door; null without one.
    GizmoBase* PickTarget(WorldInfo* world) const;
    // The navigation search from the first player to the route's first door:
    // made again on request, polled each frame (asked again every 2 s while
    // there is none), its path's links kept in order.
    void RefreshNavQuery(WorldInfo* world);
    void PollNavQuery(WorldInfo* world, float dt);
    void ReleaseNavQuery();
    const SearchQuery* NavQuery() const { return navQuery_; }
    const std::vector<AStarItem*>& PathLinks() const { return pathLinks_; }
    bool IsDone(const AreaTask* task) const;

    AreaTask* CurrentTask() const { return current_; }
    const AreaGuide* CurrentEntry() const { return entry_; }
    const AreaGuide* FollowedEntry() const { return followed_; }
    const DoorWebRoute& Route() const { return route_; }
    GizmoDoor* GuideDoor() const { return guideDoor_; }
    // The door the guide walks to (the route's first door), and the one it goes through.
    GizmoDoor* CurrentDoor() const { return route_.count ? route_.doors[0]->gizmo : nullptr; }
    void SetGuideDoor(GizmoDoor* door) { guideDoor_ = door; }
    const char* GuideDoorName() const { return guideDoorName_; }
    GizmoBase* Target() const { return target_; }
    bool PlayerPassed() const { return playerPassed_ != 0; }
    bool PlayerFollowed() const { return playerFollowed_ != 0; }
    uint32_t StateFlags() const { return state_; }
    int32_t LocatorCount(int32_t entry) const { return locatorCount_[entry]; }
    void* scriptedTarget = nullptr;
    uint8_t enabled = 1;
    GuideMarker marker;
    // The navigation icon the scripts show: mode 0 attract, 1 explain.
    struct NavigationIcon {
        uint8_t show = 0;
        uint8_t mode = 0;
        uint8_t blink = 0;
    } navigationIcon;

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
    // Plans the route to the entry's door when its door level exists.
    bool PlanEntryRoute(WorldInfo* world, const AreaGuide* entry);

    GizmoBase* target_ = nullptr;
    std::vector<std::unique_ptr<DoorWebDoor>> doorLists_[kDoorWebLists];
    uint8_t hasDoors_[kDoorWebLists] = {};
    uint32_t state_ = 0; // bit 0 task level compared, bit 1 no route found
    AreaTask* current_ = nullptr;
    const AreaGuide* entry_ = nullptr;
    const AreaGuide* followed_ = nullptr;
    DoorWebRoute route_;
    void* locators_[11][kGuideLocators] = {};
    int32_t locatorCount_[11] = {};
    GizmoDoor* guideDoor_ = nullptr;
    uint8_t playerPassed_ = 0;
    uint8_t playerFollowed_ = 0;
    char guideDoorName_[32] = "NO DOOR";
    SearchQuery* navQuery_ = nullptr;
    std::vector<AStarItem*> pathLinks_;
    float navRetry_ = 2.0f;
};

extern GuideManager* gGuideManager;
// The two guide characters of the hubs (null for an empty slot).
extern CharacterInstance* gGuideCharacters[2];
// The current task's waypoint: the marker point in front of the route's
// first door (behind it with behind set). 0, out unchanged, without one.
int32_t GuideManager_GetCurrentWaypoint(const GuideManager* guide, float* out, int32_t behind);
// Game start-up: the one guide of the run (registered for framework events).
GuideManager* GuideManager_Create();
void GuideManager_Destroy();

// Task look-ups by name, case ignored (null when none).
AreaTask* Task_FindInArea(AreaRecord* area, const char* name);
AreaTask* Task_FindInWorldArea(WorldInfo* world, const char* name);
int32_t Task_IsCurrentGuideTask(const GuideManager* guide, const char* name);

// At a story level's end: the task of the level (in the hub area) is done.
void DoorGuide_TakeDoorWebEntry();
// The story task of the level (in the hub area) is done in the guide; 1 when
// its bit was not set yet, 0 without a guide, a hub or such a task.
int32_t Progress_CompleteStoryTask(int32_t levelIndex);
// The area's progress word: the task bits of its story year (null outside the years).
uint16_t* Area_ProgressWord(const AreaRecord* area);
