/*
 * Runs melee combos, from the first swing to the last strike. CharAction_StartCombo sets up either
 * an item combo, which strings together randomly picked animations, or a regular combo of three
 * hits whose later animations depend on timing. CharAction_ComboUpdate then runs once a frame: it
 * moves on to a queued hit, strikes on the animation's key frames and reads the new press last.
 * Both work on the character's action block and combo fields. The update sets kComboEnded to
 * report the end and does not, at that point, clear the action itself.
 */
#include "game/actions/Combo.h"
#include "game/characters/AttackTargets.h"
#include "game/characters/CharacterSounds.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/BoltSupport.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/characters/CharacterCombat.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/actions/SpecialMoves.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/MeleeContact.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"

namespace {

using bolt::Ask;

// Time after a regular hit's animation finishes before the combo ends for lack of a queued press.
constexpr float kGraceTime = 0.2f;
// A press in a regular combo queues once the animation has less than this left before its exit.
constexpr float kWindow = 0.1f;
// A player's press in an item combo queues once the action timer is down to this, or earlier if
// the hit has landed.
constexpr float kItemQueueLimit = 0.2f;
constexpr uint8_t kItemCombo = 2; // the action state of an item combo

// In Combo the action block's sub-state is the action state, byte1 the phase
// (item-combo hits so far), `remaining` the action timer and `value` the
// latest time a press still queues.
CharActionBlock& Action(CharacterInstance* c) { return c->typeBlock.action; }

uint32_t& Marks2(CharacterInstance* c) { return c->actionMarks2; }

bool HasAnim(const CharacterInstance* c, int16_t anim) { return anim >= 0 && Combo_HasAnim(c, anim); }
void Rumble(CharacterInstance* c, float strength)
{
    if (c->typeBlock.control && c->typeBlock.control->engineRecord)
        GamePad_RumbleStrength(c->typeBlock.control->engineRecord, strength);
}
void AttackSound(CharacterInstance* c) { Character_PlayActionSfx(c); }
void GameSound(CharacterInstance* c, int32_t id) { GameSfx_Play(id, c->centre, Character_PlayerBit(c)); }
void StartHold(CharacterInstance* c) { Character_StartHold(c); }

// The flag keeps one animation from striking twice; it is cleared when the next animation is set
// up.
void Deliver(CharacterInstance* c, int32_t strength)
{
    Character_StartAttackHit(c, uint8_t(strength));
    Action(c).flags |= kComboHitDone;
}

// On true the special move has taken over, and the callers return at once without touching the
// combo further.
bool TrySpecialMove(CharacterInstance* c)
{
    CharacterInstance* target = Action(c).target;
    return bolt::PlayerControlled(c) && target && SpecialMove_TryStart(c, target, 1, 0);
}

// The current animation is passed as the one to leave out, so with no other to choose from the
// combo ends. comboHit stays at 1, which keeps item combos out of the final-hit path, so no hit
// count limits their length.
void NextItemAnim(CharacterInstance* c)
{
    CharActionBlock& a = Action(c);
    const int16_t anim = CharAction_PickComboAnim(c, a.animation);
    if (anim < 0) {
        a.flags |= kComboEnded;
        return;
    }
    a.animation = anim;
    c->comboHit = 1;
    c->hitQueued = 0;
    a.flags &= ~(kComboBetweenHits | kComboStopBit4 | kComboHitDone);
    a.remaining = Combo_AnimTime(c, anim);
    a.value = kItemQueueLimit;
    // Stops at 255 so that the count of hits does not wrap to 0.
    if (a.byte1 < 255)
        ++a.byte1;
    AttackSound(c);
    Combo_RestartAnim(c);
}

// A queued press between hits moves a regular combo to its next hit.
void NextRegularHit(CharacterInstance* c)
{
    CharActionBlock& a = Action(c);
    uint32_t& m2 = Marks2(c);
    // Read before the mark is set again further down, so a badly timed press costs the variant for
    // one hit and not for the rest of the combo.
    const bool good = (m2 & kMarkGoodTiming) != 0;
    const int16_t base = c->comboBaseAnim;
    a.flags &= ~kComboBetweenHits;
    AttackSound(c);
    if (c->comboHit == 0) {
        // The steps form a tree. The opener is 0, the second hit is 1, or 2 when well timed; from
        // 1 come 3 or 4, and from 2 come 5 or 6, the even ones again for good timing. Two good
        // presses give 0, 2, 6; a good one and then a bad one give 0, 2, 5. A missing even
        // animation falls back to the odd step.
        c->comboHit = 1;
        if (good && HasAnim(c, static_cast<int16_t>(base + 2))) {
            c->comboStep = 2;
            Rumble(c, 0.5f);
            GameSound(c, 92);
        } else {
            c->comboStep = 1;
            Rumble(c, 0.35f);
        }
    } else {
        c->comboHit = 2;
        if (c->comboStep == 1) {
            c->comboStep = good && HasAnim(c, static_cast<int16_t>(base + 4)) ? 4 : 3;
            Rumble(c, 0.35f);
        } else if (good && HasAnim(c, static_cast<int16_t>(base + 6))) {
            c->comboStep = 6;
            Rumble(c, 0.6f);
            GameSound(c, 92);
        } else {
            c->comboStep = 5;
            Rumble(c, 0.35f);
        }
    }
    a.animation = static_cast<int16_t>(base + c->comboStep);
    m2 |= kMarkGoodTiming;
    c->hitQueued = 0;
    a.flags &= ~(kComboStopBit4 | kComboHitDone);
}

void KeyFrames(const CharacterInstance* c, int16_t anim, float k[4])
{
    // Cleared first, so a key the call does not fill in reads as 0, which the callers take as not
    // set.
    k[0] = k[1] = k[2] = k[3] = 0.0f;
    Combo_KeyFrames(c, anim, k);
}

// The final hit: strike on its hit frame, end with the animation.
void FinalHit(CharacterInstance* c, int32_t attackHeld)
{
    CharActionBlock& a = Action(c);
    float k[4];
    KeyFrames(c, a.animation, k);
    const float frame = Combo_AnimFrame(c);
    const int32_t strength = c->comboStep == 6 ? 3 : 1;
    const float rumble = c->comboStep == 6 ? 0.7f : 0.35f;
    bool delivered = (a.flags & kComboHitDone) != 0;
    bool now = false;
    if (!delivered && k[0] > 0.0f && frame >= k[0])
        now = true;
    const bool stopPassed = k[1] > 0.0f && frame >= k[1];
    if (stopPassed)
        a.flags |= kComboStopPassed;
    // Ends early when the time left is shorter than the blend-out, so that the blend still fits
    // into the animation.
    const bool ended = Combo_AnimFinished(c) ||
                       Combo_TimeToExit(c) <
                           Combo_BlendOutTime(static_cast<const CharacterInstance*>(c));
    if (ended)
        a.flags |= kComboEnded;
    c->bladeFlags |= 2;
    // Fallbacks for a strike that has not happened: at the stop frame when there is no hit frame,
    // or at the end of the animation at the latest.
    if (!delivered && ((stopPassed && k[0] == 0.0f) || ended))
        now = true;
    if (now) {
        Deliver(c, strength);
        Rumble(c, rumble);
    }
    if (ended && attackHeld)
        StartHold(c);
}

} // namespace

// Returns -1 when there is nothing to pick. The count may be larger than the list, so the index is
// limited to the entries the list can hold.
int16_t CharAction_PickComboAnim(CharacterInstance* c, int16_t exclude)
{
    int16_t list[kMaxItemComboAnims] = {};
    const int32_t n = Combo_ListAnims(c, list, exclude);
    if (n <= 0)
        return -1;
    return list[bolt::Random16() % static_cast<uint32_t>(n < kMaxItemComboAnims ? n : kMaxItemComboAnims)];
}

// Jumps out of a combo. Returns false, with nothing changed, when the character has no combo jump
// animation.
bool CharAction_ComboJump(CharacterInstance* c)
{
    if (!c || !HasAnim(c, kAnimComboJump))
        return false;
    Character_AcquireAttackTarget(c, 0, 1, 1.0f);
    // The target and the object are held across the action change and written back, so the jump
    // keeps them whatever Character_SetAction does to the block.
    CharacterInstance* target = Action(c).target;
    void* object = c->targetObject;
    Character_SetAction(&c->typeBlock.action, kActionJump);
    CharActionBlock& a = Action(c);
    a.target = target;
    c->targetObject = object;
    a.subState = 2;
    a.animation = kAnimComboJump;
    c->verticalSpeed = c->entry && c->entry->params ? c->entry->params->jumpSpeed : 0.0f;
    c->onGround = 0;
    a.flags &= ~0x9B000u;
    Marks2(c) |= kMarkJumpHeld;
    Combo_RestartAnim(c);
    Combo_JumpSound(c);
    return true;
}

// An item combo is tried first, but not when a combo is already running; then a regular one
// starts. Without animations for either it returns false before the action is changed.
bool CharAction_StartCombo(CharacterInstance* c)
{
    if (!c)
        return false;
    const bool wasCombo = Action(c).id == kActionCombo;
    int16_t itemAnim = -1;
    if (!wasCombo)
        itemAnim = CharAction_PickComboAnim(c, -1);
    if (itemAnim >= 0) {
        Character_SetAction(&c->typeBlock.action, kActionCombo);
        Character_AcquireAttackTarget(c, 1, 0, 1.0f);
        CharActionBlock& a = Action(c);
        a.animation = itemAnim;
        c->comboHit = 1;
        a.subState = kItemCombo;
        a.byte1 = 1;
        c->comboGrace = 0.0f;
        a.remaining = Combo_AnimTime(c, itemAnim);
        a.value = kItemQueueLimit;
    } else {
        const bool set1 = HasAnim(c, kAnimCombo1), set2 = HasAnim(c, kAnimCombo2);
        if (!set1 && !set2)
            return false;
        Character_SetAction(&c->typeBlock.action, kActionCombo);
        Character_AcquireAttackTarget(c, 1, 0, 1.0f);
        c->comboGrace = 0.0f;
        c->comboHit = 0;
        // With both sets, successive combos alternate.
        const bool useSet1 = set1 && (!set2 || c->comboSetToggle == 1);
        // With both sets present, a toggle of 1 picks the first set and leaves 0, so the next
        // combo picks the second and leaves 1 again. With a single set, that set is used whatever
        // the toggle says.
        c->comboBaseAnim = useSet1 ? kAnimCombo1 : kAnimCombo2;
        c->comboSetToggle = useSet1 ? 0 : 1;
        c->comboStep = 0;
        Action(c).animation = c->comboBaseAnim;
    }
    CharActionBlock& a = Action(c);
    c->bladeIntensity = 1.0f;
    c->weaponTransition = 0;
    // Good timing is assumed from the start and lost by a press outside the window.
    Marks2(c) |= kMarkGoodTiming;
    c->hitQueued = 0;
    a.flags &= ~(kComboBetweenHits | kComboStopPassed | kComboHitDone);
    c->verticalSpeed = 0.0f;
    AttackSound(c);
    // The regular opener already passed this check above, so this mainly catches an item animation
    // the character lacks, and the action is then dropped again.
    if (HasAnim(c, a.animation))
        return true;
    Character_SetAction(&c->typeBlock.action, -1);
    return false;
}

// One frame of a running combo. Moving on to a queued hit comes first, then the playing animation,
// then the new press, so a press read now takes effect on a later frame.
void CharAction_ComboUpdate(CharacterInstance* c, int32_t attackPressed, int32_t attackHeld, int32_t jumpPressed,
                            int32_t actionPressed)
{
    (void)actionPressed;
    if (!c)
        return;
    CharActionBlock& a = Action(c);
    const bool player = bolt::PlayerControlled(c) != 0;
    const CharacterInstance* cc = c;

    // After the third hit has struck, a player may cut the rest of the animation short with the
    // stick or another press.
    if (player && a.id == kActionCombo && c->comboHit == 2 && (a.flags & kComboHitDone) &&
        (Combo_StickPushed(cc) || attackPressed) && Combo_BreakoutState(cc)) {
        Character_SetAction(&c->typeBlock.action, -1);
        return;
    }
    // Cleared before the steps below, which set it again if the combo ends on this frame.
    a.flags &= ~kComboEnded;
    if (a.id != kActionCombo)
        return;

    if (Combo_PrepareWeapon(c))
        a.flags |= kComboEnded;

    const bool item = a.subState == kItemCombo;
    uint32_t& m2 = Marks2(c);
    bool window = false;
    bool done = false; // this frame's path is complete
    if (a.flags & kComboBetweenHits) {
        window = true;
        // A third hit has no successor, so a queued press is ignored there. Item combos start with
        // no grace, so a frame between hits without a queued press ends them at once.
        if (!c->hitQueued || c->comboHit >= 2) {
            c->comboGrace -= Game_FrameTime;
            if (c->comboGrace > 0.0f) {
                if (jumpPressed && c->comboHit < 2 && CharAction_ComboJump(c))
                    return;
            } else {
                a.flags |= kComboEnded;
                if (attackHeld)
                    StartHold(c);
            }
        } else {
            // The target is chosen anew before each further hit, and the special move is tried
            // against that one.
            Character_AcquireAttackTarget(c, 1, 0, 1.0f);
            if (TrySpecialMove(c))
                return;
            if (item) {
                NextItemAnim(c);
                done = true;
            } else {
                NextRegularHit(c);
                // The new hit has just begun, so a press on this same frame counts as early unless
                // its animation is already near its exit.
                window = false;
            }
        }
    }

    if (!done && Combo_Playing(cc, a.animation)) {
        if (c->comboHit == 2) {
            FinalHit(c, attackHeld);
            done = true;
        } else if (Combo_AnimFinished(cc)) {
            a.flags |= kComboBetweenHits;
            if (!item)
                c->comboGrace = kGraceTime;
            if (a.target)
                Combo_ClashSound(c);
            c->bladeFlags |= 2;
            // An animation without a usable hit frame still strikes once, when it finishes.
            if (!(a.flags & kComboHitDone))
                Deliver(c, 1);
            // An item combo with a queued press goes straight on to its next animation, without a
            // frame spent between hits.
            if (item && c->hitQueued) {
                Character_AcquireAttackTarget(c, 1, 0, 1.0f);
                if (TrySpecialMove(c))
                    return;
                NextItemAnim(c);
            }
            done = true;
        } else {
            float k[4];
            KeyFrames(c, a.animation, k);
            const float frame = Combo_AnimFrame(cc);
            if (k[0] > 0.0f && frame >= k[0] && !(a.flags & kComboHitDone)) {
                Deliver(c, c->comboStep == 2 ? 2 : 1);
                Combo_MeleeStrike(c, a.target);
            }
            if (k[1] > 0.0f && frame >= k[1])
                a.flags |= kComboStopBit4;
            if (Combo_TimeToExit(cc) < kWindow) {
                window = true;
                m2 |= kMarkPressWelcome;
            }
        }
    }

    // Skipped when a hit has finished, a new item animation has begun or the final hit is playing,
    // so the timer stands still and presses are not read on those frames.
    if (!done) {
        a.remaining -= Game_FrameTime;
        if (!c->hitQueued && attackPressed) {
            if (item) {
                // Characters not run by a player may queue at any time. For a player and an
                // animation of 0.8 seconds, a press before the strike counts from 0.6 seconds on,
                // when 0.2 remain.
                if (!player || (a.flags & kComboHitDone) || a.remaining <= a.value)
                    c->hitQueued = 1;
            } else if (window) {
                c->hitQueued = 1;
            } else {
                m2 &= ~kMarkGoodTiming; // a press outside the window loses the well-timed variant
            }
        }
        c->bladeFlags |= 3;
    }

    if (a.id == kActionCombo && (a.flags & kComboBetweenHits) && c->bladeIntensity == 1.0f)
        m2 |= kMarkPressWelcome;
}

