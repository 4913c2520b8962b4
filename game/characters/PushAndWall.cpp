/*
 * Runs one character's wall behaviour for a frame: it tests the stored wall contact, fills or
 * drains a push timer from it, and starts, continues or ends pushes, wall shuffles and the cling
 * before a wall jump. Character_UpdatePushAndWall drives the rest: contact and timer first, then
 * starting or keeping an action, then the running action's own step, and last the sound of a new
 * one. Progress between frames lives in the character, mainly in its action block, pushTimer and
 * shuffleHoldTimer; Contact holds one frame's findings. Yaws are 16-bit and wrap, with 0x8000 as a
 * half turn.
 */
#include "game/characters/PushAndWall.h"
#include "game/actions/ActionYaw.h"

#include "game/actions/WallContact.h"
#include "game/actions/ActionAsks.h"
#include "game/chartypes/CharText.h"
#include "game/characters/CharacterSounds.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/actions/Jumping.h"
#include "game/characters/CharacterJumpStarts.h"
#include "game/builder/BuilderWalls.h"
#include "game/levels/LevelPaths.h"
#include "game/characters/CharacterHanging.h"

#include <cmath>
#include <cstdlib>

namespace {

const WallServices& S() { return gWallServices; }
CharActionBlock& Act(CharacterInstance* c) { return c->typeBlock.action; }
bool In(const CharacterInstance* c, int16_t id) { return FixedAction_Is(c->typeBlock.action.id, id); }
bool Player(const CharacterInstance* c) { return (c->stateFlags & kCharPlayerControlled) != 0; }
bool HasAnim(const CharacterInstance* c, int32_t animation)
{
    return ActionAsk_HasAnim(c, animation) != 0;
}
// Surfaces outside 0 to 31 read as having no flags, so callers may pass -1.
uint32_t Flags(int32_t surface)
{
    return surface >= 0 && surface < 32 ? Wall_SurfaceFlags(surface) : 0;
}
bool PushFamily(int16_t id) { return (ActionType_Get(id)->flags & kActionEndsWithPush) != 0; }
float PadSpeed(const CharacterInstance* c) { return c->typeBlock.control ? c->typeBlock.control->stickMagnitude : 0.0f; }
uint32_t Pressed(const CharacterInstance* c) { return c->typeBlock.control ? c->typeBlock.control->requested : 0; }
void Blend(float seconds)
{
    Jump_CameraBlend(seconds);
}
void RumbleFrames(CharacterInstance* c, int32_t frames)
{
    Jump_RumbleFrames(c, frames);
}
bool Grounded(CharacterInstance* c, float tolerance) { return Wall_IsGrounded(c, tolerance); }
int32_t BuilderMode() { return Wall_BuilderMode(); }
float Value(const CharacterInstance* c, const char* keyword)
{
    return c->entry ? CharText_ParamValue(c->entry->params, keyword) : 0.0f;
}
void EndAction(CharacterInstance* c) { Character_SetAction(&Act(c), -1); }
// Jumping off whatever is being pushed.
void JumpOff(CharacterInstance* c)
{
    Character_StartModeAction(c, 0, -1);
    c->padPressBits |= kPressJumpDisabled;
    // An emptied timer makes the next push build up again instead of restarting from what was
    // left.
    c->typeBlock.pushTimer = 0.0f;
}

// The state of this frame's contact.
struct Contact {
    bool pushing = false;
    // Points into the wall once the update has added a half turn to the normal's yaw. It stays 0
    // without contact, so read it only while pushing is true.
    uint16_t wallYaw = 0;
    int32_t surface = -1;
    // Signed angle between the reference yaw and the wall normal's yaw, near 32768 in size when
    // heading straight in. It can be set even when the contact test fails, so check pushing first.
    int32_t difference = 0;
    // Flags of the surface the character is on, not of the wall.
    uint32_t groundFlags = 0;
};

// No obstacle search is built: no spinner is found to push, so PushObstacle never starts here.
void StartObstacle(CharacterInstance*, const Contact&) {}

// Not yet in a push-family action: a push starts when the wall and the pad allow it.
bool TryStartPush(CharacterInstance* c, Contact& k, bool needsAnim, float tolerance)
{
    // False lets the caller try the wall cling. True means a grounded player was dealt with here,
    // even if the timer is still too short and nothing starts.
    if (!Player(c))
        return false;
    if (!c->onGround && !Grounded(c, tolerance))
        return false;
    // Kept so that the end of the function can tell whether an action really began, as some
    // branches start none.
    const int16_t id = Act(c).id;
    if (id != -1 && !In(c, gFixedActions.pushObstHelp))
        return false;
    if (needsAnim && !HasAnim(c, kAnimPush))
        return false;
    // Instant-push ground and the pushObstHelp action skip the build-up: a first contact leaves
    // about 0.067 in the timer, which is lifted to 0.25 and passes the next test in the same
    // frame.
    float& timer = c->typeBlock.pushTimer;
    if (k.pushing && timer > 0.0f && timer < 0.25f &&
        ((k.groundFlags & kSurfaceInstantPush) || In(c, gFixedActions.pushObstHelp)))
        timer = 0.25f;
    if (!(timer >= 0.25f))
        return true;
    const bool spinner = k.surface == kSurfaceSpinForwards || k.surface == kSurfaceSpinBackwards;
    // A spinner surface does not lead to the plain push: it goes to the builder push in builder
    // play, if that action exists, and otherwise to StartObstacle.
    if (gFixedActions.builderPushWall != -1 && Jump_InBuilderPlay() && spinner) {
        BuilderPushWall_Start(c, k.wallYaw);
    } else if (spinner || (c->playerState & 0x1000000u)) {
        StartObstacle(c, k);
    } else if (BuilderMode() != 1 && gFixedActions.push != -1) {
        Character_SetAction(&Act(c), gFixedActions.push);
    }
    if (Act(c).id != -1 && Act(c).id != id) {
        Act(c).animation = kAnimPush;
        if (!In(c, gFixedActions.builderPushWall))
            Character_FaceWall(c);
    }
    return true;
}

// The cling before a wall jump.
void TryWallJumpWait(CharacterInstance* c, const Contact& k)
{
    const CharActionBlock& a = Act(c);
    const bool offWall = In(c, gFixedActions.jump) && a.mode == kJumpModeBounce;
    const bool jumping = In(c, gFixedActions.jump) && (a.mode == kJumpModeOrdinary || offWall);
    const float walk = Value(c, "walk_speed"), run = Value(c, "run_speed");
    // Each term is a reason to refuse. The cling needs a jump at least 0.25 old, not falling at
    // 1.25 or faster, more than 0.15 above the ground, with the stick at exactly run speed unless
    // the jump is a bounce. Horizontal speed must exceed the mean of walk and run speed: with 1
    // and 3, more than 2. A difference above 27306 keeps the heading within about 30 degrees of
    // straight into the wall.
    if (BuilderMode() == 1 || !(Wall_CanWallJump(c)) || gFixedActions.wallJumpWait == -1 ||
        c->groundObjectId != -1 || k.surface < 0 || k.surface > 31 || (Flags(k.surface) & kSurfaceNoWallJump) ||
        (S().checkSurfaceType != 0 && !(Flags(k.surface) & kSurfaceWallJump)) ||
        !(PadSpeed(c) == run || offWall) || !(k.pushing && std::abs(k.difference) > 27306) ||
        !(c->horizontalSpeed > (walk + run) / 2.0f) || c->onGround || !(c->boxMin[1] - c->groundHeight > 0.15f) ||
        !jumping || !(c->velocity[1] > -1.25f) || !(a.timer >= 0.25f))
        return;
    CharActionBlock& w = Act(c);
    Character_SetAction(&w, gFixedActions.wallJumpWait);
    Wall_SetAnimNow(c, -1);
    w.animation = kAnimWallJumpWait;
    w.timer = 0.0f;
    // A remaining time of 0 means no time limit: with a slide speed set, the cling lasts until a
    // button or the ground ends it. Otherwise it lasts one animation length, or 0.3 if that length
    // is not positive.
    if (S().slideSpeed != 0.0f) {
        w.remaining = 0.0f;
    } else {
        const float length = Wall_AnimTime(c, kAnimWallJumpWait, 0);
        w.remaining = length > 0.0f ? length : 0.3f;
    }
    w.bytes[3] = 0;
    if (!c->facingLock)
        c->facingYaw = k.wallYaw;
    c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
    RumbleFrames(c, 1);
}

// Clinging to the wall.
bool WallJumpWaitStep(CharacterInstance* c)
{
    CharActionBlock& a = Act(c);
    // Landing ends the cling, and false makes the update stop for this frame.
    if (c->onGround) {
        EndAction(c);
        return false;
    }
    bool exitNow = false;
    // Stores how to leave and enforces a minimum cling of 0.1. A press at timer 0.04 sets
    // remaining to 0.06, so the exit comes at about 0.1, and a later press can still replace the
    // choice.
    auto choose = [&](uint8_t choice) {
        a.bytes[3] = choice;
        if (a.timer >= 0.1f)
            exitNow = true;
        else
            a.remaining = 0.1f - a.timer;
    };
    if (Pressed(c) & gJumpTuning.jumpButton)
        choose(1);
    else if ((Pressed(c) & gJumpTuning.actionButton) && c->airAttackAnim != -1 && HasAnim(c, c->airAttackAnim))
        choose(3);
    if (!exitNow) {
        // Time runs only while the cling animation plays, but a character without that animation
        // counts from the start.
        if (HasAnim(c, a.animation) && !Wall_AnimPlaying(c, a.animation))
            return true;
        a.timer += Game_FrameTime;
        if (a.remaining > 0.0f) {
            a.remaining -= Game_FrameTime;
            exitNow = a.remaining <= 0.0f;
        }
    }
    if (!exitNow)
        return true;
    // Copied before a new action takes over the block that a refers to. A choice of 0, set when
    // the cling began, means that time ran out and leads to a fall.
    const uint8_t choice = a.bytes[3];
    // The cling set the facing into the wall unless it was locked, so a half turn heads away from
    // it. yaw and targetYaw turn even when facingLock holds facingYaw.
    auto turnAbout = [&]() {
        const uint16_t yaw = static_cast<uint16_t>(c->facingYaw - 0x8000);
        if (!c->facingLock)
            c->facingYaw = yaw;
        c->yaw = yaw;
        c->targetYaw = yaw;
    };
    if (choice == 1) {
        Character_StartModeAction(c, kJumpModeBounce, -1);
        Act(c).speed = 1.2f;
        turnAbout();
        Character_PlayActionSfx(c);
        RumbleFrames(c, 1);
    } else if (choice == 3) {
        turnAbout();
        Character_StartAirAttack(c, 1.0f, 0.0f);
        Character_PlayActionSfx(c);
    } else {
        Character_StartFall(c);
    }
    return true;
}

void Shake()
{
    Wall_CameraShake(0.75f, 1.0f, 1.0f);
}

// The spinning obstacle's frame. The game gives no push permission, so every push fails: the fail animation
// plays out and the action ends.
bool ObstacleStep(CharacterInstance* c, const Contact&)
{
    CharActionBlock& a = Act(c);
    const float dt = Game_FrameTime;
    // The old time is kept so that shake and rumble fire once, in the frame that crosses the key
    // time: with a key at 0.50, the step from 0.48 to 0.51 triggers them.
    const float before = a.timer;
    a.timer += dt;
    if (Player(c) && (Pressed(c) & gJumpTuning.jumpButton)) {
        JumpOff(c);
        Blend(0.5f);
        return false;
    }
    a.animation = kAnimSuperPushFail;
    a.floats[0] -= dt;
    const float hit = Wall_AnimKeyFrame(c, kAnimSuperPushFail, 0);
    if (before < hit && hit < a.timer) {
        Shake();
        // The low 16 random bits are scaled to 0 to 1, which gives a strength between 0 and 0.3.
        Jump_Rumble(c, static_cast<float>(Game_Random() & 0xFFFF) / 65535.0f * 0.3f);
        RumbleFrames(c, 1);
    }
    const float length = Wall_AnimTime(c, kAnimSuperPushFail, 1);
    if (a.timer > length) {
        // No push-obstacle hint is named: none is marked seen.
        Blend(0.5f);
        EndAction(c);
        return false;
    }
    return true;
}

// Pushing: a pushblock takes it over or it turns into a shuffle.
bool PushStep(CharacterInstance* c, const Contact& k)
{
    CharActionBlock& a = Act(c);
    if (Wall_PushblockTryStart(c)) {
        if (Player(c) && (Pressed(c) & gJumpTuning.jumpButton)) {
            JumpOff(c);
            return false;
        }
        return true;
    }
    // Without a pushblock the push ends after this one step. Under contact pushTimer stays filled,
    // so TryStartPush begins it again next frame, and shuffleHoldTimer carries the progress across
    // these restarts.
    EndAction(c);
    if (!k.pushing)
        return true;
    const bool instant = (k.groundFlags & kSurfaceInstantPush) != 0;
    // The heading must be within about 10 degrees of straight in, as 32768 - 30948 = 1820 units,
    // unless the ground pushes instantly. The shuffle ban tested here is the ground's; a wall with
    // that flag already fails the contact test.
    if (gFixedActions.wallShuffle == -1 || (k.groundFlags & kSurfaceNoWallShuffle) ||
        k.surface == kSurfaceSpinForwards || k.surface == kSurfaceSpinBackwards ||
        !HasAnim(c, kAnimWallShuffleIdle) || (std::abs(k.difference) < 30948 && !instant)) {
        EndAction(c);
        a.remaining = 0.0f;
        return true;
    }
    bool start;
    // Characters without the player flag wait for control mode 6 instead of a timer. A player has
    // to keep pushing for 0.5, about 15 frames at 30 a second.
    if (!Player(c)) {
        start = c->controlMode == 6;
    } else if (instant) {
        c->shuffleHoldTimer = 0.5f;
        start = true;
    } else {
        c->shuffleHoldTimer += Game_FrameTime;
        start = c->shuffleHoldTimer >= 0.5f;
    }
    if (!start)
        return true;
    Character_SetAction(&a, gFixedActions.wallShuffle);
    a.animation = kAnimWallShuffleIdle;
    // The starting angle between facing and body yaw. The update eases it towards a half turn
    // while the shuffle runs.
    if (!Wall_KeepsFacing(c))
        a.angles[2] = static_cast<uint16_t>(Angle_Diff16(c->facingYaw, c->yaw));
    return true;
}

} // namespace

void Character_UpdatePushAndWall(CharacterInstance* c, int32_t needsPushAnim)
{
    if (!c || (Wall_WorldFrozen()) || c->playerIndex < 0)
        return;
    // The game data's push-animation bits have no keyword to fill them: only the caller asks for the animation.
    const bool needsAnim = needsPushAnim != 0;
    Contact k;
    k.groundFlags = c->surface < 32 ? Flags(c->surface) : 0;
    // Taken before anything can change the action, so that the end of the function can tell a new
    // action from one already running.
    const int16_t entry = Act(c).id;
    // A creature leaves the shuffle once nothing holds it there.
    if (!Player(c) && In(c, gFixedActions.wallShuffle) && c->controlMode != 7) {
        Character_TurnAbout(c);
        EndAction(c);
    }
    // Contact and the push timer.
    const bool levelWide = (Jump_LevelFlags() & 0x2u) != 0;
    const float tolerance = levelWide && BuilderMode() != 1 ? 1.4f : 1.25f;
    float& timer = c->typeBlock.pushTimer;
    const bool ok = Character_TestWallContact(c, &k.wallYaw, &k.surface, &k.difference,
                                              (k.groundFlags & kSurfaceInstantPush) ? 1 : 0) != 0;
    // Contact is lost. With the stick still held the timer drains from at most 0.4, which carries
    // a push over short gaps. Letting go clears it, and a running push or shuffle is cancelled
    // further down in the same frame. The two obstacle actions drain even without the stick, and
    // the builder push keeps its timer.
    if (!ok && !In(c, gFixedActions.builderPushWall)) {
        if (PadSpeed(c) > 0.0f || In(c, gFixedActions.pushObstacle) || In(c, gFixedActions.pushObstHelp)) {
            timer -= Game_FrameTime;
            if (timer < 0.0f)
                timer = 0.0f;
        } else {
            timer = 0.0f;
        }
    } else if (ok) {
        if (Player(c))
            Wall_SetControlMode(c, 7);
        // An empty timer marks a new contact, so the hold towards a shuffle starts over. A gap too
        // short to empty it keeps the hold.
        if (timer == 0.0f)
            c->shuffleHoldTimer = 0.0f;
        // The test reports the normal's yaw, which points out of the wall. A half turn points it
        // in, and the cast wraps it: 0xC000 becomes 0x4000.
        k.wallYaw = static_cast<uint16_t>(k.wallYaw + 0x8000);
        k.pushing = true;
        // Characters without the player flag and push surfaces fill the timer at once. In the air
        // it is held at 0.01: too little to start a push, but above 0, so a running one is not
        // cancelled.
        if (!Player(c) || (k.groundFlags & kSurfacePush)) {
            timer = 0.4f;
        } else if (!c->onGround && !Grounded(c, tolerance)) {
            timer = 0.01f;
        } else {
            // A fixed 1/15 a frame at 30 frames a second or faster, so the start
            // does not come sooner at high frame rates.
            timer += Game_FrameTime > 1.0f / 30.0f ? 2.0f * Game_FrameTime : 1.0f / 15.0f;
            // At 30 frames a second or faster the fourth frame gets here: 0.067, 0.133, 0.2,
            // 0.267. At 20 a second each frame adds 0.1 and the third is enough. The jump to 0.4
            // gives the reserve that drains when contact is lost.
            if (timer >= 0.25f)
                timer = 0.4f;
        }
    }
    // Starting a push, else the cling before a wall jump.
    if (!PushFamily(Act(c).id)) {
        if (!TryStartPush(c, k, needsAnim, tolerance))
            TryWallJumpWait(c, k);
    } else if (!In(c, gFixedActions.wallJumpWait)) {
        // Keeping a push going.
        if (k.pushing && !In(c, gFixedActions.builderPushWall))
            Act(c).angles[1] = k.wallYaw;
        if (!(timer > 0.0f))
            Character_CancelFlaggedAction(c);
        if (In(c, gFixedActions.wallShuffle))
            Act(c).angles[2] = static_cast<uint16_t>(Angle_LerpFrameScaled(Act(c).angles[2], 0x8000, 12.5f));
    } else if (!WallJumpWaitStep(c)) {
        return;
    }
    // The actions with their own state.
    if (In(c, gFixedActions.builderPushWall)) {
        // An action started above takes its first step in the same frame. The cling differs: its
        // first step comes in the next frame.
        BuilderPushWall_Step(c);
    } else if (In(c, gFixedActions.pushObstacle)) {
        if (!ObstacleStep(c, k))
            return;
    } else if (In(c, gFixedActions.push)) {
        if (!PushStep(c, k))
            return;
    }
    // A new push-family action announces itself.
    const int16_t now = Act(c).id;
    if (now != entry && PushFamily(now)) {
        if (In(c, gFixedActions.wallJumpWait)) {
            Character_PlayLandingSfx(c, 0);
        } else {
            Character_PlayActionSfx(c);
        }
        if (k.pushing)
            Act(c).angles[1] = k.wallYaw;
    }
}

void Character_TurnAbout(CharacterInstance* c)
{
    if (!c || Wall_KeepsFacing(c))
        return;
    const uint16_t yaw = static_cast<uint16_t>(c->facingYaw - 0x8000);
    c->yaw = yaw;
    c->targetYaw = yaw;
    if (!c->facingLock)
        c->facingYaw = yaw;
}

// Works from the contact already stored on the character and makes no search of its own.
// difference is written before the angle test, so it can change although 0 is returned; wallYaw is
// written on success alone.
int32_t Character_TestWallContact(CharacterInstance* c, uint16_t* wallYaw, int32_t* surfaceOut, int32_t* difference,
                                  int32_t skipAngle)
{
    if (surfaceOut)
        *surfaceOut = -1;
    if (!c)
        return 0;
    const CharActionBlock& a = c->typeBlock.action;
    // These actions keep their contact with the stick at rest, and they are measured by the
    // character's facing instead of the stick.
    const bool wallAction = In(c, gFixedActions.pushObstacle) || In(c, gFixedActions.pushObstHelp) ||
                            (In(c, gFixedActions.jump) && a.mode == kJumpModeBounce);
    if (!Player(c) && !(c->playerState & 0x1800000u))
        return 0;
    if (!(PadSpeed(c) > 0.0f) && !wallAction)
        return 0;
    if (!c->wallContact)
        return 0;
    const int32_t surface = c->storedContact.surface;
    const bool inTable = surface >= 0 && surface < 32;
    if (inTable && Character_CanHangOnSurface(c, surface))
        return 0;
    if (Flags(surface) & kSurfaceNoWallShuffle)
        return 0;
    const float* n = c->storedContact.normal;
    // Only steep faces count: a floor or ceiling has a normal that is mostly vertical.
    if (!(std::fabs(n[1]) < kWallNormalLimit))
        return 0;
    uint16_t reference;
    // The builder push is measured against its stored wall yaw, which is why the update does not
    // refresh angles[1] while that action goes on.
    if (In(c, gFixedActions.builderPushWall) && PadSpeed(c) > 0.0f)
        reference = a.angles[1];
    else if (wallAction)
        reference = c->facingYaw;
    else
        reference = c->controlYaw; // the stick's yaw the control step stored this frame
    const uint16_t yaw = Action_YawTowards(n[0], n[2]);
    const int32_t d = Angle_Diff16(reference, yaw);
    if (difference)
        *difference = d;
    const bool shuffling = a.animation == kAnimWallShuffleLeft || a.animation == kAnimWallShuffleRight;
    // Heading straight in differs by 32768, heading along the wall by 16384. The limit of 20024,
    // about 110 degrees, refuses the second, but 5461, about 30 degrees, is enough during a
    // sideways shuffle, so moving along the wall keeps the contact. skipAngle accepts every
    // heading.
    if (!skipAngle && !(std::abs(d) > 20024) && !(std::abs(d) > 5461 && shuffling))
        return 0;
    if (wallYaw)
        *wallYaw = yaw;
    if (surfaceOut)
        *surfaceOut = inTable ? surface : -1;
    return 1;
}

void Character_FaceWall(CharacterInstance* c)
{
    if (!c || In(c, gFixedActions.builderPushWall))
        return;
    uint16_t yaw = 0;
    if (!Character_TestWallContact(c, &yaw, nullptr, nullptr, 0))
        return;
    // A half turn from the normal faces straight in. Angled spinners shift that by about 4 degrees
    // to either side: 32768 - 32039 = 729 and 33496 - 32768 = 728.
    uint16_t offset = 0x8000;
    const CharActionBlock& a = c->typeBlock.action;
    if (In(c, gFixedActions.pushSpinner) && a.object) {
        const uint32_t flags = static_cast<const PushSpinnerObject*>(a.object)->flags;
        if (flags & kSpinnerAngled)
            offset = (flags & kSpinnerSide) ? 32039 : 33496;
    }
    if (!c->facingLock)
        c->facingYaw = static_cast<uint16_t>(yaw + offset);
}

void Character_CancelFlaggedAction(CharacterInstance* c)
{
    if (!c || !(ActionType_Get(c->typeBlock.action.id)->flags & kActionEndsWithPush))
        return;
    CharActionBlock& a = c->typeBlock.action;
    // The camera blends and the turn depend on which action is running, so they must come before
    // Character_SetAction ends it.
    if (In(c, gFixedActions.pushObstacle))
        Jump_CameraBlend(0.5f);
    if (In(c, gFixedActions.pushSpinner) && a.object &&
        (static_cast<const PushSpinnerObject*>(a.object)->flags & kSpinnerReleaseBlend))
        Jump_CameraBlend(1.0f);
    if (In(c, gFixedActions.wallShuffle))
        Character_TurnAbout(c);
    Character_SetAction(&a, -1);
    c->typeBlock.pushTimer = 0.0f;
}
