#include "game/characters/CharacterRelease.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSpellIt.h"
#include "game/characters/CharacterTechno.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/gizmos/GizmoLightBeam.h"
#include "game/actions/SuperCarry.h"
#include "game/characters/SuperCarrying.h"
#include "game/characters/PushAndWall.h"
#include "game/actions/WandLight.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/Barrel.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameRandom.h"
#include "game/actions/TakeOver.h"
#include "game/characters/AlterEgo.h"
#include "game/actions/CharControl.h"
#include "game/characters/Cloak.h"
#include "game/actions/SpecialMoves.h"
#include "game/app/GameHooks.h"
#include "game/gizmos/GizmoSecurityDoorStep.h"
#include "game/gizmos/GizmoSwitchStep.h"
#include "game/gizmos/HatMachineCharacter.h"
#include "game/levels/EffectSlots.h"
#include "game/locomote/LocomoteCharacter.h"

int32_t gChangeEffectRaised = 0;

namespace {

constexpr int32_t kChangeEffect = 64;

// Moves a timed state from its first bit to its second and clears its timer.
uint32_t EndTimedState(CharacterInstance* c, float& timer, uint32_t from, uint32_t to)
{
    timer = 0.0f;
    c->typeBlock.flags3804 = (c->typeBlock.flags3804 & ~from) | to;
    return c->typeBlock.flags3804;
}

// A build the character is making ends; 0 blends the camera back at once.
void StopBuildIt(CharacterInstance* c, int32_t finished)
{
    if (!FixedAction_Is(c->typeBlock.action.id, gFixedActions.buildIt))
        return;
    BuildItCharacter view;
    view.action = gBuildItActionId;
    Character_StopBuildItAction(&view, finished != 0);
    if (view.action != gBuildItActionId)
        Character_SetAction(&c->typeBlock.action, -1);
}

// A Locomote action ends: the locomote side clears it and blends the camera back.
void StopLocomote(CharacterInstance* c, int32_t delayed)
{
    LocomoteCaster view;
    view.character = c;
    view.actionId = c->typeBlock.action.id;
    view.carried = static_cast<LocomotePiece*>(c->typeBlock.action.object);
    Character_EndLocomote(&view, delayed);
}

// A cast the character is making ends; 0 starts the camera's blend back at once.
void StopSpellIt(CharacterInstance* c, int32_t delayed)
{
    if (gSpellItCaster.spellItAction < 0 || c->typeBlock.action.id != gSpellItCaster.spellItAction)
        return;
    SpellItCaster view;
    Character_FillSpellItCaster(c, &view);
    GizmoSpellIt_StopCast(&view, delayed);
    Character_TakeSpellItCaster(c, view);
}

// The characters whose detach is running. A walk-on techno sends its user to
// the use point, and that move detaches the character again while it is still
// in the Techno action: the nested detach finds the outer one at work and
// leaves the rest to it.
constexpr int32_t kMaxNestedDetach = 8;
CharacterInstance* gDetaching[kMaxNestedDetach] = {};
int32_t gDetachDepth = 0;

bool Detaching(const CharacterInstance* c)
{
    for (int32_t i = 0; i < gDetachDepth; ++i)
        if (gDetaching[i] == c)
            return true;
    return false;
}

} // namespace

void Character_DetachFromGizmos(CharacterInstance* c, int32_t hookArgument)
{
    if (!c || Detaching(c) || gDetachDepth >= kMaxNestedDetach)
        return;
    gDetaching[gDetachDepth++] = c;
    StopBuildIt(c, 0);
    StopSpellIt(c, 0);
    StopLocomote(c, 0);
    Character_CancelFlaggedAction(c);
    GameHook_DetachCharacter(c, hookArgument);
    Character_DropCarriedItem(c);
    Barrel_Release(c);
    SpecialMove_TryPairAction(c, 0);
    c->typeBlock.flags3804 &= ~kCharDetachBits;
    Character_ReleaseTeleportsOf(c);
    GizSwitch_ReleaseCharacter(c);
    Character_ReleasePullChainOf(c);
    Character_StopLightBeamAction(LightBeam_CharacterOf(c));
    SecurityDoor_ReleaseCharacter(c);
    HatMachineCharacter_Release(c);
    Character_ClearAttachedState(c);
    Character_ClearChangeBackState(c);
    Character_DropCloakBits(c);
    // With 1 the techno release does not call back into this detach.
    Character_ReleaseTechnoOf(c, 1);
    gDetaching[--gDetachDepth] = nullptr;
}

void Character_ResetActionState(CharacterInstance* c)
{
    if (!c)
        return;
    CharTypeBlock& t = c->typeBlock;
    t.byte1502 = 255;
    t.timer1512 = 0.0f;
    t.glow = ((t.flags3800 >> 16) & 0x20u) ? 1.0f : 0.0f;
    t.byte3816 = 0;
    t.shield = 0.0f;
    t.toolScale = 0.0f;
    // Clearing the block ends the take-over action, so whether the character
    // was taken over is read first: it must still hand control back below.
    const bool takenOver = FixedAction_Is(t.action.id, gFixedActions.beenTakenOver);
    Character_SetAction(&t.action, -1);
    if (t.control)
        t.control->flags &= ~0x140000u;
    t.flags3800 &= ~0x800u;
    t.word3156 = 0;
    t.byte3826 = static_cast<uint8_t>((Game_Random() & 0xFFFFu) / 32768u);
    t.word3232 = 0;
    for (uint8_t& b : t.block3284)
        b = 0;
    t.word3784 = 0xFFFF;
    t.word3788 = t.word3790 = 0xFFFF;
    t.byte3815 = 0;
    t.sparkle = 0.0f;
    t.word3336 = t.word3356 = 0;
    t.word3196 = 0;
    if (takenOver)
        TakeOver_Release(c, nullptr);
    t.word3364 = t.word3372 = t.word3368 = 0;
    t.byte3823 = 0;
    t.word3396 = 0;
    t.timerB = 0.0f;
    t.hoverInput = 0.0f;
}

void Character_SpawnChangeEffect(CharacterInstance* c, const float* position)
{
    if (position) {
        Effect_SpawnRef(gEffectSlots[kChangeEffect], position, 1);
        return;
    }
    if (!c)
        return;
    if (gChangeEffectRaised) {
        const float p[3] = {c->position[0], c->position[1] + c->capsuleBottom * c->scale, c->position[2]};
        Effect_SpawnRef(gEffectSlots[kChangeEffect], p, 1);
    } else {
        Effect_SpawnRef(gEffectSlots[kChangeEffect], c->centre, 1);
    }
}

uint32_t Character_ResetFlags3804(CharacterInstance* c)
{
    return c ? EndTimedState(c, c->typeBlock.timerA, 0x8000u, 0x10000u) : 0;
}

uint32_t Character_ResetPadPressBits(CharacterInstance* c) { return Character_ResetFlags3804(c); }

void Character_EndTimedStateB(CharacterInstance* c)
{
    if (c)
        EndTimedState(c, c->typeBlock.timerB, 0x800u, 0x1000u);
}

void Character_EndTimedStateC(CharacterInstance* c)
{
    if (c)
        EndTimedState(c, c->typeBlock.timerC, 0x2000u, 0x4000u);
}

void Character_ReleaseFromHolders(CharacterInstance* c)
{
    if (!c || !gCharacterInstances)
        return;
    constexpr uint32_t kKeepsHold = 0x08000000; // bit 3 of byte +4535
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance& o = gCharacterInstances[i];
        if (&o != c && o.typeBlock.standOn == c && !(o.flags4532 & kKeepsHold))
            o.typeBlock.standOn = nullptr;
    }
}
