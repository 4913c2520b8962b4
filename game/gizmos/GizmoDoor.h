#pragma once

// Doors: invisible rectangles (or squares) through which characters leave for
// another level or another place of the same level. The door keeps its
// geometry, its destinations and entries, its marker and three outputs
// ("Active", "Was Used", "Triggered"); the crossing test tells when a
// character passes through it.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>
#include <type_traits>

constexpr int32_t kDoorMaxEntries = 8;
constexpr int32_t kDoorCharacterTable = 64;
// How far below its point the approach looks for the ground.
constexpr float kDoorProbeReach = 1000.0f;

constexpr uint16_t kDoorOneWay = 0x1;
constexpr uint16_t kDoorCameraBlend = 0x2;
constexpr uint16_t kDoorDisabled = 0x4;
constexpr uint16_t kDoorStartDoor = 0x8;
constexpr uint16_t kDoorNeedsTwoPlayers = 0x10;
constexpr uint16_t kDoorNonPlayers = 0x20;
constexpr uint16_t kDoorByProgress = 0x40;
constexpr uint16_t kDoorBuilder100 = 0x100;
constexpr uint16_t kDoorBuilder200 = 0x200;
constexpr uint16_t kDoorFadeWaits = 0x400; // the cutscene waits for the fade (with 0x8000)
constexpr uint16_t kDoorShowsMarker = 0x1000;
constexpr uint16_t kDoorNeverExit = 0x4000;
constexpr uint16_t kDoorFadeFirst = 0x8000;

struct DoorEntry {
    uint16_t kind = 0;
    float position[3] = {};
    int32_t angle = 0;
};

struct DoorLinkedGizmo {
    GizmoBase* gizmo = nullptr;
    char name[32] = {};
};

struct DoorNetwork;
struct DoorSystem;
struct DoorTraveller;

class GizmoDoor : public GizmoBase {
public:
    ~GizmoDoor() override;
    int32_t GetNumOutputs() override { return 3; }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    // With mode bit 0 a query (answers whether value suits the door's state); else active exactly when value is 0.
    uint32_t SetDisabled(int32_t value, int32_t mode);
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo* level, int32_t sectionVersion) override;
    bool SaveData(WorldInfo* level) override;
    void OnPlacementChanged() override;

    float corners[4][3] = {}; // bottom-left, top-left, top-right, bottom-right
    float size = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    int32_t angleXDoor = 0;
    float normal[3] = {0.0f, 0.0f, 1.0f};
    float planeDistance = 0.0f;
    int8_t entryCount = 0;
    DoorEntry entries[kDoorMaxEntries];
    int16_t level = -1;
    int16_t alternativeLevel = -1;
    int16_t otherLevel = -1;
    uint8_t useEntryAngle = 0;
    uint8_t shape = 0;
    uint8_t travelValue = 0;
    uint16_t doorFlags = 0;
    char splineName[32] = {};
    void* spline = nullptr;
    uint32_t travelWord = 0;
    float travelBlend = 0.0f;
    uint32_t characterMask[2] = {};
    char cutsceneName[32] = {};
    uint8_t wasUsed = 0;
    int32_t markerAngles[3] = {-1, -1, -1};
    float markerPosition[3] = {};
    float markerMatrix[16] = {};
    DoorNetwork* network = nullptr;
    DoorLinkedGizmo* linked = nullptr;
    uint32_t networkTouchBits = 0;
    uint8_t triggeredCount = 0;
    uint8_t fadePending = 0;
    int32_t markerEmitter = -1;
};

class GizmoDoorManager : public GizmoManager {
public:
    void Update(WorldInfo* level, float frameTime) override;
    void PostUpdate(WorldInfo*, float) override {}
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 9; }
    // Markers of active marker doors and the overlay of network doors.
    void Draw(WorldInfo* level, float frameTime) override;
    // The AI graph's links through doors that lead within the level.
    void OnGraphBuilt(uint32_t graph) override;
    void OnGizmoDeleted(GizmoBase*) override {}
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
    GizmoBase* CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position, uint16_t angleX,
                          uint16_t angleY, uint16_t angleZ, int32_t arg) override;

    WorldInfo* world = nullptr;
    uint32_t mode = 1;
};

// Every door of a manager in list order (nothing without a manager); a
// visitor that answers true ends the walk.
template <typename F>
void GizmoDoor_ForEach(GizmoManager* manager, F&& f)
{
    if (!manager)
        return;
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* d = dynamic_cast<GizmoDoor*>(g)) {
            if constexpr (std::is_same_v<decltype(f(d)), bool>) {
                if (f(d))
                    return;
            } else {
                f(d);
            }
        }
}


// A character as the crossing test sees it; the character code fills it and
// applies what the test changes (position put back, push velocity).
struct DoorCrosser {
    void* character = nullptr;
    float lastPosition[3] = {};
    float pushVelocity[3] = {};
    bool playerControlled = false;
    bool hasPlayerSlot = false;
    uint32_t doorUseFlags = 0; // bit 17: may use doors as a non-player
    bool putBack = false;      // set when the test put the character back at lastPosition
    // What the per-frame door test reads besides: the current position, half the body height (the
    // segment is raised by it), the input requests now and in the previous frame, the character's own
    // door-block bit, and what Character_MayUseDoors reads.
    float position[3] = {};
    float raise = 0.0f;
    bool inputRequest = false;
    bool inputRequestPrev = false;
    bool doorBlocked = false;
    bool doorExempt = false;
    bool lockFacing = false;
    int32_t actionId = -1;
};

// What doors need of the levels, the characters and the game; their owners
// install them. A missing hook answers as an absent neighbour.
struct GizmoDoorHooks {
    // The door was used (travel and arrival).
    void (*enter)(GizmoDoor* door, WorldInfo* world, void* character);
    uint32_t defaultMask[2];
    bool maskSwitchOff;
    // The exit choice: whether an area is reachable from the current one, the game's exit-weight factor
    // (null: none), the level a destination's linked cutscene gives (-1 when its record has none of the
    // bits 0xE0), and whether a level's record has a priority flag (0x8000000 or 0x200 of its word 84).
    bool (*areaReachable)(int32_t fromArea, int32_t toArea);
    float (*exitWeight)(WorldInfo* world, GizmoDoor* door); // optional: the game installs none
    // The character test's "Doomed" and "Teleport" action ids.
    int32_t doomedAction = -1; // -1 until the action table is installed
    int32_t teleportAction = -1;
    int32_t (*startMarkerEmitter)(const float* position);
    // Bit 17 of the character's door-use flags: its use stops after the traveller scan.
    bool (*stopsAfterTravellers)(void* character);
    // The area's level choice between the main and the other level; the door's name becomes the pending area door.
    void (*openLevelChoice)(WorldInfo* world, GizmoDoor* door, int32_t mainLevel, int32_t otherLevel);
    // The area's entry menu for a change to next (when the current area asks for it): the level that
    // results, -1 when the change is dropped. Absent: the change stands.
    int32_t (*areaEntryMenu)(WorldInfo* world, GizmoDoor* door, int32_t next);
};

// A character of a player slot as the traveller scan reads it.
struct DoorTraveller {
    bool active = false;           // charFlags 0x2
    bool playerControlled = false; // charFlags 0x200
    bool riding = false;           // has a ridden character
    uint16_t riddenTypeId = 0;
    uint16_t typeId = 0;
    uint32_t typeFlags = 0; // its type record's word at 16
    uint8_t playerIndex = 0;
};
extern uint16_t gDoorTravellerCount;

// Where the level start places players 1 to 8.
struct DoorPlacement {
    const float* position = nullptr;
    uint16_t angle = 0;
};
extern DoorPlacement gDoorPlacements[8];
extern GizmoDoorHooks gGizmoDoor;
// Both the first and the second player slot hold player-controlled characters.
// The game's reason to refuse doors: player 1 or 2 changing form by potion.
bool GizmoDoor_DoorsRefused();
bool GizmoDoor_TwoPlayers();
int32_t GizmoDoor_CutsceneLevel(int32_t level);
bool GizmoDoor_PriorityLevel(int32_t level);
// The fade step: whether the current level keeps its cutscenes (flag 0x40 of its record's word 84),
// and the queueing of the door's cutscene with the level's cutscenes (false: none, or it cannot be
// queued yet).
bool GizmoDoor_LevelKeepsCutscene(WorldInfo* world);
bool GizmoDoor_QueueCutscene(WorldInfo* world, const char* name);
// The marker and the network overlay: the game time and freeze switch, the marker draw, its particle
// emitter (a handle), the approach area's line loop and the door's name as world text.
float GizmoDoor_GameTime();
bool GizmoDoor_StartCutscene(WorldInfo* world, GizmoDoor* door, int32_t noCutscene);
uint32_t GizmoDoor_LevelFlags84(int32_t level);

// The game's pending start-door name: the door of that name becomes the next
// level's start door, and the name is cleared (empty: none).
extern char gPendingStartDoorName[64];

// -1 until registration.
extern int32_t GizmoDoor_TypeId;

// Door_Register (the type row) is declared with the game's type table.
void GizmoDoor_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
// The geometry set-up: corners, normal, crossing plane and marker matrix.
void GizmoDoor_Setup(GizmoDoor* door);
// The per-level set-up: marker defaults, linked gizmos, geometry.
void GizmoDoorManager_SetupLevel(GizmoDoorManager* manager, WorldInfo* world);
// The level start's door set-up on the world's door manager.
void Doors_SetupLevel(int32_t unused, WorldInfo* world);
// Uses a door: same-level teleports, the travel record, the arrival door and the level change.
void GizmoDoor_Enter(GizmoDoor* door, WorldInfo* world, void* character, int32_t unused, int32_t noCutscene,
                     int32_t mainLevel);
// The travel record: cleared, set from a door (null marks the arrival handled), the arrival spline.
void DoorDest_Clear(DoorSystem* record);
void DoorDest_Set(DoorSystem* record, GizmoDoor* door);
void DoorDest_ResolveSpline(DoorSystem* record, WorldInfo* world);
// Up to two travellers: active players first, then active non-players.
void DoorTravel_ClearTravellers();
void DoorTravel_GatherTravellers();
// The next level's start: the players' placements at the arrival door; 1 when it was found.
int32_t GizmoDoor_SetupArrival(GizmoDoorManager* manager);
int32_t Doors_SetupArrival(int32_t unused, WorldInfo* world);
// 1 when the character is tested against doors at all.
int32_t Character_MayUseDoors(const DoorCrosser* character);
// One character's door test of this frame: network touches, then the first crossing.
void Character_CheckDoors(GizmoDoorManager* manager, DoorCrosser* character);
// The level the door leads to now.
int32_t GizmoDoor_GetDestLevel(const GizmoDoor* door);
// 1 when the door was used or pushed the character back.
int32_t GizmoDoor_CheckCrossing(GizmoDoor* door, DoorCrosser* crosser, int32_t allowed, const float* previous,
                                const float* current);
inline bool GizmoDoor_TestFlag100(const GizmoDoor* door) { return door && (door->doorFlags & kDoorBuilder100); }
inline bool GizmoDoor_TestFlag200(const GizmoDoor* door) { return door && (door->doorFlags & kDoorBuilder200); }

// Look-ups: the first door of that name (any case), the nearest door, a door toward a level or area,
// and the best exit toward another level from a point and heading (outputs start at 1e9 and -1).
GizmoDoorManager* GizmoDoor_Manager(WorldInfo* world);
GizmoDoor* GizmoDoorManager_FindByName(GizmoDoorManager* manager, const char* name);
GizmoDoor* GizmoDoor_FindByName(int32_t unused, WorldInfo* world, const char* name);
inline GizmoDoor* DoorManager_FindByName(GizmoDoorManager* manager, const char* name)
{
    return GizmoDoorManager_FindByName(manager, name);
}
GizmoDoor* GizmoDoor_FindNearest(int32_t unused, WorldInfo* world, const float* point);
GizmoDoor* GizmoDoor_FindForLevel(int32_t unused, WorldInfo* world, int32_t area, int32_t level, const float* point);
GizmoDoor* GizmoDoor_ChooseExit(GizmoDoorManager* manager, const float* point, const float* direction,
                                float* outDistance, int32_t* outLevel);
