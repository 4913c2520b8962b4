/*
 * Leads the player to the door of the hub's next undone task, by a planned route of doors, a
 * marker and, in the task door's own room, a guide character. A task is chosen from the hub area,
 * its entry names a door and a level, and the route to that door drives marker, highlight and path
 * search. Done tasks are bits in a word per story year, shared with the progress functions at the
 * end. OnLevelStarted holds planning back through playerPassed_; Restart lets it run, Update then
 * works each frame, and OnLevelEnding drops what points into the level.
 */
#include "game/levels/GuideManager.h"

#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoHighlight.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/characters/GroundProbe.h"
#include "game/app/GameGroundProbe.h"
#include "game/levels/LevelLightPool.h"
#include "game/app/KuboGame.h"
#include "game/progress/StoryYears.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AIPathSearch.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/framework/ShortString.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdio>
#include <cstring>

GuideManager* gGuideManager = nullptr;
// One word per story year, year 1 at index 0, with a task's priority as its bit number. Word 0
// holding 0x0008 means the year 1 task of priority 3 is done.
uint16_t gGuideYearTasks[4] = {};
int32_t gGuideHubYear = 0;
// Nonzero draws the debug page and lets a failed route search be tried again on the next update
// instead of being given up.
uint8_t gGuideDebugForce = 0;

namespace {

// A full turn is 65536 angle steps, so 0x4000 becomes about 1.571 radians and uint16_t sums wrap
// round by themselves.
constexpr float kAngleToRadians = 6.28318530718f / 65536.0f;
constexpr uint16_t kHalfCircle = 0x8000;

GizmoDoor* DefaultFindDoor(WorldInfo* world, const char* name)
{
    GizmoDoorManager* doors = GizmoDoor_Manager(world);
    return doors ? GizmoDoorManager_FindByName(doors, name) : nullptr;
}

// A door is open while it is active.
void DefaultSetDoorOpen(GizmoDoor* door, bool open)
{
    if (door)
        door->SetDisabled(open ? 0 : 1, 0);
}

// Years count from 1, so an area found at hubArea[2] gives 3. An area that is no year's hub, or
// null, falls back to the story's current year.
int32_t YearOfArea(const AreaRecord* area)
{
    for (int32_t i = 0; i < 4; ++i)
        if (area && gStory.hubArea[i] == area)
            return i + 1;
    return Story_GetCurrentYear(gCurrentWorld, nullptr);
}

// Null when the year is outside 1 to 4, so callers have to test the result before reading a bit.
uint16_t* TaskBitsOf(const AreaTask* task)
{
    const int32_t year = YearOfArea(task->area);
    return year >= 1 && year <= 4 ? &gGuideYearTasks[year - 1] : nullptr;
}

AreaRecord* HubAreaOf(WorldInfo* world)
{
    return world ? Guide_GetYearHubArea(world) : nullptr;
}

// The first entry naming the task wins, compared without regard to case. Both this loop and
// Task_FindInArea stop at kAreaTasks even if the area's count is larger.
const AreaGuide* EntryOfTask(const AreaRecord* area, const AreaTask* task)
{
    for (int32_t i = 0; area && task && i < area->guideCount && i < kAreaTasks; ++i)
        if (RyStrICmp(area->guides[i].task, task->name) == 0)
            return &area->guides[i];
    return nullptr;
}

const float* PositionOf(const CharacterInstance* c) { return c->position; }

CharacterInstance* FirstPlayer() { return PlayerSlots[0]; }

bool IsPlayer(const CharacterInstance* c)
{
    for (CharacterInstance* p : PlayerSlots)
        if (p && p == c)
            return true;
    return false;
}

// Gives 255 for a null or unknown name and for an index that large; SpawnGuide takes 255 as "no
// such character" and creates nothing.
int32_t TypeOfName(const char* name)
{
    const int32_t index = name ? CharList_FindByName(name) : -1;
    return index < 0 || index >= 255 ? 255 : index;
}

// The guide's flag is the word the AI reads for door use: its movement mask,
// computed again once the flag is set, takes the "Door" link.
constexpr uint32_t kCharGuideFlag = 1u << 17;

CharacterInstance* CreateGuide(int32_t type, const float* position, uint16_t yaw, const char* name)
{
    CharacterInstance* c = Character_Create(uint32_t(type), position, yaw, name);
    // The flag has to be set before the AI flags are computed, because that computation reads it.
    // The other way round the guide's mask would lack the "Door" link.
    if (c) {
        c->flags4556 |= kCharGuideFlag;
        if (gKuboGame && gKuboGame->ai)
            gKuboGame->ai->SetCharacterAIFlags(c);
    }
    return c;
}

bool IsGuide(const CharacterInstance* c) { return c && (c->flags4556 & kCharGuideFlag); }

void MarkWentThroughDoor(CharacterInstance* c) { c->stateFlags |= 1u; }

float GroundHeight(const float* position) { return Game_GetWalkableGroundHeight(position); }

const char* LocatorName(AIConvexLocator* l) { return l->name ? ShortString_Text(l->name) : nullptr; }

// Fills out with at most max locators whose names start with the prefix, in list order. PlanRoute
// places the guide at the first of them, so the order in the level's data matters.
int32_t CollectLocators(WorldInfo* world, const char* prefix, void** out, int32_t max)
{
    AILevelData* data = world ? world->aiData : nullptr;
    if (!data || !prefix)
        return 0;
    // The locators are read from the data's world when it has one, otherwise from the level's own
    // data.
    const AILevelData* lists = data->world ? static_cast<const AILevelData*>(data->world) : data;
    const size_t n = std::strlen(prefix);
    int32_t count = 0;
    for (AIConvexLocator* l = lists->locators.First(); l && count < max; l = CSListHeader<AIConvexLocator>::Next(l)) {
        const char* name = LocatorName(l);
        if (name && RyStrNICmp(name, prefix, uint32_t(n)) == 0)
            out[count++] = l;
    }
    return count;
}

void LocatorPlace(void* locator, float* position, uint16_t* yaw)
{
    auto* l = static_cast<AIConvexLocator*>(locator);
    l->GetPosition(position);
    *yaw = uint16_t(l->heading & 0xFFFF);
}

// The replaced guide leaves as a removed character, not a killed one.
void RemoveGuide(CharacterInstance* c) { Character_Killed(c, 6, nullptr, 0, 1, 0.0f, 0); }

} // namespace

GizmoBase* LinkGizmo(WorldInfo* world, const AStarItem* link)
{
    GizmoBase* gizmo = nullptr;
    GizmoLedge* ledge = nullptr;
    GizmoAIGraph_LinkGizmos(world, link, &gizmo, &ledge);
    return gizmo;
}

GuideManager::GuideManager() : IFrameworkEventListener(kGuideEventReset) {}
GuideManager::~GuideManager() { ReleaseNavQuery(); }

GuideManager* GuideManager_Create()
{
    // A second call returns the same manager and does not enter it in the listener list twice.
    if (gGuideManager)
        return gGuideManager;
    gGuideManager = new GuideManager();
    // The reset event reaches HandleEvent through this list. The framework has to exist before the
    // first call, since later calls return above and never get here.
    if (gGameFramework)
        CMListBase::PushBack(&gGameFramework->listeners, static_cast<IFrameworkEventListener*>(gGuideManager));
    return gGuideManager;
}

void GuideManager_Destroy()
{
    delete gGuideManager;
    gGuideManager = nullptr;
}

AreaTask* Task_FindInArea(AreaRecord* area, const char* name)
{
    for (int32_t i = 0; area && name && i < area->taskCount && i < kAreaTasks; ++i)
        if (RyStrICmp(area->tasks[i].name, name) == 0)
            return &area->tasks[i];
    return nullptr;
}

AreaTask* Task_FindInWorldArea(WorldInfo* world, const char* name)
{
    return world ? Task_FindInArea(world->area, name) : nullptr;
}

int32_t Task_IsCurrentGuideTask(const GuideManager* guide, const char* name)
{
    const AreaTask* t = guide ? guide->CurrentTask() : nullptr;
    return t && name && RyStrICmp(t->name, name) == 0 ? 1 : 0;
}

// A task without an area or with the "none" priority is never done. The word has 16 bits, so
// priorities whose remainder by 32 is 16 to 31 read as not done, in step with CompleteTask, which
// refuses them.
bool GuideManager::IsDone(const AreaTask* task) const
{
    if (!task || !task->area || task->priority == kTaskPriorityNone)
        return false;
    const uint16_t* bits = TaskBitsOf(task);
    return bits && (*bits >> (task->priority % 32) & 1u) != 0;
}

// Forgets route, entry and door and picks a task again. playerPassed_ goes to 0, so PlanRoute may
// search on the next update.
int32_t GuideManager::HandleEvent(uint32_t type, FrameworkEventData*)
{
    if (type != kGuideEventReset || !gCurrentWorld || !gCurrentWorld->area)
        return 1;
    route_ = DoorWebRoute{};
    current_ = nullptr;
    entry_ = nullptr;
    guideDoor_ = nullptr;
    playerPassed_ = 0;
    pathLinks_.clear();
    ChooseTask(gCurrentWorld);
    return 1;
}

// Takes the undone tasks of the lowest priority and picks one of them at random. With undone
// priorities 2, 1 and 1, the choice is between the last two. No hub, no tasks or nothing left
// undone leaves current_ null, which callers must expect.
void GuideManager::ChooseTask(WorldInfo* world)
{
    current_ = nullptr;
    target_ = nullptr;
    AreaRecord* hub = world && world->area ? HubAreaOf(world) : nullptr;
    if (!hub || !hub->taskCount)
        return;
    const int32_t count = hub->taskCount < kAreaTasks ? hub->taskCount : kAreaTasks;
    // Compared signed: an undone task of priority 255 is the smallest and holds the guide back.
    int8_t lowest = 100;
    for (int32_t i = 0; i < count; ++i)
        if (!IsDone(&hub->tasks[i]) && int8_t(hub->tasks[i].priority) < lowest)
            lowest = int8_t(hub->tasks[i].priority);
    if (uint8_t(lowest) == kTaskPriorityNone)
        return;
    AreaTask* candidates[kAreaTasks];
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        if (int8_t(hub->tasks[i].priority) == lowest && !IsDone(&hub->tasks[i]))
            candidates[n++] = &hub->tasks[i];
    if (n)
        current_ = candidates[RyRand() % uint32_t(n)];
}

// Opens or shuts the doors of this level that the hub's guide entries name. Activation 0 opens for
// the current task and for done ones, activation 1 for the current task alone, and other values
// keep the door shut.
void GuideManager::UpdateTaskDoors(WorldInfo* world)
{
    if (!world || !world->level || !world->area || world->level->positionInArea >= world->area->levelCount)
        return;
    AreaRecord* hub = HubAreaOf(world);
    if (!hub)
        return;
    const int32_t count = hub->guideCount < kAreaTasks ? hub->guideCount : kAreaTasks;
    // Walked from last to first so that, when several entries share a door, the earliest entry is
    // applied last and decides its state.
    for (int32_t i = count - 1; i >= 0; --i) {
        const AreaGuide& entry = hub->guides[i];
        if (RyStrICmp(entry.door2, world->level->name) != 0)
            continue;
        GizmoDoor* door = DefaultFindDoor(world, entry.door);
        if (!door)
            continue;
        const AreaTask* task = Task_FindInArea(hub, entry.task);
        const bool current = task && task == current_;
        bool open = false;
        if (entry.activation == 0)
            open = current || IsDone(task);
        else if (entry.activation == 1)
            open = current;
        DefaultSetDoorOpen(door, open);
    }
}

// Resets the guide for a new level, then links the doors and collects each entry's locators. The
// task is chosen here, but its route is not planned yet.
void GuideManager::OnLevelStarted(WorldInfo* world)
{
    if (!world || !world->area || !world->level)
        return;
    AreaRecord* hub = HubAreaOf(world);
    if (!hub)
        return;
    route_ = DoorWebRoute{};
    guideDoor_ = nullptr;
    playerPassed_ = 0;
    current_ = nullptr;
    entry_ = nullptr;
    marker.visible = 0;
    pathLinks_.clear();
    ChooseTask(world);
    // Bit 0 records that the task's level was compared with this one, bit 1 that the route search
    // failed. Both belong to a single level, so they start clear.
    state_ &= ~3u;
    // While this is set PlanRoute does not search; Restart clears it when play begins.
    playerPassed_ = 1;
    for (auto& t : hub->tasks)
        t.guideFlags &= ~kTaskLevelReached;
    if (enabled) {
        LinkDoors(world);
        // These pointers refer to characters of the level before, so they go before PlanRoute
        // tests them to decide on a new guide.
        for (int32_t i = 0; i < hub->guideCount && i < kAreaTasks; ++i)
            if (AreaTask* t = Task_FindInArea(hub, hub->guides[i].task))
                t->guideCharacter = nullptr;
        for (int32_t i = 0; i < kAreaTasks; ++i) {
            locatorCount_[i] = 0;
            if (i < hub->guideCount && world->aiData)
                locatorCount_[i] = CollectLocators(world, hub->guides[i].locator, locators_[i], kGuideLocators);
        }
    }
    gGuideHubYear = YearOfArea(hub);
    ChooseTask(world);
    if (current_)
        current_->guideFlags &= ~kTaskRoutePlanned;
}

void GuideManager::Restart(WorldInfo* world)
{
    if (!enabled)
        return;
    // Done before ChooseTask, which may change current_; afterwards the old task's character could
    // no longer be reached from here.
    if (current_ && current_->guideCharacter) {
        RemoveGuide(current_->guideCharacter);
        current_->guideCharacter = nullptr;
    }
    AreaTask* before = current_;
    ChooseTask(world);
    if (current_ != before)
        UpdateTaskDoors(world);
    if (current_)
        current_->guideFlags &= ~kTaskRoutePlanned;
    guideDoor_ = nullptr;
    playerPassed_ = 0;
    // A failed search gets another try after a restart. Bit 0 stays, so the level comparison is
    // not repeated.
    state_ &= ~2u;
}

bool GuideManager::PlanEntryRoute(WorldInfo* world, const AreaGuide* entry)
{
    if (!entry || !world || !world->level || !Level_FindByName(entry->door2, nullptr))
        return false;
    return PlanRoute(world, entry->door, &route_);
}

// Runs every update but searches once: success sets kTaskRoutePlanned and failure sets bit 1 of
// state_, and either one ends later calls early.
void GuideManager::PlanRoute(WorldInfo* world)
{
    if (!world || !world->area || !world->level || !current_ || (current_->guideFlags & kTaskLevelReached))
        return;
    AreaRecord* hub = HubAreaOf(world);
    if (!hub)
        return;
    if (!entry_)
        entry_ = EntryOfTask(hub, current_);
    // The comparison is made once per level start. If this is the task's own level there is
    // nowhere left to lead, and the route stays empty.
    if (!(state_ & 1u)) {
        state_ |= 1u;
        if (world->level->index == current_->level)
            current_->guideFlags |= kTaskLevelReached;
    }
    if (current_->guideFlags & kTaskLevelReached) {
        route_ = DoorWebRoute{};
        return;
    }
    if (IsDone(current_) || (current_->guideFlags & kTaskRoutePlanned) || (state_ & 2u) || playerPassed_)
        return;
    if (entry_ && Level_FindByName(entry_->door2, nullptr)) {
        if (PlanRoute(world, entry_->door, &route_))
            current_->guideFlags |= kTaskRoutePlanned;
        else if (!gGuideDebugForce)
            state_ |= 2u;
    }
    // One door left means the task's door is in this very room. That is when the guide appears, at
    // its first locator or else by the door; with three doors still to go the player has just the
    // marker.
    if (route_.count == 1 && !current_->guideCharacter && entry_) {
        const int32_t slot = int32_t(entry_ - hub->guides);
        void* locator = world->aiData && locatorCount_[slot] ? locators_[slot][0] : nullptr;
        current_->guideCharacter = SpawnGuide(entry_, current_, true, locator, nullptr);
    }
    RefreshNavQuery(world);
}

// Returns null without an entry or a known character type. A locator gives place and heading
// directly; otherwise the spot is worked out from the route's first door, or from the first player
// if there is no such door.
CharacterInstance* GuideManager::SpawnGuide(const AreaGuide* entry, AreaTask*, bool atDoor, void* locator,
                                            const char* name)
{
    if (!entry)
        return nullptr;
    const int32_t type = TypeOfName(entry->character);
    if (type < 0 || type >= 255)
        return nullptr;
    float position[3] = {};
    uint16_t yaw = 0;
    if (locator) {
        LocatorPlace(locator, position, &yaw);
    } else {
        CharacterInstance* player = FirstPlayer();
        GizmoDoor* door = route_.count ? route_.doors[0]->gizmo : nullptr;
        uint16_t baseYaw = 0;
        if (atDoor && door) {
            std::memcpy(position, door->position, sizeof position);
            // Half a turn added puts the guide on the other side from where the door faces. The
            // sum wraps: 0xC000 + 0x8000 gives 0x4000, which points along +x.
            baseYaw = uint16_t(door->angleY + kHalfCircle);
        } else if (player) {
            std::memcpy(position, PositionOf(player), sizeof position);
            baseYaw = player->yaw;
        }
        // In front of the base point, as close to a third of a unit out as the ground allows.
        const float a = float(baseYaw) * kAngleToRadians;
        // Tries 1/3, then 1/4, then the base point itself, and takes the first with ground under
        // it, using that ground's height. If none has ground the base point stays as it is.
        for (float d : {1.0f / 3.0f, 0.25f, 0.0f}) {
            float p[3] = {position[0] + std::sin(a) * d, position[1], position[2] + std::cos(a) * d};
            const float h = GroundHeight(p);
            if (h != kGuideNoGround) {
                p[1] = h;
                std::memcpy(position, p, sizeof p);
                break;
            }
        }
    }
    return CreateGuide(type, position, yaw, name ? name : entry->script);
}

void GuideManager::Update(float dt, WorldInfo* world)
{
    if (!enabled)
        return;
    // Planning comes first because the marker, the light and the target below all read the route
    // and the guide it may have just created.
    PlanRoute(world);
    PollNavQuery(world, dt);
    uint32_t pressed = 0, status = 0;
    if (GuideMarker_FirstPad(&pressed, &status))
        GuideManager_DebugInput(pressed, status);
    const bool hasGuide = current_ && current_->guideCharacter;
    GuideMarker_Animate(&marker, dt, route_.count > 0, hasGuide || guideDoor_);
    GuideMarker_UpdateLight(&marker, hasGuide);
    // The light follows the marker at the guide character.
    const LevelLightPool* lights = world ? world->lightPool : nullptr;
    GuideMarker_PlaceLight(&marker, lights ? lights->lightList : -1,
                           hasGuide ? current_->guideCharacter->position : nullptr);
    // A null pick keeps the previous target highlighted; ChooseTask and OnLevelEnding are what
    // clear it.
    if (GizmoBase* t = PickTarget(world))
        target_ = t;
}

void GuideManager::Draw(WorldInfo* world)
{
    if (!enabled)
        return;
    if (gGuideDebugPage || gGuideDebugForce)
        GuideManager_DrawDebug(this, world);
    Gizmo_DrawHighlight(target_);
    GuideMarker_Draw(&marker, current_ ? current_->guideCharacter : nullptr);
}

// Prefers a visible gizmo on a "Door" link of the found path, in path order, and falls back to the
// route's first door. Without a route there is no target, whatever path is still stored.
GizmoBase* GuideManager::PickTarget(WorldInfo* world) const
{
    GizmoDoor* first = route_.count ? route_.doors[0]->gizmo : nullptr;
    if (!first)
        return nullptr;
    // A shown door on the way inside the level comes first.
    const uint32_t doorFlag = AINavLinkFlags_Find("Door");
    for (const AStarItem* link : pathLinks_) {
        if (link->Kind() == kConvexEdge || !doorFlag || !(link->required & doorFlag))
            continue;
        GizmoBase* gizmo = LinkGizmo(world, link);
        if (gizmo && (gizmo->flags & kGizmoVisible))
            return gizmo;
    }
    return first;
}

void GuideManager::ReleaseNavQuery()
{
    delete navQuery_; // leaves its manager's queue
    navQuery_ = nullptr;
}

// Starts a path search from the first player to the route's first door, replacing the one under
// way. The manager owns the query until PollNavQuery sees it end.
void GuideManager::RefreshNavQuery(WorldInfo* world)
{
    ReleaseNavQuery();
    AIManager* navigation = GizmoAIGraph_LevelManager(world);
    const GizmoDoor* door = route_.count ? route_.doors[0]->gizmo : nullptr;
    CharacterInstance* player = FirstPlayer();
    if (!navigation || !door || !player)
        return;
    auto* q = new SearchQuery;
    std::memcpy(q->startPosition, PositionOf(player), sizeof q->startPosition);
    std::memcpy(q->goalPosition, door->position, sizeof q->goalPosition);
    q->radius = 0.1f;
    q->zoneMask = 511;
    // The "Door" flag is added to the player's own capabilities so that the path may use door
    // links, the ones PickTarget looks for.
    q->capabilities = AINavLinkFlags_Find("Door") | player->ai.creature.capability | 0xC0000000u;
    q->manager = navigation;
    q->FindEndNodes();
    AIManager_SubmitQuery(navigation, q, 0);
    // Submitting can fail at once. The query is then deleted here and navQuery_ stays null, so
    // PollNavQuery tries again after its wait.
    if (q->state == kQueryFailed) {
        delete q;
        return;
    }
    navQuery_ = q;
}

// With no query running it counts down and starts a new one every 2 seconds, so the path follows a
// moving player. At a dt of 0.5 that is four updates. A failed search leaves the last path in
// place.
void GuideManager::PollNavQuery(WorldInfo* world, float dt)
{
    if (!navQuery_) {
        navRetry_ -= dt;
        if (navRetry_ <= 0.0f) {
            navRetry_ = 2.0f;
            RefreshNavQuery(world);
        }
        return;
    }
    if (navQuery_->state == kQueryFinished) {
        pathLinks_.clear();
        const SearchResult* result = navQuery_->result;
        // The links are gathered before the query is released, since the route is reached through
        // its result. They are kept as pointers, which is why pathLinks_ is cleared when the level
        // ends.
        for (const AIRoutePoint* p = result && result->route ? result->route->head : nullptr; p; p = p->next)
            if (p->item)
                pathLinks_.push_back(p->item);
        ReleaseNavQuery();
    } else if (navQuery_->state == kQueryFailed) {
        ReleaseNavQuery();
    }
}

CharacterInstance* gGuideCharacters[2] = {};

// Writes three floats and returns 1, or returns 0 and leaves out untouched. The local array has
// four because GetDoorMarkerPosition also writes a 1 at index 3.
int32_t GuideManager_GetCurrentWaypoint(const GuideManager* guide, float* out, int32_t behind)
{
    float point[4];
    if (!guide || !out || !guide->CurrentTask() || !guide->GetDoorMarkerPosition(point, behind != 0))
        return 0;
    std::memcpy(out, point, 3 * sizeof(float));
    return 1;
}

bool GuideManager::GetDoorMarkerPosition(float* out, bool behind) const
{
    const GizmoDoor* door = route_.count ? route_.doors[0]->gizmo : nullptr;
    if (!door || !out)
        return false;
    const float a = float(door->angleY) * kAngleToRadians;
    // For a door at the origin with angle 0, the point lies at z 0.1 in front or at z -0.5 behind.
    const float d = behind ? -0.5f : 0.1f;
    out[0] = door->position[0] + std::sin(a) * d;
    out[1] = door->position[1];
    out[2] = door->position[2] + std::cos(a) * d;
    out[3] = 1.0f;
    return true;
}

// Clears what refers to the level's gizmos and navigation while they still exist. Dropping
// kTaskRoutePlanned makes the next level plan from its own doors.
void GuideManager::OnLevelEnding(WorldInfo*)
{
    playerPassed_ = 1;
    target_ = nullptr;
    route_ = DoorWebRoute{};
    GuideMarker_Release(&marker);
    ReleaseNavQuery();
    pathLinks_.clear();
    if (current_)
        current_->guideFlags &= ~kTaskRoutePlanned;
}

// Players and guides are treated apart. A player going through any door halts planning until a
// restart; a guide going through one that is not the task's door leaves it in guideDoor_, so a
// player using the same door counts as following.
void GuideManager::OnDoorUsed(GizmoDoor* door, CharacterInstance* character)
{
    if (!enabled || !current_ || !door || !character)
        return;
    const bool isTarget = entry_ && RyStrICmp(door->name, entry_->door) == 0;
    if (IsPlayer(character)) {
        playerPassed_ = 1;
        if (scriptedTarget != door)
            scriptedTarget = nullptr;
        bool followed = guideDoor_ == door && !isTarget;
        if (!followed && !isTarget && current_->guideCharacter) {
            const float* g = PositionOf(current_->guideCharacter);
            const float* p = PositionOf(character);
            const float dx = g[0] - p[0], dz = g[2] - p[2];
            // Being within 2 units of the guide also counts, height ignored: offsets 1 and 1.5
            // give 3.25 and pass, 2 and 1 give 5 and do not.
            followed = dx * dx + dz * dz <= 4.0f;
        }
        if (followed) {
            followed_ = entry_;
            playerFollowed_ = 1;
        }
        guideDoor_ = nullptr;
        return;
    }
    if (character != current_->guideCharacter && !IsGuide(character))
        return;
    if (!isTarget) {
        guideDoor_ = door;
        std::snprintf(guideDoorName_, sizeof guideDoorName_, "%s", door->name);
        followed_ = entry_;
        playerPassed_ = 1;
    } else {
        followed_ = nullptr;
        std::snprintf(guideDoorName_, sizeof guideDoorName_, "%s", "NO DOOR");
    }
    MarkWentThroughDoor(character);
}

// Sets the task's bit and returns 1, or returns 0 if it was already set or has no place in the
// word. If the choice of task changes, doors, entry and route are brought in line with the new
// one.
int32_t GuideManager::CompleteTask(AreaTask* task)
{
    if (!task || !task->area || task->priority == kTaskPriorityNone)
        return 0;
    uint16_t* bits = TaskBitsOf(task);
    // Priority 3 gives 0x0008. Priority 18 would wrap to bit 2 here, so the test below turns it
    // away before the word is written.
    const uint16_t bit = uint16_t(1u << (task->priority % 32 % 16));
    if (!bits || (task->priority % 32) >= 16 || (*bits & bit))
        return 0;
    *bits |= bit;
    AreaTask* before = current_;
    ChooseTask(gCurrentWorld);
    if (current_ != before) {
        UpdateTaskDoors(gCurrentWorld);
        entry_ = EntryOfTask(HubAreaOf(gCurrentWorld), current_);
        PlanEntryRoute(gCurrentWorld, entry_);
    }
    return 1;
}

void GuideManager::SetScriptedTask(WorldInfo* world, AreaTask* task, void*, bool, bool force, const char*)
{
    // A script cannot take over while a guide character is out or an entry is already chosen.
    if ((current_ && current_->guideCharacter) || entry_ || !world || !world->area || !task)
        return;
    if (IsDone(task) && task->level >= 0 && !force)
        return;
    const AreaRecord* area = world->area;
    bool found = false;
    for (int32_t i = 0; i < area->guideCount && i < kAreaTasks; ++i) {
        if (RyStrICmp(area->guides[i].task, task->name) != 0)
            continue;
        entry_ = &area->guides[i];
        scriptedTarget = nullptr;
        if (current_ && FirstPlayer() && world->level)
            found = PlanEntryRoute(world, entry_) && route_.count > 0;
    }
    current_ = task;
    state_ &= ~2u;
    // Marked as planned only when a route was found; otherwise PlanRoute searches for it on a
    // later update.
    if (found)
        current_->guideFlags |= kTaskRoutePlanned;
}

void DoorGuide_TakeDoorWebEntry()
{
    if (gCurrentWorld && gCurrentWorld->level)
        Progress_CompleteStoryTask(gCurrentWorld->level->index);
}

int32_t Progress_CompleteStoryTask(int32_t levelIndex)
{
    AreaRecord* hub = HubAreaOf(gCurrentWorld);
    // The negative test is needed because a task may itself have a negative level, and -1 would
    // then match it.
    if (!gGuideManager || !hub || levelIndex < 0)
        return 0;
    for (int32_t i = 0; i < hub->taskCount && i < kAreaTasks; ++i)
        if (hub->tasks[i].level == levelIndex)
            return gGuideManager->CompleteTask(&hub->tasks[i]);
    return 0;
}

// Null for a null area, unlike YearOfArea, which would answer with the current year.
uint16_t* Area_ProgressWord(const AreaRecord* area)
{
    const int32_t year = area ? YearOfArea(area) : 0;
    return year >= 1 && year <= 4 ? &gGuideYearTasks[year - 1] : nullptr;
}
