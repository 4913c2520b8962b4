/*
 * Keeps one persistent record per player slot and carries state both ways between the character
 * and the light beam code. Each step copies the character into its record, lists the record in
 * gLightBeamCharacters, runs Character_LightBeamUpdate on it, then writes the resulting action,
 * animation and yaw back to the character. The movement handler and the hit callback work on the
 * same records, so a record's slot index must always match the index in PlayerSlots. Mirror
 * pointers in a record can outlive their level, which is why they are checked against the level's
 * gizmos before the update uses them.
 */
#include "game/gizmos/LightBeamCharacter.h"
#include "game/actions/ActionAsks.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterContacts.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/gizmos/GizmoUse.h"
#include "game/items/ItemSlots.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"

#include <cstring>

namespace {
// The slots' records; the beams hold pointers to them.
LightBeamCharacter gRecords[kLightCharacters];

constexpr uint32_t kDropButton = 0x20, kClimbUpButton = 0x40;
constexpr uint64_t kLightAbility = 0x8000;
constexpr float kCameraBlend = 0.75f;

// Gives -1 for null and for a character in no player slot. The test on c matters because null
// would otherwise match the first empty slot.
int32_t SlotOf(const CharacterInstance* c)
{
    for (int32_t i = 0; c && i < kLightCharacters && i < kMaxPlayers; ++i)
        if (PlayerSlots[i] == c)
            return i;
    return -1;
}

// A negative id stands for an animation whose name has not been found, so it is answered here
// without asking the character.
bool HasAnim(const CharacterInstance* c, int32_t anim)
{
    return anim >= 0 && ActionAsk_HasAnim(c, anim) != 0;
}

void LookUpAnims()
{
    LightBeamIds& ids = gLightBeamIds;
    // An id already found is kept, and one still negative is looked up again on the next step.
    auto find = [](int32_t& id, const char* name) {
        if (id < 0)
            id = CharAnim_FindActionByName(name);
    };
    find(ids.animPose, "lightbeam");
    find(ids.animTurnLeft, "lightbeam_left");
    find(ids.animTurnRight, "lightbeam_right");
}

void BlendCamera() { GameCam_StartBlend(gGameCamDefault, kCameraBlend, 0.0f, 1); }

// A mirror the record names that is no longer among the level's lights (the
// level it stood in has gone) is forgotten without being touched.
bool ForgetGoneMirror(WorldInfo* level, LightBeamCharacter& r)
{
    // The action's object takes precedence over the held mirror, and only that one is searched
    // for, though both pointers are cleared when it is missing.
    GizmoLightBeam* held = r.actionObject ? r.actionObject : r.heldMirror;
    if (!held)
        return false;
    // With no level or no registered light beam type the list is empty, so a named mirror counts
    // as gone.
    GizmoSys* sys = level && GizmoLightBeam_TypeId >= 0 ? GizmoWorld_GizmoSys(level) : nullptr;
    GizmoManager* lights = sys ? GizmoSys_GetManager(sys, GizmoLightBeam_TypeId) : nullptr;
    // Only addresses are compared, because held may point at a gizmo that has been destroyed.
    for (GizmoBase* g = lights ? lights->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (g == held)
            return false;
    r.actionObject = r.heldMirror = nullptr;
    r.holdsMirror = r.inLightBeam = false;
    return true;
}

// The record's view of the character this frame.
void Fill(CharacterInstance* c, LightBeamCharacter& r, bool request)
{
    const CharActionBlock& a = c->typeBlock.action;
    const GamePadState* pad = c->typeBlock.control;
    std::memcpy(r.position, c->position, sizeof r.position);
    std::memcpy(r.centrePoint, c->centre, sizeof r.centrePoint);
    const float centreHeight = c->centre[1] - c->position[1];
    // A centre at 1.2 over a position at 0.4 gives 0.8; a centre level with or below the position
    // falls back to 0.5.
    r.centreHeight = centreHeight > 0.0f ? centreHeight : 0.5f;
    r.bodyRadius = c->scaledRadius > 0.0f ? c->scaledRadius : 0.3f;
    r.lockFacing = c->facingLock != 0;
    r.hasAction = a.id != -1;
    r.inBarrel = FixedAction_Is(a.id, gContactActions.inBarrel);
    r.yaw = c->yaw;
    r.player = Character_IsPlayerControlled(c) != 0;
    r.hasPoseAnim = HasAnim(c, gLightBeamIds.animPose);
    r.inputRequest = request;
    r.actionAllowsUse = Character_ActionAllowsUse(c) != 0;
    r.notUsingGizmo = Character_NotUsingGizmo(c) != 0;
    // Taking a mirror needs the light ability; holding one, the ability of what is in hand.
    r.lightAbility = ((r.inLightBeam ? Character_GetAltAbilityMask(c) : Character_GetAbilityMask(c)) & kLightAbility) != 0;
    // The button that takes the mirror also puts it down: both go by this frame's press.
    r.dropPressed = pad && (pad->requested & kDropButton);
    r.dropHeld = pad && (pad->requested & (kDropButton | kClimbUpButton));
    r.cutscene = gCutscenePlaying != 0;
    r.stickInput = pad && pad->stickMagnitude > 0.0f;
    r.controlYaw = c->controlYaw;
    r.useCandidate = nullptr; // this frame's search names it again
}
} // namespace

// Empty slots are cleared first, whichever character is passed, so this part runs even when c is
// null or holds no slot.
void LightBeamCharacter_Step(WorldInfo* level, CharacterInstance* c, bool request)
{
    // A slot left empty drops out of the beams' list.
    for (int32_t i = 0; i < kLightCharacters && i < kMaxPlayers; ++i)
        if (!PlayerSlots[i] && gLightBeamCharacters[i] == &gRecords[i]) {
            // Dead mirror pointers go before the stop call, so that it is never handed a record
            // naming a vanished gizmo.
            ForgetGoneMirror(level, gRecords[i]);
            Character_StopLightBeamAction(&gRecords[i]);
            gLightBeamCharacters[i] = nullptr;
        }
    const int32_t slot = SlotOf(c);
    if (slot < 0)
        return;
    LookUpAnims();
    LightBeamCharacter& r = gRecords[slot];
    CharActionBlock& a = c->typeBlock.action;
    const int32_t action = gLightBeamIds.actionLightBeam;
    // The check stands first in the condition so that it runs whatever action the character is in.
    if (ForgetGoneMirror(level, r) && a.id == action) {
        Character_SetAction(&a, -1);
        BlendCamera();
    }
    // Something else took the character out of the action: the mirror is let go.
    if (r.inLightBeam && a.id != action)
        Character_StopLightBeamAction(&r);
    Fill(c, r, request);
    gLightBeamCharacters[slot] = &r;
    // Read before the update, which can change inLightBeam; comparing the two tells taking,
    // keeping and letting go apart.
    const bool wasHolding = r.inLightBeam;
    Character_LightBeamUpdate(level, &r, Game_FrameTime);
    // Fill cleared the candidate, so one present here was named by this frame's update without the
    // mirror being taken.
    if (!wasHolding && r.useCandidate && !r.inLightBeam)
        Character_CheckUseReach(c, GLOW_LIGHTBEAM_FOCUS, static_cast<GizmoBase*>(r.useCandidate), 0, -1);
    if (r.inLightBeam) {
        if (!wasHolding) {
            Character_SetAction(&a, static_cast<int16_t>(action));
            BlendCamera();
        }
        // Copied on each frame the mirror is held, and on the taking frame only after the action
        // has been set.
        a.animation = static_cast<int16_t>(r.actionAnim);
        a.timer = r.actionTimer;
        std::memcpy(a.point, r.actionPoint, sizeof a.point);
        if (!r.lockFacing)
            c->yaw = r.yaw;
    } else if (wasHolding) {
        // An action that has already replaced this one is left running.
        if (a.id == action)
            Character_SetAction(&a, -1);
        BlendCamera();
    }
}

// Returns 0 when the character has no slot, holds no mirror or has its facing locked, and
// kActionHandled once it has set the velocity.
uint32_t LightBeamAction_MoveCharacter(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    const int32_t slot = SlotOf(c);
    LightBeamCharacter* r = slot >= 0 ? &gRecords[slot] : nullptr;
    if (!r || !r->inLightBeam)
        return 0;
    // The position is copied again because the character may have moved since the record was
    // filled.
    std::memcpy(r->position, c->position, sizeof r->position);
    r->lockFacing = c->facingLock != 0;
    Character_LightBeamMove(r);
    if (r->lockFacing)
        return 0;
    // Only x and z are set, so the vertical velocity stays as it was.
    c->desiredVelocity[0] = r->moveVelocity[0];
    c->desiredVelocity[2] = r->moveVelocity[2];
    return kActionHandled;
}

void LightBeam_HitCharacter(LightBeamCharacter* r, uint32_t damageKind)
{
    // The record's address identifies the slot: the second record hits the character in
    // PlayerSlots[1]. Null, a record from elsewhere or an emptied slot hits nobody.
    for (int32_t slot = 0; r && slot < kLightCharacters && slot < kMaxPlayers; ++slot)
        if (r == &gRecords[slot] && PlayerSlots[slot])
            Character_TakeHit(nullptr, PlayerSlots[slot], 1, damageKind, 0);
}
