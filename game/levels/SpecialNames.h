#pragma once

// Fixed names of scene objects gameplay refers to (the special object name
// table) and of the level's named paths (the named level point table); each
// name is resolved into a handle of the world when a level loads.

#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

struct WorldInfo;
struct RyGScene;

struct SpecialNameEntry {
    uint8_t kind;       // where the name is looked up; 0xFF ends the built-in list
    uint16_t pairGroup; // 0, 1 or 2
    const char* name;   // null: a row that resolves to nothing
};
constexpr int32_t kBuiltInSpecialNameCount = 503;
constexpr int32_t kSpecialNameCapacity = 1500;
constexpr uint32_t kSpecialNamePoolBytes = 18000;
extern const SpecialNameEntry kBuiltInSpecialNames[kBuiltInSpecialNameCount + 1];

// The world's handle of one name.
struct SpecialHandle {
    RyHSpecial special = {};
    uint8_t resolved = 0;
    int32_t objectId = -1;
};

void SpecialNames_Init(const SpecialNameEntry* builtIn, uint8_t** cursor, uint8_t* end, int32_t capacity,
                       uint32_t poolSize);
int32_t SpecialNames_Add(const char* name, uint8_t kind);
const char* SpecialNames_GetName(int32_t index);
int32_t SpecialNames_Find(const char* name);
int32_t SpecialNames_FindInFirstGroup(const char* name);
int32_t SpecialNames_MapPair(int32_t index);
int32_t SpecialNames_Count();
// The world's scene object of a name index once resolved and valid; null otherwise.
const RyHSpecial* World_SceneObject(const WorldInfo* world, int32_t index);
void SpecialNames_ResolveForWorld(WorldInfo* world);
// The world's handles that do not resolve (released by a level change while
// the world stayed loaded, to be current again without a reload) looked up
// again as the load did; the count resolved.
int32_t SpecialNames_ResolveReleased(WorldInfo* world);
void SpecialNames_RefreshLevelKind(WorldInfo* world);
// The world's handles of character-icon names (kind 4) not resolved yet,
// looked up in a newly loaded icon scene; the count resolved. The handle is
// complete before its resolved byte is set (a streamed type's icons arrive on
// the background thread).
int32_t SpecialNames_ResolveIconNames(WorldInfo* world, RyGScene* iconScene);
// Drops the table (for tests and a new start-up).
void SpecialNames_Reset();

// The area's three scenes (loaded with the area) and the game's two
// permanent scenes the kinds look in (the main one defaults to the things
// scene).
extern RyGScene* gAreaScenes[3];
extern RyGScene* gPermanentScenes[2];

struct NamedPointEntry {
    RyGScene* scene;   // null: the level scene
    const char* name;  // null ends the table
    uint16_t minPoints; // 0 none
    uint16_t maxPoints; // 0 none
    int16_t level;     // -1 any
    int16_t area;      // -1 any
};
constexpr int32_t kBuiltInNamedPointCount = 30;
extern const NamedPointEntry kBuiltInNamedPoints[kBuiltInNamedPointCount + 1];

void NamedPoints_SetTable(const NamedPointEntry* table);
int32_t NamedPoints_Count();
int32_t NamedPoints_StartIndex();
int32_t NamedPoints_StartCamIndex();
void NamedPoints_ResolveForWorld(WorldInfo* world);
// The game's switch that starts hub levels at the shop.
extern uint8_t gShopStartSwitch;

// Start-up's names for the same services.
int32_t StringTable8_Add(const char* name, uint8_t kind);
const char* StringTable8_Get(int32_t index);
int32_t StringTable8_Find(const char* name);
void LevelStarts_Init(const NamedPointEntry* table);
