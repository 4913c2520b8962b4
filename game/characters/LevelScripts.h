#pragma once

// Level scripts and AI areas: up to 32 AI scripts that belong to the level
// and run every frame without a character, found by name when the level
// starts; and the characters' AI-area masks with the areas' occupant flags,
// one area tested per frame in turn.

#include "gameapi/ai/AIScript.h"

#include <cstdint>

struct AISystem;
struct WorldInfo;
class AIConvexArea;

constexpr int32_t kLevelScripts = 32;

struct LevelScriptRecord {
    char name[16];             // "Level", or "Level%d" for 1-31
    AIScriptInstance instance; // no character is attached
};
struct LevelScriptTable {
    int32_t count = 0;
    LevelScriptRecord records[kLevelScripts] = {};
};
extern LevelScriptTable gLevelScripts;

// The area to test next.
extern int32_t gAIAreaCursor;
// The two generic creature types of the "SetGenericGoon" command: armed, "no_gun"; -1 none.
extern int32_t gGenericCreatureTypes[2];

// Occupant flag bits of an area.
constexpr uint8_t kAreaHasPlayer = 0x1;
constexpr uint8_t kAreaHasGoodie = 0x2;
constexpr uint8_t kAreaHasBaddie = 0x4;

// An area's box: centre, half width along its own x, height above the
// centre, half depth along its own z, yaw (65536 a turn).
struct AIAreaBox {
    float centre[3];
    float halfWidth;
    float height;
    float halfDepth;
    uint16_t yaw;
};
AIAreaBox AIArea_Box(const AIConvexArea* area);
// Inside when within the half sizes, from 0.1 below the centre to the height above it.
bool AIArea_Contains(const AIAreaBox& box, const float* point);

// The level scripts' gizmo binding (optional: the gizmo types have no
// level-script hook to bind, so it stays null in play and binds nothing).
struct LevelScriptServices {
    void (*bindGizmos)(const LevelScriptTable* table) = nullptr;
};
extern LevelScriptServices gLevelScriptServices;

void LevelScripts_Setup(AISystem* system);
void LevelScripts_Update(AISystem* system);
void AIAreas_UpdateAll(WorldInfo* world, AISystem* system);
void AIArea_UpdateOccupants(AISystem* system, int32_t index);
