/*
 * Turns fire input into shot requests on a character, through two per-frame steps: one with
 * aiming, charged shots and renewed presses, and a simpler one for computer control. Both start a
 * shot through the same helper, which enters the Shoot action, and later frames release the shots
 * as the animation reaches its key frames. Aiming collects targets while fire is held; on release
 * they are shot at one after another, each with its own Shoot action. The progress lives in the
 * instance: the action block, the cooldown, the fired key frames and the queued presses. A request
 * only fills fields and sets a flag on the character, and no bolt is created here.
 */
#include "game/characters/Shooting.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/actions/AimCursor.h"
#include "game/characters/Aiming.h"
#include "game/extras/Extras.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/actions/Bolts.h"
#include "game/characters/BoltFiring.h"
#include "game/actions/RangedTargeting.h"
#include "game/characters/CharacterRangedTargeting.h"
#include "game/actions/Targets.h"
#include "game/characters/TargetLock.h"
#include "game/transitions/FrameFx.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/CharDefaultActions.h"
#include "game/chartypes/CharText.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "game/app/GameSteps.h"
#include "game/actions/Jumping.h"
#include "gameapi/charsys/CharInstance.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/GameFramework.h"

#include <cstring>

namespace {

// Gives the id back when the character's record has that animation and -1 otherwise, so callers
// can try one candidate after another with a test for >= 0.
int32_t Playable(const CharacterInstance* c, int32_t anim)
{
    return anim >= 0 && CharDef_HasAnim(c->record, anim) ? anim : -1;
}

int32_t Named(const CharacterInstance* c, const char* name) { return Playable(c, CharAnim_FindActionByName(name)); }

// The held item's shoot action, then the character's shoot slot ("shoot2"
// first for variant 2), then "shoot".
int32_t ShootAnimation(CharacterInstance* c, int32_t variant, const void* heldItemType)
{
    // An item action this character has no animation for does not end the search; the character's
    // own slot is tried next.
    if (const auto* t = static_cast<const ItemType*>(heldItemType); t && t->shootAction != kItemNone)
        if (const int32_t a = Playable(c, t->shootAction); a >= 0)
            return a;
    // Only variant 2 is told apart here: 0 and 1 take the same path.
    if (variant == 2)
        if (const int32_t a = Named(c, "shoot2"); a >= 0)
            return a;
    if (const int32_t a = Playable(c, *Character_DefaultActionSlot(c, kDefShoot)); a >= 0)
        return a;
    // This can still be -1, so callers have to cope with a shot that has no animation.
    return Named(c, "shoot");
}

int32_t AimAnimation(CharacterInstance* c, const void* heldItemType)
{
    const int32_t a = Named(c, "shoot_targeting");
    return a >= 0 ? a : ShootAnimation(c, 0, heldItemType);
}
float BlendIn(const CharacterInstance* c, int32_t anim)
{
    const CharAnimEntry* e = c->record ? CharDef_AnimEntry(c->record->definition, anim) : nullptr;
    return e ? CharAnimEntry_BlendIn(e) : 0.0f;
}
// Jump itself, then the air jump.
int32_t JumpCount(const CharacterInstance* c)
{
    // The count is 0 outside Jump, 1 in a first jump and 2 once the air jump is used. Refused lets
    // an airborne shot through only below 2.
    const CharActionBlock& a = c->typeBlock.action;
    return FixedAction_Is(a.id, gFixedActions.jump) ? 1 + ((a.flags & kJumpStateAirJumped) ? 1 : 0) : 0;
}
bool NoShootAction(const CharacterInstance* c) { return CharText_HasFlag(c->entry, "no_shoot") != 0; }
// Aiming starts with an item in hand: one that is put away comes out first.
void DrawWand(CharacterInstance* c)
{
    if (!Character_IsHoldingItem(c))
        Character_TakeOutBestItem(c, 0, 0, 0, 0);
}
// The query is an optional function pointer; when none is installed the answer is no.
bool InBuilder() { return gBuilderIsPlayActive && gBuilderIsPlayActive() != 0; }

} // namespace

// A type without an entry or parameters cannot aim, nor can one whose number of shoot targets is
// 0.
bool Shooting_AllowsAiming(const CharacterInstance* c)
{
    return c->entry && c->entry->params && c->entry->params->numShootTargets > 0;
}

bool Shooting_StopsAfterFirst(const CharacterInstance* c) { return CharText_HasFlag(c->entry, "first_shot_only"); }
// The text flag is the exception, so a type without it may shoot while its weapon is still moving
// in or out.
bool Shooting_ShootsWhileDrawing(const CharacterInstance* c) { return !CharText_HasFlag(c->entry, "wait_for_weapon_in_out"); }

// Attack wins when both buttons are pressed. The 1 or 2 picks the queued bit, 0x2000 or 0x4000,
// that Character_UpdateShooting acts on once the character is idle.
int32_t Shooting_PressedAgain(CharacterInstance* c)
{
    const GamePadState* pad = c->typeBlock.control;
    if (!(c->stateFlags & kCharPlayerControlled) || !pad)
        return 0;
    return (pad->requested & gCharButtons.attack) ? 1 : (pad->requested & gCharButtons.action) ? 2 : 0;
}

ShootingServices ShootingServices_Defaults()
{
    return ShootingServices{};
}

ShootingServices gShootingServices = ShootingServices_Defaults();

namespace {

const ShootingServices& S() { return gShootingServices; }

bool In(const CharacterInstance* c, int16_t fixed) { return FixedAction_Is(c->typeBlock.action.id, fixed); }

bool FacingLocked(const CharacterInstance* c)
{
    return c->facingLock != 0;
}

// The game's animation-name table carries no second flag word: no animation is an upper-body one.
bool UpperBody(const CharacterInstance*, int32_t) { return false; }

float KeyFrame(const CharacterInstance* c, int32_t anim, int32_t k)
{
    return CharDef_GetAnimKeyFrame(c->record, anim, k);
}

float Length(const CharacterInstance* c, int32_t anim)
{
    return Ranged_AnimLength(c, anim, 1);
}

int32_t BoltTypeOf(CharacterInstance* c)
{
    return Character_GetBoltType(c);
}

float RangeOf(CharacterInstance*, int32_t bolt)
{
    return Ranged_BoltRange(bolt);
}

// Turns the character at once: with target yaw and facing set to the same value, no turn is left
// to play out. Only x and z count, and a facing lock leaves both yaws alone.
void Face(CharacterInstance* c, const float point[3])
{
    if (FacingLocked(c))
        return;
    const uint16_t yaw = Action_YawTowards(point[0] - c->centre[0], point[2] - c->centre[2]);
    c->facingYaw = yaw;
    c->targetYaw = yaw;
}

// Leaves the character in no action and without the target flag. The cooldown and the target
// record are not touched, so the wait after a shot outlasts its action.
void EndAction(CharacterInstance* c)
{
    Character_SetAction(&c->typeBlock.action, -1);
    c->rangedStatus &= ~kHasTarget;
}

// Returns non-zero when a target was found. The anim output can name a side-step animation, which
// only the player step makes use of.
int32_t RangePick(CharacterInstance* c, int32_t bolt, float range, int16_t* anim)
{
    const int32_t anyDirection = gRangedTargeting.faceOnly ? 0 : 1;
    return Character_AcquireRangedTarget(c, bolt, range, 0, anyDirection, anim);
}

// Key frames not yet fired release shots in order, one per frame: Hit one
// shot, the others two. A key frame counts only above 1.0.
void FireKeyFrames(CharacterInstance* c, int32_t bolt)
{
    CharActionBlock& a = c->typeBlock.action;
    const float frame = c->animation.frame;
    // With keys at 5 and 6 and the animation already at 7, this call releases the first key and
    // the next call the second. Stopping after one matters because a character holds a single
    // request, and a second one in the same frame would overwrite the first.
    for (int32_t k = 0; k < 4; ++k) {
        if (c->firedKeyFrames & (1u << k))
            continue;
        // A first key at or before 1.0 is posted when the shot starts, so it must not be released
        // again from here.
        const float kf = KeyFrame(c, a.animation, k);
        if (!(kf > 1.0f && kf <= frame))
            continue;
        Character_RequestShot(c, bolt, k == 0 ? 1 : 2, nullptr);
        c->firedKeyFrames |= static_cast<uint8_t>(1u << k);
        // Setting all four bits marks the remaining keys as fired, so this animation releases
        // nothing more.
        if (Shooting_StopsAfterFirst(c))
            c->firedKeyFrames = 0xF;
        return;
    }
}

// Starts the shot animation: whole-body animations enter Shoot, upper-body
// ones play over the current action. Always 1.
int32_t StartShot(CharacterInstance* c, int32_t anim, int32_t bolt, const void* item, int16_t sideStep)
{
    CharActionBlock& a = c->typeBlock.action;
    // A side-step animation found with the target replaces the normal one, and the length, key
    // frames and cooldown below are then taken from it.
    if (sideStep >= 0)
        anim = sideStep;
    // The game's optional animation hook, which could swap anim, is installed by nothing.
    const float length = Length(c, anim);
    // Neither update step counts the cooldown down during Shoot, so the wait begins when the
    // action ends. With a length of 0.5 s and a blend of 0.1 s, the action takes 0.4 s and the
    // cooldown another 0.5 s.
    c->shootCooldown = length;
    const bool hitAtStart = KeyFrame(c, anim, 0) <= 1.0f;
    // With nothing to play there is no Shoot action to release shots later, so all three go out
    // now and the character's velocity is halved.
    if (length <= 0.0f || NoShootAction(c)) {
        Character_RequestShot(c, bolt, 3, item);
        for (float& v : c->velocity)
            v *= 0.5f;
    } else if (!UpperBody(c, anim)) {
        Character_SetAction(&a, gFixedActions.shoot);
        a.animation = static_cast<int16_t>(anim);
        const float blend = BlendIn(c, anim);
        a.timer = a.remaining = length - blend;
        // Later frames of this Shoot read the bolt type back from here, so the shot keeps the type
        // it started with even if the character's own changes.
        if (gRangedTargeting.boltFromAction)
            a.words2[0] = static_cast<uint32_t>(bolt);
        c->firedKeyFrames = 0;
        CharAnim_SetNow(&c->animation, anim);
        if (hitAtStart) {
            Character_RequestShot(c, bolt, 3, item);
            // Marks key 0 as fired, so the later frames do not post the opening shot a second
            // time.
            c->firedKeyFrames = 0x1;
        }
    } else {
        c->firedKeyFrames = 0;
        if (hitAtStart) {
            Character_RequestShot(c, bolt, 3, item);
            c->firedKeyFrames = 0x1;
        }
    }
    if (c->shootCooldown == 0.0f)
        c->shootCooldown = 0.2f + 0.2f * (static_cast<float>(Game_Random()) / 65535.0f);
    return 1;
}

// A character inside a flagged zone does not count as airborne, even when it is off the ground.
bool InAir(const CharacterInstance* c)
{
    return !c->onGround && !Character_InFlaggedZone(c);
}

// The reasons a shot is refused (besides a clear fire flag).
bool Refused(CharacterInstance* c, int32_t mode, int32_t allowInAir)
{
    if (c->shootCooldown > 0.0f || S().blocked)
        return true;
    if ((In(c, gFixedActions.weaponIn) || In(c, gFixedActions.weaponOut)) &&
        !Shooting_ShootsWhileDrawing(c))
        return true;
    if (InAir(c)) {
        const int32_t jumps = JumpCount(c);
        // An airborne shot needs all four conditions. A character that falls without having jumped
        // is not in Jump, so it is refused even with allowInAir set.
        if (!(allowInAir && In(c, gFixedActions.jump) && mode == 0 && jumps < 2))
            return true;
    }
    if (In(c, gFixedActions.dodge))
        return true;
    // The disarm extra stops the baddies' shots.
    if (Extras_IsOn("CHEAT_DISARM_GOONS") && (c->sideFlags & kCharSideBaddie)) {
        // This is the last check, so the refusal sound is heard only when nothing else held the
        // shot back; a player still in cooldown gets no sound.
        if (c->stateFlags & kCharPlayerControlled)
            GameSfx_Play(kSoundRefused, c->centre, 0);
        return true;
    }
    return false;
}

} // namespace

// Posts one request in the character's fields. There is no queue: a second call before the first
// is used replaces its bolt type and shot count.
void Character_RequestShot(CharacterInstance* character, int32_t boltType, int32_t shots, const void* heldItemType)
{
    if (!character)
        return;
    character->fireBoltType = static_cast<int8_t>(boltType);
    // The count is held within 1 to 3, so 0 becomes 1 and 5 becomes 3.
    character->fireShots = static_cast<uint8_t>(shots < 1 ? 1 : (shots > 3 ? 3 : shots));
    (void)heldItemType; // item types carry no effect byte: the request's stays 0
    character->rangedStatus |= kFireRequested;
    // The shot is already posted here; a player with locked facing misses only the rumble.
    if (character->playerIndex >= 0 && FacingLocked(character))
        return;
    // no character type has the light-rumble bit
    if (RyPadRecord* pad = character->typeBlock.control ? character->typeBlock.control->engineRecord : nullptr)
        GamePad_RumbleFrames(pad, 2);
}

// This is more than a query: a character the player no longer controls has its aim ended here. A
// pause only answers 0 and leaves the action alone, so the aim goes on afterwards. Without a
// framework the game counts as not paused.
int32_t Character_AimingAllowed(CharacterInstance* character)
{
    if (!character)
        return 0;
    if (!(character->stateFlags & kCharPlayerControlled)) {
        EndAction(character);
        return 0;
    }
    // The game pause stops the aim.
    return gGameFramework && gGameFramework->frame.paused ? 0 : 1;
}

// Shoots at the next aimed target. Targets come from the character's list if it has one, otherwise
// from the single target held by the aim action. The Shoot it starts carries kAimingBit, which
// makes Character_UpdateShooting call back here when the animation ends and targets remain.
void Character_FireAtQueuedTargets(CharacterInstance* character, const void* heldItemType)
{
    if (!character)
        return;
    CharActionBlock& a = character->typeBlock.action;
    TargetRecord target;
    if (TargetList* list = character->targetList) {
        while (list->count > 0) {
            // The entry is copied before the pop, which removes it from the list. Entries that are
            // not visible are dropped for good, so a target hidden at its turn is not tried again
            // later.
            const TargetListEntry e = list->entries[0];
            TargetList_PopFront(list);
            if (Target_Visibility(e.word) == kTargetVisible) {
                target.object = e.object;
                target.word = e.word;
                break;
            }
        }
        if (!target.object) {
            EndAction(character);
            return;
        }
        character->targetRecord.object = target.object;
        character->targetRecord.word = target.word;
        Target_GetPosition(character->aimPoint, -1, &target);
        Target_GetVelocity(character->aimVelocity, &target);
    } else {
        if (!a.targetRecord) {
            EndAction(character);
            return;
        }
        // The held target is read out of the action block before the action is ended below. Its
        // visibility is kept apart in the slot field and is joined with the kind bits to form a
        // full target word.
        target.object = a.targetRecord;
        target.word = Target_WithVisibility(a.words2[0] & kTargetKindMask, a.slot);
        character->targetRecord.object = target.object;
        character->targetRecord.word = target.word;
        Target_ComputeAimPoint(character->aimPoint, 0, &target);
    }
    character->rangedStatus |= kHasTarget;
    // The aim ends before the test for a blocked target, so a blocked one leaves the character
    // idle with no shot fired.
    Character_SetAction(&a, -1);
    character->firedKeyFrames = 0;
    // The game's optional fire hook, which could refuse the shot, is installed by nothing.
    if (Target_Visibility(target.word) == kTargetBlocked)
        return;
    const int32_t bolt = BoltTypeOf(character);
    // No hook replaces the animation: the shoot slot already holds the held item's.
    const int32_t anim = ShootAnimation(character, 0, heldItemType);
    const bool has = anim >= 0 && Ranged_HasAnim(character, anim);
    // The shot is posted at once when there is no animation to release it or when its first key
    // lies at the very start. Without an animation that is all: no Shoot action follows.
    if (!has || (!UpperBody(character, anim) && KeyFrame(character, anim, 0) <= 1.0f)) {
        Character_RequestShot(character, bolt, 3, heldItemType);
        if (!has)
            return;
    }
    Character_SetAction(&a, gFixedActions.shoot);
    a.animation = static_cast<int16_t>(anim);
    const float length = Length(character, anim);
    a.timer = a.remaining = length;
    character->shootCooldown = length;
    // Without this bit the end of the animation would finish the action and leave the other locked
    // targets unshot.
    a.flags |= kAimingBit;
    if (KeyFrame(character, anim, 0) <= 1.0f)
        character->firedKeyFrames = 0x1; // posted above
    CharAnim_SetNow(&character->animation, anim);
    ++character->shotCounter;
    Face(character, character->aimPoint);
}

// Runs one frame of player shooting as a chain of stages: timers, charged shot, aiming, start of
// an aim, new shot, running shot. A stage that applies returns, so the later ones wait. The result
// is 1 only in a frame that starts a shot or lets a charged one go; aiming and a running Shoot
// return 0.
int32_t Character_UpdateShooting(CharacterInstance* character, GamePadState* pad, int32_t fire, int32_t hold,
                                 int32_t extra, int32_t mode, int32_t allowInAir, int32_t variant)
{
    (void)pad;
    (void)extra;
    if (!character || gFixedActions.shoot == -1 || In(character, gFixedActions.frozen))
        return 0;
    CharacterInstance* c = character;
    CharActionBlock& a = c->typeBlock.action;
    const float dt = Game_FrameTime;
    const bool inShoot = In(c, gFixedActions.shoot);
    const bool idle = a.id < 0; // idle is in no action
    if (!inShoot) {
        if (idle) {
            // A press made during the last Shoot becomes a fire flag here and waives the cooldown,
            // so repeated presses fire without the wait that StartShot set.
            if (c->queuedPresses & 0x2000u) {
                c->typeBlock.flags3804 |= 0x800u;
                c->shootCooldown = 0.0f;
            }
            if ((c->queuedPresses & 0x4000u) && gAimCursorServices.secondFire) {
                c->typeBlock.flags3804 |= 0x2000u;
                c->shootCooldown = 0.0f;
            }
        }
        // Both bits are dropped whether used or not: a press queued in Shoot is lost if another
        // action follows instead of idle.
        c->queuedPresses &= ~0x6000u;
    }
    c->shootTimer = c->shootTimer > dt ? c->shootTimer - dt : 0.0f;
    // The cooldown stands still during Shoot and is held at 0, so it cannot go negative on a long
    // frame.
    if (c->shootCooldown > 0.0f && !inShoot)
        c->shootCooldown = c->shootCooldown > dt ? c->shootCooldown - dt : 0.0f;

    // A charged shot: held on it grows; released at 1.0 s or more it fires three.
    if ((idle || inShoot) && c->chargeTimer > 0.0f) {
        // This only grows a timer that is already above 0. While the button is held the return
        // keeps aiming and normal shots waiting.
        if (hold) {
            c->chargeTimer += dt;
            return 0;
        }
        // The timer is reset before the test, so a release that comes too early drops the charge
        // and fires nothing.
        const bool charged = c->chargeTimer >= kChargedShot;
        c->chargeTimer = 0.0f;
        if (!charged)
            return 0;
        Character_RequestShot(c, BoltTypeOf(c), 3, nullptr);
        return 1;
    }

    // Aiming.
    if (In(c, gFixedActions.shootTargetting)) {
        if (!Character_AimingAllowed(c))
            return 0;
        // A release before a.timer reaches kAimStartHold does not fire yet: the aim runs on and
        // fires in the first frame past that limit with the button up.
        if (!hold && a.timer >= kAimStartHold) {
            TargetMarkers_DrawWithHook(c);
            Character_FireAtQueuedTargets(c, nullptr);
            return 0;
        }
        a.timer += dt;
        // During the aim, velocityX and targetY of the action block hold the screen cursor. They
        // are copied out and back around each call that moves or clamps it.
        float cursor[2] = {a.velocityX, a.targetY};
        Character_PadActionStep(c, cursor, a.floats);
        a.velocityX = cursor[0];
        a.targetY = cursor[1];
        TargetRecord picked;
        CharacterInstance* shooter = Character_ShooterOf(c);
        const float* markerAt = nullptr;
        if (Character_PickScreenTarget(nullptr, shooter, nullptr, &picked)) {
            // The shooter can be another character than c: it turns and makes the sound, while the
            // locked target is stored on c.
            Face(shooter, picked.position);
            Character_LockTarget(c, &picked);
            // Once the cursor leaves the target, a single held target stays locked until this time
            // has run out; each frame on a target starts it afresh.
            a.remaining = 2.0f * gAimCursorServices.lockHoldTime;
            markerAt = a.point;
        } else {
            TargetMarkers_DrawHover(c, nullptr, 1);
            // Only the single held target expires. With a target list, the locks stay until they
            // are fired at.
            if (!c->targetList && a.targetRecord) {
                a.remaining -= dt;
                if (a.remaining > 0.0f) {
                    TargetRecord held;
                    held.object = a.targetRecord;
                    held.word = a.words2[0] & kTargetKindMask;
                    Target_ComputeAimPoint(a.point, 0, &held);
                    markerAt = a.point;
                } else {
                    a.targetRecord = nullptr;
                    a.words2[0] = kTargetNone;
                    Target_Clear(&c->targetRecord);
                }
            }
        }
        cursor[0] = a.velocityX;
        cursor[1] = a.targetY;
        ScreenCursor_ClampToSafeArea(cursor, a.floats);
        a.velocityX = cursor[0];
        a.targetY = cursor[1];
        TargetMarkers_DrawAt(c, markerAt, a.slot);
        GameSfx_Play(kSoundAiming, shooter->centre, 0);
        return 0;
    }

    // Aim start: on the frame the fire hold crosses 0.25 s.
    const bool crossed = c->tapTimers[0] >= kAimStartHold &&
                         (c->tapTimers[0] - dt < kAimStartHold || gShootingServices.keepAimStartOpen);
    // The crossing is true for one frame: with 0.016 s frames a hold of 0.26 s was 0.244 s before,
    // below 0.25, while the next frame's 0.276 s was already 0.26 s. The keepAimStartOpen service
    // lifts this limit and lets a longer hold start the aim too.
    if (!inShoot && gRangedTargeting.aiming && hold && crossed && c->shootCooldown <= 0.0f &&
        Shooting_AllowsAiming(c) &&
        gFixedActions.shootTargetting != -1) { // the game's optional aim-start hook is installed by nothing
        // The item comes out before the animation is looked up, because the shoot slot depends on
        // the item in hand.
        DrawWand(c);
        Character_SetAction(&a, gFixedActions.shootTargetting);
        int32_t anim = AimAnimation(c, nullptr);
        a.animation = static_cast<int16_t>(anim);
        // An aim without an animation still begins; the character just keeps its current pose.
        if (anim >= 0)
            CharAnim_SetNow(&c->animation, anim);
        Character_BeginAiming(c, 0);
        return 0;
    }

    if (!inShoot) {
        // A shot.
        // The game's optional fire-query, after-acquire and fire-filter hooks are installed by nothing.
        int32_t fireFlag = fire;
        // For a player with auto-targeting and aiming on, the fire argument is ignored: only the
        // 0x800 flag, which a queued press also sets, counts as fire.
        if (c->playerIndex >= 0 && gRangedTargeting.autoTarget && gRangedTargeting.aiming &&
                 Shooting_AllowsAiming(c))
            fireFlag = (c->typeBlock.flags3804 & 0x800u) ? 1 : 0;
        const int32_t bolt = BoltTypeOf(c);
        int16_t sideStep = -1;
        // The search can run without any fire input to keep the target current. Finding none
        // clears the old target but does not stop the shot, unlike the computer's step.
        if (fireFlag || gRangedTargeting.acquireWithoutFiring) {
            int16_t anim = -1;
            if (!RangePick(c, bolt, RangeOf(c, bolt), &anim)) {
                Target_Clear(&c->targetRecord);
            } else if (fireFlag) {
                if (anim >= 0 && anim != a.animation)
                    sideStep = anim;
            }
        }
        // The check comes after the search, so the target record is updated even in frames that
        // may not shoot.
        if (!fireFlag || Refused(c, mode, allowInAir))
            return 0;
        // The fire flag is used up only once the shot goes ahead; a refused press stays set and
        // can fire in a later frame.
        c->typeBlock.flags3804 &= ~0x800u;
        const bool zone = Character_InFlaggedZone(c);
        const int32_t anim = ShootAnimation(c, variant == 2 ? 2 : (zone ? 1 : 0), nullptr);
        return StartShot(c, anim, bolt, nullptr, sideStep);
    }

    // In Shoot: key frames, a renewed press, the end.
    const int32_t bolt = gRangedTargeting.boltFromAction ? static_cast<int32_t>(a.words2[0]) : BoltTypeOf(c);
    // Runs before the time is counted down, so a key reached in the last frame still releases its
    // shot.
    FireKeyFrames(c, bolt);
    if (const int32_t again = Shooting_PressedAgain(c)) {
        a.timer = 0.0f;
        // The press is parked rather than acted on, and the running shot still ends by its
        // remaining time.
        c->queuedPresses |= again == 1 ? 0x2000u : 0x4000u;
    }
    a.remaining -= dt;
    if (a.remaining <= 0.0f) {
        if (UpperBody(c, a.animation) && !(c->firedKeyFrames & 0x1u))
            Character_RequestShot(c, bolt, 1, nullptr);
        // With three locked targets, the first is popped at the release of the aim and the other
        // two here, as each Shoot ends. Without the aiming bit, leftover targets do not prolong a
        // normal shot.
        const bool queued = c->targetList ? c->targetList->count > 0 : a.targetRecord != nullptr;
        if (queued && (a.flags & kAimingBit))
            Character_FireAtQueuedTargets(c, nullptr);
        else
            EndAction(c);
    }
    return 0;
}

// Runs one frame of computer shooting and returns 1 only when a shot starts. There is no aiming,
// charging or queued press, and the character fires only at a target it has found.
int32_t Character_UpdateShootingAI(CharacterInstance* character, int32_t fire, int32_t hold, float minimumCooldown)
{
    (void)hold;
    if (!character || S().blocked || gFixedActions.shoot == -1)
        return 0;
    CharacterInstance* c = character;
    CharActionBlock& a = c->typeBlock.action;
    const float dt = Game_FrameTime;
    if (In(c, gFixedActions.shoot)) {
        const int32_t bolt = BoltTypeOf(c);
        FireKeyFrames(c, bolt);
        a.remaining -= dt;
        if (a.remaining <= 0.0f) {
            // If the action ends before the animation reaches its first key, the shot is posted
            // now, so a Shoot that runs to its end does not pass without one.
            if (!(c->firedKeyFrames & 0x1u))
                Character_RequestShot(c, bolt, 1, nullptr);
            EndAction(c);
        }
        return 0;
    }
    // Counts down in frames without fire input too, so the wait does not depend on the caller
    // asking to shoot.
    if (c->shootCooldown > 0.0f)
        c->shootCooldown = c->shootCooldown > dt ? c->shootCooldown - dt : 0.0f;
    if (!fire || InBuilder())
        return 0;
    // Any other running action blocks the shot if its type has bit 0x20. Loop, barrel roll and
    // float are let through whatever their flags say, and so is an action with no type.
    if (a.id >= 0 && !In(c, gFixedActions.loop) && !In(c, gFixedActions.barrelRoll) &&
        !In(c, gFixedActions.floatAction))
        if (const ActionType* t = ActionType_Get(a.id); t && (t->flags & 0x20u))
            return 0;
    if (c->shootCooldown > 0.0f)
        return 0;
    const int32_t bolt = BoltTypeOf(c);
    int16_t anim = -1;
    // Found last, after the cheaper refusals, so the search is not run in frames that could not
    // shoot anyway.
    if (!RangePick(c, bolt, RangeOf(c, bolt), &anim))
        return 0;
    const int32_t shootAnim = ShootAnimation(c, 0, nullptr);
    // The side-step animation from the search is not passed on: -1 keeps the normal shoot
    // animation.
    StartShot(c, shootAnim, bolt, nullptr, -1);
    // Only ever lengthens the wait: a 0.5 s animation with a minimum of 1.2 waits 1.2 s, and with
    // a minimum of 0.3 it keeps its 0.5 s.
    if (c->shootCooldown < minimumCooldown)
        c->shootCooldown = minimumCooldown; // the least wait between two shots
    return 1;
}
