#include "game/levels/LevelServices.h"

#include "game/characters/Players.h"
#include "game/chartypes/CharLoading.h"
#include "game/gizmos/GizmoSys.h"
#include "game/hud/WorldText.h"
#include "game/levels/GameWorld.h"
#include "game/sound/GameSfx.h"
#include "game/levels/LevelPaths.h"
#include "game/levels/LevelSets.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenequery.h"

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
    s.preScanCharLists = CharLists_PreScan;
    s.findNamedPosition = [](WorldInfo* world, const char* name, RyHSpecial* out) {
        return Level_FindNamedPosition(nullptr, world, out, name, 0) != 0;
    };
    // A named level point is a path of the level (its editor paths, then its
    // scenes' splines) or a spline of the scene given.
    s.findNamedObject = [](WorldInfo* world, RyGScene* scene, const char* name, int32_t* outPoints) -> void* {
        RySceneSpline* path = world && scene == world->levelScene ? Level_FindNamedObject(world, name)
                                                                  : RySceneFindSpline(scene, name);
        if (outPoints)
            *outPoints = path ? path->pointCount : 0;
        return path;
    };
    return s;
}();
