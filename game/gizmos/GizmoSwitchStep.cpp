// The character frame's switch step: a character's switch view is kept while
// it is in the "GizSwitch" action (the switch it pulls, the pull's hit frame,
// length and approach live only there), filled from the character record
// before the switch update and written back after it.
#include "game/gizmos/GizmoSwitchStep.h"
#include "game/characters/CharacterQueries.h"

#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharText.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoUse.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/app/GameFlow.h"
#include "game/hud/Hints.h"

#include <cstring>
#include <unordered_map>

namespace {

// Set in definitionFlags for a character whose text carries "evil". In the switch tests a pull
// marked 0x4 raises output 2, while one marked 0 raises output 1.
constexpr uint32_t kEvil = 0x4;
// The game keeps no hint of its own for switches.
constexpr int32_t kSwitchHintId = -1;

// Views keyed by character record. An entry outlives a step only while its character is in the
// switch action with a switch in hand; otherwise the step erases it, and a release does too.
std::unordered_map<const CharacterInstance*, SwitchUser> gViews;

// May return null: the SwitchUser_ functions that call this then answer false, zero or null, or do
// nothing.
CharacterInstance* Of(SwitchUser* v) { return static_cast<CharacterInstance*>(v->character); }

// Refreshes the view from the record but leaves pull state alone while both agree on the switch
// action. If the view still holds that action and the record now says -1, the pull state is
// cleared.
void Fill(SwitchUser& v, CharacterInstance* c, bool usePressed)
{
    const CharActionBlock& a = c->typeBlock.action;
    // An action changed elsewhere ends what the view kept of the last pull.
    if (v.actionId != a.id || a.id != gSwitchUser.switchAction) {
        v.actionObject = nullptr;
        v.pullComplete = false;
        v.approachBlend = v.hitFrame = v.actionLength = 0.0f;
        // Read from the record only on a reset; during a pull the view's own timer runs on and the
        // step writes it back.
        v.actionTimer = a.timer;
    }
    v.character = c;
    v.actionId = a.id;
    v.actionAnim = a.animation;
    v.definitionFlags = CharText_HasFlag(c->entry, "evil") ? kEvil : 0u;
    v.stateWord = c->entry ? c->entry->kindFlags : 0u;
    // Both low bits must be set: 0x1 alone is not active, 0x3 is.
    v.active = (c->stateFlags & 0x3u) == 0x3u;
    v.playerControlled = Character_IsPlayerControlled(c) != 0;
    v.controlMode = c->controlMode;
    v.lockMovement = c->facingLock != 0;
    v.facing = c->facingYaw;
    std::memcpy(v.position, c->position, sizeof v.position);
    v.collisionRadius = c->scaledRadius;
    // Steering is worked out afresh each step, so the last step's pull must not carry over into
    // the velocity.
    std::memset(v.steer, 0, sizeof v.steer);
    v.usePressed = usePressed;
    v.netWaitOnSwitch = Character_IsUsingObject(c, gSwitchUser.switchAction) != 0;
}

} // namespace

bool SwitchUser_ActionAllowsUse(SwitchUser* v) { return Of(v) && Character_ActionAllowsUse(Of(v)) != 0; }

bool SwitchUser_NotUsingGizmo(SwitchUser* v) { return Of(v) && Character_NotUsingGizmo(Of(v)) != 0; }

void SwitchUser_CheckUseReach(SwitchUser* v, GizSwitch* sw)
{
    if (Of(v))
        Character_CheckUseReach(Of(v), GLOW_SWITCH, Gizmo_Handle(sw), 0, -1);
}

GizSwitch* SwitchUser_RecordedSwitch(SwitchUser* v)
{
    UseLinkRecord* r = Of(v) ? Character_UseLink(Of(v)) : nullptr;
    // The use link is shared by other kinds of gizmo, so the kind is checked before the object is
    // taken for a switch.
    if (!r || !r->requestedObject || UseInfo_Kind(r->requestedInfo) != GLOW_SWITCH)
        return nullptr;
    auto* sw = dynamic_cast<GizSwitch*>(Gizmo_AsBase(static_cast<GizmoHead*>(r->requestedObject)));
    // A switch no longer free is dropped from the record.
    if (!sw || !sw->IsOn() || (sw->switchFlags & kSwitchHeld) || sw->state == kSwitchDownForGood) {
        r->requestedObject = nullptr;
        r->requestedInfo = 0;
        return nullptr;
    }
    return sw;
}

void SwitchUser_ClearNetWait(SwitchUser* v)
{
    // Changes the record, not the view, so the next Fill sees the two differ and drops the kept
    // pull.
    if (Of(v))
        Character_SetAction(&Of(v)->typeBlock.action, -1);
}

bool SwitchUser_HasAnim(SwitchUser* v, int32_t anim)
{
    return Of(v) && anim >= 0 && CharDef_HasAnim(Of(v)->record, anim) != 0;
}

float SwitchUser_AnimFrame(SwitchUser* v) { return Of(v) ? Of(v)->animation.frame : 0.0f; }

float SwitchUser_AnimKeyFrame(SwitchUser* v, int32_t anim)
{
    return Of(v) ? CharDef_GetAnimKeyFrame(Of(v)->record, anim, 0) : 0.0f;
}

float SwitchUser_AnimTime(SwitchUser* v, int32_t anim)
{
    return Of(v) ? CharDef_GetAnimTime(Of(v)->typeId, anim, 0.0f, 0.0f, 0) : 0.0f;
}

void SwitchUser_MarkHintSeen(SwitchUser*) { Hint_MarkSeen(kSwitchHintId); }

void GizSwitch_CharacterStep(WorldInfo* level, CharacterInstance* c, bool usePressed, float frameTime)
{
    if (!c)
        return;
    SwitchUser& v = gViews[c];
    Fill(v, c, usePressed);
    const int32_t before = v.actionId;
    Character_UpdateSwitchUse(level, &v, frameTime);
    CharActionBlock& a = c->typeBlock.action;
    // Comes before the animation and timer are written below, so the view's values are the ones
    // that stand.
    if (v.actionId != before)
        Character_SetAction(&a, static_cast<int16_t>(v.actionId));
    if (v.actionId == gSwitchUser.switchAction && v.actionObject) {
        a.animation = static_cast<int16_t>(v.actionAnim);
        a.timer = v.actionTimer;
        c->facingYaw = v.facing;
        // The pull walks the character onto the switch's use point.
        GizSwitch_MoveToUsePoint(&v);
        if (!v.lockMovement) {
            // Only x and z are steered; the vertical velocity keeps its value.
            c->velocity[0] = v.steer[0];
            c->velocity[2] = v.steer[2];
        }
        return;
    }
    // No pull is under way, so the view goes. The reference v is dead after this.
    gViews.erase(c);
}

void GizSwitch_ReleaseCharacter(CharacterInstance* c)
{
    auto it = gViews.find(c);
    if (!c || it == gViews.end())
        return;
    // The record's action may have changed since the last step, so the view is brought up to date
    // before the release reads it.
    it->second.actionId = c->typeBlock.action.id;
    Character_ReleaseSwitch(&it->second);
    gViews.erase(it);
}
