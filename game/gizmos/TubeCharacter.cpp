/*
 * Connects characters to the tube code through a TubeRider, a snapshot of the character that the
 * tube routines read and change. The per-frame step copies back the action and the tube, while the
 * movement handler copies back the velocities. The remaining functions are queries that leave the
 * character unchanged.
 */
#include "game/gizmos/TubeCharacter.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoTube.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/sound/GameSfx.h"

#include <cmath>
#include <cstring>

namespace {

void Copy3(float* out, const float* v) { std::memcpy(out, v, 3 * sizeof(float)); }

// Null when the action's gizmo is of another kind, so a rider never carries a gizmo that is not a
// tube.
GizmoTube* TubeOf(const CharacterInstance* c) { return dynamic_cast<GizmoTube*>(Gizmo_AsBase(c->actionGizmo)); }

void Fill(TubeRider& r, CharacterInstance* c)
{
    const CharActionBlock& a = c->typeBlock.action;
    r.character = c;
    r.listIndex = c->index;
    r.charFlags = c->stateFlags;
    r.playerControlled = Character_IsPlayerControlled(c) != 0;
    r.onGround = c->onGround != 0;
    Copy3(r.position, c->position);
    Copy3(r.centre, c->centre);
    r.bboxMinY = c->boxMin[1];
    r.bboxMaxY = c->boxMax[1];
    r.bodyRadius = c->scaledRadius;
    r.action = a.id;
    r.actionObject = TubeOf(c);
    r.actionRowFlags = ActionType_Get(a.id)->flags;
    Copy3(r.velocity, c->velocity);
    Copy3(r.moveVelocity, c->desiredVelocity);
}

} // namespace

void TubeCharacter_Step(WorldInfo* level, CharacterInstance* c)
{
    if (!c || gGizmoTube.tubeAction == -1)
        return;
    TubeRider r;
    Fill(r, c);
    // Null also when the action uses another gizmo. If the update leaves it null, nothing is
    // written back and that gizmo's handle stays.
    GizmoTube* const was = r.actionObject;
    GizmoTube_UpdateCharacter(&r, level);
    CharActionBlock& a = c->typeBlock.action;
    // The release from other gizmos may have changed the action; the rider's answer stands.
    if (a.id != r.action)
        Character_SetAction(&a, static_cast<int16_t>(r.action));
    // Another gizmo the action uses is kept.
    if (r.actionObject != was)
        c->actionGizmo = Gizmo_Handle(r.actionObject);
}

uint32_t TubeAction_MoveCharacter(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (!c)
        return 0;
    TubeRider r;
    Fill(r, c);
    GizmoTube_TubeActionUpdate(&r);
    // Both velocities go back on all three axes, matching the kActionAllAxes answer. Changes to
    // the rider's action or tube are not applied here.
    Copy3(c->velocity, r.velocity);
    Copy3(c->desiredVelocity, r.moveVelocity);
    return kActionHandled | kActionAllAxes;
}

bool TubeCharacter_InTube(const CharacterInstance* c)
{
    if (!c)
        return false;
    // Only the action and the tube are filled in; if Character_IsInTube comes to need more of the
    // rider, it must be set here too.
    TubeRider r;
    r.action = c->typeBlock.action.id;
    r.actionObject = TubeOf(c);
    return Character_IsInTube(&r);
}

bool TubeCharacter_AboveHoveringTop(const CharacterInstance* c)
{
    // The -1 test matters: a character without an action also has id -1 and would otherwise match
    // an unset tube action.
    if (!c || gGizmoTube.tubeAction == -1 || c->typeBlock.action.id != gGizmoTube.tubeAction)
        return false;
    const GizmoTube* t = TubeOf(c);
    return t && !(t->tubeFlags & kTubeOverrideOnly) && (t->tubeFlags & kTubeHovering) && c->position[1] > t->topY;
}

bool TubeCharacter_Motion(const CharacterInstance* c, float* direction, float* speed, int32_t* directed)
{
    // The first test also covers a null character, which TubeOf would dereference. On false the
    // outputs are left untouched.
    const GizmoTube* t = TubeCharacter_InTube(c) ? TubeOf(c) : nullptr;
    if (!t)
        return false;
    const bool lying = (t->tubeFlags & kTubeHorizontal) != 0;
    // 65536 units make a full turn: a lying tube at 16384 gives a quarter turn and direction (1,
    // 0, 0), while an upright one gives (0, 1, 0) whatever its angle.
    const float a = static_cast<float>(t->angleY) * (6.2831853f / 65536.0f);
    direction[0] = lying ? std::sin(a) : 0.0f;
    direction[1] = lying ? 0.0f : 1.0f;
    direction[2] = lying ? std::cos(a) : 0.0f;
    *speed = t->speed;
    *directed = lying ? 1 : 0;
    return true;
}
