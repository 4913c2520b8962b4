
/*
 * Answers the wall and push routines' questions about a character, mostly by handing each one on
 * to the animation, terrain, camera or pushblock code. The push guide path is written here
 * directly, as a path and its kind on the character: the search sets the pair, the getter reads it
 * back and the clear drops it.
 */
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
#include "game/characters/Climbing.h"
#include "game/characters/GroundProbe.h"
#include "game/actions/Hanging.h"
#include "game/actions/Jumping.h"
#include "game/levels/LevelPaths.h"
#include "game/actions/WallContact.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/kine/CollisionQueries.h"

uint32_t Wall_SurfaceFlags(int32_t surface)
{
    // Surface -1, kTerrainCount or anything else outside the table answers 0, so a caller may pass
    // a surface number unchecked.
    return surface >= 0 && surface < kTerrainCount ? gTerrain[surface].flags : 0;
}

const RySceneSpline* Wall_PushGuidePath(const CharacterInstance* c)
{
    // A cleared character has kind -1, so without the test for a non-negative kind a
    // gPathKindPushObstacle of -1 would match it.
    return gPathKindPushObstacle >= 0 && c->guidePathKind == gPathKindPushObstacle ? c->guidePath : nullptr;
}

bool Wall_FindPushGuidePath(CharacterInstance* c)
{
    float distanceSq = 0.0f;
    const RySceneSpline* path = gPathKindPushObstacle >= 0
                                    ? Path_FindNearest(gCurrentWorld, c->centre, &distanceSq, nullptr,
                                                       gPathKindPushObstacle, nullptr)
                                    : nullptr;
    // The distance is squared, so the limit is 0.04: a gap of 0.1 gives 0.01 and keeps the path,
    // 0.3 gives 0.09 and drops it.
    if (path && distanceSq >= 0.2f * 0.2f)
        path = nullptr;
    // Both fields are written on failure too, so a failed search also drops an earlier guide.
    c->guidePath = path;
    c->guidePathKind = path ? gPathKindPushObstacle : -1;
    return path != nullptr;
}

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

bool Wall_KeepsFacing(const CharacterInstance* c) { return CharText_HasFlag(c->entry, "wall_shuffle_face_wall"); }

float Wall_AnimZSpeed(const CharacterInstance* c, int32_t a) { return CharDef_GetAnimZSpeed(c->record, a); }

bool Wall_IsGrounded(CharacterInstance* c, float tolerance)
{
    return Character_GetGroundHeight(c, c->position, tolerance, 0xFF) != kNoGroundHeight;
}

// With no current world the push is refused before the gizmo code is asked.
bool Wall_PushblockTryStart(CharacterInstance* c) { return gCurrentWorld && GizmoPushblock_TryPush(gCurrentWorld, c) != 0; }

void Wall_CameraShake(float strength, float time, float speed)
{
    GameCam_SetShake(gGameCamDefault, strength, time, speed, 0);
}
