/*
 * Steps a character's jump once per call: it counts down the waits, then goes by the current
 * action to the code for a running landing, a running jump, or anything else. A jump begins in
 * JumpStart, runs in InJump until LandingTest holds, and Land then enters a landing action or ends
 * the jump, sometimes starting the next jump in the same call. RunLanding times the landing action
 * and lets input break it off. The steps share the action block, which is wiped at each action
 * change, so values needed later are saved first or kept on the character, as jumpChainStage is.
 */
#include "game/characters/JumpControl.h"
#include "game/actions/JumpingInternal.h"
#include "game/characters/CharacterJumpStarts.h"
#include "game/characters/CharDefaultActions.h"
#include "game/characters/Water.h"
#include "game/actions/SurfaceWater.h"
#include "game/actions/RangedTargeting.h"
#include "game/characters/CharacterRangedTargeting.h"
#include "game/characters/CharacterCombat.h"
#include "game/characters/PushAndWall.h"

#include "game/actions/ActionTypes.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/GroundContact.h"
#include "game/characters/ActionBlock.h"
#include "game/builder/BuilderModes.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameRandom.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using namespace jumping;

namespace {

// One call's arguments and the values its steps share.
struct Call {
    CharacterInstance* c;
    // A new press this call; it starts jumps and air jumps. jumpHeld is the button's state and
    // serves the jump straight out of a landing.
    uint32_t jumpPressed;
    uint32_t jumpHeld;
    uint32_t options;
    uint32_t attackPressed;
    uint32_t attackHeld;
    int32_t landingDust;
    bool builder;
    // 0 when no flip is possible, 1 for the backflip animation, 2 for the flip animation under
    // kJumpOptFlip. JumpStart and NotInJump test it only against 0.
    int32_t flipKind;
};

// Vertical speed at or below which air moves are refused: falling at -1.0 still allows one,
// falling at -1.25 does not.
constexpr float kAirMoveFloor = -1.25f;

// Picks the actions that go to RunLanding. A landing action left out of this list would be sent to
// NotInJump, and its remaining time would not be counted down.
bool IsLandingAction(int16_t id)
{
    const FixedActionIds& f = gFixedActions;
    for (int16_t landing : {f.landJump, f.landJump2, f.landFlip, f.landComboJump, f.landLunge, f.landSlam,
                            f.landCombatRoll})
        if (FixedAction_Is(id, landing))
            return true;
    return false;
}

// Action -1 is no action. The change wipes the block, so read targets, flags and mode before
// calling this.
void EndAction(CharacterInstance* c) { Character_SetAction(&Act(c), -1); }

// Builder play starts no jump above ten times the builder's highest build.
float BuilderJumpCeiling() { return 10.0f * Builder_MaximumHeight(); }

// Enters a landing action with the animation and its length as the remaining time.
void EnterLanding(CharacterInstance* c, int16_t action, int32_t animation)
{
    CharActionBlock& a = Act(c);
    Character_SetAction(&a, action);
    a.animation = static_cast<int16_t>(animation);
    // Written after Character_SetAction, which would wipe it. RunLanding counts it down and
    // finishes the landing at zero.
    a.remaining = AnimTime(c, animation);
}

// ---- the jump start -------------------------------------------------------

void JumpStart(const Call& k, bool flipRequest)
{
    // Starts a jump from the ground, from a landing, or in the air for builder play. After the
    // refusals it settles the chain stage, picks flip, first or second jump with its speed, and
    // last resets the per-jump state that InJump and Land read.
    CharacterInstance* c = k.c;
    CharActionBlock& a = Act(c);
    // A height equal to the ceiling is refused too: with a highest build of 2 the ceiling is 20,
    // and a jump at 20 does not start.
    if (k.builder && !(c->position[1] < BuilderJumpCeiling()))
        return;
    if ((Jump_LevelFlags() & 0x40000000u) || Has(c, "no_jump") ||
        Character_IsJumpBlocked(c) == 1 ||
        ((c->controlWord & 0x10000u) && c->controlPartner))
        return;
    if (In(c, gFixedActions.techno)) {
        Jump_CameraBlend(0.5f);
        Jump_ReleaseTechno(c);
    }
    Character_CancelFlaggedAction(c);
    Jump_StopLightBeam(c);
    const int32_t surface = Jump_GroundSurfaceRow(c);
    if ((surface == 4 || surface == 5) && c->playerKit >= 0 && (c->playerKit & kKitHangOnly) &&
        In(c, gFixedActions.hang))
        return;
    // The block is wiped at every action change, so a chain that went through a
    // landing action continues from the stage its landing kept.
    uint8_t stage = In(c, gFixedActions.jump) ? AirStage(c) : c->jumpChainStage;
    if (c->onGround) {
        c->statusBits2 |= kStatus2LeftByJump;
        // A wait still running keeps the stage, so the jump can continue the chain. Land leaves
        // 0.2 seconds after a first jump: a jump within that time with kJumpOptChain goes from
        // stage 1 to 2, a later one starts again at 1.
        if (!(c->jumpWaitTimer > 0.0f))
            stage = 0;
    }
    if (In(c, gFixedActions.jump))
        AirStage(c) = stage;
    // A flip needs an animation for it and one reason: the flip timer, a stick turn found by Land,
    // or the state that flips at each jump.
    const bool flip = k.flipKind != 0 && (c->flipTimer > 0.0f || flipRequest || (c->playerState & kPlayerStateFlipAlways));
    if (flip) {
        a.mode = kJumpModeFlip;
        SetNow(c, gJumpAnims.flip);
        c->velocity[1] = Value(c, "jump_2_speed");
    } else {
        Character_SetAction(&a, gFixedActions.jump);
        // Put back because the action change has just wiped it.
        AirStage(c) = stage;
        a.mode = (k.options & kJumpOptHover) ? kJumpModeHover : kJumpModeOrdinary;
        a.animation = SwimZone(c) ? gJumpAnims.swimJump : Character_JumpAnim(c);
        // The box bottom at takeoff. Later speeds from Jump_SpeedToReach, in AirJump and for the
        // bounce in InJump, are worked out with this height and not with the current one.
        a.height = c->boxMin[1];
        bool first;
        // Without the chain option each jump is stage 1. With it the kept stage goes up by one: 0
        // becomes 1, a first jump, and 1 becomes 2, which takes the second jump's animation and
        // speed.
        if (!(k.options & kJumpOptChain)) {
            AirStage(c) = 1;
            first = true;
        } else {
            AirStage(c) = static_cast<uint8_t>(AirStage(c) + 1);
            first = AirStage(c) < 2;
        }
        if (first) {
            if ((k.options & kJumpOptFallAnim) && !HasAnim(c, a.animation))
                a.animation = JumpAnim::kFall;
            if (a.mode != kJumpModeHover)
                SetNow(c, a.animation);
            if (c->statusBits2 & kStatus2NoAirMoves) {
                c->velocity[1] = 0.85f; // a hover-blocked jump only hops
            } else {
                c->velocity[1] = Value(c, "jump_speed");
                if ((k.options & kJumpOptHighJump) && !(k.options & kJumpOptChain))
                    c->velocity[1] = Jump_SpeedToReach(c, gJumpTuning.highJumpHeight, a.height);
            }
        } else {
            a.animation = HasAnim(c, JumpAnim::kJump2) ? int16_t{JumpAnim::kJump2} : Character_JumpAnim(c);
            c->velocity[1] = Value(c, "jump_2_speed");
            SetNow(c, a.animation);
            a.flags &= ~kJumpStateAirJumped;
            if (k.options & kJumpOptHighJump)
                c->velocity[1] = Jump_SpeedToReach(c, gJumpTuning.highJumpHeight, a.height);
        }
    }
    a.timer = 0.0f;
    a.flags &= ~(kJumpStateAirJumpNoSlam | kJumpStateAttack);
    if (a.mode == kJumpModeFlip && HasAnim(c, gJumpAnims.flip))
        a.animation = gJumpAnims.flip;
    // LandingTest has no minimum time for a hover jump, so one still marked as grounded would
    // count as landed at once.
    c->onGround = 0;
    c->jumpWord = 0;
    c->flipTimer = 0.0f;
    // Stays set until InJump sees the button up. Land refuses to jump again while it is set, so
    // holding the button from takeoff gives one jump and not a string of them.
    c->flags4536 |= kMoveJumpNotReleased;
    a.flags &= ~(kJumpStateFromFall | kJumpStateNoLandingStart);
    if (k.options & kJumpOptHover) {
        // Characters other than players hover half as long again: a hover_time of 2 gives them 3
        // seconds. InJump counts it down while groundMode is 2.
        c->hoverTime = Value(c, "hover_time") * (Player(c) ? 1.0f : 1.5f);
        c->groundMode = 1;
    }
    c->fallDelayTimer = 0.0f;
    a.flags &= ~kJumpStateFalling;
    c->jumpSource = nullptr;
    JumpSfx(c, AirStage(c) > 1 ? 1 : 0);
    c->padPressBits &= ~kPressJumpCleared;
    Rising(c) = 0.0f;
    // The splash of a jump out of water, or the mud sound for the protected.
    const uint8_t water = c->waterSurfaceType;
    if (water <= 16 && Surface_IsWater(water) && c->waterHeight > c->boxMin[1] && c->waterContact) {
        Jump_WaterSplash(c);
    } else if (water == 6 && (c->flags4548 & 0x10u) && Has(c, "hazard_protection")) {
        Character_PlayMudSound(c, 1);
    }
}

// ---- case 2: not in Jump ---------------------------------------------------

bool ActionAllowsJump(const Call& k)
{
    // Whether a jump may break off the current action. The action type's own flag is asked first;
    // the tests after it admit single actions under their own conditions.
    CharacterInstance* c = k.c;
    const CharActionBlock& a = Act(c);
    if (ActionType_Get(a.id)->flags & 0x1000u)
        return true;
    if (In(c, gFixedActions.techno) && Character_TechnoAllowsJump(c))
        return true;
    // The byte is read as signed, so only 0xFF passes.
    if (Player(c) && In(c, gFixedActions.punch) && static_cast<int8_t>(a.bytes2[1]) == -1)
        return true;
    if (In(c, gFixedActions.throwTargeting) || In(c, gFixedActions.lightBeam))
        return true;
    // A combo gives way to an ordinary jump only when the type has no combo jump animation.
    return Player(c) && In(c, gFixedActions.combo) && !HasAnim(c, JumpAnim::kComboJump);
}

// The gate before JumpStart for a character that is in neither a jump nor a landing. Each test
// returns without changing anything, so a refused press leaves the current action running.
void NotInJump(const Call& k)
{
    CharacterInstance* c = k.c;
    if ((k.options & kJumpOptNever) || !Valid(gFixedActions.jump) || c->waterTime != 0.0f ||
        c->jumpBlockTimer > 0.0f)
        return;
    // A character in the flip-always state that has a flip animation jumps without a press.
    if (!k.jumpPressed && !((c->playerState & kPlayerStateFlipAlways) && k.flipKind != 0))
        return;
    // Off the ground a jump still starts in a swim zone, in builder play, or while
    // groundContactTimer runs, which allows a press just after the ground is lost.
    if (!c->onGround && !(SwimZone(c) || c->groundContactTimer > 0.0f || k.builder))
        return;
    if (!ActionAllowsJump(k))
        return;
    if ((k.options & kJumpOptHover) && (c->hoverCooldown > 0.0f || (c->deepWater && c->deepWaterValue != 0.0f)))
        return;
    JumpStart(k, false);
}

// ---- case 3, landing --------------------------------------------------------

bool LandingTest(const Call& k)
{
    // Decides whether the jump is over. Hover jumps have their own rule; the others need ground
    // contact, or too long a time in an air attack or slam.
    CharacterInstance* c = k.c;
    const CharActionBlock& a = Act(c);
    if (a.mode == kJumpModeHover) {
        if (c->onGround & 0x1) {
            if (Player(c))
                c->playerState |= kPlayerStateLanded;
            return true;
        }
        // A character that is not a player also lands by touching a wall, but only in groundMode
        // 3, which InJump sets when the hover time is used up.
        return !Player(c) && c->wallContact && c->groundMode == 3;
    }
    // The first 0.1 seconds don't count, so ground contact left over from the takeoff can't end
    // the jump: at 0.05 seconds it is ignored.
    if (c->onGround && a.timer >= 0.1f)
        return true;
    // An air attack or slam that has met no ground for 2.5 seconds is ended as if it had landed.
    if ((a.mode == kJumpModeAirAttack || a.mode == kJumpModeSlam) && a.timer >= 2.5f) {
        if (Player(c))
            c->playerState |= kPlayerStateLanded;
        return true;
    }
    return false;
}

// The landing step rule of ordinary landings: a long step goes through the landing start.
bool LandingStepStart(CharacterInstance* c)
{
    // True means Character_StartLanding has been called, so Land must not enter a landing action
    // over it.
    if (c->landingStep >= 0.2f && !(Act(c).flags & kJumpStateNoLandingStart)) {
        Character_StartLanding(c, -1);
        return true;
    }
    return false;
}

// Ends the jump. It reads mode, stage, flags and stick speed first, because entering a landing or
// ending the action wipes the block. The branches go from special modes to plain ones, and most
// need both a valid landing action and its animation; a jump that fits none simply ends. A new
// jump, if wanted, comes last.
void Land(const Call& k)
{
    CharacterInstance* c = k.c;
    CharActionBlock& a = Act(c);
    const FixedActionIds& f = gFixedActions;
    const uint8_t mode = a.mode;
    const uint8_t stage = AirStage(c);
    c->jumpChainStage = stage;
    const uint32_t state = a.flags;
    const float speed = PadSpeed(c);
    // The button must be down now and must have been released since takeoff. Only the listed modes
    // lead straight into another jump.
    const bool rejump = k.jumpHeld && !(c->flags4536 & kMoveJumpNotReleased) &&
                        (mode <= 2 || mode == 6 || mode == 7 || mode == 9);
    bool flipRequest = false;
    if (rejump && speed > 0.0f && (c->flags4536 & kMoveStickFlips)) {
        // Angles are 16 bits for a full turn, so 0x6AAB is about 150 degrees and 0x1555 about 30.
        // After a flip the stick must point nearly backwards; after a combo jump, nearly forwards.
        // With facing 0 and stick 0x7000, a flip is followed by another.
        const int32_t diff = std::abs(Angle_Diff16(c->facingYaw, c->controlYaw));
        flipRequest = (mode == kJumpModeFlip && diff >= 0x6AAB) || (mode == kJumpModeCombo && diff < 0x1555);
    }
    // With another jump coming the animation is left alone, since JumpStart sets its own.
    auto reset = [&]() {
        if (!rejump)
            SetNow(c, -1);
    };
    bool strongFeel = true;
    const bool magic = Has(c, "magic");
    if (mode == kJumpModeAirAttack && c->airAttackAnim != -1 && HasAnim(c, c->lungeLandingAnim) && Valid(f.landLunge)) {
        // The target is carried over the wipe in EnterLanding, because RunLanding strikes it
        // later, at the animation's hit frame.
        CharacterInstance* target = a.target;
        void* record = a.targetRecord;
        const uint32_t w0 = a.words2[0], w1 = a.words2[1];
        EnterLanding(c, f.landLunge, c->lungeLandingAnim);
        a.target = target;
        a.targetRecord = record;
        a.words2[0] = w0;
        a.words2[1] = w1;
        if (Player(c) && Has(c, "super_strength"))
            Jolt(0.2f, c->centre);
        Rumble(c, 0.3f);
        c->jumpWaitTimer = 0.0f;
        const float hit = Jump_AnimKeyFrame(c, c->lungeLandingAnim, 0);
        // A key frame of 0 means the animation has no hit frame, so the hit is marked as done. For
        // magic it stays open, and RunLanding makes it when the landing ends.
        if (!magic && hit == 0.0f)
            a.flags |= kJumpStateHitDone;
        reset();
        MoveSfx(c, 1);
        // This landing has given its own shake and rumble; the general one below must not come on
        // top.
        strongFeel = false;
    } else if (mode == kJumpModeAirAttack) {
        // With no landing animation to time it, the hit is made now, while the block still holds
        // the target.
        if (!magic)
            Jump_MeleeContact(c, a.target, 0.3f, 0.3f);
        EndAction(c);
        c->jumpWaitTimer = 0.2f;
        MoveSfx(c, 0);
    } else if (mode == kJumpModeSlam && Valid(f.landSlam) && HasAnim(c, gJumpAnims.slamLand)) {
        Jolt(0.25f, c->centre);
        Rumble(c, 0.75f);
        c->landingSpark = static_cast<int8_t>(k.landingDust);
        EnterLanding(c, f.landSlam, gJumpAnims.slamLand);
        // A slam animation without a length still gets 0.75 seconds, so that the landing and its
        // dust don't end at once.
        if (!(a.remaining > 0.0f))
            a.remaining = 0.75f;
        c->jumpWaitTimer = 0.0f;
        SetNow(c, -1);
        MoveSfx(c, 2);
        strongFeel = false;
    } else if (mode == kJumpModeCombo && Valid(f.landComboJump) && HasAnim(c, JumpAnim::kComboLand)) {
        // A combo jump that was not turned in the air is turned half round here: yaw 0x9000
        // becomes 0x1000, wrapping in 16 bits. A locked facing keeps its direction.
        if (!(state & kJumpStateComboTurn)) {
            c->yaw = static_cast<uint16_t>(c->yaw + 0x8000);
            c->targetYaw = static_cast<uint16_t>(c->targetYaw + 0x8000);
            if (!c->facingLock)
                c->facingYaw = static_cast<uint16_t>(c->facingYaw + 0x8000);
            reset();
        }
        c->jumpWaitTimer = 0.0f;
        // With the stick at rest the landing plays; with it pushed the action ends so that the
        // character moves on.
        if (speed == 0.0f) {
            const bool flipLand = (state & kJumpStateComboTurn) && HasAnim(c, gJumpAnims.flipLand);
            EnterLanding(c, f.landComboJump, flipLand ? gJumpAnims.flipLand : JumpAnim::kComboLand);
        } else {
            EndAction(c);
        }
        MoveSfx(c, 0);
    } else if (mode == kJumpModeFlip && Valid(f.landFlip) && HasAnim(c, gJumpAnims.flipLand)) {
        c->jumpWaitTimer = 0.0f;
        if (speed == 0.0f) {
            EnterLanding(c, f.landFlip, gJumpAnims.flipLand);
            reset();
        } else {
            EndAction(c);
        }
        MoveSfx(c, 0);
    } else if (mode == kJumpModeCombatRoll && Valid(f.landCombatRoll) && HasAnim(c, gJumpAnims.combatRollLand)) {
        Rumble(c, 0.4f);
        EnterLanding(c, f.landCombatRoll, gJumpAnims.combatRollLand);
        a.subState = 0;
        c->jumpWaitTimer = 0.0f;
        a.flags &= ~kJumpStateHitDone;
        reset();
        // Stores what follows the roll: 1 a jump, 2 a shot, 0 nothing. The jump wins when both
        // buttons are held, and RunLanding can change the choice while the roll runs.
        if (k.jumpHeld && !(c->flags4536 & kMoveJumpNotReleased))
            a.bytes[0] = 1;
        else if (k.attackHeld && HasAnim(c, gJumpAnims.combatRollFire))
            a.bytes[0] = 2;
        else
            a.bytes[0] = 0;
        MoveSfx(c, 4);
    } else if (mode == kJumpModeOrdinary && stage >= 2 && Valid(f.landJump2) &&
               (HasAnim(c, JumpAnim::kLand2) || ((state & kJumpStateAirJumped) && HasAnim(c, gJumpAnims.land3)))) {
        c->jumpWaitTimer = 0.0f;
        if (speed > 0.0f) {
            EndAction(c);
        } else if (LandingStepStart(c)) {
            strongFeel = false;
        } else {
            const bool three = (state & kJumpStateAirJumped) && HasAnim(c, gJumpAnims.land3);
            EnterLanding(c, f.landJump2, three ? gJumpAnims.land3 : JumpAnim::kLand2);
            reset();
        }
        MoveSfx(c, 0);
    } else if ((mode == kJumpModeOrdinary || mode == 6 || mode == 7 || mode == 9) && Valid(f.landJump) &&
               Character_LandingAnim(c) != -1 && HasAnim(c, Character_LandingAnim(c)) && speed == 0.0f) {
        if (LandingStepStart(c)) {
            strongFeel = false;
        } else {
            EnterLanding(c, f.landJump, Character_LandingAnim(c));
            // Only a first jump leaves time to continue the chain; from stage 2 on the wait is 0,
            // so the next jump from the ground counts as a first one.
            c->jumpWaitTimer = stage < 2 ? 0.2f : 0.0f;
            reset();
        }
        MoveSfx(c, 0);
    } else {
        // Landings without an action or animation of their own, and ordinary ones with the stick
        // pushed, end here.
        EndAction(c);
        c->jumpWaitTimer = 0.2f;
        if (mode == kJumpModeHover)
            c->hoverCooldown = 0.0f;
        MoveSfx(c, 0);
    }
    if (strongFeel && Player(c) && Has(c, "super_strength")) {
        Jolt(0.2f, nullptr);
        Rumble(c, 0.3f);
    }
    if (rejump) {
        // Called before JumpStart clears onGround. A trampoline takes the jump if it can, and only
        // otherwise does the ordinary one start.
        Jump_UpdateSafeGround(c);
        if (!Character_TryTrampolineJump(c, 1))
            JumpStart(k, flipRequest);
    }
}

// ---- case 3, air moves ----------------------------------------------------

bool Ready(const CharacterInstance* c)
{
    // The state in which an item attack or lunge may begin: an ordinary jump, not marked as
    // falling, not begun from a fall, and still above the air move floor.
    const CharActionBlock& a = Act(c);
    return a.mode == kJumpModeOrdinary && !(a.flags & kJumpStateFalling) && a.bytes2[0] < 2 &&
           c->velocity[1] > kAirMoveFloor && !(c->statusBits2 & kStatus2NoAirMoves) &&
           !(a.flags & kJumpStateFromFall);
}

// Run before an air attack starts, so that Land doesn't strike a target left from an earlier one.
void ClearTargets(CharacterInstance* c)
{
    CharActionBlock& a = Act(c);
    a.target = nullptr;
    a.targetRecord = nullptr;
    a.words2[0] = 0;
}

// Extra height is given only to a character still rising; one already falling attacks with none.
float ItemAttackHeight(const CharacterInstance* c) { return c->velocity[1] > 0.0f ? DoubleJumpHeight(c) : 0.0f; }

// The second jump in the air. It picks the upward speed first, then either a combat roll or
// another ordinary jump, and restarts the jump's timer. A type with neither the options nor the
// abilities for it returns unchanged.
void AirJump(const Call& k)
{
    CharacterInstance* c = k.c;
    CharActionBlock& a = Act(c);
    if (Has(c, "double_jump_hover")) {
        EndAction(c);
        c->groundMode = 1;
        c->hoverTime = 0.0f;
        return;
    }
    const bool strong = (k.options & (kJumpOptSlam | kJumpOptHighJump)) != 0;
    const bool highJump = Has(c, "high_jump");
    const bool roll = Has(c, "combat_roll");
    if (!strong && !roll && !highJump)
        return;
    float& vy = c->velocity[1];
    if (k.builder)
        vy = Value(c, "jump_speed");
    else if (k.options & kJumpOptHighJump)
        vy = Jump_SpeedToReach(c, gJumpTuning.highJumpHeight, a.height);
    else if (k.options & kJumpOptSecondHeight)
        vy = std::max(vy, Jump_SpeedToReach(c, SecondAirJumpHeight(c), a.height));
    else if (!gJumpTuning.alwaysReach && !(vy > 0.0f))
        vy = 0.0f;
    else
        vy = std::max(vy, Jump_SpeedToReach(c, DoubleJumpHeight(c), a.height));
    AirStage(c) = static_cast<uint8_t>(AirStage(c) + 1);
    a.flags |= kJumpStateAirJumped;
    if (!strong && !highJump) {
        // The roll is for types that have neither high_jump nor one of the strong options; those
        // take the ordinary branch below.
        if (roll && !(c->statusBits2 & kStatus2NoAirMoves) && !(Jump_AltAbilityMask(c))) {
            a.mode = kJumpModeCombatRoll;
            const int32_t anim = gJumpAnims.combatRollJump;
            if (HasAnim(c, anim)) {
                a.animation = static_cast<int16_t>(anim);
                a.remaining = AnimTime(c, anim);
            } else {
                a.remaining = 0.5f;
            }
            a.flags &= ~kJumpStateFalling;
        }
    } else {
        a.mode = kJumpModeOrdinary;
        a.animation = HasAnim(c, gJumpAnims.jump3) ? gJumpAnims.jump3
                      : HasAnim(c, JumpAnim::kJump2) ? int16_t{JumpAnim::kJump2}
                                                     : Character_JumpAnim(c);
    }
    // From zero again, so the 0.1 seconds before a landing and the 2 seconds of the stall test in
    // InJump count from the air jump.
    a.timer = 0.0f;
    c->flags4536 |= kMoveJumpNotReleased;
    JumpSfx(c, 1);
    if (!(k.options & kJumpOptSlam))
        a.flags |= kJumpStateAirJumpNoSlam;
}

// Tries the air moves in a fixed order: item or magic attack, lunge, slam, air jump. An attack
// that starts returns at once, so one press doesn't start two moves.
void AirMoves(const Call& k)
{
    CharacterInstance* c = k.c;
    CharActionBlock& a = Act(c);
    const bool ready = Ready(c);
    const bool magic = Has(c, "magic");
    const bool itemless = Has(c, "vehicle") || Has(c, "furniture") || Has(c, "not_using_item_sys");
    if (itemless) {
        if (k.attackPressed && c->airAttackAnim != -1 && ready &&
            ((Has(c, "has_whip") && !(c->statusBits2 & kStatus2NoWhip)) || c->attackItem || magic)) {
            ClearTargets(c);
            const float h = magic ? c->bodyHeight : ItemAttackHeight(c);
            Character_StartAirAttack(c, 0.0f, h);
            return;
        }
    }
    // Every other character would start an item air attack with the special button, but no item type
    // carries an air-attack animation: that attack never starts.
    if (Has(c, "can_lunge") && k.attackPressed && ready && !SwimZone(c)) {
        ClearTargets(c);
        Character_StartAirAttack(c, 0.0f, ItemAttackHeight(c));
        return;
    }
    // A flip or combo jump can go into a slam at any stage. An ordinary jump must be at stage 2,
    // unless the type has single_jump_slam.
    if (gJumpTuning.slam && (k.options & kJumpOptSlam) && k.attackPressed && c->velocity[1] > kAirMoveFloor &&
        !(a.flags & (kJumpStateFalling | kJumpStateFromFall)) && !(c->statusBits2 & kStatus2NoAirMoves) &&
        (a.mode == kJumpModeFlip || a.mode == kJumpModeCombo ||
         (a.mode == kJumpModeOrdinary && (AirStage(c) == 2 || Has(c, "single_jump_slam")))) &&
        HasAnim(c, gJumpAnims.slam) && Valid(gFixedActions.jump)) {
        // Setting the same action again wipes the block, so the slam starts without the old jump's
        // target and flags.
        Character_SetAction(&a, gFixedActions.jump);
        a.mode = kJumpModeSlam;
        a.animation = gJumpAnims.slam;
        a.timer = 0.0f;
        if (Player(c))
            c->playerState |= kPlayerStateLanded;
        AirStage(c) = 0;
        // The slam first goes up at 3 before it comes down.
        c->velocity[1] = 3.0f;
        JumpSfx(c, 4);
        Rumble(c, 0.5f);
        // kJumpStateFromFall shuts the other air moves for the rest of the slam, since their tests
        // refuse a jump that carries it.
        a.flags = (a.flags & ~kJumpStateNoLandingStart) | kJumpStateAttack | kJumpStateFromFall;
        Rising(c) = 0.0f;
        Sound(0, c->centre);
        return;
    }
    if (k.jumpPressed && (k.options & kJumpOptAirJump) && !(a.flags & kJumpStateFromFall) &&
        !(c->statusBits2 & kStatus2NoAirMoves)) {
        if (k.builder) {
            // In builder play a used-up air jump, or too fast a fall, gives a whole new jump in
            // mid-air; the ceiling test in JumpStart limits how high this can go.
            if (AirStage(c) >= 2 || c->velocity[1] <= kAirMoveFloor) {
                JumpStart(k, false);
                return;
            }
        } else if (a.mode != kJumpModeOrdinary || AirStage(c) > 1 || c->velocity[1] <= kAirMoveFloor) {
            // Other characters get one air jump per jump: AirJump raises stage 1 to 2, and the
            // next press stops here.
            return;
        }
        AirJump(k);
    }
}

// One step of a running jump. Press and release state, hover time and the timer are brought up to
// date first, because LandingTest and the air moves judge by them.
void InJump(const Call& k)
{
    CharacterInstance* c = k.c;
    CharActionBlock& a = Act(c);
    if (a.flags & kJumpStateAirJumpNoSlam)
        c->padPressBits |= kPressAirJumped;
    if (k.jumpPressed) {
        Rising(c) = 0.25f;
        // A press in the first 0.1 seconds of a bounce raises it to the high bounce.
        if (a.byte1486 == kJumpModeBounce && a.timer < 0.1f)
            c->velocity[1] = Jump_SpeedToReach(c, gJumpTuning.highBounce, a.height);
    } else if (Rising(c) > 0.0f) {
        Rising(c) -= Dt();
    }
    if (!k.jumpHeld)
        c->flags4536 &= ~kMoveJumpNotReleased;
    if (c->velocity[1] < 0.0f)
        c->jumpSource = nullptr;
    // Hover time runs only in groundMode 2. At zero the mode becomes 3, in which LandingTest
    // accepts a wall for characters that are not players.
    if (a.mode == kJumpModeHover && c->groundMode == 2 && c->hoverTime > 0.0f) {
        c->hoverTime -= Dt();
        if (c->hoverTime <= 0.0f) {
            c->hoverTime = 0.0f;
            c->groundMode = 3;
        }
    }
    a.timer += Dt();
    if (a.mode == kJumpModeCombatRoll && !(a.flags & kJumpStateFalling) && HasAnim(c, a.animation) &&
        a.timer >= a.remaining && HasAnim(c, JumpAnim::kCombatRollFall))
        a.flags |= kJumpStateFalling;
    // Over 2 seconds in the air without sinking since the last step means the character is held up
    // by something that doesn't count as ground. The jump is ended, since LandingTest would not do
    // it.
    if ((a.mode == kJumpModeOrdinary || a.mode == kJumpModeCombo || a.mode == kJumpModeCombatRoll) && a.timer > 2.0f &&
        !(c->position[1] < c->previousPosition[1]) && c->onGround == 0) {
        EndAction(c);
        if (SwimZone(c))
            c->jumpWaitTimer = 0.0f;
        else
            c->landingStep = 0.2f;
        return;
    }
    if (LandingTest(k))
        Land(k);
    else
        AirMoves(k);
}

// ---- case 1: a landing action runs ------------------------------------------

void RunLanding(const Call& k)
{
    // Runs a landing action: the lunge's hit, then input that breaks the landing off, then the
    // remaining time, and last what follows it. The order matters, as a jump or stick push ends
    // the landing before any time is counted.
    CharacterInstance* c = k.c;
    CharActionBlock& a = Act(c);
    const FixedActionIds& f = gFixedActions;
    if (c->waterTime != 0.0f) {
        EndAction(c);
        NotInJump(k);
        return;
    }
    const bool roll = In(c, f.landCombatRoll);
    if (In(c, f.landLunge) && !(a.flags & kJumpStateHitDone)) {
        const float hit = Jump_AnimKeyFrame(c, a.animation, 0);
        const float frame = Jump_AnimFrame(c, a.animation);
        // The hit comes on the first step at or past the key frame, and the flag keeps it to one.
        // With the key at 5, frame 4.6 does nothing and 5.1 strikes.
        if (hit > 0.0f && frame >= hit) {
            if (Has(c, "can_lunge")) {
                Jump_MeleeContact(c, a.target, 0.3f, 0.3f);
            } else if (Has(c, "magic")) {
                Character_StartAttackHit(c, 1);
            }
            a.flags |= kJumpStateHitDone;
        }
    }
    if (roll) {
        // Once the roll reaches breakout state 2 it stays in subState 1, where a stored jump
        // starts as soon as the character is grounded.
        if (a.subState == 0 && Jump_BreakoutState(c) == 2)
            a.subState = 1;
        if (a.subState == 1 && a.bytes[0] == 1 && c->onGround) {
            JumpStart(k, false);
            return;
        }
    }
    // These four landings give way to a jump at once. A roll stores the press further down
    // instead, and a lunge or slam landing plays on.
    if (k.jumpPressed && (In(c, f.landJump) || In(c, f.landJump2) || In(c, f.landFlip) || In(c, f.landComboJump))) {
        JumpStart(k, false);
        return;
    }
    if (PadSpeed(c) > 0.0f && !(c->padPressBits & kPressStickHeld)) {
        const bool rollFree = roll && a.subState == 1 && a.bytes[0] == 0;
        if (Player(c) && rollFree) {
            EndAction(c);
            return;
        }
        // A stick push ends the landing unless one of these holds: a lunge or slam landing plays
        // out, and a player's fall landing goes on while its breakout state is 0.
        bool goesOn = false;
        if (In(c, f.landJump) && Jump_IsFallLanding(a.animation))
            goesOn = !Player(c) || Jump_BreakoutState(c) == 0;
        else if (In(c, f.landLunge) || In(c, f.landSlam))
            goesOn = true;
        else if (roll)
            goesOn = !Has(c, "can_get_up") || rollFree;
        if (!goesOn) {
            EndAction(c);
            return;
        }
    }
    if (roll) {
        // A press during the roll replaces the stored choice, with the jump again before the shot.
        if (k.jumpPressed)
            a.bytes[0] = 1;
        else if (k.attackPressed && HasAnim(c, gJumpAnims.combatRollFire))
            a.bytes[0] = 2;
    }
    a.remaining -= Dt();
    if (a.remaining > 0.0f) {
        if (In(c, f.landSlam)) {
            const int32_t n = Rand_RateCount(25.0f, Dt());
            float p[3], q[3];
            Character_GetGroundPoints(c, p, q);
            Jump_EmitDust(k.landingDust, p, Rand_RateCount(20.0f, Dt()));
            for (int32_t i = 0; i < n; ++i) {
                // The low 16 bits give a fraction from 0 to 1, both ends included, so the dust is
                // spread along the line between the two ground points; 0x8000 lands about halfway.
                const float t = static_cast<float>(Game_Random() & 0xFFFF) / 65535.0f;
                const float at[3] = {p[0] + (q[0] - p[0]) * t, p[1] + (q[1] - p[1]) * t, p[2] + (q[2] - p[2]) * t};
                Jump_EmitDust(k.landingDust, at, 1);
            }
        }
        return;
    }
    if (roll && a.bytes[0] == 2) {
        c->shotByte = 0;
        const uint16_t yaw = c->controlYaw;
        c->yaw = yaw;
        if (!c->facingLock)
            c->facingYaw = yaw;
        // Follows facingYaw and not the stick, so a character with a locked facing keeps it during
        // the shot.
        c->targetYaw = c->facingYaw;
        Character_StartShotAtTarget(c, gJumpAnims.combatRollFire);
        c->shotTimer = 0.1f;
        return;
    }
    if (roll) {
        if (a.bytes[0] == 1 && c->onGround)
            JumpStart(k, false);
        else
            EndAction(c);
        return;
    }
    const bool lunge = In(c, f.landLunge);
    // The late hit for magic landings that reached no key frame, such as those whose animation has
    // none.
    if (lunge && !(a.flags & kJumpStateHitDone) && Has(c, "magic"))
        Character_StartAttackHit(c, 1);
    if (lunge || In(c, f.landSlam)) {
        // With the attack button still down the landing goes over into a hold instead of ending.
        if (k.attackHeld) {
            Character_StartHold(c);
        } else {
            EndAction(c);
        }
        return;
    }
    EndAction(c);
}

} // namespace

// The entry point, called with the step's input. A trampoline jump or a disabled jump button
// returns before the waits are counted, so they stand still meanwhile.
void Character_UpdateJumpControl(CharacterInstance* c, uint32_t jumpPressed, uint32_t jumpHeld, uint32_t options,
                                 uint32_t attackPressed, uint32_t attackHeld, int32_t landingDust)
{
    if (!c)
        return;
    if (Character_TryTrampolineJump(c, 0))
        return;
    if (c->padPressBits & kPressJumpDisabled)
        return;
    Call k{c, jumpPressed, jumpHeld, options, attackPressed, attackHeld, landingDust, Builder(), 0};
    // Flips are for players and for characters in the flip-always state; the backflip animation is
    // preferred and needs no option.
    if (Player(c) || (c->playerState & kPlayerStateFlipAlways)) {
        if (HasAnim(c, gJumpAnims.backflip))
            k.flipKind = 1;
        else if ((options & kJumpOptFlip) && HasAnim(c, gJumpAnims.flip))
            k.flipKind = 2;
    }
    // Counted before the dispatch, so a wait set by Land in this call keeps its full length until
    // the next. It may end slightly below zero, which is why the tests on it ask for more than
    // zero.
    if (c->jumpWaitTimer > 0.0f)
        c->jumpWaitTimer -= Dt();
    if (c->hoverCooldown > 0.0f)
        c->hoverCooldown -= Dt();
    const int16_t id = Act(c).id;
    if (IsLandingAction(id))
        RunLanding(k);
    else if (FixedAction_Is(id, gFixedActions.jump))
        InJump(k);
    else
        NotInJump(k);
}
