#pragma once

// The hub's episode and area points (resolved against the loaded hub level
// when play begins there), the players standing on flagged terrain, the hub
// menus' id tests, the travel-menu openers and the floating counters.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct AreaRecord;
struct EpisodeRecord;
struct GizmoHead;
struct LevelRecord;
struct RySceneSpline;
struct WorldInfo;

constexpr uint16_t kHubEpisodePointEnd = 0xFFFF;
// A player nearer than this (squared) to an episode point stands at it.
constexpr float kHubEpisodePointReach = 25.0f;
constexpr int32_t kHubTravelList = 8;

struct HubEpisodePoint {
    uint16_t episodeId = kHubEpisodePointEnd; // 0xFFFF ends the list
    const char* gizmoName = nullptr;
    const char* markerAName = nullptr;
    const char* markerBName = nullptr; // where the point stands
    const char* splineName = nullptr;
    uint32_t data = 0;
    uint8_t triggerOutput = 0; // the output of its gizmo that is on while the door is in view
    uint8_t alwaysShown = 0;   // shown even while its episode counts no story area
    // Resolved at the hub's play start.
    EpisodeRecord* episode = nullptr;
    GizmoHead* gizmo = nullptr;
    RyHSpecial markerA = {};
    RyHSpecial markerB = {};
    RySceneSpline* spline = nullptr;
};

struct GizmoDoor;

struct HubAreaPoint {
    const char* areaName = nullptr; // null ends the list
    const char* gizmo1Name = nullptr;
    const char* markerName = nullptr;
    const char* gizmo2Name = nullptr; // its output 0 opens the point
    const char* gizmo3Name = nullptr; // also names the camera spline "cam_<name>"
    uint32_t data[3] = {};           // byte 1 of the third word: 1 always open
    // Resolved at the hub's play start.
    AreaRecord* area = nullptr;
    GizmoHead* gizmo1 = nullptr;
    RyHSpecial marker = {};
    GizmoHead* gizmo2 = nullptr;
    GizmoHead* gizmo3 = nullptr;
    RySceneSpline* cameraSpline = nullptr; // kept only with at least 2 points
    GizmoDoor* door = nullptr;             // the first gizmo when it is a level door
};
inline bool HubAreaPoint_AlwaysOpen(const HubAreaPoint& p) { return ((p.data[2] >> 8) & 0xFF) == 1; }

// The current hub's lists (null: none).
extern HubEpisodePoint* gHubEpisodePoints;
extern HubAreaPoint* gHubAreaPoints;

// The travel latch and the list menu's words (-1 none).
struct HubTravel {
    int32_t pendingLevel = -1;
    int32_t pendingArgument = -1;
    int32_t pendingArea = -1;
    int32_t travelWords[2] = {-1, -1}; // cleared whenever a travel menu opens
    int32_t list[kHubTravelList] = {};
    int32_t listCount = 0;
};
extern HubTravel gHubTravel;

// The registered ids of the hub's menus (-1: not registered). The level-door
// menu's id is the hub state's own.
struct HubMenuIds {
    int32_t list = -1;
    int32_t areaTravel = -1;
    int32_t bonusAreaTravel = -1;
    int32_t travel[2] = {-1, -1}; // the two further travel menus
    int32_t other[4] = {-1, -1, -1, -1};
};
extern HubMenuIds gHubMenuIds;

// The four action ids (-1 none) during which a player whose action forbids
// use still counts as standing on the terrain.
extern int32_t gHubTerrainActions[4];

HubEpisodePoint* HubEpisodePoints_Get();
HubAreaPoint* HubAreaPoints_Get();
void HubEpisodePoints_Resolve(WorldInfo* world);
void HubAreaPoints_Resolve(WorldInfo* world);
// A hub level the game gives no area door list of its own takes one from its
// level doors: a record per door into another area, the door its first gizmo.
constexpr int32_t kHubLevelDoorPoints = 16;
void HubAreaPoints_FromLevelDoors(WorldInfo* world);
// The list taken from a level's doors names that level's gizmos: it goes with the level.
void HubAreaPoints_ForgetLevelDoors();
// Whether a player stands before the record's door: its first gizmo's output 1
// is on, or, for a level door (whose output 1 only says it was used), a player's
// character stands within reach on its near side, inside its width.
constexpr float kHubDoorReach = 2.5f;
bool HubAreaPoint_PlayerBefore(const HubAreaPoint* point);
HubEpisodePoint* HubEpisodePoint_FindByEpisode(int32_t episode);
HubAreaPoint* HubAreaPoint_FindByArea(int32_t area);
// The episode point nearest the masked players within 5 units, or null.
HubEpisodePoint* HubEpisodePoint_FindNearest(uint32_t playerMask);
int32_t HubAreaPoint_IsOpen(WorldInfo* world, const HubAreaPoint* point);
// The players (bit per slot) standing on terrain with one of the mask's
// flags; out (may be null) receives the flags met.
uint32_t Players_OnTerrainFlags(uint32_t mask, uint32_t* out);

int32_t Menu_IsTravelMenu(int32_t id);
int32_t Menu_IsHubMenu(int32_t id);
void HubMenu_OpenList(const int32_t* words, int32_t count);
void HubMenu_OpenLevelDoor(WorldInfo* world, int32_t level, int32_t argument);
// The door's level pointer is cleared whenever the door is taken up.
void HubMenu_OpenAreaDoor(WorldInfo* world, int32_t unused, const LevelRecord** doorLevel);

// The one-shot settings of the next HubCounter_Draw (each reset when read).
struct HubCounterOnce {
    int32_t secondIcon = -1;
    float secondFrame = 0.0f;
    float secondScale = 1.0f;
    float yOffset = 0.0f;
    uint8_t swapOffset = 0;
};
extern HubCounterOnce gHubCounterOnce;
// The counters' layout: the difference of the two offsets is added to y.
struct HubCounterLayout {
    float iconScale = 1.0f;
    float offset[2] = {0.0f, 0.0f};
    float textSize = 0.5f;
    float widthFactor = 1.0f;
    uint8_t colour[3] = {255, 0, 127};
};
extern HubCounterLayout gHubCounterLayout;
// The frame value the next drawn object shows.
extern float gHubObjectFrame;

void HubIcon_DrawSpinning(float x, float y, int32_t player, float scale);
// have and need below 0 draw the icon only.
void HubCounter_Draw(int32_t icon, float x, float y, float fade, int32_t have, int32_t need, int32_t spin);

// The status screen's counters: a set of characters to show, each with its
// icon and its count in the current level's row.
struct StatusLevelEntry {
    int32_t level = -1; // the level-table index
    int32_t words[2] = {};
};
struct StatusItem {
    int32_t type = -1;      // the key the counter table names it by
    int32_t character = -1; // its character-list index
};
struct StatusCounterEntry {
    int32_t levelKey = -1;
    int32_t characterKey = -1;
    int32_t keys[2] = {-1, -1}; // the second is the save id of a super counter
    uint32_t flags = 0;
};
struct StatusCounterSet {
    int32_t itemCount = 0;
    const StatusLevelEntry* levels = nullptr;
    int32_t levelCount = 0;
    const StatusItem* items = nullptr;
    const StatusCounterEntry* counters = nullptr;
    int32_t counterCount = 0;
    uint32_t completionMask = 0;
};
void StatusCounters_Draw(const StatusCounterSet* set, float fade, float scale);
