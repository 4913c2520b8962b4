#include "game/actions/MovementServices.h"

#include "game/camera/GameCamera.h"
#include "game/characters/CharacterAlert.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSounds.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharText.h"
#include "game/gizmos/GizmoPushblock.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "game/actions/Climbing.h"
#include "game/levels/GroundProbe.h"
#include "game/actions/Hanging.h"
#include "game/actions/Jumping.h"
#include "game/levels/LevelPaths.h"
#include "game/actions/WallContact.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/kine/CollisionQueries.h"

namespace {

uint32_t SurfaceFlags(int32_t surface)
{
    return surface >= 0 && surface < kTerrainCount ? gTerrain[surface].flags : 0;
}

// The climbing keywords of the character's type.
// The guide path when it is of the push-obstacle kind.
const RySceneSpline* PushGuidePath(const CharacterInstance* c)
{
    return gPathKindPushObstacle >= 0 && c->guidePathKind == gPathKindPushObstacle ? c->guidePath : nullptr;
}

// The nearest push-obstacle path within 0.2 of the centre becomes the guide path; none clears it.
bool FindPushGuidePath(CharacterInstance* c)
{
    float distanceSq = 0.0f;
    const RySceneSpline* path = gPathKindPushObstacle >= 0
                                    ? Path_FindNearest(gCurrentWorld, c->centre, &distanceSq, nullptr,
                                                       gPathKindPushObstacle, nullptr)
                                    : nullptr;
    if (path && distanceSq >= 0.2f * 0.2f)
        path = nullptr;
    c->guidePath = path;
    c->guidePathKind = path ? gPathKindPushObstacle : -1;
    return path != nullptr;
}

template <class F>
void Fill(F& slot, F routine)
{
    if (!slot)
        slot = routine;
}

} // namespace

void Wall_ClearGuidePath(CharacterInstance* c)
{
    c->guidePath = nullptr;
    c->guidePathKind = -1;
}

// The world stands still while the game is paused.
bool Wall_WorldFrozen() { return gGameFramework && gGameFramework->frame.paused != 0; }

int32_t Wall_BuilderMode() { return gBuilderMode; }

void Wall_SetControlMode(CharacterInstance* c, uint8_t mode) { Character_SetControlMode(c, nullptr, mode, 0, 1.0f); }

bool Wall_CanWallJump(const CharacterInstance* c) { return CharText_HasFlag(c->entry, "wall_jump"); }

void Wall_TeamSide(CharacterInstance* c) { Character_GetTeamSide(c, c->centre, 0); }

float Wall_AnimTime(const CharacterInstance* c, int32_t a, int32_t mode)
{
    return CharDef_GetAnimTime(c->typeId, a, 0.0f, 0.0f, mode);
}

float Wall_AnimKeyFrame(const CharacterInstance* c, int32_t a, int32_t k)
{
    return CharDef_GetAnimKeyFrame(c->record, a, k);
}

bool Wall_AnimPlaying(CharacterInstance* c, int32_t a) { return CharAnim_GetCurrentAction(&c->animation) == a; }

void Wall_SetAnimNow(CharacterInstance* c, int32_t a) { CharAnim_SetNow(&c->animation, a); }

void MovementServices_Install()
{
    WallServices& w = gWallServices;
    Fill(w.surfaceFlags, SurfaceFlags);
    Fill(w.canHangOnSurface, Character_CanHangOnSurface);
    Fill(w.cameraShake, +[](float strength, float time, float speed) {
        GameCam_SetShake(gGameCamDefault, strength, time, speed, 0);
    });
    Fill(w.animZSpeed, +[](const CharacterInstance* c, int32_t a) { return CharDef_GetAnimZSpeed(c->record, a); });
    // Ground within the tolerance below the feet.
    Fill(w.isGrounded, +[](CharacterInstance* c, float tolerance) {
        return Character_GetGroundHeight(c, c->position, tolerance, 0xFF) != kNoGroundHeight;
    });
    Fill(w.pushblockTryStart, +[](CharacterInstance* c) {
        return gCurrentWorld && GizmoPushblock_TryPush(gCurrentWorld, c) != 0;
    });
    Fill(w.keepsFacing, +[](const CharacterInstance* c) { return CharText_HasFlag(c->entry, "wall_shuffle_face_wall"); });
    Fill(w.pushGuidePath, PushGuidePath);
    Fill(w.findPushGuidePath, FindPushGuidePath);
}
