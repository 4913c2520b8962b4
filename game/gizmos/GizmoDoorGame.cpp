#include "game/gizmos/GizmoDoorGame.h"

#include "game/characters/CharacterBody.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterRelease.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/support/GameRandom.h"
#include "ry2api/rycore/rystring.h"

#include <cstdint>

void Door_TeleportCharacter(CharacterInstance* c, const float* position, int32_t angle, bool useAngle)
{
    if (!c || !position)
        return;
    Character_SetPosition(c, position);
    c->velocity[0] = c->velocity[2] = 0.0f;
    Character_UpdateCentrePoint(c);
    const uint16_t yaw = useAngle ? uint16_t(angle) : uint16_t(Game_Random());
    c->yaw = c->creationYaw = yaw;
    if (!c->facingLock)
        c->facingYaw = yaw;
    if (useAngle) {
        // Placed at the entry, it lets go of what it used and starts afresh.
        Character_DetachFromGizmos(c, 1);
        Character_ResetActionState(c);
    } else {
        c->velocity[1] = 0.0f;
    }
    // The view follows the jump over a second.
    GameCam_StartBlend(gGameCamDefault, 1.0f, 0.0f, 0);
}

void Doors_InstallGameHooks()
{
    GizmoDoorHooks& d = gGizmoDoor;
    if (!d.currentLevel)
        d.currentLevel = [](WorldInfo* world) -> int32_t { return world ? world->levelIndex : -1; };
    if (!d.findLevel)
        d.findLevel = [](const char* name) -> int32_t {
            for (int32_t i = 0; name && gLevels && i < gLevelCount; ++i)
                if (RyStrICmp(gLevels[i].name, name) == 0)
                    return i;
            return -1;
        };
    if (!d.levelName)
        d.levelName = [](int32_t i) -> const char* { return gLevels && i >= 0 && i < gLevelCount ? gLevels[i].name : nullptr; };
    if (!d.teleport)
        d.teleport = [](void* character, const float* position, int32_t angle, bool useAngle) {
            Door_TeleportCharacter(static_cast<CharacterInstance*>(character), position, angle, useAngle);
        };
}
