#include "game/spells/MagicCharacter.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoMagic.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "game/gizmos/GizmoUse.h"
#include "game/actions/MagicFacing.h"
#include "game/spells/SpellCharacterLink.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "gameapi/kine/CollisionQueries.h"

#include <cmath>
#include <cstring>
#include <unordered_map>

namespace {

// The chosen object of a per-object target has no place in the character
// record; it is kept here, by character, while the character has a target.
std::unordered_map<const CharacterInstance*, int32_t> gTargetObjects;
// A throw's victim and flying part, by thrower, while "MagicThrow" runs.
struct ThrowState {
    CharacterInstance* victim = nullptr;
    void* projectile = nullptr;
};
std::unordered_map<const CharacterInstance*, ThrowState> gThrows;
// The player slots' characters as the throw's victim search reads them, and
// the victim of the throw being stepped (records of this frame only).
MagicCaster gSlotCasters[kMaxPlayers];
MagicCaster gVictim;

CharacterInstance* CharacterOf(const MagicCaster* m) { return m ? m->character : nullptr; }

CharacterInstance* Of(MagicCaster* m) { return m ? m->character : nullptr; }


} // namespace

void MagicCharacter_ForgetTargetObject(const CharacterInstance* c) { gTargetObjects.erase(c); }

bool MagicCaster_CastRay(const float* from, const float* to, intptr_t* hitObject)
{
    float along[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    if (!Collision_CastRay(from, along, 0.0f, 1.0f, 0, 0, 0xFFFF))
        return false;
    if (hitObject)
        *hitObject = Collision_GetLastHitObject();
    return true;
}

int32_t MagicCaster_FindAnim(MagicCaster* m, const char* name)
{
    CharacterInstance* c = Of(m);
    const int32_t id = CharAnim_FindActionByName(name);
    if (!c || id < 0)
        return -1;
    return ActionAsk_HasAnim(c, id) ? id : -1;
}

// A refused cast plays its animation at once, when the character has it.
void MagicCaster_PlayAnimOnce(MagicCaster* m, const char* name)
{
    const int32_t anim = MagicCaster_FindAnim(m, name);
    if (anim >= 0)
        ActionAsk_PlayAnim(m->character, anim);
}

MagicCaster* MagicCaster_OfPlayerSlot(int32_t slot)
{
    CharacterInstance* c = slot >= 0 && slot < kMaxPlayers ? PlayerSlots[slot] : nullptr;
    if (!c)
        return nullptr;
    MagicCaster_Read(c, &gSlotCasters[slot]);
    return &gSlotCasters[slot];
}

void MagicCaster_Read(CharacterInstance* c, MagicCaster* out)
{
    if (!c || !out)
        return;
    MagicCaster& m = *out;
    m = MagicCaster{};
    m.character = c;
    std::memcpy(m.position, c->position, sizeof m.position);
    std::memcpy(m.centre, c->centre, sizeof m.centre);
    m.yaw = c->yaw;
    m.facing = c->facingYaw;
    m.player = (c->stateFlags & kCharPlayerControlled) != 0;
    m.playerIndex = c->playerIndex;
    const CharActionBlock& a = c->typeBlock.action;
    m.actionId = a.id;
    m.actionAnim = a.animation;
    m.actionTime = a.remaining;
    m.actionFlags = a.flags;
    m.magicTarget = c->magicTarget;
    auto it = gTargetObjects.find(c);
    m.magicTargetObject = it != gTargetObjects.end() ? it->second : -1;
    m.magicBlock = c->magicBlock;
    m.visible = c->visible != 0;
    m.active = (c->stateFlags & kCharActive) != 0;
    if (const GamePadState* pad = c->typeBlock.control) {
        m.padPressed = pad->requested;
        m.padHeld = pad->words[1];
        m.stickAmount = pad->stickMagnitude;
        if (const EnginePadSticks* s = pad->enginePad) {
            // The stick's bytes centre on 128; up is forward.
            const float x = (static_cast<float>(s->stickX) - 128.0f) / 127.0f;
            const float y = (128.0f - static_cast<float>(s->stickY)) / 127.0f;
            m.stickForward = std::fmax(-1.0f, std::fmin(1.0f, y));
            m.stickAmount = std::fmax(m.stickAmount, std::sqrt(x * x + y * y));
        }
    }
}

void MagicCaster_Write(const MagicCaster& m, CharacterInstance* c)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    if (a.id != m.actionId) {
        Character_SetAction(&a, static_cast<int16_t>(m.actionId));
        a.animation = static_cast<int16_t>(m.actionAnim);
    }
    a.remaining = m.actionTime;
    a.flags = m.actionFlags;
    if (!c->facingLock)
        c->facingYaw = m.facing;
    c->magicTarget = m.magicTarget;
    if (m.magicTarget && m.magicTargetObject >= 0)
        gTargetObjects[c] = m.magicTargetObject;
    else
        gTargetObjects.erase(c);
    if (gMagicCast.throwAction >= 0 && m.actionId == gMagicCast.throwAction)
        gThrows[c] = ThrowState{CharacterOf(m.victim), m.projectile};
    else
        gThrows.erase(c);
}

namespace {
bool UsingAnotherGizmo(CharacterInstance* c)
{
    const UseLinkRecord* r = Character_UseLink(c);
    if (!r || !r->requestedObject)
        return false;
    const int32_t kind = UseInfo_Kind(r->requestedInfo);
    return kind != GLOW_MAGIC_MAGIC && kind != GLOW_MAGIC_MAGICOBJECT;
}
} // namespace

void MagicCharacter_Step(WorldInfo* level, CharacterInstance* c, bool pressed, bool held)
{
    if (!c || gMagicCast.magicAction < 0)
        return;
    // A lift holds the frame; a lift offered in front takes the press.
    if (c->typeBlock.action.id != gMagicCast.magicAction &&
        (SpellCharacter_MagicPushStep(c, pressed, held, Game_FrameTime) || SpellCharacter_MindControlStep(c, pressed)))
        return;
    MagicCaster m;
    MagicCaster_Read(c, &m);
    // A character using another gizmo looks for no target; its own offer of a magic target
    // from the frame before is no other gizmo.
    if (m.actionId != gMagicCast.magicAction && UsingAnotherGizmo(c))
        return;
    const bool throwing = gMagicCast.throwAction >= 0 && m.actionId == gMagicCast.throwAction;
    if (throwing) {
        if (auto it = gThrows.find(c); it != gThrows.end()) {
            if (it->second.victim) {
                MagicCaster_Read(it->second.victim, &gVictim);
                m.victim = &gVictim;
            }
            m.projectile = it->second.projectile;
        }
        Character_UpdateMagicThrow(level, &m, pressed, Game_FrameTime);
    } else if (pressed && m.actionId != gMagicCast.magicAction && gMagicCast.throwAbility &&
               gMagicCast.throwAbility(&m)) {
        // A thrower throws what it finds throwable and casts at the rest, on
        // the same search (one sight ray a frame).
        Character_UpdateMagicThrow(level, &m, pressed, Game_FrameTime);
        if (m.actionId != gMagicCast.throwAction && m.magicTarget)
            Character_StartMagicAction(&m, m.magicTarget, 0, 0);
    } else {
        Character_UpdateMagicAction(level, &m, pressed, held);
    }
    // The prompt shows the target held or found: the whole target, or the
    // chosen object of a per-object one.
    if (m.magicTarget && (m.actionId == gMagicCast.magicAction || !Character_HasRequestedUse(c))) {
        const bool perObject = m.magicTargetObject >= 0;
        Character_CheckUseReach(c, perObject ? GLOW_MAGIC_MAGICOBJECT : GLOW_MAGIC_MAGIC, m.magicTarget, 0,
                                perObject ? m.magicTargetObject : -1);
    }
    MagicCaster_Write(m, c);
}

// The water a caster stands in is a flagged camera zone, as for swimming.
bool MagicCaster_InWater(MagicCaster* m) { return Character_InFlaggedZone(Of(m)); }

void MagicCharacter_InstallHooks()
{
    MagicCastHooks& h = gMagicCast;
    h.magicAction = ActionType_FindByName("Magic");
    h.throwAction = ActionType_FindByName("MagicThrow");
    // Casting is held on the use button; the hold-back mode reads it from the pad.
    if (!h.magicButtons)
        h.magicButtons = gCharButtons.action;
    SpellCharacter_InstallHooks();
}
