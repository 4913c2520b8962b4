/*
 * Advances a character by one frame while it is webbed, deactivated or activating. The rule for
 * operated machines goes first, because it can start, prolong or end a deactivation; then at most
 * one handler runs, picked by the action the character has at that point. Progress lives in the
 * action block (`timer`, `value`, `remaining`, the hop count in `bytes[0]`) and in the character's
 * `disabled` state, so the handlers keep nothing between frames themselves. A deactivated
 * character is posed, may hop free, has its time checked and last of all may deactivate one
 * neighbour.
 */
#include "game/actions/DisabledStates.h"
#include "game/characters/Zapping.h"

#include "game/actions/ActionAsks.h"
#include "game/characters/BladeSweep.h"
#include "game/actions/SpecialMoveSupport.h"
#include "game/camera/GameCamera.h"
#include "game/characters/AnimationIds.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSounds.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/characters/CharacterPredicates.h"
#include "game/levels/EffectSlots.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"
#include "game/actions/Jumping.h"
#include "game/characters/CharacterJumpStarts.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"

#include <cmath>

// Holds back only the wake-up at the end of a non-looping animation; a finite `remaining` still
// wakes the character.
uint8_t gHoldDeactivated = 0;

namespace {

using smove::In;

bool Has(const CharacterInstance* c, int32_t anim) { return ActionAsk_HasAnim(c, anim) != 0; }
bool Playing(const CharacterInstance* c, int32_t anim) { return ActionAsk_CurrentAnim(c) == anim; }
float Length(const CharacterInstance* c, int32_t anim) { return ActionAsk_AnimLengthLessBlendOut(c, anim); }
bool PlayerControlled(const CharacterInstance* c) { return Character_IsPlayerControlled(c) != 0; }
bool JumpPressed(const CharacterInstance* c) { return c->typeBlock.control && (c->typeBlock.control->requested & smove::JumpButton()); }
uint32_t Random16() { return Game_Random() & 0xFFFFu; }

// The entry's looping flag (bit 17).
bool AnimLoops(const CharacterInstance* c, int32_t anim)
{
    return c->record && anim >= 0 && CharDef_GetAnimFlag17(c->record, anim) != 0;
}

GameCamera* CameraOf(const CharacterInstance* c) { return GameCam_Get(c->playerIndex >= 0 ? c->playerIndex : 0); }

// The zap's sound at the source, its spark at the victim (red for a bit-9 zap, else blue)
// and a small jolt on a player victim's camera.
void ZapEffects(CharacterInstance* from, CharacterInstance* victim)
{
    const int32_t sample = GameSfx_FindSample(kZapSample);
    if (sample >= 0)
        GameSfx_PlaySoundDefault(sample, from->centre, 0u);
    // Reads bit 9 from the victim, so SpreadZap has to copy the bit over before it calls this.
    const BladeColour& row = gBladeColours[(victim->typeBlock.action.flags & 0x200u) ? 0 : 2];
    if (row.effects[0] >= 0)
        Effect_Spawn(row.effects[0], victim->centre, 0);
    if (Character_IsPlayerControlled(victim))
        GameCam_JoltSmall(CameraOf(victim));
}

// A player's jolt, sound and rumble.
void HopFeedback(CharacterInstance* c)
{
    GameCam_JoltMedium(CameraOf(c));
    Character_PlayActionSfx(c);
    ActionAsk_Rumble(c, 0.25f);
}

void Play(CharacterInstance* c, int16_t anim)
{
    c->typeBlock.action.animation = anim;
    ActionAsk_PlayAnim(c, anim);
}
void EnsurePlaying(CharacterInstance* c, int16_t anim)
{
    // Checks both the action's own record and what the model runs; a difference in either starts
    // the animation again.
    if (c->typeBlock.action.animation != anim || !Playing(c, anim))
        Play(c, anim);
}
void Reactivate(CharacterInstance* c) { Character_EndDeactivated(c); }
bool Deactivate(CharacterInstance* c, float seconds) { return Character_StartDeactivated(c, seconds) != 0; }
void End(CharacterInstance* c) { Character_SetAction(&c->typeBlock.action, -1); }

void Webbed(CharacterInstance* c)
{
    CharActionBlock& a = c->typeBlock.action;
    a.timer += Game_FrameTime;
    // Three phases on one timer: held up to 10 s, then the break animation for its length, then
    // the end. Breaking out early just sets the timer to 10, and the next frame's step carries it
    // into the break.
    if (a.timer <= kWebHoldTime) {
        // Neither struggling nor hopping counts until the grab animation has run its length.
        if (a.timer <= Length(c, kAnimWebGrab))
            return;
        SpecialMove_Waggle(c);
        if (c->disabled.struggleCount > 8)
            a.timer = kWebHoldTime;
        if (c->onGround && JumpPressed(c)) {
            ++a.bytes[0];
            c->velocity[1] = 1.0f;
            if (a.bytes[0] >= 5)
                a.timer = kWebHoldTime;
            return;
        }
        EnsurePlaying(c, kAnimWebStunned);
        return;
    }
    if (a.timer <= kWebHoldTime + Length(c, kAnimWebBreak)) {
        if (a.animation != kAnimWebBreak || !Playing(c, kAnimWebBreak))
            Play(c, kAnimWebBreak);
        return;
    }
    End(c);
}

// In Deactivated and Activate `remaining` holds the time, as the character
// layer sets it when it starts them; `value` the time in the current animation.
void Activate(CharacterInstance* c)
{
    CharActionBlock& a = c->typeBlock.action;
    // Time stands still while the model plays some other animation.
    if (!Playing(c, a.animation))
        return;
    a.value += Game_FrameTime;
    a.remaining -= Game_FrameTime;
    if (a.remaining <= 0.0f)
        End(c);
}

// Operated machines run only while someone operates them; true when the frame is done.
bool OperatedMachine(CharacterInstance* c)
{
    // False lets the caller go on to the action handlers, true ends the character's frame here.
    if (!c->disabled.operatedMachine)
        return false;
    const SpecialMoveActionIds& ids = gSpecialMoveActions;
    if (c->typeBlock.controller || PlayerControlled(c) || GizmoTechno_FindOperator(c, nullptr, nullptr)) {
        if (In(c, kActionDeactivated))
            Reactivate(c);
        // A machine just woken still reaches the handlers this frame, with whatever action waking
        // gave it.
        return false;
    }
    if (In(c, ids.buck) || In(c, ids.doomed))
        return false;
    if (In(c, ids.floatAction) || In(c, ids.aiScriptAnimation) || In(c, ids.victim))
        return true;
    if (!In(c, kActionDeactivated)) {
        Deactivate(c, kForever);
        return true;
    }
    // Written again every frame, so a machine without an operator does not wake by a time limit,
    // even if something gave it a finite one.
    c->typeBlock.action.remaining = kForever;
    return false;
}

float HorizontalSpeed(const CharacterInstance* c) { return std::sqrt(c->velocity[0] * c->velocity[0] + c->velocity[2] * c->velocity[2]); }

bool WhipTied(const CharacterInstance* c)
{
    const uint8_t s = c->typeBlock.action.subState;
    return (s == kDeactivatedWhip || s == kDeactivatedWhipHeld) && c->disabled.tetherSource;
}

void WhipPose(CharacterInstance* c)
{
    CharActionBlock& a = c->typeBlock.action;
    // Cleared each frame while tied, so elapsed time does not build up towards the wake-up checks
    // in Deactivated.
    a.value = 0.0f;
    if (a.animation == kAnimDeactivate)
        return;
    const bool air = !c->onGround;
    const bool dragged = !air && HorizontalSpeed(c) > 0.25f;
    int16_t anim = air ? kAnimWhipTetheredAir : (dragged ? kAnimWhipTetheredDrag : kAnimWhipTetheredIdle);
    if (!Has(c, anim))
        anim = kAnimDeactivated;
    if (a.animation != anim)
        Play(c, anim);
    if ((air || dragged) && !ActionAsk_YawLocked(c)) {
        const float* p = c->disabled.tetherSource ? c->disabled.tetherSource->position : c->disabled.tetherPoint;
        const float dx = p[0] - c->position[0], dz = p[2] - c->position[2];
        // Within 0.2 units (0.04 squared) the direction is too unsteady to turn by. Adding 0x8000
        // is half a turn, wrapped to 16 bits: 0xC000 becomes 0x4000, so the character has its back
        // to the holder.
        if (dx * dx + dz * dz > 0.04f)
            c->targetYaw = static_cast<uint16_t>(Action_YawTowards(dx, dz) + 0x8000u);
    }
}

// True when the hop set the character free.
bool TiedHops(CharacterInstance* c)
{
    CharActionBlock& a = c->typeBlock.action;
    CharDisabledState& d = c->disabled;
    // The held sub-state is posed like this one but cannot hop free.
    if (a.subState != kDeactivatedWhip)
        return false;
    // A hop counts only from the ground and after the last bounce is over, so hops are at least
    // half a second apart.
    if (c->onGround && JumpPressed(c) && d.bounceTimer <= 0.0f) {
        d.bounceTimer = 0.5f;
        c->onGround = 0;
        ++a.bytes[0];
        if (PlayerControlled(c))
            HopFeedback(c);
        if (a.bytes[0] > 3) {
            Character_StartModeAction(c, kJumpModeOrdinary, -1);
            // Set after the jump has started, so that the flag belongs to the jump and not to the
            // deactivation it replaces.
            c->typeBlock.action.flags |= 1u << 18;
            return true;
        }
    }
    if (d.bounceTimer > 0.0f) {
        d.bounceTimer -= Game_FrameTime;
        if (d.bounceTimer <= 0.0f) {
            d.bounceTimer = 0.0f;
            d.bounceOffset = 0.0f;
        } else {
            // Half a sine wave over the 0.5 s: 0 at the start, 0.2 with 0.25 s left, 0 again at
            // the end.
            d.bounceOffset = 0.2f * std::sin(3.14159265f * (1.0f - 2.0f * d.bounceTimer));
        }
    }
    return false;
}

float CentreDistSq(const CharacterInstance* a, const CharacterInstance* b)
{
    float s = 0.0f;
    for (int i = 0; i < 3; ++i)
        s += (a->centre[i] - b->centre[i]) * (a->centre[i] - b->centre[i]);
    return s;
}

void SpreadZap(CharacterInstance* c)
{
    CharDisabledState& d = c->disabled;
    if (d.zapSpreadDelay <= 0.0f)
        return;
    d.zapSpreadDelay -= Game_FrameTime;
    if (d.zapSpreadDelay > 0.0f)
        return;
    // The delay is spent whatever follows, so a character without a neighbour in reach, or whose
    // victim refuses, does not try again.
    d.zapSpreadDelay = 0.0f;
    if (c->typeBlock.action.subState != kDeactivatedZap)
        return;
    CharacterInstance* found[10];
    int32_t n = 0, count = 0;
    CharacterInstance** list = ActionAsk_Characters(&count);
    for (int32_t i = 0; list && i < count && n < 10; ++i) {
        CharacterInstance* o = list[i];
        if (!o || o == c || ActionAsk_HasPlayerSlot(o) || !Character_CanBeZapped(o))
            continue;
        if (CentreDistSq(o, c) < kZapRadius * kZapRadius)
            found[n++] = o;
    }
    if (n == 0)
        return;
    // The divisor keeps the index below n: for two candidates it is 32768, so draws up to 32767
    // give 0 and the rest give 1.
    CharacterInstance* victim = n == 1 ? found[0] : found[Random16() / (65535u / uint32_t(n) + 1u)];
    if (!Deactivate(victim, kZapDeactivation))
        return;
    victim->typeBlock.action.subState = kDeactivatedZap;
    victim->typeBlock.action.flags = (victim->typeBlock.action.flags & ~0x200u) | (c->typeBlock.action.flags & 0x200u);
    ZapEffects(c, victim);
    // The victim gets its own delay of 0.2 to 0.5 s, so the zap travels on from character to
    // character.
    victim->disabled.zapSpreadDelay = 0.2f + 0.3f * (float(Random16()) / 65535.0f);
}

void Deactivated(CharacterInstance* c)
{
    CharActionBlock& a = c->typeBlock.action;
    if (WhipTied(c))
        WhipPose(c);
    else if (a.animation != kAnimDeactivate && a.animation != kAnimDeactivated)
        Play(c, kAnimDeactivated);
    // The action is a jump by now, so the deactivation's timing below must not touch it.
    if (TiedHops(c))
        return;
    // Without the animation the time still counts, or the character would never wake.
    if (!Has(c, a.animation)) {
        a.value += Game_FrameTime;
    } else if (Playing(c, a.animation)) {
        a.value += Game_FrameTime;
        if (a.animation == kAnimDeactivate) {
            if (a.value >= Length(c, kAnimDeactivate)) {
                if (!Has(c, kAnimDeactivated)) {
                    Reactivate(c);
                    return;
                }
                // `value` starts again for the second animation, so the time already spent comes
                // off `remaining`: 2 s with a 0.5 s first animation leaves 1.5 s.
                Play(c, kAnimDeactivated);
                if (a.remaining != kForever)
                    a.remaining -= a.value;
                a.value = 0.0f;
            }
        } else if (!AnimLoops(c, a.animation) &&
                   a.value >= Length(c, a.animation) && !gHoldDeactivated) {
            // This applies even when time remains, and to kForever as well.
            Reactivate(c);
            return;
        }
    } else {
        // While the model runs another animation, both the deactivation time and the zap's delay
        // wait.
        return;
    }
    // `remaining` is the limit here and `value` counts up to it, whereas Activate counts
    // `remaining` down.
    if (a.remaining != kForever && a.remaining < a.value) {
        Reactivate(c);
        return;
    }
    SpreadZap(c);
}

} // namespace

void CharAction_DisabledUpdate(CharacterInstance* c)
{
    if (!c)
        return;
    if (OperatedMachine(c))
        return;
    if (In(c, kActionWebbed))
        Webbed(c);
    else if (In(c, kActionActivate))
        Activate(c);
    else if (In(c, kActionDeactivated))
        Deactivated(c);
}

