// Level scripts found and stepped, and the AI-area masks kept one area a frame.

#include "game/characters/LevelScripts.h"

#include "game/levels/LevelScriptProcessors.h"

#include "game/aiscript/AISpawners.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/ai/AIPathControl.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/ai/AISystem.h"

#include <cmath>
#include <cstdio>

// Packed: only the first count records are live. The table is a global, so a record's address
// stays the same from level to level.
LevelScriptTable gLevelScripts;
int32_t gAIAreaCursor = 0;
int32_t gGenericCreatureTypes[2] = {-1, -1};
LevelScriptServices gLevelScriptServices;

namespace {

// Run-flag bit 1: the instance is held and not stepped.
constexpr uint8_t kRunHeld = 0x2;


// Yaw is 65536 a turn, so 16384 comes out as a quarter turn, about 1.5708 radians.
constexpr float kAngleToRadians = 6.283185307f / 65536.0f;

// The level's AI areas, whose occupants the level scripts keep.
AILevelData* LevelData(AISystem* system) { return system ? system->levelData : nullptr; }

int32_t AreaCount(AISystem* system) { return AILevelData_GetAreaCount(LevelData(system)); }

AIConvexArea* Area(AISystem* system, int32_t i) { return AILevelData_GetArea(LevelData(system), i); }

// Areas at 64 and above have no bit in the mask: their occupants are still kept.
void SetAreaBit(CharacterInstance& c, int32_t i, bool inside)
{
    const uint64_t bit = Character_Bit(uint32_t(i));
    c.areaMask = inside ? c.areaMask | bit : c.areaMask & ~bit;
}

} // namespace

// A null area gives an all-zero box, so callers need not check the area first.
AIAreaBox AIArea_Box(const AIConvexArea* area)
{
    AIAreaBox b{};
    if (!area)
        return b;
    for (int32_t k = 0; k < 3; ++k)
        b.centre[k] = area->position[k];
    b.halfWidth = area->size[0];
    b.height = area->size[1];
    b.halfDepth = area->size[2];
    b.yaw = area->heading;
    return b;
}

// The bounds are inclusive. With a yaw of 16384 and a point 4 along world x, a is a quarter turn
// back, cos is about 0 and sin about -1, so x becomes 0 and z becomes 4: the point is measured
// against the half depth, not the half width.
bool AIArea_Contains(const AIAreaBox& box, const float* point)
{
    const float dx = point[0] - box.centre[0], dy = point[1] - box.centre[1], dz = point[2] - box.centre[2];
    // Turned by minus the area's yaw into the area's own frame.
    const float a = -float(box.yaw) * kAngleToRadians;
    const float c = std::cos(a), s = std::sin(a);
    const float x = dx * c + dz * s, z = -dx * s + dz * c;
    return x >= -box.halfWidth && x <= box.halfWidth && dy >= -0.1f && dy <= box.height && z >= -box.halfDepth &&
           z <= box.halfDepth;
}

// Sets the level up in a fixed order: old messages cleared, scripts found, path controllers
// cleared, characters created and then activated, gizmos bound. With a null system the tables stay
// as they were.
void LevelScripts_Setup(AISystem* system)
{
    const LevelScriptServices& s = gLevelScriptServices;
    if (system) {
        // Messages aimed at the last level's scripts are cleared before the records go.
        KUBOMessageSys::ResetScriptScopes(KUBOMessageSys::Get(), gCurrentWorld);
        gLevelScripts.count = 0;
        // Names are tried from "Level" to "Level31", so records follow that order whatever order
        // the level data lists them in.
        for (int32_t n = 0; n < kLevelScripts; ++n) {
            char name[16] = "Level";
            if (n > 0)
                std::snprintf(name + 5, sizeof name - 5, "%d", n % 100);
            AIScript* script = AIScript_Find(LevelData(system), name, 0, 1, 1);
            if (!script)
                continue;
            // The count moves on only for a script that was found, which leaves no gaps between
            // records.
            LevelScriptRecord& r = gLevelScripts.records[gLevelScripts.count++];
            // Wipes what the last level left, such as a held flag that would keep the new script
            // from being stepped.
            r.instance = AIScriptInstance{};
            AIScript_Assign(LevelData(system), nullptr, &r.instance, nullptr, nullptr, nullptr, 0, script, nullptr);
            std::snprintf(r.name, sizeof r.name, "%s", name);
            // Has to come after the reset above, which would wipe the preset values.
            Level_ApplyScriptParams(r.name, &r.instance);
        }
        if (gCurrentWorld)
            AIPathControlSys_Clear(gCurrentWorld->pathControl);
        // Creation comes first because activation works on the characters it makes.
        AISpawners_CreateCharacters(system);
        AISpawners_Activate(system);
        if (gLevelScripts.count > 0 && s.bindGizmos)
            s.bindGizmos(&gLevelScripts);
        gGenericCreatureTypes[0] = gGenericCreatureTypes[1] = -1;
    }
    CharacterPool_RecountSpawnGroups();
}

// The area goes first, so the scripts stepped below see that area's occupants as of this frame.
void LevelScripts_Update(AISystem* system)
{
    const int32_t n = AreaCount(system);
    // The cursor outlives a level and may lie past the end of a shorter area list.
    if (gAIAreaCursor >= n)
        gAIAreaCursor = 0;
    if (n > gAIAreaCursor) {
        AIArea_UpdateOccupants(system, gAIAreaCursor);
        if (++gAIAreaCursor >= n)
            gAIAreaCursor = 0;
    }
    for (int32_t i = 0; i < gLevelScripts.count; ++i) {
        AIScriptInstance* instance = &gLevelScripts.records[i].instance;
        if (instance->runFlags & kRunHeld)
            continue;
        AIScript_Update(system, nullptr, nullptr, instance, Game_FrameTime, 1);
    }
}

// Rebuilds the area's three occupant flags from nothing and rewrites only this area's bit in the
// characters' masks.
void AIArea_UpdateOccupants(AISystem* system, int32_t index)
{
    AIConvexArea* area = Area(system, index);
    if (!area)
        return;
    uint8_t* flags = &area->occupants;
    *flags &= uint8_t(~(kAreaHasPlayer | kAreaHasGoodie | kAreaHasBaddie));
    const AIAreaBox box = AIArea_Box(area);
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        // Every bit of the mask must be set, not just one of them.
        if ((c.stateFlags & kCharStateMask) != kCharStateMask)
            continue;
        const bool player = c.stateFlags & kCharPlayerControlled;
        // A dead creature keeps the bits it had when it died.
        if ((c.stateFlags >> 24) != 0 && !(c.deadTime > 0.0f) && !player)
            continue;
        const bool inside = AIArea_Contains(box, c.position);
        SetAreaBit(c, index, inside);
        if (!inside)
            continue;
        if (player)
            *flags |= kAreaHasPlayer;
        // Baddie wins when both side bits are set. A player is counted by side as well, so one
        // without side bits sets both the player and the goodie flag.
        if (c.sideFlags & kCharSideBaddie)
            *flags |= kAreaHasBaddie;
        else if (!(c.sideFlags & kCharSideNeutral))
            *flags |= kAreaHasGoodie;
    }
}

// Refreshes the masks for all areas at once, without the state or death checks of the per-frame
// path, and leaves the occupant flags alone.
void AIAreas_UpdateAll(WorldInfo* world, AISystem* system)
{
    if (!world || !system || gCharacterCount <= 0)
        return;
    const int32_t n = AreaCount(system);
    for (int32_t i = 0; i < n; ++i) {
        const AIAreaBox box = AIArea_Box(Area(system, i));
        for (int32_t j = 0; j < gCharacterCount; ++j)
            SetAreaBit(gCharacterInstances[j], i, AIArea_Contains(box, gCharacterInstances[j].position));
    }
}
