/*
 * Runs a character's use of hat machines on a temporary record instead of on the character itself.
 * Each frame's step fills the record from the character, lets the machine logic change it, and
 * copies the outcome back; release takes the same path. The movement handler also fills a record
 * but copies back only the horizontal velocity. Nothing in the record outlives the call, so state
 * that must last sits in the character's action block, its gizmo handle and the use links.
 */
#include "game/gizmos/HatMachineCharacter.h"
#include "game/actions/ActionAsks.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharTypeSteps.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoHatMachine.h"
#include "game/gizmos/GizmoUse.h"
#include "game/items/ItemSlots.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/characters/SocialActions.h"

#include <cstring>

namespace {

CharacterInstance* Of(HatMachineCharacter* h) { return h ? static_cast<CharacterInstance*>(h->character) : nullptr; }
void Copy3(float* out, const float* v) { std::memcpy(out, v, 3 * sizeof(float)); }

// The pointer must have been stored as a GizmoBase, because the static cast cannot check it. The
// dynamic cast then gives null for any other kind of gizmo.
GizmoHatMachine* MachineOf(void* object)
{
    return object ? dynamic_cast<GizmoHatMachine*>(static_cast<GizmoBase*>(object)) : nullptr;
}

// The machine the use links hold for the character: this frame's offer, else the accepted one.
GizmoHatMachine* RecordedMachine(CharacterInstance* c)
{
    UseLinkRecord* r = Character_UseLink(c);
    if (!r)
        return nullptr;
    // A requested machine wins over the accepted one. A request of this kind without an object
    // falls through to the accepted link.
    if (UseInfo_Kind(r->requestedInfo) == GLOW_HATMACHINE && r->requestedObject)
        return MachineOf(r->requestedObject);
    return UseInfo_Kind(r->currentInfo) == GLOW_HATMACHINE ? MachineOf(r->currentObject) : nullptr;
}

bool HasAnim(const CharacterInstance* c, int32_t anim)
{
    return anim >= 0 && ActionAsk_HasAnim(c, anim) != 0;
}

// An id that is already known is kept; one still negative is looked up again at the next step.
void LookUpAnims()
{
    HatMachineIds& ids = gHatMachineIds;
    auto find = [](int32_t& id, const char* name) {
        if (id < 0)
            id = CharAnim_FindActionByName(name);
    };
    find(ids.animIn, "hatmachine_in");
    find(ids.animOut, "hatmachine_out");
    find(ids.animFail, "hatmachine_fail");
    find(ids.animShrug, "shrug");
}

// Reads the animation ids as they stand, so the step looks them up before calling this.
void Fill(CharacterInstance* c, HatMachineCharacter& h)
{
    const HatMachineIds& ids = gHatMachineIds;
    const CharActionBlock& a = c->typeBlock.action;
    h.character = c;
    h.hasInAnim = HasAnim(c, ids.animIn);
    h.hasOutAnim = HasAnim(c, ids.animOut);
    h.hasFailAnim = HasAnim(c, ids.animFail);
    h.hasShrugAnim = HasAnim(c, ids.animShrug);
    h.onGround = c->onGround != 0;
    // The light-up action counts as allowing use even where the general check refuses it.
    h.actionAllowsUse = Character_ActionAllowsUse(c) != 0 || FixedAction_Is(a.id, gFixedActions.lightUp);
    h.useFree = Character_NotUsingGizmo(c) != 0;
    // A type without a hat record wears no hats.
    h.hatSupport = c->typeBlock.hat != nullptr;
    h.hat = c->typeBlock.hat ? c->typeBlock.hat->style : kHatNone;
    h.carriesItem = Character_GetHeldItem(c) != nullptr;
    h.lockFacing = c->facingLock != 0;
    h.animRunning = HasAnim(c, a.animation);
    Copy3(h.centre, c->centre);
    Copy3(h.position, c->position);
    h.hangDistance = c->scaledRadius;
    h.yaw = h.yawCopy = c->yaw;
    h.action = a.id;
    h.actionAnim = a.animation;
    h.actionTime = a.remaining;
    h.actionTimer2 = a.value;
    // The gizmo handle is read as a machine only during the hat machine action; in any other
    // action the record has no machine and inMachine is false.
    h.actionObject = a.id == ids.actionHatMachine ? MachineOf(Gizmo_AsBase(c->actionGizmo)) : nullptr;
    h.useCandidate = RecordedMachine(c);
    h.inMachine = h.actionObject != nullptr;
    Copy3(h.moveVelocity, c->desiredVelocity);
}

// Copies the outcome back in a fixed order: items, shrug, action, machine, hat, then yaw.
void Take(CharacterInstance* c, const HatMachineCharacter& h)
{
    const HatMachineIds& ids = gHatMachineIds;
    CharActionBlock& a = c->typeBlock.action;
    if (h.putAwayItems)
        Character_PutAwayItems(c, 1, 0, 1);
    // A shrug that begins now goes through its own start call and skips the rest, so hat, yaw and
    // gizmo handle stay as they were. A shrug already running takes the normal path below.
    if (h.action == ids.actionShrug && a.id != ids.actionShrug) {
        Character_StartShrug(c, ids.animShrug, 0, nullptr);
        return;
    }
    // Read before the action changes, since afterwards a.id no longer tells whether the character
    // was in a machine.
    const bool wasInside = a.id == ids.actionHatMachine;
    if (a.id != h.action)
        Character_SetAction(&a, static_cast<int16_t>(h.action));
    if (h.action == ids.actionHatMachine) {
        // Written after the action is set, so these values land on the new action and are not
        // replaced by its start.
        a.animation = static_cast<int16_t>(h.actionAnim);
        a.remaining = h.actionTime;
        a.value = h.actionTimer2;
        c->actionGizmo = Gizmo_Handle(h.actionObject);
    } else if (wasInside) {
        c->actionGizmo = nullptr; // the machine is left
    }
    if (c->typeBlock.hat && h.hat != c->typeBlock.hat->style)
        c->typeBlock.hat->style = static_cast<uint16_t>(h.hat);
    if (!h.lockFacing)
        c->yaw = h.yaw;
}

} // namespace

void HatMachineCharacter_Step(WorldInfo* level, CharacterInstance* c, bool request)
{
    if (!c || gHatMachineIds.actionHatMachine < 0)
        return;
    LookUpAnims();
    HatMachineCharacter h;
    Fill(c, h);
    Character_UpdateHatMachine(level, &h, request, Game_FrameTime);
    Take(c, h);
}

// Returns 0 when the action does not handle the movement, leaving the velocity alone. Otherwise
// only x and z are taken over, and the vertical part stays.
uint32_t HatMachineAction_MoveCharacter(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (!c)
        return 0;
    HatMachineCharacter h;
    Fill(c, h);
    // Fill does not set this timer, so it has to be added before the move.
    h.actionAnimTimer = c->typeBlock.action.timer;
    if (!HatMachineAction_Move(&h))
        return 0;
    c->desiredVelocity[0] = h.moveVelocity[0];
    c->desiredVelocity[2] = h.moveVelocity[2];
    return kActionHandled;
}

void HatMachineCharacter_Release(CharacterInstance* c)
{
    // Does nothing outside the hat machine action, so it can be called for a character that has
    // already left.
    if (!c || c->typeBlock.action.id != gHatMachineIds.actionHatMachine)
        return;
    HatMachineCharacter h;
    Fill(c, h);
    Character_ReleaseHatMachine(&h);
    Take(c, h);
}

float HatMachineCharacter_AnimLength(HatMachineCharacter* ch, int32_t anim)
{
    return anim >= 0 ? ActionAsk_AnimLength(Of(ch), anim) : 0.0f;
}

// The machine found is offered through the use links; the links give it back as the candidate.
void HatMachineCharacter_Offer(HatMachineCharacter* ch, GizmoHatMachine* machine)
{
    if (Of(ch))
        Character_CheckUseReach(Of(ch), GLOW_HATMACHINE, static_cast<GizmoBase*>(machine), 0, -1);
    // The candidate is set at once for the rest of this frame; the next Fill reads it from the use
    // links again.
    ch->useCandidate = machine;
}
