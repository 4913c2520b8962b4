/*
 * Picks a paired move for an attacker and a victim, starts it on both characters, answers
 * questions about it while it runs, and ends it. Control goes from SpecialMove_TryStart through
 * SpecialMove_Find, which filters the table and draws one match, to SpecialMove_Begin, which
 * writes both characters' action blocks and specialMove records. Each partner points at the other
 * through its action's target and holds the same table index, so queries work from either side.
 * The action id decides whether a character is in a move at all; the stored index counts only
 * while that id is the attacker, victim or targeting one.
 */
#include "game/actions/SpecialMoves.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/SpecialMoveSupport.h"
#include "game/characters/HitPoints.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/StudValues.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/actions/AimCursor.h"
#include "game/characters/GroundProbe.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/sound/GameSfx.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterSounds.h"

#include <cmath>
#include <cstdlib>

SpecialMoveActionIds gSpecialMoveActions;
uint32_t gSpecialMoveKillPartsUp = 0;

using namespace smove;

namespace {

// The id fields are 16-bit and -1 stands for unknown, so an id that would not fit, such as 40000,
// becomes -1 instead of wrapping to some other action.
int16_t Bound(const char* name)
{
    const int32_t id = ActionType_FindByName(name);
    return static_cast<int16_t>(id < 0 || id > 32767 ? -1 : id);
}

bool InMove(const CharacterInstance* c) { return In(c, A().attacker) || In(c, A().victim) || In(c, A().targeting); }

// Target and mode are written after the action is set, so they hold whatever Character_SetAction
// does to the block. The index is kept twice, as an unsigned and a signed byte; the limit of 127
// moves lets it fit both.
void Enter(CharacterInstance* c, int16_t action, int32_t move, CharacterInstance* partner)
{
    Character_SetAction(&c->typeBlock.action, action);
    c->typeBlock.action.target = partner;
    c->typeBlock.action.mode = static_cast<uint8_t>(move);
    c->specialMove.move = static_cast<int8_t>(move);
}

// The yaw difference of a pair in degrees (0..180).
int32_t YawDiffDegrees(const CharacterInstance* a, const CharacterInstance* v)
{
    return std::abs(Angle_Diff16(a->yaw, v->yaw)) * 360 / 65536;
}

// The range test comes before the shift because shifting a 64-bit value by a negative count or by
// 64 or more is undefined. A held item of -1 is thus in no set.
bool ItemIn(uint64_t items, int32_t item) { return item >= 0 && item < 64 && ((items >> item) & 1u); }

// The length of an action at the move's playback rate up to a frame (negative: the whole).
float Length(const CharacterInstance* c, int32_t action, float lastFrame, float speed)
{
    // The time is divided by the speed: 2 seconds at factor 2 last 1 second. A speed of zero or
    // less leaves the time unscaled.
    const float t = ActionAsk_AnimTime(c, action, 0.0f, lastFrame, 0);
    return speed > 0.0f ? t / speed : t;
}

// The factor that makes the animation run at the move's own frame rate: fps 60 on a 30 fps
// animation gives 2.0. An fps of 0 keeps the animation's rate, and a rate that is not positive
// gives 1.0, so the result is above zero and may be divided by.
float PlaybackFactor(const SpecialMove& m, const CharacterInstance* c, int32_t action)
{
    if (!m.fps)
        return 1.0f;
    const float rate = CharDef_GetAnimFrameRate(c->record, action);
    return rate > 0.0f ? float(m.fps) / rate : 1.0f;
}

// Sets one bit per pool slot, so meeting the same character twice changes nothing: slot 5 sets
// 0x20. A character outside the pool has slot -1 and is not recorded.
void Mark(CharacterInstance* c, const CharacterInstance* other)
{
    const int32_t slot = SpecialMove_PoolSlot(other);
    if (slot >= 0 && slot < 64)
        c->specialMove.met[0] |= uint64_t{1} << slot;
}

} // namespace

// A lookup that comes back negative replaces even a built-in default, such as 105 for the
// attacker, with -1.
void SpecialMoveActions_Bind()
{
    SpecialMoveActionIds& a = gSpecialMoveActions;
    a.attacker = Bound("SpecialMoveAttacker");
    a.victim = Bound("SpecialMoveVictim");
    a.targeting = Bound("SpecialMoveTargeting");
    a.dieTargeted = Bound("DieTargeted");
    a.deactivated = Bound("Deactivated");
    a.frozen = Bound("Frozen");
    a.rideObject = Bound("RideObject");
    a.alterEgo = Bound("AlterEgo");
    a.phobia = Bound("Phobia");
    a.phobia2 = Bound("Phobia2");
    a.netWait = Bound("NetWait");
    a.beenTakenOver = Bound("BeenTakenOver");
    a.eaten = Bound("Eaten");
    a.getIn = Bound("GetIn");
    a.puppet = Bound("Puppet");
    a.floatAction = Bound("Float");
    a.aiScriptAnimation = Bound("AIScriptAnimation");
    a.buck = Bound("Buck");
    a.doomed = Bound("Doomed");
}

// Any index is accepted, so callers pass on a failed search's -1 and test only the pointer. The
// pointer leads into the table itself and is good only as long as its records stay in place.
const SpecialMove* SpecialMove_Get(int32_t index)
{
    const SpecialMoveTable& t = gSpecialMoves;
    return t.records && index >= 0 && index < t.count ? &t.records[index] : nullptr;
}

// The action is tested first because SpecialMove_End does not clear specialMove.move; without the
// test a finished move would still be reported.
const SpecialMove* SpecialMove_Of(const CharacterInstance* c)
{
    return InMove(c) ? SpecialMove_Get(c->specialMove.move) : nullptr;
}

CharacterInstance* SpecialMove_Partner(const CharacterInstance* c) { return InMove(c) ? Partner(c) : nullptr; }

// Phase 0 does not count here, nor does a move without a phase (-1).
int32_t SpecialMove_IsAttackerInPhase(const CharacterInstance* c)
{
    const SpecialMove* m = In(c, A().attacker) ? SpecialMove_Of(c) : nullptr;
    return m && m->phase > 0;
}
// Unlike the query above, this accepts phase 0 and the victim's side, but not a character that is
// still targeting.
int32_t SpecialMove_HasPhase(const CharacterInstance* c)
{
    const SpecialMove* m = (In(c, A().attacker) || In(c, A().victim)) ? SpecialMove_Of(c) : nullptr;
    return m && m->phase >= 0;
}
// The result -1 has two meanings: the character is in no move, or its move has no phase.
int32_t SpecialMove_GetPhase(const CharacterInstance* c)
{
    const SpecialMove* m = SpecialMove_Of(c);
    return m ? m->phase : -1;
}
uint32_t SpecialMove_AddExtraLayers(const CharacterInstance* c, uint32_t mask)
{
    const SpecialMove* m = (In(c, A().attacker) || In(c, A().victim)) ? SpecialMove_Of(c) : nullptr;
    return m ? mask | m->extraLayers : mask;
}
int32_t SpecialMove_GetVictimLocator(int32_t index)
{
    const SpecialMove* m = SpecialMove_Get(index);
    return m ? m->victimCollisionLocator : -1;
}
int32_t SpecialMove_UsesMoveAction(const CharacterInstance* c)
{
    return In(c, A().attacker) && SpecialMove_Of(c) && (c->specialMove.bits & kSmBitMoveAction);
}
// Returns the matching bits themselves, not 0 or 1. A mask of 0 asks for the whole flag word.
uint32_t SpecialMove_HasFlag(int32_t index, uint32_t mask)
{
    const SpecialMove* m = SpecialMove_Get(index);
    return m ? (mask ? m->flags & mask : m->flags) : 0;
}
int32_t SpecialMove_IsActive(const CharacterInstance* c)
{
    const SpecialMove* m = In(c, A().victim) ? SpecialMove_Of(c) : nullptr;
    return m && (m->flags & kSmVictimIgnoresAttacks);
}
// A targeting character is reported as the attacker. Either output pointer may be null, and on a
// return of 0 neither output is written.
int32_t SpecialMove_GetPair(CharacterInstance* c, CharacterInstance** attacker, CharacterInstance** victim)
{
    if (!SpecialMove_Of(c))
        return 0;
    const bool isVictim = In(c, A().victim);
    if (attacker)
        *attacker = isVictim ? Partner(c) : c;
    if (victim)
        *victim = isVictim ? c : Partner(c);
    return 1;
}
// Needs an attacker whose move names a move action that it has an animation for and that loops. It
// is refused while SpecialMove_BlendingElsewhere reports a blend that involves neither the move
// action nor the attacker action.
int32_t SpecialMove_CanUseMoveAction(const CharacterInstance* c)
{
    const SpecialMove* m = In(c, A().attacker) ? SpecialMove_Of(c) : nullptr;
    if (!m || m->attackerMoveAction < 0 || !HasAnim(c, m->attackerMoveAction))
        return 0;
    if (SpecialMove_BlendingElsewhere(c, int32_t(m->attackerMoveAction), int32_t(m->attackerAction)))
        return 0;
    return Loops(c, m->attackerMoveAction);
}
// Works from the recorded animation, so the factor follows a victim's switch between its normal
// and its moving animation. Outside a move it is 1.0.
float SpecialMove_GetAnimSpeed(const CharacterInstance* c)
{
    const SpecialMove* m = SpecialMove_Of(c);
    return m ? PlaybackFactor(*m, c, c->specialMove.anim) : 1.0f;
}

namespace {
// The stick is deflected and has turned more than 45 degrees since the last frame.
bool StickTurned(const GamePadState* pad)
{
    return pad && pad->stickMagnitude != 0.0f &&
           std::abs(Angle_Diff16(pad->stickAngle, pad->previousAngle & 0xFFFFu)) > 8192;
}
} // namespace

// Returns 1 on a frame with struggle input, which refills the meter, and 0 on a frame that drains
// it. A character without a pad only drains.
int32_t SpecialMove_Waggle(CharacterInstance* c)
{
    if (!c)
        return 0;
    float& meter = c->specialMove.meter;
    // The clamp precedes the drain, so the meter can be left slightly below zero until the next
    // call.
    meter = meter < 0.0f ? 0.0f : (meter > 1.0f ? 1.0f : meter);
    const GamePadState* pad = c->typeBlock.control;
    const bool input = StickTurned(pad) || (pad && (pad->requested & (JumpButton() | AttackButton())));
    if (input) {
        // The count stops at 255 instead of running over; SpecialMove_Begin sets it back to 0 for
        // a new victim.
        if (c->disabled.struggleCount < 255)
            ++c->disabled.struggleCount;
        meter = 1.0f;
        return 1;
    }
    // A full meter lasts about 0.47 seconds without input (1 / 2.15). At 64 frames a second each
    // call takes about 0.034, so the 30th call brings it below zero.
    meter -= 2.15f * Game_FrameTime;
    return 0;
}

// The attacker chooses by its own move-action bit, the victim by its partner's, so the attacker's
// bit has to be up to date before the victim is handled. A missing move action falls back to the
// normal one: with victimAction 11 and victimMoveAction -1 the victim stays on 11.
int32_t SpecialMove_SetAnim(CharacterInstance* c)
{
    const SpecialMove* m = SpecialMove_Of(c);
    if (!m)
        return -1;
    int32_t anim = -1;
    if (In(c, A().attacker) || In(c, A().targeting)) {
        anim = (c->specialMove.bits & kSmBitMoveAction) && m->attackerMoveAction >= 0 ? m->attackerMoveAction
                                                                                      : m->attackerAction;
    } else {
        const CharacterInstance* p = Partner(c);
        anim = p && SpecialMove_UsesMoveAction(p) && m->victimMoveAction >= 0 ? m->victimMoveAction : m->victimAction;
        c->specialMove.anim = static_cast<int16_t>(anim);
    }
    SpecialMove_PlayAnim(c, anim, 0);
    return anim;
}

// The frame pointer is optional. Outside a move it receives 0.
int32_t SpecialMove_GetAnimFrame(const CharacterInstance* c, float* frame)
{
    float f = 0.0f;
    const int32_t playing = SpecialMove_Of(c) && SpecialMove_AnimFrame(c, &f);
    if (frame)
        *frame = f;
    return playing;
}

// Writes only out[1]; the caller keeps its own x and z. A move with its own victimOffsetY gets 0
// here. Otherwise a partner at height 5 holding a character at height 3 gives 2.
void SpecialMove_GetVictimOffset(const CharacterInstance* c, float out[3])
{
    if (!out)
        return;
    out[1] = 0.0f;
    const SpecialMove* m = SpecialMove_Of(c);
    const CharacterInstance* p = Partner(c);
    if (!m || m->victimOffsetY != 0.0f || !p)
        return;
    if (In(p, A().attacker) || (In(p, A().targeting) && Partner(p) == c))
        out[1] = p->position[1] - c->position[1];
}

// The mask is a parameter because SpecialMove_Find calls this twice for a move, with its flags and
// with its not flags. Each condition is tested only when its bit is in the mask, apart from the
// boss test, which applies unless kSmCanUseOnBoss is present.
int32_t SpecialMove_CheckConditions(int32_t index, uint32_t w, CharacterInstance* a, CharacterInstance* v)
{
    const SpecialMove* m = SpecialMove_Get(index);
    if (!m || !a || !v)
        return 0;
    if ((w & kSmExcludePlayers) && Player(v))
        return 0;
    if ((w & kSmExcludeParty) && v->playerIndex >= 0)
        return 0;
    // "last_opponent_only" and "whip_only" would read the game's opponent count, item-system flag and whip rule;
    // none is given, so both pass.
    if (SpecialMove_IsBoss(static_cast<const CharacterInstance*>(v)) && !(w & kSmCanUseOnBoss))
        return 0;
    if ((w & kSmAiOnly) && Player(a))
        return 0;
    const bool deactivated = In(v, A().deactivated);
    if ((w & kSmDeactivatedOnly) && !deactivated)
        return 0;
    // A move that would deactivate its victim is not used on one that is already deactivated.
    if ((w & (kSmDeactivateAtEnd | kSmDeactivateAtRelease)) && deactivated)
        return 0;
    // For a deactivated victim only sub-states 3 and 4 are accepted. A victim held in another move
    // is accepted when that move carries this flag as well.
    if (w & kSmVictimTiedUp) {
        const uint8_t sub = v->typeBlock.action.subState;
        if (deactivated && sub != 3 && sub != 4)
            return 0;
        const SpecialMove* held = In(v, A().victim) ? SpecialMove_Get(v->specialMove.move) : nullptr;
        if (In(v, A().victim) && !(held && (held->flags & kSmVictimTiedUp)))
            return 0;
    }
    // Both sides are needed: the victim's bit says it stands near an obstacle, and the attacker's
    // action object is the obstacle to be pulled to.
    if ((w & kSmOnlyNearObstacle) && (!(v->specialMove.bits & kSmBitNearObstacle) || !a->typeBlock.action.object))
        return 0;
    // The game conditions of a phase-0 move would test the attacker's condition byte against the game's mask
    // unless an interaction is pending; neither mask is given, so they pass.
    return 1;
}

// Returns a table index or -1 and changes neither character itself. A call that gets past the
// early refusals draws once for the chance and once more if anything matched, so it moves the
// shared random sequence on by one or two.
int32_t SpecialMove_Find(CharacterInstance* a, CharacterInstance* v, uint32_t buttons, int32_t phase, int32_t force)
{
    const SpecialMoveTable& t = gSpecialMoves;
    if (!t.records || !a || !v)
        return -1;
    // The game's permission hook is not given: every move is allowed.
    if (Player(a) && a->specialMove.coolDown > 0.0f)
        return -1;
    const SpecialMoveActionIds& ids = A();
    if (In(v, ids.rideObject) || In(v, ids.attacker) || In(v, ids.alterEgo) || In(v, ids.phobia) || In(v, ids.phobia2))
        return -1;
    // No routine marks a victim as guarding against special moves.
    if (In(v, ids.victim) && SpecialMove_GetVictimLocator(v->specialMove.move) >= 0 && Player(a) &&
        SpecialMove_RoomBlocked(a, v))
        return -1;
    // One chance draw serves every move of the call.
    const uint32_t chance = Random16() % 100u;
    const int32_t attackerItem = SpecialMove_HeldItem(static_cast<const CharacterInstance*>(a));
    const int32_t victimItem = SpecialMove_HeldItem(static_cast<const CharacterInstance*>(v));
    int32_t candidates[kSpecialMoveCandidates];
    int32_t n = 0;
    // The cap keeps candidates[] within bounds, since a table may hold more moves than the array;
    // records from index 64 on are not looked at.
    const int32_t last = t.count < kSpecialMoveCandidates ? t.count : kSpecialMoveCandidates;
    for (int32_t i = 0; i < last; ++i) {
        const SpecialMove& m = t.records[i];
        // A move without a phase (-1) is treated as phase 0, so the phase 0 that
        // SpecialMove_TryStart asks for finds both kinds.
        if ((m.phase < 0 ? 0 : m.phase) != phase)
            continue;
        // The two id sets first: they reject most moves, and no test has side effects.
        if (!m.attackers.Has(a->typeId) || !m.victims.Has(v->typeId))
            continue;
        if ((m.flags & kSmTargettingOnly) && !(a->specialMove.bits & kSmBitCursorUsed))
            continue;
        // The default range of 0 to 180 skips the angle work. The difference is cut to whole
        // degrees: yaws 16384 units apart give 90, and both limits are inclusive.
        if (m.minYawDiff > 0 || m.maxYawDiff < 180) {
            const int32_t d = YawDiffDegrees(a, v);
            if (d < m.minYawDiff || d > m.maxYawDiff)
                continue;
        }
        // The button bits must be equal, not merely overlap: a call with 0 finds only moves
        // without a button flag, and one with kSmButtonSpecial only moves with exactly that flag.
        if ((m.flags & kSmButtonMask) != (buttons & kSmButtonMask))
            continue;
        if (!SpecialMove_CheckConditions(i, m.flags, a, v))
            continue;
        // The sense is reversed here: the move is dropped when the conditions of its not flags
        // pass. An empty mask must skip the call, since with no bits set it would pass for
        // ordinary victims.
        if (m.notFlags && SpecialMove_CheckConditions(i, m.notFlags, a, v))
            continue;
        // The draw is 0 to 99, so 100 percent lets every draw through, 0 lets none, and 25 lets 0
        // to 24 through.
        if (!force && chance >= m.percentChance)
            continue;
        if (!HasAnim(a, m.attackerAction) || !HasAnim(v, m.victimAction))
            continue;
        // An item set of 0 means any item or none will do. With a set given, an empty hand fails.
        if (m.attackerItems && !ItemIn(m.attackerItems, attackerItem))
            continue;
        if (m.victimItems && !ItemIn(m.victimItems, victimItem))
            continue;
        // No routine marks a character as blocking moves, so kSmOverrideBlocks has nothing to override.
        candidates[n++] = i;
    }
    if (n == 0)
        return -1;
    // Each candidate has one place in the list: with three of them a draw of 7 picks place 1, the
    // second. The return above keeps the divisor from being zero.
    return candidates[Random16() % uint32_t(n)];
}

// The attack input wins when both are given. With neither, the index stays -1 and the lookup below
// turns that into a return of 0.
int32_t SpecialMove_TryStart(CharacterInstance* a, CharacterInstance* v, int32_t attack, int32_t action)
{
    // No routine marks a victim as out of special moves.
    if (!a || !v || In(v, A().victim) || In(v, A().frozen))
        return 0;
    int32_t index = -1;
    if (attack)
        index = SpecialMove_Find(a, v, 0, 0, 0);
    else if (action)
        index = SpecialMove_Find(a, v, kSmButtonSpecial, 0, 0);
    const SpecialMove* m = SpecialMove_Get(index);
    if (!m || !HasAnim(a, m->attackerAction) ||
        Length(a, m->attackerAction, -1.0f, PlaybackFactor(*m, a, m->attackerAction)) <= 0.0f)
        return 0;
    Character_PlayActionSfx(a);
    if (!SpecialMove_Begin(a, v, index, 1))
        return 0;
    // Set only after SpecialMove_Begin, which resets the whole specialMove record and would wipe
    // the bit.
    a->specialMove.bits |= attack ? kSmBitByAttack : kSmBitByAction;
    return 1;
}

namespace {

// A targeting move's aiming cursor starts where the attacker stands on its player's view, still
// and aimed at nothing, with the targeting sound.
constexpr int32_t kTargetingStartSound = 183;
void StartCursor(CharacterInstance* a)
{
    CharSpecialMove& sm = a->specialMove;
    float screen[2] = {0.0f, 0.0f};
    Player_ProjectToScreenXY(a, a->position, screen);
    sm.cursor[0] = screen[0];
    sm.cursor[1] = screen[1];
    sm.cursor[2] = 0.0f;
    sm.cursorVelocity[0] = sm.cursorVelocity[1] = sm.cursorVelocity[2] = 0.0f;
    sm.target = nullptr;
    sm.targetKind = -1;
    GameSfx_Play(kTargetingStartSound, a->position, 0);
}

} // namespace

// All refusals come before the first write to either character, so a return of 0 leaves the pair
// as it was. After that the order matters: the attacker's record, the victim's record, the turning
// of both, then the offsets that depend on the final yaw. With blend 0 the attacker's animation
// and both yaws are left alone.
int32_t SpecialMove_Begin(CharacterInstance* a, CharacterInstance* v, int32_t index, int32_t blend)
{
    const SpecialMove* mp = SpecialMove_Get(index);
    if (!a || !v || !mp)
        return 0;
    const SpecialMove& m = *mp;
    // An attacker holds one victim at a time.
    if (CharacterInstance* held = SpecialMove_Partner(a); held && held != v && In(held, A().victim) && Partner(held) == a)
        return 0;
    const float aSpeed = PlaybackFactor(m, a, m.attackerAction);
    float duration = 0.0f;
    // A looping animation has no natural end, so it gets a time limit: 8 seconds for a player, the
    // move's maxDuration for others.
    if (Loops(a, m.attackerAction))
        duration = Player(a) ? 8.0f : m.maxDuration;
    else
        duration = ActionAsk_AnimTime(a, int32_t(m.attackerAction), 0.0f, -1.0f, 0);
    if (duration <= 0.0f)
        return 0;
    // Looping moves are scaled too: at factor 2 a player's 8 seconds become 4.
    duration /= aSpeed;
    // Read before Enter, which puts the attacker in the attacker state and would make every start
    // look like a chain. A player starting again from within a move counts up from its last chain
    // value; any other start has chain 1.
    const bool chaining = In(a, A().attacker) && Player(a);
    const uint8_t chain = chaining ? static_cast<uint8_t>(a->specialMove.chain + 1) : 1;
    // Saved because both records are reset below; the characters met so far carry over from move
    // to move.
    const uint64_t aMet = a->specialMove.met[0], vMet = v->specialMove.met[0];
    // A targeting move falls back to the attacker action when no targeting action id is known.
    Enter(a, (m.flags & kSmTargeting) && A().targeting >= 0 ? A().targeting : A().attacker, index, v);
    CharSpecialMove& sa = a->specialMove;
    const float coolDown = sa.coolDown;
    // The reset also wipes the index Enter has just stored, so it is written again below.
    // Cool-down and the met set survive it, and so does the chain count worked out above.
    sa = CharSpecialMove{};
    sa.coolDown = coolDown;
    sa.met[0] = aMet;
    sa.move = static_cast<int8_t>(index);
    sa.anim = m.attackerAction;
    sa.phase = m.phase;
    sa.chain = chain;
    sa.mashTimer = 0.5f;
    sa.reference[0] = a->position[0];
    sa.reference[1] = a->position[1];
    sa.reference[2] = a->position[2];
    a->typeBlock.action.remaining = duration;
    // Tug of war starts in the middle of the meter's range of 0 to 1.
    if (m.flags & kSmTugOfWar)
        sa.meter = 0.5f;
    // Must follow the reset above, which would otherwise clear the cursor again.
    if (m.flags & kSmTargeting)
        StartCursor(a);

    // Done before Enter replaces the victim's action, so the call still sees what the victim was
    // doing.
    SpecialMove_DetachFromGizmos(v);
    const float vSpeed = PlaybackFactor(m, v, m.victimAction);
    Enter(v, A().victim, index, a);
    CharSpecialMove& sv = v->specialMove;
    const float vCool = sv.coolDown;
    const uint32_t vNear = sv.bits & kSmBitNearObstacle; // the level's, not the move's
    sv = CharSpecialMove{};
    sv.coolDown = vCool;
    sv.bits = vNear;
    sv.met[0] = vMet;
    sv.move = static_cast<int8_t>(index);
    sv.anim = m.victimAction;
    sv.phase = m.phase;
    v->disabled.struggleCount = 0;
    // A kill frame ends the victim's part early: with 30 the victim's time runs only to frame 30,
    // while 255 means none and takes the whole animation.
    const float vLast = m.killFrame != 255 ? float(m.killFrame) : -1.0f;
    v->typeBlock.action.remaining = Length(v, m.victimAction, vLast, vSpeed);
    // Marking comes after both resets, since each restores the older met set over whatever was
    // there.
    Mark(a, v);
    Mark(v, a);

    SpecialMove_PlayAnim(v, m.victimAction, 1);
    if (blend)
        SpecialMove_PlayAnim(a, m.attackerAction, 0);
    if (blend) {
        if (!SpecialMove_KeepsFacing(static_cast<const CharacterInstance*>(a))) {
            // In side view the attacker takes the fixed yaw 16384, a quarter turn, instead of the
            // true direction to the victim.
            const uint16_t yaw = SpecialMove_InSideView(static_cast<const CharacterInstance*>(v))
                                     ? uint16_t(16384)
                                     : Action_YawTowards(v->position[0] - a->position[0], v->position[2] - a->position[2]);
            a->yaw = a->facingYaw = a->targetYaw = yaw;
        }
        if (!SpecialMove_KeepsFacing(static_cast<const CharacterInstance*>(v)))
            v->yaw = v->facingYaw = v->targetYaw = static_cast<uint16_t>(a->yaw + 32768u);
    }
    // The base yaw of the attacker's turn: its target yaw at the start.
    sa.baseYaw = a->targetYaw;
    // The spot in front of the attacker where the victim belongs, so it has to use the yaw after
    // the turn. At yaw 0 with distanceApart 1.5 it is 1.5 along z and 0 along x.
    float* off = v->typeBlock.action.victimOffset;
    off[0] = Angle_Sin16(a->yaw) * m.distanceApart;
    off[1] = m.victimOffsetY;
    off[2] = Angle_Cos16(a->yaw) * m.distanceApart;
    // The victim gets the attacker's start position and base yaw, not its own, so both sides
    // measure from the same origin.
    for (int i = 0; i < 3; ++i)
        sv.reference[i] = sa.reference[i];
    sv.baseYaw = sa.baseYaw;
    // Frame 255 means no such event. A disarm frame takes precedence, and a move that has one gets
    // no throw time here.
    if (m.disarmFrame != 255)
        sv.disarmTime = Length(v, m.victimAction, float(m.disarmFrame), vSpeed);
    else if (m.throwFrame != 255)
        sv.throwTime = Length(v, m.victimAction, float(m.throwFrame), vSpeed);
    if (m.flags & kSmMash)
        SpecialMove_CameraBlend(a);
    return 1;
}

// Ends the move for this character alone; SpecialMove_EndPair covers both.
void SpecialMove_End(CharacterInstance* c)
{
    if (!c)
        return;
    // Everything that depends on the move has to happen before the action is cleared below,
    // because SpecialMove_Of returns null from then on.
    if (const SpecialMove* m = SpecialMove_Of(c)) {
        // Only a victim still on the move's normal victim animation is turned, not one that has
        // changed to its move or throw animation.
        if (m->snapVictimToEndRot && In(c, A().victim) && c->specialMove.anim == m->victimAction) {
            SpecialMove_PlayAnim(c, kAnimIdle, 1);
            // Degrees become 16-bit angle units: an end heading of 90 gives 16384. The turn is
            // added to the current yaw, and the casts let it wrap past a full circle.
            const uint16_t turn = static_cast<uint16_t>(int32_t(m->victimHeadings[1]) * 65536 / 360);
            c->yaw = static_cast<uint16_t>(c->yaw + turn);
            c->targetYaw = static_cast<uint16_t>(c->targetYaw + turn);
        }
        if ((m->flags & kSmMash) && In(c, A().attacker) && Player(c))
            SpecialMove_CameraBlend(c);
    }
    // Reached for a character outside a move as well, so whatever action it had is dropped.
    Character_SetAction(&c->typeBlock.action, -1);
}

// The partner is looked up while this character's action still names it, and is ended only if it
// is in a move itself.
void SpecialMove_EndPair(CharacterInstance* c)
{
    CharacterInstance* p = SpecialMove_Partner(c);
    if (SpecialMove_Of(c) && p && SpecialMove_Of(p))
        SpecialMove_End(p);
    SpecialMove_End(c);
}

// Settles the victim's fate and leaves the attacker in its move. Both must point at each other; a
// victim now held by someone else gives 0 and is not touched.
int32_t SpecialMove_TryPairAction(CharacterInstance* a, uint32_t releaseMask)
{
    const SpecialMove* m = In(a, A().attacker) ? SpecialMove_Of(a) : nullptr;
    CharacterInstance* v = Partner(a);
    if (!m || !v || !In(v, A().victim) || Partner(v) != a)
        return 0;
    if (m->flags & kSmKillAtRelease)
        SpecialMove_KillVictim(a, v);
    else if ((releaseMask & m->flags) || (m->flags & (kSmWhipOnly | kSmDeactivateAtEnd)))
        SpecialMove_Deactivate(v, 30.0f, a);
    else
        SpecialMove_End(v);
    return 1;
}

void SpecialMove_KillVictim(CharacterInstance* a, CharacterInstance* v)
{
    if (!v)
        return;
    // Read before the hit, which may change the victim's state, and kept for the reward below.
    const SpecialMove* m = SpecialMove_Get(v->specialMove.move);
    // Raised before the hit is dealt, so that code running inside the hit can already see it.
    if (m && (m->flags & kSmThrowKillPartsUp))
        gSpecialMoveKillPartsUp = 1;
    if (Player(a))
        Jolt(a);
    // The hit is credited to the character the victim is paired with; the attacker passed in is
    // used only when there is none.
    CharacterInstance* partner = Partner(v) ? Partner(v) : a;
    // A player's invulnerable partner only hurts.
    const bool gentle = Player(partner) && Character_IsInvulnerable(partner);
    Character_TakeHit(partner, v, gentle ? 1 : -1, kHitRestoresNot, 0);
    // The victim's reward leaves it upwards as pickups.
    static const float kUp[3] = {0.0f, 1.0f, 0.0f};
    // A move with a phase, phase 0 included, pays 100; a move without one, or no move at all, pays
    // 10.
    Pickups_SpawnValue(m && m->phase >= 0 ? 100u : 10u, 0, 0, v->position, kUp, -1, 1.0f, kPickupNoGround, nullptr, 0,
                       0);
}
