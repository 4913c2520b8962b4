#include "game/levels/LevelServices.h"

#include "game/chartypes/CharLoading.h"
#include "game/levels/GameWorld.h"
#include "game/support/LevelPaths.h"
#include "game/support/LevelSets.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenequery.h"

LevelServices gLevelServices = [] {
    LevelServices s{};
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
