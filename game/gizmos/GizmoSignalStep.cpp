// The character frame's signal step: a character's signal view is kept while
// it is in the "Signal" action (the signal it uses, the animation length and
// the change flag live only there), filled from the character record before
// the signal update and written back after it.
#include "game/gizmos/GizmoSignalStep.h"
#include "game/characters/CharacterQueries.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/levels/Terrain.h"
#include "game/characters/ActionBlock.h"
#include "game/app/GameFlow.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/actions/Jumping.h"
#include "game/characters/CharacterJumpStarts.h"

#include <cstring>
#include <unordered_map>

namespace {

std::unordered_map<const CharacterInstance*, SignalCharacter> gViews;

CharacterInstance* Of(SignalCharacter* v) { return static_cast<CharacterInstance*>(v->owner); }

RyPadRecord* Pad(CharacterInstance* c) { return c->typeBlock.control ? c->typeBlock.control->engineRecord : nullptr; }

void Fill(SignalCharacter& v, CharacterInstance* c)
{
    const CharActionBlock& a = c->typeBlock.action;
    // An action changed elsewhere ends what the view kept of the last one.
    if (v.action != a.id || a.id != gSignalSettings.signalAction) {
        v.actionObject = nullptr;
        v.actionAnimLength = 0.0f;
        v.actionFlags = 0;
    }
    v.owner = c;
    v.playerControlled = Character_IsPlayerControlled(c) != 0;
    v.charTypeId = c->typeId;
    std::memcpy(v.centrePoint, c->centre, sizeof v.centrePoint);
    v.action = a.id;
    v.actionTime = a.timer;
    v.actionAnim = a.animation;
    v.yaw = c->yaw;
    std::memset(v.moveVelocity, 0, sizeof v.moveVelocity);
}

} // namespace

bool SignalCharacter_HasAnim(SignalCharacter* v, int32_t anim)
{
    return anim >= 0 && CharDef_HasAnim(Of(v)->record, anim) != 0;
}
bool SignalCharacter_AnimPlaying(SignalCharacter* v) { return CharAnim_GetCurrentAction(&Of(v)->animation) == v->actionAnim; }
float SignalCharacter_AnimFrame(SignalCharacter* v) { return Of(v)->animation.frame; }
float SignalCharacter_AnimKeyFrame(SignalCharacter* v, int32_t anim, int32_t key)
{
    return CharDef_GetAnimKeyFrame(Of(v)->record, anim, key);
}
float SignalCharacter_AnimTime(SignalCharacter* v, int32_t anim)
{
    return CharDef_GetAnimTime(Of(v)->typeId, anim, 0.0f, 0.0f, 0);
}
void SignalCharacter_SetAction(SignalCharacter* v, int32_t action)
{
    Character_SetAction(&Of(v)->typeBlock.action, static_cast<int16_t>(action));
}
void SignalCharacter_StartFall(SignalCharacter* v) { Character_StartFall(Of(v)); }
void SignalCharacter_ChangeType(SignalCharacter* v, int16_t toType, int16_t fromType)
{
    if (toType >= 0)
        Character_ChangeType(Of(v), toType, fromType);
}
void SignalCharacter_Rumble(SignalCharacter* v, float seconds, float strength)
{
    if (RyPadRecord* pad = Pad(Of(v))) {
        GamePad_RumbleSeconds(pad, seconds);
        GamePad_RumbleStrength(pad, strength);
    }
}
// Waiting in "NetWait" for the "Signal" action with this very signal.
bool SignalCharacter_IsUsingObject(SignalCharacter* v, int32_t action, void* object)
{
    return Character_IsUsingObject(Of(v), action) != 0 && Of(v)->typeBlock.action.object == object;
}

void SignalCharacter_Step(WorldInfo* level, CharacterInstance* c, float frameTime)
{
    if (!c || gSignalSettings.signalAction == -1)
        return;
    SignalCharacter& v = gViews[c];
    Fill(v, c);
    Character_UpdateSignal(level, &v, frameTime);
    CharActionBlock& a = c->typeBlock.action;
    if (a.id == gSignalSettings.signalAction && v.actionObject) {
        a.timer = v.actionTime;
        a.animation = static_cast<int16_t>(v.actionAnim);
        // The "Signal" action draws the character under the beam.
        SignalAction_Move(&v);
        c->velocity[0] = v.moveVelocity[0];
        c->velocity[2] = v.moveVelocity[2];
        return;
    }
    gViews.erase(c);
}

void Character_ForgetSignalView(const CharacterInstance* c) { gViews.erase(c); }
