/*
 * Advances special moves frame by frame for both characters. The attacker's update starts moves,
 * reads buttons, and goes on to the next phase or ends the move; the victim's update applies hits,
 * drops, throws and the chosen ending. Two handlers turn the move's data into velocities and
 * headings, with the victim placed from the attacker's reference position and base yaw. The sides
 * reach each other through the action block's target and signal through the specialMove bits.
 * While targeting, a cursor search fills targetRecord, which the throw later reads to choose its
 * landing point.
 */
#include "game/actions/SpecialMoves.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/SpecialMoveSupport.h"
#include "game/characters/HitSteps.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterSounds.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/StudValues.h"
#include "game/app/GameRules.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/actions/AimCursor.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/Aiming.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/transitions/FrameFx.h"

#include <cmath>
#include <cstdlib>

using namespace smove;

namespace {

// How long a chosen target is kept after the cursor search stops finding one, counted down by
// frame time.
constexpr float kTargetHoldTime = 1.0f;
// A height that stands for no ground. The victim handler compares against exactly this value and
// uses the victim's own height instead.
constexpr float kNoGround = 2000000.0f;

// A character without a pad counts as having a centred stick. Unlike the two helpers below, this
// one needs a non-null character.
float Stick(const CharacterInstance* c) { return c->typeBlock.control ? c->typeBlock.control->stickMagnitude : 0.0f; }
uint32_t Pressed(const CharacterInstance* c) { return c && c->typeBlock.control ? c->typeBlock.control->requested : 0; }
uint32_t Held(const CharacterInstance* c) { return c && c->typeBlock.control ? c->typeBlock.control->words[1] : 0; }

// The progress value of a move at frame f.
float Progress(const CharacterInstance* c, float f) { return SpecialMove_GetAnimSpeed(c) * f * (Game_FrameTime * 30.0f); }

// The attacker's grunt, the victim's hurt cry and the doomed victim's death cry, in the character's voice.
void Voice(CharacterInstance* c, int32_t kind)
{
    if (kind == 0)
        Character_PlayActionSfx(c);
    else if (kind == 1)
        Character_PlayHurtSfx(c);
    else
        Character_PlayDeathSfx(c);
}

// A sound of 65535 means the move has no cue.
bool SoundTime(const SpecialMove& m, float f)
{
    const float d = float(m.soundDelay);
    return m.sound != 65535 && d > f && d < f + Game_FrameTime;
}

void Clamp01(float& v) { v = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

// Steering takes both the attacker action and a usable move action; the handlers of both sides ask
// this, so they agree on when the stick drives the pair.
bool Steers(const CharacterInstance* a) { return In(a, A().attacker) && SpecialMove_CanUseMoveAction(a); }

// Lost studs leave the character upwards as pickups.
void LoseStuds(CharacterInstance* c, int32_t severity)
{
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    if (const uint64_t lost = Character_GetStudLoss(c, severity))
        Pickups_SpawnValue(lost, 0, 0, c->centre, kUp, c->playerIndex, 1.0f, kPickupNoGround, nullptr, 0, 0);
}

bool StudLoss() { return gGameConfig.loseCoinsWhenDamaged != 0; } // "losecoinswhendamaged"

// The attacker's struggles; true when the step ends here.
bool Waggle(CharacterInstance* ch, const SpecialMove& m, CharacterInstance* v)
{
    if (!SpecialMove_Waggle(v))
        return false;
    // Ten struggles free the victim. With the penalty flag, a count of 9 loses studs at severity 4
    // and the hold goes on, while 10 loses them at severity 3 and falls through to the release.
    const uint8_t count = v->disabled.struggleCount;
    if ((m.flags & kSmWagglePenalty) && StudLoss()) {
        LoseStuds(v, count < 10 ? 4 : 3);
        v->flashTime = 0.7f;
    }
    if (count < 10)
        return false;
    if (m.flags & kSmWagglePenalty) {
        // Cancels the flash set a few lines up, so the hit is given with flashTime at zero.
        v->flashTime = 0.0f;
        Character_TakeHit(Partner(v), v, 1, kHitRestoresNot, 0);
    }
    // Here the struggle does not break the hold but pushes it on: the continue bit lets
    // NextPhaseOrEnd look for the next phase, and returning false lets the attacker's step run on
    // to reach it.
    if (m.options & kSmOptForcePhase) {
        ch->specialMove.bits |= kSmBitContinueAttack;
        return false;
    }
    const SpecialMove* own = SpecialMove_Get(v->specialMove.move);
    // The throw must come before the end, because SpecialMove_ThrowVictim does nothing unless the
    // victim is still in the victim action.
    if (own && (own->flags & kSmThrowAtEnd) && In(v, A().victim)) {
        SpecialMove_ThrowVictim(v);
        SpecialMove_End(ch);
    } else {
        SpecialMove_TryPairAction(ch, 0);
        SpecialMove_End(ch);
    }
    return true;
}

// The meter runs from 0, where the attacker wins, to 1, where the victim wins. It drains all the
// time and rises with each attack press of the victim. True means the move was ended and the
// caller must stop.
bool TugOfWar(CharacterInstance* ch, CharacterInstance* v)
{
    float& meter = ch->specialMove.meter;
    float k = 0.04f;
    if (ch->hitPoints >= 1 && ch->maxHitPoints != 0)
        k = 0.04f + 0.03f * float(ch->hitPoints / ch->maxHitPoints);
    // The meter is mapped to half a turn, so s is 0 at both ends and 1 in the middle. At 0.5 the
    // drain is 0.0375 + 0.0875 = 0.125 per second, and with k at 0.04 a press adds 0.07; near
    // either end a press adds only about 0.03.
    const float s = Angle_Sin16(static_cast<uint32_t>(static_cast<int32_t>(meter * 32768.0f)));
    meter -= (s * 0.125f * 0.3f + 0.0875f) * Game_FrameTime;
    if (Pressed(v) & AttackButton())
        meter += s * k + 0.03f;
    Clamp01(meter);
    const float d[3] = {v->position[0] - ch->position[0], v->position[1] - ch->position[1], v->position[2] - ch->position[2]};
    if (meter >= 1.0f) {
        // d points from the attacker to the victim, so it is negated here to throw the attacker
        // back, away from the victim. The loser recoils and the move is ended on the winner.
        const float back[3] = {-d[0], -d[1], -d[2]};
        Character_StartRecoil(ch, back, 1.8f, 1.5f, 0.8f, 0);
        SpecialMove_End(v);
        return true;
    }
    if (meter <= 0.0f) {
        Character_StartRecoil(v, d, 1.8f, 1.5f, 0.8f, 0);
        SpecialMove_End(ch);
        return true;
    }
    return false;
}

// A queued start or a melee target in reach.
void NotAttacker(CharacterInstance* ch, uint32_t pressed)
{
    bool attack = pressed & AttackButton(), action = pressed & ActionButton();
    CharActionBlock& a = ch->typeBlock.action;
    // A queued start is tried again each frame until its timer runs out, which clears the action.
    // The check for a valid attacker id keeps an unset id of -1 from matching usedObject.
    if (In(ch, A().netWait) && a.usedObject == A().attacker && A().attacker >= 0) {
        a.timer -= Game_FrameTime;
        if (a.timer <= 0.0f) {
            Character_SetAction(&a, -1);
            return;
        }
        // The queued button is kept in bytes[0], 11 for attack and 12 for action, so a later try
        // still counts it when the button is no longer pressed.
        attack = attack || a.bytes[0] == 11;
        action = action || a.bytes[0] == 12;
        SpecialMove_TryStart(ch, a.target, attack, action);
        return;
    }
    // The game's global mode 1 would stop the search here; no global mode is given.
    if (Player(ch) && ch->onGround && a.id < 0)
        if (CharacterInstance* target = SpecialMove_MeleeTarget(ch, action))
            SpecialMove_TryStart(ch, target, attack, action);
}

// Looks for phase + 1 with the button mask earned so far, and ends the move if no such phase can
// begin. A negative phase marks a move without follow-ups and goes straight to the ending.
void NextPhaseOrEnd(CharacterInstance* ch, const SpecialMove& m, bool loops)
{
    CharacterInstance* partner = Partner(ch);
    if (m.phase >= 0 && partner) {
        // Without a latched press only an automatic follow-up fits. A latched attack searches with
        // 0 and a latched action with kSmButtonSpecial, while the force-phase option overrides all
        // three.
        uint32_t mask = kSmButtonAuto;
        if (ch->specialMove.bits & kSmBitContinueAttack)
            mask = 0;
        else if (ch->specialMove.bits & kSmBitContinueAction)
            mask = kSmButtonSpecial;
        if (m.options & kSmOptForcePhase)
            mask = kSmButtonSpecial;
        const int32_t next = SpecialMove_Find(ch, partner, mask, m.phase + 1, 0);
        const SpecialMove* n = SpecialMove_Get(next);
        if (n && HasAnim(ch, n->attackerAction) && SpecialMove_Begin(ch, partner, next, 0))
            return;
    }
    if (loops)
        SpecialMove_TryPairAction(ch, 0);
    // Both answers are taken before the move ends, so the rumble depends on how things stood
    // during the move.
    const bool flash = (m.flags & kSmFlashAtAttackEnd) != 0;
    const bool partnerPlayer = Player(partner);
    SpecialMove_End(ch);
    if (flash) {
        if (partnerPlayer)
            Rumble(ch, 0.5f);
        Rumble(ch, 0.25f);
    }
}

} // namespace

void SpecialMove_UpdateAttacker(CharacterInstance* ch, uint32_t pressed)
{
    if (!ch)
        return;
    // Targeting replaces the normal attacker step completely: the mash, waggle and phase logic
    // below does not run during it.
    if (In(ch, A().targeting) && SpecialMove_Of(ch)) {
        SpecialMove_UpdateTargeting(ch);
        return;
    }
    const SpecialMove* mp = In(ch, A().attacker) ? SpecialMove_Of(ch) : nullptr;
    if (!mp) {
        NotAttacker(ch, pressed);
        return;
    }
    const SpecialMove& m = *mp;
    CharSpecialMove& sm = ch->specialMove;
    const bool attack = pressed & AttackButton(), action = pressed & ActionButton();
    CharacterInstance* v = Partner(ch);
    // A permanent hold's release hook is not given: the action button never keeps the hold.
    if ((m.options & kSmOptBlockTagging) && v)
        v->tagByte |= 0x2u;
    if (m.flags & kSmMash) {
        // Only the kind of button that started the move keeps it alive. A press lifts the timer to
        // at least 0.4, so 0.1 becomes 0.4 while 0.9 stays; at 60 frames a second 0.4 lasts about
        // 24 frames without a press.
        if (((sm.bits & kSmBitByAttack) && attack) || ((sm.bits & kSmBitByAction) && action)) {
            if (sm.mashTimer < 0.4f)
                sm.mashTimer = 0.4f;
        } else {
            sm.mashTimer -= Game_FrameTime;
            if (sm.mashTimer <= 0.0f) {
                SpecialMove_TryPairAction(ch, 0);
                SpecialMove_End(ch);
                return;
            }
        }
        Rumble(ch, 0.25f);
    }
    if ((m.options & kSmOptVibratePads) && v)
        Rumble(v, 0.25f);
    // True from either struggle means the move has already ended, so nothing below may go on
    // working with it.
    if ((m.flags & kSmWaggleFree) && v && Waggle(ch, m, v))
        return;
    if ((m.flags & kSmTugOfWar) && v && TugOfWar(ch, v))
        return;
    // The partner must still be the victim; after a kill frame the attacker
    // goes on without it.
    if (sm.bits & kSmBitPartnerFree) {
        if (v && !In(v, A().victim))
            ch->typeBlock.action.target = v = nullptr;
    } else if (!v || !In(v, A().victim)) {
        SpecialMove_End(ch);
        return;
    }
    bool playing = false;
    const float f = AnimFrame(ch, &playing);
    // The keys, turn and timers below all depend on the animation frame, so they wait until an
    // animation is playing.
    if (!playing)
        return;
    const bool loops = Loops(ch, m.attackerAction);
    const float p = Progress(ch, f);
    // One press is latched once the minimum duration has passed and is used later, when the phase
    // may change. If both buttons come in the same frame, attack wins. Progress scales with frame
    // time: at speed 1 and 60 frames a second, frame 20 gives p = 10.
    if (!(sm.bits & (kSmBitContinueAttack | kSmBitContinueAction)) && p >= m.minDuration) {
        if (attack)
            sm.bits |= kSmBitContinueAttack;
        else if (action)
            sm.bits |= kSmBitContinueAction;
    }
    const int32_t anim = sm.anim;
    // A settle key below 1 counts as absent. The bit makes it a one-time event.
    const float settle = SpecialMove_AnimKeyFrame(static_cast<const CharacterInstance*>(ch), anim, 3);
    if (!(sm.bits & kSmBitSettleKey) && settle >= 1.0f && f >= settle)
        sm.bits |= kSmBitSettleKey;
    const float hit = SpecialMove_AnimKeyFrame(static_cast<const CharacterInstance*>(ch), anim, 0);
    int8_t locator = -1;
    // The strike is marked once, when progress reaches the hit key. If the animation gives no
    // locator the bit stays clear and the check is made again next frame.
    if (!(sm.bits & kSmBitHitKey) && hit > 0.0f && p >= hit && SpecialMove_AnimGameData(ch, anim, &locator)) {
        sm.bits |= kSmBitHitKey;
        ch->hitLocator = locator;
        ch->strikeHit = 1;
    }
    // The flash time doubles as the interval: each loss sets it to the period, and the next loss
    // waits until it has run down to zero.
    if (m.hurtFlashPeriod != 0.0f && StudLoss() && p > m.hurtFlashPeriod && v && v->flashTime <= 0.0f) {
        LoseStuds(v, 3);
        v->flashTime = m.hurtFlashPeriod;
    }
    ch->typeBlock.action.remaining -= Game_FrameTime;
    // The turn is spread over the frames from s to e and measured from baseYaw, with a positive
    // value lowering the yaw. For 16384 over frames 10 to 20, frame 15 gives -8192 and frame 20
    // onwards -16384. If e is not after s, the whole turn is applied at once.
    if (m.attackerTurn != 0) {
        const int32_t s = m.attackerRotFrames[0], e = m.attackerRotFrames[1];
        if (f >= float(s) && !YawLocked(ch)) {
            const float fe = f < float(e) ? f : float(e);
            const float span = e > s ? float(e - s) : 1.0f;
            const float turn = float(m.attackerTurn) / span * (float(s) - (e > s ? fe : float(s + 1)));
            ch->targetYaw = static_cast<uint16_t>(sm.baseYaw + static_cast<int32_t>(turn));
        }
    } else {
        // Without a scripted turn the base follows the current heading. During one it must stay at
        // the starting heading, or the turn would add to itself each frame.
        sm.baseYaw = ch->targetYaw;
    }
    // The victim handler copies this position to place the victim, so it is refreshed before the
    // phase can change.
    for (int i = 0; i < 3; ++i)
        sm.reference[i] = ch->position[i];
    if (SpecialMove_CanUseMoveAction(ch) && Stick(ch) > 0.0f)
        sm.bits |= kSmBitMoveAction;
    else
        sm.bits &= ~kSmBitMoveAction;
    // A move that does not loop waits for its remaining time to run out. A looping one has no
    // natural end and goes on until a continue bit is set.
    if (!loops ? ch->typeBlock.action.remaining > 0.0f : !(sm.bits & (kSmBitContinueAttack | kSmBitContinueAction)))
        return;
    NextPhaseOrEnd(ch, m, loops);
}

// Both roles are tried on the same character. If the victim update has just released it, the
// attacker update in the same call can already start a move.
void SpecialMove_Step(CharacterInstance* c, uint32_t pressed)
{
    SpecialMove_UpdateVictim(c);
    SpecialMove_UpdateAttacker(c, pressed);
}

// Picks a character to aim at and stores it in targetRecord, returning 1 if one was found. Mode 0
// searches the world ahead of the character; any other mode searches around the screen cursor.
int32_t SpecialMove_TargetSearch(CharacterInstance* ch, int32_t cursorMode)
{
    if (!ch)
        return 0;
    TargetRecord& record = ch->targetRecord;
    CharacterInstance* best = nullptr;
    // Limits are squared: 0.15 in screen units for the cursor, 3 world units otherwise.
    float bestDist = cursorMode ? 0.0225f : 9.0f;
    // 5461 of 65536 is about 30 degrees to either side.
    int32_t bestAngle = 5461;
    int32_t count = 0;
    CharacterInstance** list = ActionAsk_Characters(&count);
    const float fx = Angle_Sin16(ch->yaw), fz = Angle_Cos16(ch->yaw);
    for (int32_t i = 0; list && i < count; ++i) {
        CharacterInstance* c = list[i];
        // Both low state bits must be set and the top byte must be zero for a character to be
        // considered.
        if (!c || c == ch || (c->stateFlags & 3u) != 3u || (c->stateFlags >> 24) != 0)
            continue;
        if (const ActionType* t = ActionType_Get(c->typeBlock.action.id); t && (t->flags & 0x8000u) && c->typeBlock.action.id >= 0)
            continue;
        if (In(c, A().beenTakenOver) || In(c, A().eaten) || In(c, A().getIn) || In(c, A().puppet))
            continue;
        if (SpecialMove_Untargetable(static_cast<const CharacterInstance*>(c)))
            continue;
        // A searcher with either bit of 0x10004 finds nobody. Otherwise the two must differ in bit
        // 0 or bit 16; with both bits equal the candidate is skipped.
        if ((ch->sideFlags & 0x10004u) || !((ch->sideFlags ^ c->sideFlags) & 0x10001u))
            continue;
        // The victim already held by this character cannot be its own target.
        if (In(c, A().victim) && Partner(ch) == c)
            continue;
        const float dx = c->position[0] - ch->position[0], dz = c->position[2] - ch->position[2];
        const float dy = c->position[1] - ch->position[1];
        const float worldSq = dx * dx + dy * dy + dz * dz;
        if (!cursorMode) {
            // The candidate must be more than 0.74 units away (0.5476 is its square) and in front.
            // Together with the angle test below, a later candidate replaces the best only if it
            // is both nearer and closer to the heading, so list order can matter.
            if (worldSq >= bestDist || worldSq <= 0.5476f || dx * fx + dz * fz <= 0.0f)
                continue;
            const int32_t angle = std::abs(Angle_Diff16(ch->targetYaw, Action_YawTowards(dx, dz)));
            if (angle >= bestAngle)
                continue;
            best = c;
            bestDist = worldSq;
            bestAngle = angle;
        } else {
            const float sx = c->typeBlock.screenPoint[0] - ch->specialMove.cursor[0];
            const float sy = c->typeBlock.screenPoint[1] - ch->specialMove.cursor[1];
            const float sq = sx * sx + sy * sy;
            if (std::fabs(sx) > 0.1f || std::fabs(sy) > 0.2f || sq >= bestDist)
                continue;
            best = c;
            bestDist = sq;
        }
    }
    if (!best) {
        // A failed search clears the record, so a throw that follows falls back to its default
        // direction.
        record.object = nullptr;
        record.word = kTargetNone;
        return 0;
    }
    uint32_t word = kTargetCharacter;
    const float dx = best->position[0] - ch->position[0], dy = best->position[1] - ch->position[1],
                dz = best->position[2] - ch->position[2];
    // Cursor targets four or more units away are marked far; SpecialMove_ThrowVictim then shortens
    // the flight towards them.
    if (cursorMode && dx * dx + dy * dy + dz * dz >= 16.0f)
        word |= 0x20u;
    // A far target is never tested for line of sight.
    if (!(word & 0x20u) && SpecialMove_LineBlocked(ch, best))
        word |= 0x10u;
    if (cursorMode && !YawLocked(ch))
        ch->targetYaw = Action_YawTowards(dx, dz);
    record.object = best;
    // The low four bits hold the kind and the higher ones the far and blocked marks. A blocked
    // target is still stored and returned as found.
    record.word = word;
    return 1;
}

// Tells a tap from a hold by targetingTime. A release at 0.1 searches the world ahead and goes on
// at once, a release at 0.4 keeps the cursor running until 0.75, and a release after that goes on
// immediately.
void SpecialMove_UpdateTargeting(CharacterInstance* ch)
{
    if (!In(ch, A().targeting))
        return;
    if (!Player(ch)) {
        Character_SetAction(&ch->typeBlock.action, -1);
        return;
    }
    // The world's hold is not given: targeting always runs.
    CharSpecialMove& sm = ch->specialMove;
    const bool held = Held(ch) & AttackButton();
    if (held || (sm.targetingTime >= 0.25f && sm.targetingTime < 0.75f)) {
        sm.targetingTime += Game_FrameTime;
        // During the first quarter second only the time counts, since the press may still turn out
        // to be a tap.
        if (sm.targetingTime < 0.25f)
            return;
        sm.bits |= kSmBitCursorUsed;
        Character_PadActionStep(ch, sm.cursor, sm.cursorVelocity);
        if (SpecialMove_TargetSearch(ch, 1)) {
            sm.target = static_cast<CharacterInstance*>(ch->targetRecord.object);
            sm.targetKind = static_cast<int8_t>(ch->targetRecord.word & 0xFu);
            // Packs the record's marks into two small bits: 1 for blocked and 2 for far.
            sm.targetFlags = static_cast<uint8_t>(((ch->targetRecord.word & 0x10u) ? 1u : 0u) | ((ch->targetRecord.word & 0x20u) ? 2u : 0u));
            sm.targetHold = kTargetHoldTime;
        } else if (sm.target) {
            // A lost target is kept for the hold time, so a brief slip of the cursor does not drop
            // it. Finding any target sets the time back to full.
            sm.targetHold -= Game_FrameTime;
            if (sm.targetHold <= 0.0f) {
                sm.target = nullptr;
                sm.targetKind = -1;
            }
        }
        // Clamping follows the search, so the corrected cursor position is first used for
        // searching in the next frame.
        ScreenCursor_ClampToSafeArea(sm.cursor, sm.cursorVelocity);
        return;
    }
    // Past a quarter second a late release keeps the target it had: no slot-target search is built.
    if (sm.targetingTime < 0.25f)
        SpecialMove_TargetSearch(ch, 0);
    const SpecialMove* m = SpecialMove_Of(ch);
    CharacterInstance* partner = Partner(ch);
    if (!m || !partner)
        return;
    // The next phase is what leaves targeting. If none can begin, the character stays in the
    // action and this is tried again on the next call.
    const int32_t next = SpecialMove_Find(ch, partner, 0, m->phase + 1, 0);
    const SpecialMove* n = SpecialMove_Get(next);
    if (n && HasAnim(ch, n->attackerAction))
        SpecialMove_Begin(ch, partner, next, 1);
}

// ---- the victim ------------------------------------------------------------

namespace {

// Turns the move's momentum from the victim's own axes into world axes. With a yaw of 16384, a
// forward momentum of (0, y, 1) becomes (1, y, 0).
void DropItem(CharacterInstance* v, const SpecialMove& am)
{
    const float s = Angle_Sin16(v->yaw), c = Angle_Cos16(v->yaw);
    const float* mo = am.momentum;
    const float vel[3] = {mo[0] * c + mo[2] * s, mo[1], mo[2] * c - mo[0] * s};
    SpecialMove_DropItem(v, vel);
}

void JoltPlayer(CharacterInstance* c)
{
    if (Player(c))
        Jolt(c);
}

void StunHit(CharacterInstance* v, CharacterInstance* a, uint32_t kind, int32_t anim)
{
    if (Character_TakeHitEx(v, a, gSpecialMoveHitValue, kHitStunsPlayers, kind, anim, 0.0f)) {
        // Only a hit that took effect stops the victim, and only sideways; vertical speed is kept.
        v->velocity[0] = 0.0f;
        v->velocity[2] = 0.0f;
    }
}

} // namespace

float gSpecialMoveHitValue = 5.0f;
// Used for a throw when the move names no throw animation or the victim lacks it; -1 means no
// animation is set.
int32_t gSpecialMoveFallAnim = -1;

void SpecialMove_UpdateVictim(CharacterInstance* v)
{
    if (!In(v, A().victim))
        return;
    CharacterInstance* a = Partner(v);
    const SpecialMove* mp = SpecialMove_Of(v);
    // A victim that has lost its partner or its move is released here, so it cannot stay stuck in
    // the victim action.
    if (!a || !mp) {
        SpecialMove_End(v);
        return;
    }
    const SpecialMove& m = *mp;
    if (m.flags & kSmTargeting)
        return;
    bool playing = false;
    const float f = AnimFrame(v, &playing);
    if (!playing)
        return;
    CharSpecialMove& sv = v->specialMove;
    v->typeBlock.action.remaining -= Game_FrameTime;
    // The attacker may already be in another move record than the victim. Item momentum, disarm
    // frame and pushing come from the attacker's, with the victim's own move as fallback.
    const SpecialMove* am = In(a, A().attacker) || In(a, A().targeting) ? SpecialMove_Of(a) : nullptr;
    if (!am)
        am = &m;
    // The bit keeps the item from being dropped again when the move ends.
    if (!(sv.bits & kSmBitDisarmed) && sv.disarmTime > 0.0f) {
        sv.disarmTime -= Game_FrameTime;
        if (sv.disarmTime <= 0.0f) {
            sv.bits |= kSmBitDisarmed;
            DropItem(v, *am);
            JoltPlayer(a);
        }
    }
    if (sv.throwTime > 0.0f) {
        // The throw replaces the victim action, so the rest of this step must not run after it.
        sv.throwTime -= Game_FrameTime;
        if (sv.throwTime <= 0.0f) {
            SpecialMove_ThrowVictim(v);
            return;
        }
    }
    // One mark serves the doomed voice and the hurt frame: only the earlier happens.
    if (!(sv.bits & kSmBitVoiceOrHurt) && m.doomedSoundFrame != 255 && float(m.doomedSoundFrame) < f) {
        // The definition's doomed sample ("sfx_doomed", its greeting); without one the grunt stands in.
        if (!Character_PlayGreetSfx(v))
            Voice(v, 0);
        sv.bits |= kSmBitVoiceOrHurt;
    }
    if (!(sv.bits & kSmBitVoiceOrHurt) && m.hurtFrame != 255 && float(m.hurtFrame) <= f) {
        Character_TakeHit(a, v, 1, kHitRestoresNot, 0);
        sv.bits |= kSmBitVoiceOrHurt;
    }
    // The victim's part is over when its time is used up. A permanent hold comes in here every
    // frame without waiting for that.
    if (v->typeBlock.action.remaining <= 0.0f || (m.flags & kSmPermanentHold)) {
        sv.bits |= kSmBitMoveOver;
        bool endAttacker = false;
        // 255 means no kill frame. The attacker is then ended too if its animation loops, as it
        // would not finish by itself; with a kill frame it is marked free to play on without the
        // victim.
        if (m.killFrame == 255) {
            endAttacker = In(a, A().attacker) && Loops(a, a->specialMove.anim) && !(m.flags & kSmPermanentHold);
        } else {
            a->specialMove.bits |= kSmBitPartnerFree;
        }
        // Also covers a disarm that was planned for this move but had not happened by its end.
        if ((m.flags & kSmDisarmAtEnd) || (am->disarmFrame != 255 && !(sv.bits & kSmBitDisarmed))) {
            sv.bits |= kSmBitDisarmed;
            DropItem(v, *am);
            JoltPlayer(a);
        }
        const bool forceStun = gGameConfig.specialMovesForceStun != 0; // "force_stun"
        if ((m.flags & kSmKillAtEnd) || m.killFrame != 255) {
            if (!forceStun) {
                SpecialMove_KillVictim(a, v);
                SpecialMove_End(v);
            } else {
                // The animation is read before SpecialMove_End, so the hit gets the one the move
                // was using.
                const int32_t anim = sv.anim;
                SpecialMove_End(v);
                StunHit(v, a, 29, anim);
            }
        } else if (m.flags & kSmStunAtEnd) {
            const int32_t anim = sv.anim;
            SpecialMove_End(v);
            StunHit(v, a, forceStun ? 29 : 13, forceStun ? anim : -1);
        } else if (m.flags & kSmDeactivateAtEnd) {
            SpecialMove_Deactivate(v, 30.0f, a);
        } else if (m.flags & kSmThrowAtEnd) {
            SpecialMove_ThrowVictim(v);
        } else {
            // With no ending flag, the victim is kept if an automatic next phase exists, so the
            // pair is still together when the attacker begins it.
            const bool next = SpecialMove_Find(a, v, kSmButtonAuto, m.phase + 1, 0) >= 0;
            if (!next && !((m.flags & kSmPermanentHold) && Loops(v, m.victimAction)))
                SpecialMove_End(v);
        }
        // Decided above but done last, so the victim's ending runs while the attacker is still in
        // the move.
        if (endAttacker)
            SpecialMove_End(a);
    }
    // The action is checked again because the endings above may have taken the victim out of it.
    if (In(v, A().victim) && v->playerIndex < 0 && (am->options & kSmOptPushPlayers))
        SpecialMove_PushAway(v);
}

void SpecialMove_ThrowVictim(CharacterInstance* v)
{
    if (!In(v, A().victim))
        return;
    // The move and the partner are read before Character_SetAction below, since both come from
    // state tied to the action being replaced.
    const SpecialMove* m = SpecialMove_Of(v);
    CharacterInstance* a = Partner(v);
    const float speed = m ? m->victimSpeed[1] : 0.0f;
    int32_t anim = m && m->victimThrowAction >= 0 && HasAnim(v, m->victimThrowAction) ? m->victimThrowAction : gSpecialMoveFallAnim;
    Character_SetAction(&v->typeBlock.action, A().dieTargeted);
    CharActionBlock& b = v->typeBlock.action;
    b.animation = static_cast<int16_t>(anim);
    b.partner = static_cast<int8_t>(a ? a->playerIndex : -1);
    b.timer = 0.0f;
    b.flags &= ~0x40u;
    if (!Player(v))
        v->hitPoints = 1;
    // Despite their names, these three fields store the position where the flight starts.
    b.velocityX = v->position[0];
    b.targetY = v->position[1];
    b.velocityZ = v->position[2];
    float end[3];
    const uint32_t kind = a ? (a->targetRecord.word & 0xFu) : 0;
    const CharacterInstance* target = a && kind == kTargetCharacter ? static_cast<const CharacterInstance*>(a->targetRecord.object) : nullptr;
    if (target || (a && kind == kTargetDestroyable)) {
        const float* p = target ? target->position : a->targetRecord.position;
        for (int i = 0; i < 3; ++i)
            end[i] = p[i];
        // A far target is not reached: the end point lies three units along the way. For a target
        // 6 units off, k is 0.5 and the flight ends halfway; a zero distance gives k = 0 and the
        // victim's own position.
        if (a->targetRecord.word & 0x20u) {
            const float d[3] = {end[0] - v->position[0], end[1] - v->position[1], end[2] - v->position[2]};
            const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            const float k = len > 0.0f ? 3.0f / len : 0.0f;
            for (int i = 0; i < 3; ++i)
                end[i] = v->position[i] + d[i] * k;
        }
    } else {
        // Without a target the victim flies three units backwards at its own height; 32768 is half
        // a turn.
        const uint16_t back = static_cast<uint16_t>(v->targetYaw + 32768u);
        end[0] = v->position[0] + Angle_Sin16(back) * 3.0f;
        end[1] = v->position[1];
        end[2] = v->position[2] + Angle_Cos16(back) * 3.0f;
    }
    for (int i = 0; i < 3; ++i)
        b.point[i] = end[i];
    b.speed = speed;
    v->specialMove.bits |= kSmBitThrown;
    if (Player(a))
        Rumble(a, 0.5f);
    Character_PlayGreetSfx(v);
}

// ---- the per-frame handlers --------------------------------------------------

uint32_t SpecialMove_AttackerHandler(CharacterInstance* a, uint16_t, GamePadState*, float, float*)
{
    // Returns 0 when the character has no move, and 1 once the handler has dealt with its
    // movement.
    const SpecialMove* mp = SpecialMove_Of(a);
    if (!mp)
        return 0;
    const SpecialMove& m = *mp;
    CharacterInstance* partner = Partner(a);
    bool playing = false;
    const float f = AnimFrame(a, &playing);
    // Moves along the current yaw at the move animation's own speed, or the default speed if that
    // is not positive, so feet and ground speed match where they can.
    auto steer = [&]() -> uint32_t {
        float speed = SpecialMove_AnimZSpeed(static_cast<const CharacterInstance*>(a), int32_t(m.attackerMoveAction));
        if (!(speed > 0.0f))
            speed = SpecialMove_DefaultMoveSpeed(static_cast<const CharacterInstance*>(a));
        a->desiredVelocity[0] = Angle_Sin16(a->yaw) * speed;
        a->desiredVelocity[2] = Angle_Cos16(a->yaw) * speed;
        return 1;
    };
    const bool canSteer = Stick(a) > 0.0f && Steers(a);
    if (playing && m.phase < 0 && SoundTime(m, f))
        Voice(a, 0);
    if (playing) {
        // Each axis has its own frame window with both ends excluded: the first two entries limit
        // sideways movement and the last two forward movement.
        const bool x = m.attackerSpeed[0] != 0.0f && f > float(m.attackerTrans[0]) && f < float(m.attackerTrans[1]);
        const bool z = m.attackerSpeed[1] != 0.0f && f > float(m.attackerTrans[2]) && f < float(m.attackerTrans[3]);
        if (x || z) {
            const float lx = x ? m.attackerSpeed[0] * a->scale : 0.0f, lz = z ? m.attackerSpeed[1] * a->scale : 0.0f;
            const float s = Angle_Sin16(a->targetYaw), c = Angle_Cos16(a->targetYaw);
            a->desiredVelocity[0] = lx * c + lz * s;
            a->desiredVelocity[2] = lz * c - lx * s;
            return canSteer ? steer() : 1;
        }
    }
    // A reference to the field itself, so that drop clears it in the action block and not just a
    // local copy.
    void*& object = a->typeBlock.action.object;
    auto* obstacle = static_cast<SpecialMoveObstacle*>(object);
    const bool near = partner && (partner->specialMove.bits & kSmBitNearObstacle);
    auto gone = [](const CharacterInstance* c) { return !c || !(c->stateFlags & kCharActive); };
    auto drop = [&] {
        if (partner)
            partner->specialMove.bits &= ~kSmBitNearObstacle;
        object = nullptr;
    };
    // The obstacle may outlast its owner's activity. Dropping it also clears the partner's near
    // bit, so that both sides forget it together.
    if (obstacle && near && gone(obstacle->owner)) {
        drop();
        obstacle = nullptr;
    }
    // The stick wins over standing still and over the pull towards an obstacle.
    if (canSteer)
        return steer();
    if (!obstacle || !near || !(m.flags & kSmOnlyNearObstacle)) {
        a->desiredVelocity[0] = a->desiredVelocity[2] = 0.0f;
        a->velocity[0] = a->velocity[2] = 0.0f;
        return 1;
    }
    CharacterInstance* ownerPartner = obstacle->owner ? Partner(obstacle->owner) : nullptr;
    // The owner's partner is used for the heading below, so it must exist and be active.
    if (gone(ownerPartner)) {
        drop();
        return 1;
    }
    // The pull grows with distance: an action speed of 0.5 gives k = 10, so a gap of 0.2 asks for
    // a speed of 2 and fades out on arrival.
    const float k = 5.0f + 10.0f * a->typeBlock.action.speed;
    a->desiredVelocity[0] = (obstacle->point[0] - a->position[0]) * k;
    a->desiredVelocity[2] = (obstacle->point[2] - a->position[2]) * k;
    if (!YawLocked(a))
        a->targetYaw = Action_YawTowards(obstacle->point[0] - ownerPartner->position[0],
                                         obstacle->point[2] - ownerPartner->position[2]);
    return 1;
}

uint32_t SpecialMove_VictimHandler(CharacterInstance* v, uint16_t, GamePadState*, float, float*)
{
    const SpecialMove* mp = SpecialMove_Of(v);
    CharacterInstance* a = Partner(v);
    if (!mp || !a || !(In(a, A().attacker) || In(a, A().targeting)))
        return 0;
    const SpecialMove& m = *mp;
    CharSpecialMove& sv = v->specialMove;
    float* off = v->typeBlock.action.victimOffset;
    // The attacker's data is copied only while it still points back at this victim; otherwise the
    // last values stay in use.
    if (Partner(a) == v) {
        for (int i = 0; i < 3; ++i)
            sv.reference[i] = a->specialMove.reference[i];
        sv.baseYaw = a->specialMove.baseYaw;
    }
    // The offset is rebuilt only while steering, so the victim swings round with the attacker. At
    // other times the stored offset holds.
    if (Steers(a)) {
        off[0] = Angle_Sin16(a->targetYaw) * m.distanceApart;
        off[1] = m.victimOffsetY;
        off[2] = Angle_Cos16(a->targetYaw) * m.distanceApart;
    }
    bool playing = false;
    const float f = AnimFrame(v, &playing);
    const float factor = SpecialMove_GetAnimSpeed(v);
    // Gives the distance covered so far on each axis: animation time from the window's start to
    // the current frame, or to its end if that is past, divided by the playback factor and
    // multiplied by the speed. A time of 0.5 at factor 1 and speed 2 gives 1 unit. The passed flag
    // excludes the start frame itself.
    auto travel = [&](const float speed[2], const uint8_t trans[4], bool passed, float out[3]) {
        out[0] = out[1] = out[2] = 0.0f;
        for (int axis = 0; axis < 2; ++axis) {
            const int32_t s = trans[axis * 2], e = trans[axis * 2 + 1];
            if (speed[axis] == 0.0f || (passed ? !(f > float(s)) : !(f >= float(s))))
                continue;
            const float last = f < float(e) ? f : float(e);
            const float t = ActionAsk_AnimTime(v, int32_t(sv.anim), float(s), last, 0) / factor;
            out[axis == 0 ? 0 : 2] = t * speed[axis];
        }
    };
    float ref[3] = {sv.reference[0], sv.reference[1], sv.reference[2]};
    if ((m.attackerSpeed[0] != 0.0f || m.attackerSpeed[1] != 0.0f) && playing) {
        float d[3];
        travel(m.attackerSpeed, m.attackerTrans, false, d);
        const float s = Angle_Sin16(sv.baseYaw), c = Angle_Cos16(sv.baseYaw);
        // The attacker's scripted travel is taken back out of its position, so the victim is
        // placed from where the attacker began and is not dragged along.
        ref[0] = a->specialMove.reference[0] - (d[0] * c + d[2] * s);
        ref[2] = a->specialMove.reference[2] - (d[2] * c - d[0] * s);
        sv.reference[0] = ref[0];
        sv.reference[2] = ref[2];
    }
    float target[3] = {ref[0] + off[0], 0.0f, ref[2] + off[2]};
    // A zero height offset means level with the attacker, but only while the two are still linked.
    if (off[1] == 0.0f)
        target[1] = Partner(a) == v ? a->position[1] : v->position[1];
    else
        target[1] = off[1] + a->position[1];
    if (target[1] == kNoGround)
        target[1] = v->position[1];
    if ((m.victimSpeed[0] != 0.0f || m.victimSpeed[1] != 0.0f) && playing) {
        if (SoundTime(m, f) && (m.victimSpeed[0] != 0.0f || m.victimSpeed[1] != 0.0f))
            Voice(v, 1);
        float d[3];
        travel(m.victimSpeed, m.victimTrans, true, d);
        const float s = Angle_Sin16(sv.baseYaw), c = Angle_Cos16(sv.baseYaw);
        target[0] += d[0] * c + d[2] * s;
        target[2] += d[2] * c - d[0] * s;
    }
    // Velocity closes the gap instead of setting the position: 0.1 units off gives a speed of 1,
    // so at 60 frames a second about a sixth of the gap goes each frame.
    for (int i = 0; i < 3; ++i)
        v->desiredVelocity[i] = v->velocity[i] = (target[i] - v->position[i]) * 10.0f;
    // Faces the attacker by turning half a circle from its heading, then adds the move's heading
    // in degrees. With the attacker at 0 and a heading of 90, -32768 + 16384 wraps to 49152.
    if ((m.options & kSmOptAddOnHeading) && !YawLocked(v))
        v->targetYaw = static_cast<uint16_t>(a->targetYaw - 32768 + int32_t(m.victimHeadings[0]) * 65536 / 360);
    return 1;
}
