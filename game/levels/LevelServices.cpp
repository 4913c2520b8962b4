#include "game/levels/LevelServices.h"

#include "game/characters/Players.h"
#include "game/gizmos/GizmoSys.h"
#include "game/hud/WorldText.h"
#include "game/levels/GameWorld.h"
#include "game/sound/GameSfx.h"

LevelServices gLevelServices = [] {
    LevelServices s{};
    // A gizmo of any type by name in the world's gizmo system.
    s.findGizmo = [](WorldInfo* world, const char* name) -> void* {
        return world ? GizmoSys_FindGizmo(world->gizmoSys, -1, name) : nullptr;
    };
    s.gizmoPosition = [](void* gizmo, float out[3]) {
        const float* at = Gizmo_GetPositionPtr(static_cast<GizmoHandle>(gizmo));
        if (!at)
            return false;
        out[0] = at[0];
        out[1] = at[1];
        out[2] = at[2];
        return true;
    };
    s.playersCentre = [](float out[3]) { return Players_GetCentre(out, nullptr) != 0; };
    s.showCounter = [](const float position[3], int32_t collected, int32_t total, const uint8_t colour[3],
                       float scale) {
        WorldText_AddCounter(position, collected, total, colour[0], colour[1], colour[2], scale);
    };
    s.playGameSfx = [](int32_t id, float) { GameSfx_Play(id, nullptr, 0); };
    return s;
}();
