/*
 * Runs a character's punches from one call per frame: CharAction_PunchUpdate sends a character
 * that is punching to Continue and any other to Start. Start passes the refusals, picks an opening
 * animation and fills the action block; Continue counts the punch down, strikes once, and either
 * ends the chain or hands the next animation to NextPunch. A chain is one of three kinds: listed
 * animations, a step pattern, or the built-in punches. The kind, the time left and the strike flag
 * live in the action block, while the queued press and the punch count live on the character, so
 * both must be reset together.
 */
#include "game/actions/Punch.h"
#include "game/characters/CharacterQueries.h"

#include "game/actions/BoltSupport.h"
#include "game/actions/Combo.h"
#include "game/characters/AttackTargets.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/app/GameFlow.h"
#include "game/basics/GameMaths.h"
#include "game/camera/CameraPlayers.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterCombat.h"
#include "game/characters/CharacterSounds.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharText.h"
#include "game/characters/MeleeContact.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/items/ItemSlots.h"

namespace {

using bolt::Ask;

// Added to the length of a step pattern's opening punch only; a press while no more than this is
// left counts as well timed.
constexpr float kWindUp = 0.2f;
constexpr int32_t kPunchUseObject = 37;
constexpr uint32_t kBlowUpNoPunch = 1u << 20;
// The melee search's options: a second pass, the 8 search bits and breakables.
constexpr uint32_t kMeleeSearchOptions = kAttackTargetSecondPass | kAttackTargetBits8 | kAttackTargetBreakables;

// The game's melee target search with the combat settings' two values; the breakable found goes to *object.
CharacterInstance* FindTarget(CharacterInstance* c, int32_t rangeMode, void** object)
{
    AttackTargetResult found;
    Character_FindAttackTarget(c, gCombatSettings.tuningFloats[0], gCombatSettings.tuningFloats[1], rangeMode, 0,
                               &found, kMeleeSearchOptions);
    *object = found.breakable;
    return found.character;
}

bool SwimZone(const CharacterInstance* c) { return Character_InFlaggedZone(c); }

// A target character the search took from behind.
bool BehindAttack(const CharacterInstance* target) { return target && gAttackTargetBehind; }

// In Punch the action block's sub-state is the action state (1 a listed
// animation chain), byte1 the phase, `remaining` the time left of the punch
// and `value` the wind-up.
CharActionBlock& Action(CharacterInstance* c) { return c->typeBlock.action; }

bool HasAnim(const CharacterInstance* c, int16_t anim)
{
    return anim >= 0 && Combo_HasAnim(c, anim);
}

// With the punch action gone, the next update goes to Start instead of Continue.
void End(CharacterInstance* c) { Character_SetAction(&c->typeBlock.action, -1); }

// Sets the flag that stops a second strike in the same punch; NextPunch clears it again.
void Strike(CharacterInstance* c)
{
    Combo_MeleeStrike(c, Action(c).target);
    Action(c).flags |= kPunchHitDone;
}

// The punch that follows when `hits` punches of the chain will have played.
int16_t FollowUp(const CharacterInstance* c, uint32_t hits)
{
    // The set is read from the punch now playing, so 2_1 leads to 2_2 and then 2_3, and any other
    // animation falls to the first set.
    const int16_t anim = c->typeBlock.action.animation;
    if (hits == 1)
        return anim == kAnimPunch2_1 ? kAnimPunch2_2 : kAnimPunch1_2;
    return anim == kAnimPunch2_2 ? kAnimPunch2_3 : kAnimPunch1_3;
}

bool StickPushed(const CharacterInstance* c) { return Combo_StickPushed(c) != 0; }

void TurnToStick(CharacterInstance* c)
{
    // Only a player with nothing to hit is turned, so an aimed punch keeps its facing. NextPunch
    // must therefore store the new target and object before it calls this.
    if (bolt::PlayerControlled(c) && !Action(c).target && !c->targetObject && c->attackOverride != 0 &&
        StickPushed(c) && !Combo_YawLocked(static_cast<const CharacterInstance*>(c)))
        c->targetYaw = Combo_StickYaw(c);
}

// Plays the next punch of a running chain, or ends the chain.
void NextPunch(CharacterInstance* c, int16_t anim, float windUp, CharacterInstance* target, void* object)
{
    CharActionBlock& a = Action(c);
    // A missing animation counts as zero length, which ends the chain here, so callers may pass an
    // animation the model lacks.
    const float time = HasAnim(c, anim) ? Combo_AnimTime(c, anim) : 0.0f;
    if (time <= 0.0f) {
        End(c);
        return;
    }
    a.animation = anim;
    a.target = target;
    c->targetObject = object;
    a.remaining = time + windUp;
    a.value = windUp;
    // Without this the new punch would count as having struck already and would never hit.
    a.flags &= ~kPunchHitDone;
    // The press that led here is used up; the next punch needs one of its own.
    c->hitQueued = 0;
    Combo_RestartAnim(c);
    Character_PlayActionSfx(c);
    TurnToStick(c);
}

// The step pattern's next step: the preferred one, else 6, 5, 4, 3 in turn.
int16_t PatternAnim(CharacterInstance* c)
{
    // Even steps answer a well-timed press and odd ones an early press. The first choice is 1 or
    // 2; after step 2 it is 5 or 6, and after any other step 3 or 4.
    const int16_t base = c->punchBaseAnim;
    const bool good = c->hitQueued == 2;
    uint8_t step;
    if (c->punchStep == 0) {
        step = good ? 2 : 1;
        if (!HasAnim(c, static_cast<int16_t>(base + step)))
            step = HasAnim(c, static_cast<int16_t>(base + 1)) ? 1 : 2;
    } else {
        step = c->punchStep == 2 ? (good ? 6 : 5) : (good ? 4 : 3);
        // Replaces the step only while its animation is missing. If 4 is wanted but missing, 6 is
        // tried, then 5, then 3. The final 3 is not checked here; NextPunch ends the chain if it
        // is missing too.
        for (uint8_t alt : {6, 5, 4, 3})
            if (!HasAnim(c, static_cast<int16_t>(base + step)))
                step = alt;
    }
    c->punchStep = step;
    return static_cast<int16_t>(base + step);
}

void Continue(CharacterInstance* c, int32_t pressed, int32_t autoFire, int32_t endNow)
{
    const CharacterInstance* cc = c;
    CharActionBlock& a = Action(c);
    const bool player = bolt::PlayerControlled(c) != 0;
    const bool done = (a.flags & kPunchHitDone) != 0;
    const bool listed = a.subState == 1;
    if (player) {
        const bool third = a.animation == kAnimPunch1_3 || a.animation == kAnimPunch2_3;
        const bool stick = StickPushed(c);
        // A player may leave a punch early in two cases: no follow-up exists and the stick is
        // pushed, or the punch has struck and is a third punch (stick or press) or a listed one
        // with nothing queued (stick). The combo's breakout state must also be 2.
        const bool breakout = ((a.flags2 & kPunchNoFollowUp) && stick) ||
                              ((a.subState == 0 || (listed && !c->hitQueued)) && done &&
                               ((third && (stick || pressed)) || (listed && stick)));
        if (breakout && Combo_BreakoutState(cc) == 2) {
            End(c);
            return;
        }
    }
    if (!HasAnim(c, a.animation))
        return;
    // Only the first press of a punch is kept. For a player, 2 means it came after the strike or
    // in the wind-up time, and 1 means it came earlier; a computer character gets either at
    // random.
    if (pressed && !c->hitQueued)
        c->hitQueued = !player ? ((bolt::Random16() & 1u) ? 2 : 1) : ((done || a.remaining <= a.value) ? 2 : 1);
    float k[4] = {};
    Combo_KeyFrames(cc, a.animation, k);
    const float frame = Combo_AnimFrame(cc);
    // A key below 1 counts as not set. The flag remembers that the frame was passed, so a press
    // that comes later can still chain.
    if (!(a.flags & kPunchBreakoutPassed) && k[3] >= 1.0f && frame >= k[3])
        a.flags |= kPunchBreakoutPassed;
    if (listed && c->hitQueued && (Combo_BreakoutState(cc) == 2 || (a.flags & kPunchBreakoutPassed))) {
        a.remaining = 0.0f;
    } else if (c->hitQueued && a.remaining <= a.value) {
        // With 0.55 s in all and a wind-up of 0.2 s, a press at 0.45 s left waits until 0.2 s or
        // less remains, while one at 0.15 s chains in the same frame.
        a.remaining = 0.0f; // a press in the last part of a punch chains at once
    } else {
        a.remaining -= Game_FrameTime;
        if (a.remaining > 0.0f) {
            // Strikes in mid-animation once the first key frame is reached; a key of 0 leaves the
            // strike to the end of the punch.
            if (!(a.flags & kPunchHitDone) && k[0] > 0.0f && frame >= k[0])
                Strike(c);
            return;
        }
    }
    // Catches punches that have no strike key or were cut short by a chained press, so each one
    // strikes before the chain moves on.
    if (!(a.flags & kPunchHitDone))
        Strike(c);
    // The count is 0 in the first built-in punch, 1 in the second and 2 in the third, so a count
    // above 1 means that there is no further punch.
    if (endNow || (a.flags & kPunchNoChain) || c->comboHit > 1 || !c->hitQueued || c->attackOverride == 6) {
        End(c);
        return;
    }
    void* object = nullptr;
    CharacterInstance* target = FindTarget(c, 1, &object);
    // A special move that starts takes over from the chain, so no next punch may be set after it.
    if (player && target && SpecialMove_TryStart(c, target, 1, 0))
        return;
    // Must come before the autofire test, so that a breakable which forbids punches does not keep
    // autofire going.
    if (object && Punch_ObjectForbids(object))
        object = nullptr;
    // Autofire stops when there is nothing to hit; a chain from single presses goes on through
    // empty air.
    if (autoFire && !target && !object) {
        End(c);
        return;
    }
    ++c->comboHit;
    int16_t anim;
    if (listed) {
        anim = CharAction_PickComboAnim(c, a.animation);
        if (anim < 0) {
            End(c);
            return;
        }
        // Undoes the increment above, so the limit of three punches never ends a listed chain.
        c->comboHit = 1;
        if (a.byte1 < 255)
            ++a.byte1;
    } else if (!(a.flags & kPunchStepPattern)) {
        // The count was raised just before, so after the first punch it is 1 and FollowUp gives
        // the second.
        anim = SwimZone(cc) ? kAnimSwimPunch : FollowUp(c, c->comboHit);
    } else {
        anim = PatternAnim(c);
    }
    NextPunch(c, anim, 0.0f, target, object);
}

void Start(CharacterInstance* c, int32_t pressed, float repeatGate)
{
    const CharacterInstance* cc = c;
    CharActionBlock& a = Action(c);
    if (Punch_Refused(cc))
        return;
    // With a gate of zero the cooldown is ignored.
    if (repeatGate != 0.0f && c->punchCooldown > 0.0f)
        return;
    const bool swim = SwimZone(cc);
    if (!c->onGround && !swim)
        return;
    // A negative id means that no action is running. A running one blocks the punch unless it is
    // on the allowed list.
    if ((a.id >= 0 && !Punch_ActionAllows(cc)) || a.id == kActionGizItem)
        return;
    if (!pressed)
        return;
    const bool player = bolt::PlayerControlled(c) != 0;
    void* object = nullptr;
    CharacterInstance* target = FindTarget(c, 17, &object);
    // A computer character needs a character to hit, a breakable alone is not enough, unless its
    // attack style or mode 5 forces the punch.
    if (!player && !target && c->attackOverride == 0 && c->attackMode != 5)
        return;

    int16_t anim = -1;
    uint8_t state = 0;
    uint32_t flags = 0;
    uint8_t hits = 0;
    bool pattern = false;
    bool phase2 = false;
    // A listed chain comes before all other choices; -1 stands for no current animation and asks
    // for its opening one.
    if ((anim = CharAction_PickComboAnim(c, -1)) >= 0) {
        state = 1;
        hits = 1;
    } else if ((target || object) && BehindAttack(target)) {
        anim = kAnimPunchBehind;
        flags |= kPunchNoChain;
    } else {
        switch (c->attackOverride) {
        case 0: anim = swim ? kAnimSwimPunch : kAnimPunch1_1; break;
        // Style 1 keeps the plain first punch, since phase2 skips the choice of a step set below.
        case 1: anim = kAnimPunch1_1; phase2 = true; break;
        case 2: anim = kAnimPunch1_2; break;
        case 3: anim = kAnimPunch1_3; break;
        case 4: anim = kAnimPunchBehind; flags |= kPunchNoChain; break;
        case 5: anim = kAnimAttack; break;
        case 6:
            Character_StartHold(c);
            return;
        default: return;
        }
        if ((anim == kAnimPunch1_1 || anim == kAnimPunch2_1) && !phase2) {
            const bool set1 = HasAnim(c, kAnimCombo1), set2 = HasAnim(c, kAnimCombo2);
            if (set1 || set2) {
                // With both sets present they take turns: a toggle of 1 picks the first set and
                // stores 0, and 0 then picks the second and stores 1. With one set present that
                // set is used each time.
                const bool useSet1 = set1 && (!set2 || c->comboSetToggle == 1);
                c->comboSetToggle = useSet1 ? 0 : 1;
                c->punchBaseAnim = useSet1 ? kAnimCombo1 : kAnimCombo2;
                anim = c->punchBaseAnim;
                pattern = true;
            } else {
                // Any value but 0 would do for the test below, which must pass only after the
                // first set was picked.
                c->comboSetToggle = 255;
            }
            if (c->attackOverride == 0 && c->comboSetToggle == 0 && HasAnim(c, kAnimPunch2_1))
                anim = kAnimPunch2_1;
        }
    }
    // From here to the length check a failure still leaves the running action as it was.
    if (!HasAnim(c, anim) || !Punch_CanPunch(cc))
        return;
    const float time = Combo_AnimTime(c, anim);
    if (time <= 0.0f)
        return;
    // Letting go of an obstacle hands the view back to the default camera.
    if (Action(c).id == kActionPushObstacle)
        GameCam_StartBlend(nullptr, 0.5f, 0.0f, 0);
    // Replaces the action id, so the obstacle test above has to come first.
    Character_SetAction(&c->typeBlock.action, kActionPunch);
    CharActionBlock& n = Action(c);
    n.animation = anim;
    n.target = target;
    c->targetObject = object;
    n.subState = state;
    n.flags = flags | (pattern ? kPunchStepPattern : 0u);
    c->hitQueued = 0;
    c->comboHit = hits;
    c->punchStep = 0;
    // A pattern opening of 0.35 s thus runs for 0.55 s; every other opening runs for its plain
    // length.
    const float windUp = pattern && !(flags & kPunchNoChain) ? kWindUp : 0.0f;
    n.remaining = time + windUp;
    n.value = windUp;
    Combo_RestartAnim(c);
    Character_PlayActionSfx(c);
}

} // namespace

int32_t Punch_Refused(const CharacterInstance* c)
{
    return int32_t(GameCam_BuilderPlayMode() || CharText_HasFlag(c->entry, "no_punch"));
}

int32_t Punch_ActionAllows(const CharacterInstance* c)
{
    return int32_t(c->typeBlock.action.id == kActionPushObstacle || Character_IsUsingObject(c, kPunchUseObject));
}

int32_t Punch_ObjectForbids(const void* object)
{
    // The pointer is cast unchecked, so it must be a BlowUp or null; null forbids nothing.
    const BlowUp* b = static_cast<const BlowUp*>(object);
    return int32_t(b && b->data && (b->data->typeFlags & kBlowUpNoPunch));
}

int32_t Punch_CanPunch(const CharacterInstance* c)
{
    return int32_t(!Character_IsHoldingItem(const_cast<CharacterInstance*>(c)) ||
                   CharText_HasFlag(c->entry, "can_punch"));
}

// The held and rapid inputs belong to the combat settings' press rules, which the game leaves off.
void CharAction_PunchUpdate(CharacterInstance* c, int32_t attackPressed, int32_t /*attackHeld*/, int32_t autoFire,
                            int32_t endNow, int32_t /*rapid*/, float repeatGate)
{
    // Style 7 leaves before the cooldown is counted, so its cooldown stands still.
    if (!c || c->attackOverride == 7)
        return;
    if (c->punchCooldown > 0.0f)
        c->punchCooldown -= Game_FrameTime;
    // Mode 5 acts as if attack were pressed on every frame.
    if (c->attackMode == 5)
        attackPressed = 1;
    CharActionBlock& a = Action(c);
    // Looks one punch ahead: at a count of 0 it asks for the second punch, and if the model lacks
    // it, Continue lets the stick break out even before the strike. This has to run before
    // Continue, which reads the bit.
    if (a.id == kActionPunch && a.subState == 0 && !(a.flags2 & kPunchNoFollowUp) && !(a.flags & kPunchStepPattern) &&
        !HasAnim(c, FollowUp(c, c->comboHit + 1u)))
        a.flags2 |= kPunchNoFollowUp;
    if (a.id == kActionPunch)
        Continue(c, attackPressed, autoFire, endNow);
    else
        Start(c, attackPressed, repeatGate);
}
