#include "game/cutscenes/CutsceneReflections.h"

#include "game/characters/CharacterServices.h"
#include "game/camera/GameCamera.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "game/levels/Terrain.h"
#include "game/characters/GroundProbe.h"
#include "gameapi/cutscene/SceneAnimNodes.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstring>

namespace {

constexpr uint32_t kTerrainReflects = 0x2;
// How far above the point the probe looks for the ground it stands on.
constexpr float kProbeReach = 1.0f;
constexpr uint32_t kMirrorOverride = 0;

bool ViewerPosition(float* at)
{
    return GameCam_DefaultEye(at) != 0;
}

float GroundBelow(const float* at, int32_t* surface)
{
    *surface = -1;
    if (!Collision_GetWorld())
        return kNoGroundHeight;
    Collision_SetHitFlag();
    const float height = Character_GetGroundHeight(nullptr, at, kProbeReach, gGroundProbeSettings.levelSurfaceMask);
    *surface = Collision_GetGroundSurface();
    return height;
}

} // namespace

CutsceneReflectionServices CutsceneReflectionServices_Defaults()
{
    return CutsceneReflectionServices{};
}
CutsceneReflectionServices gCutsceneReflectionServices = CutsceneReflectionServices_Defaults();

float Cutscene_ReflectingGround(const float* at)
{
    if (!at)
        return kNoGroundHeight;
    int32_t surface = -1;
    const float ground = GroundBelow(at, &surface);
    if (ground == kNoGroundHeight)
        return kNoGroundHeight;
    // Only the table's own entries: a type past it names no surface.
    if (surface < 0 || surface >= kTerrainCount || !(gTerrain[surface].flags & kTerrainReflects))
        return kNoGroundHeight;
    return ground;
}

void Cutscene_MirrorInGround(const float* matrix, float ground, float* out)
{
    std::memmove(out, matrix, 16 * sizeof(float));
    for (int row = 0; row < 3; ++row)
        out[row * 4 + 1] = -out[row * 4 + 1];
    out[13] = ground - (matrix[13] - ground);
}

void CutsceneActor_DrawReflection(CutScenePlayer* instance, int32_t node, const float* matrix)
{
    const CutsceneReflectionServices& s = gCutsceneReflectionServices;
    if (!instance || !matrix || !instance->nodeStates || node < 0 || node >= instance->nodeCount)
        return;
    if (!s.reflectionsOn || !s.reflectionsOn())
        return;
    float viewer[3];
    if (!ViewerPosition(viewer))
        return;
    const float dx = matrix[12] - viewer[0], dy = matrix[13] - viewer[1], dz = matrix[14] - viewer[2];
    if (!(dx * dx + dy * dy + dz * dz < gCutsceneShadows.reflectRangeSquared))
        return;
    const float ground = Cutscene_ReflectingGround(matrix + 12);
    if (ground == kNoGroundHeight)
        return;

    float mirrored[16];
    Cutscene_MirrorInGround(matrix, ground, mirrored);

    // A first-group object is mirrored as its pair, the world's own handle.
    const RyHSpecial* special = &instance->nodeStates[node].special;
    const WorldInfo* world = gCurrentWorld;
    const int32_t first = SpecialNames_FindInFirstGroup(RySpecialGetName(special));
    if (first >= 0 && world && world->specialHandles) {
        const int32_t pair = SpecialNames_MapPair(first);
        if (pair >= 0 && pair < SpecialNames_Count())
            special = &world->specialHandles[pair].special;
    }
    RyRndrBeginOverride(kMirrorOverride);
    RySpecialDraw(special, mirrored, nullptr);
    RyRndrEndOverride();
}
