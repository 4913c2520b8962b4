#pragma once

// The restricted-route option of the year-1 scripts: with the engine's
// option byte set, the charm lesson and the forest open their way on to the
// next story level (or the status level of the story route), mark their
// levels and the players' types, and the route's last levels hand over to
// the game's fallback level with a message.

#include <cstdint>

struct LevelRecord;
struct WorldInfo;

// The game's globals the option's scripts use.
struct RouteGlobals {
    uint8_t storyRoute = 0;               // the second mode flag: the story route
    LevelRecord* fallbackLevel = nullptr; // where the route hands over
    int32_t progressTotal = 0;            // the progress denominator the HUD reads
    uint8_t messageScreen = 0;            // the message screen is up
    int32_t messageText = -1;             // its game text
};
extern RouteGlobals gRouteGlobals;

constexpr uint32_t kRouteDoorClosed = 0x1000;
constexpr uint32_t kRouteLevelFlags = 0x800000u | 0x4000000u | 0x8000000u;
constexpr uint32_t kRouteStoryFlag = 0x80000000u;
constexpr uint32_t kRouteCorridorFlag = 0x800000u;
constexpr int32_t kRouteProgressTotal = 200;
constexpr int32_t kRouteMessageText = 75;
constexpr int32_t kRouteHints[2] = {25, 24};
// The labels' needed count under the option.
constexpr int32_t kRouteLabelNeed = 24;
// The two companions whose types the option leaves alone.
extern const char* const kRouteCompanions[2];

bool RestrictedRoute_On();

// The way on through the door: its closed flag cleared, its destination the
// next level (or the fallback level when that level is not in the table),
// both hints seen; under the story route the level's and the players' type
// flags are marked.
void RestrictedRoute_OpenWay(WorldInfo* world, const char* door, const char* nextLevel, const char* storyLevel,
                             uint32_t storyFlags);

void CharmRoute_BeginPlay(WorldInfo* world);
// The door closes again once the level is completed or on the story route.
void CharmRoute_PlayUpdate(WorldInfo* world);
void CharmRoute_DrawHud(WorldInfo* world);
void LightCharmRoute_Exit(WorldInfo* world);
void ForestRoute_Start(WorldInfo* world);
void ForestRoute_ExitB(WorldInfo* world);
void ForestOutroRoute_Exit(WorldInfo* world);
// The corridor's and the troll washroom's start.
void RouteMarkLevel_Start(WorldInfo* world);
void TrollWashroomRoute_Exit(WorldInfo* world);
