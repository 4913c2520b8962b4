/*
 * Catches characters on ledges and keeps them hanging until they climb, drop or are shaken off,
 * with one LedgeHanger record carrying the state between frames. Character_UpdateLedge runs the
 * hang while the record's action is the ledge action and otherwise tries a grab. A successful grab
 * goes through Character_GrabLedge, which switches the action and so selects the hang on the next
 * update. The hang repeats the ledge search with the shuffle step added, which is how it passes to
 * a neighbouring piece. LedgeAction_Move turns the resulting hang point into body velocity.
 */
#include "game/gizmos/GizmoLedgeHang.h"

#include "game/basics/GameAngles.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/LedgeCharacter.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstdlib>

// While ledgeAction is still -1, Character_UpdateLedge returns at once, so LedgeHang_InstallIds
// has to run first.
LedgeHangIds gLedgeHangIds;

namespace {

// The shuffle threshold: a stick that is not clearly along the ledge stays put.
constexpr float kShuffleThreshold = 0.5000553f;
constexpr float kPlainShuffleSpeed = 0.5f;
constexpr float kJumpGrabDelay = 0.1f;
constexpr float kClimbUpClearance = 0.2f;
constexpr float kGrabCameraBlend = 0.4f;

const LedgeHangIds& Ids() { return gLedgeHangIds; }

bool HasAnim(LedgeHanger* h, int32_t anim) { return anim >= 0 && LedgeHang_HasAnim(h, anim); }
float ZSpeed(LedgeHanger* h, int32_t anim) { return LedgeHang_AnimZSpeed(h, anim); }
float TimeFrom(LedgeHanger* h, int32_t anim, float frame) { return LedgeHang_AnimTimeFrom(h, anim, frame); }
void SetAnimNow(LedgeHanger* h, int32_t anim, float frame) { LedgeHang_SetAnimNow(h, anim, frame); }
// The grab eases the player's camera (the default one) onto its new view.
void CameraBlend(LedgeHanger*, float seconds) { GameCam_StartBlend(gGameCamDefault, seconds, 0.0f, 1); }

// The action block is wiped on every change, as the character's own is.
void SetAction(LedgeHanger* h, int32_t id)
{
    h->actionId = id;
    h->grab.actionObject = nullptr;
    h->actionAnim = -1;
    h->actionAnimTimer = 0.0f;
    h->actionTime = 0.0f;
    h->actionFlags = 0;
}

// Leaves the character without an action and at rest. The block bit stops the same ledge from
// catching it again on the next frame; GrabAttempt lifts it once a search finds nothing.
void Release(LedgeHanger* h)
{
    SetAction(h, -1);
    h->velocity[0] = h->velocity[1] = h->velocity[2] = 0.0f;
    h->moveFlags |= kLedgeRegrabBlocked;
}

// The Jump action with the speed that lifts the character just over the ledge.
void ClimbUp(LedgeHanger* h)
{
    const float grabHeight = h->grab.ledgeGrabPoint[1];
    SetAction(h, Ids().jumpAction);
    h->jumpStartHeight = h->bodyHeightLow * h->scale + h->grab.position[1];
    h->startedJump = true;
    h->moveFlags |= kLedgeClimbedUp;
    h->velocity[0] = h->velocity[2] = 0.0f;
    const float dy = grabHeight + kClimbUpClearance - h->jumpStartHeight;
    if (dy > 0.0f) {
        // Launch speed from v² = 2·|gravity|·height. With the grab point at 1.0, a start height of
        // 0.7 and gravity -10, dy is 0.5, p is 10 and the speed is about 3.16. Gravity that is not
        // negative gives 0 instead of the root of a negative number.
        const float p = -2.0f * h->gravity * dy;
        h->velocity[1] = p > 0.0f ? std::sqrt(p) : 0.0f;
    }
}

void StopBits(LedgeHanger* h, int32_t endStop, int32_t startStop)
{
    // Both bits are cleared first so they describe the latest search only.
    h->actionFlags &= ~(kLedgeAtEndStop | kLedgeAtStartStop);
    if (endStop)
        h->actionFlags |= kLedgeAtEndStop;
    if (startStop)
        h->actionFlags |= kLedgeAtStartStop;
}

bool IsPlayer(const LedgeHanger* h) { return h->grab.playerControlled; }

void GrabAttempt(WorldInfo* level, LedgeHanger* h, int32_t input)
{
    const LedgeHangIds& ids = Ids();
    // Nothing is grabbed while the level is being built.
    if (gBuilderMode == 1)
        return;
    if (ids.hangAnim == -1 || input != 0)
        return;
    // A rising player passes the ledge; vertical speed must be zero or downward.
    if (IsPlayer(h) && h->velocity[1] > 0.0f)
        return;
    const int32_t a = h->actionId;
    const bool free = a == -1 || (a == ids.climbAction && a != -1) || (a == ids.glideAction && a != -1) ||
                      (a == ids.jumpAction && a != -1 && h->actionTime >= kJumpGrabDelay);
    if (!free)
        return;
    if (!IsPlayer(h) && h->grab.moveMode != kLedgeMoveModeTarget)
        return;
    if ((h->typeFlags & kLedgeTypeAnimal) && !HasAnim(h, ids.hangAnim))
        return;
    // The search box reaches three hang distances to each side and from the top of the body down
    // by grabReach. With hangDistance 0.3, position (0, 0.3, 0.3), height 0.9, scale 1 and reach
    // 0.5, it spans y 0.7 to 1.2 and x -0.9 to 0.9, so a ledge at height 1 lies inside.
    const float r = 3.0f * h->grab.hangDistance;
    const float* p = h->grab.position;
    const float top = h->bodyHeightHigh * h->scale + p[1];
    const float lo[3] = {p[0] - r, top - h->grabReach, p[2] - r};
    const float hi[3] = {p[0] + r, top, p[2] + r};
    float point[3] = {(lo[0] + hi[0]) * 0.5f, (lo[1] + hi[1]) * 0.5f, (lo[2] + hi[2]) * 0.5f};
    // This flag is shared state. It is set for a player's search and cleared straight after, ahead
    // of the early returns below.
    if (IsPlayer(h))
        LedgeGrab_CameraCheck = true;
    uint16_t angle = 0;
    int32_t endStop = 0, startStop = 0;
    GizmoLedge* l = GizmoLedge_FindGrab(&h->grab, level, point, lo, hi, &angle, &endStop, &startStop, nullptr);
    LedgeGrab_CameraCheck = false;
    if (!l) {
        h->moveFlags &= ~kLedgeRegrabBlocked;
        return;
    }
    // Tested after the search, because only a search that finds no ledge lifts the block. A
    // character dropping past the ledge it released therefore has to leave its reach first.
    if (h->moveFlags & kLedgeRegrabBlocked)
        return;
    // Without a move target, a computer-controlled character must face the ledge within 0x2000, an
    // eighth of a turn or 45 degrees. For ledge angle 0, a yaw of 0x9F00 is 0x1F00 off and passes,
    // while 0xA100 is 0x2100 off and fails.
    if (!IsPlayer(h) && !h->grab.moveTarget && std::abs(Angle_Diff16(uint16_t(h->grab.yaw - 0x8000), angle)) > 0x2000)
        return;
    if ((l->ledgeFlags & LedgeFlag_SightCheck) && IsPlayer(h) && LedgeHang_SightBlocked(h->eyePoint, point))
        return;
    Character_GrabLedge(h, l, point, angle);
    // Must follow Character_GrabLedge, whose SetAction zeroes actionFlags and would wipe the stop
    // bits.
    StopBits(h, endStop, startStop);
    CameraBlend(h, kGrabCameraBlend);
}

void HangUpdate(WorldInfo* level, LedgeHanger* h, int32_t input, float dt)
{
    const LedgeHangIds& ids = Ids();
    if (IsPlayer(h)) {
        // The hang owns a player's movement: no move target, the hang's mode.
        h->grab.moveTarget = nullptr;
        h->grab.moveMode = kLedgeMoveModeTarget;
    }
    GizmoLedge* L = h->grab.actionObject;
    if (!L || (L->flags & (kGizmoActive | kGizmoVisible)) != (kGizmoActive | kGizmoVisible)) {
        Release(h);
        return;
    }
    // The climb-up button is tested first, so both together climb.
    if (h->padButtons & ids.climbUpButton) {
        ClimbUp(h);
        return;
    }
    if (h->padButtons & ids.dropButton) {
        Release(h);
        return;
    }
    // This exit neither sets the regrab block nor clears the velocity, unlike Release.
    if (input & 2) {
        SetAction(h, -1);
        return;
    }
    // A player standing on the ground keeps hold of an attached, sight-checked ledge only when
    // standing on the very body the ledge is attached to.
    if (IsPlayer(h) && (L->ledgeFlags & LedgeFlag_SightCheck) && L->attached && h->onGround) {
        const void* body = GizmoLedge_AttachedBody(L);
        if (!body || body != h->standBody) {
            Release(h);
            return;
        }
    }

    // Shuffle input s along d; positive s points towards the start end.
    bool stick = false;
    // While the grab animation runs, stick stays false and there is no shuffle. It ends when its
    // timer runs out, or early when the stick is pushed after the breakout frame. With the frame
    // gone, the timer does not count and the bit stays set.
    if (h->actionFlags & kLedgeGrabAnimRunning) {
        if (LedgeHang_GrabAnimGone(h)) {
            // no input while the grab plays without a frame
        } else if (h->stickAmount > 0.0f && LedgeHang_BreakoutReached(h)) {
            h->actionFlags &= ~kLedgeGrabAnimRunning;
            stick = true;
        } else {
            h->actionAnimTimer -= dt;
            if (h->actionAnimTimer <= 0.0f) {
                h->actionFlags &= ~kLedgeGrabAnimRunning;
                stick = h->stickAmount > 0.0f;
            }
        }
    } else {
        stick = h->stickAmount > 0.0f;
    }
    uint16_t d;
    float s = 0.0f;
    if (stick) {
        // A quarter turn from facing points along the ledge to its start end, so s is about 1 for
        // a stick held that way, -1 for the opposite way and 0 for one straight across.
        d = uint16_t(h->grab.facing + 0x4000);
        s = Angle_CosDiff16(h->controlYaw, d);
    } else {
        // With no stick the character turns along with a rotating piece, unless its facing is
        // locked. Speed stays 0, so d moves nothing here.
        d = uint16_t(h->grab.facing + L->turn);
        if (!h->grab.lockFacing)
            h->grab.facing = d;
    }

    float speed = 0.0f;
    if (!(h->actionFlags & kLedgeGrabAnimRunning)) {
        if (s > kShuffleThreshold || s < -kShuffleThreshold) {
            const bool toStart = s > 0.0f;
            const int32_t anim = toStart ? ids.shuffleToStartAnim : ids.shuffleToEndAnim;
            const uint32_t stop = toStart ? kLedgeAtStartStop : kLedgeAtEndStop;
            float v = kPlainShuffleSpeed;
            if (HasAnim(h, anim)) {
                // At a stop end the hang animation replaces the shuffle, but v still comes from
                // the shuffle animation, so the search below is still tried with a step.
                h->actionAnim = (h->actionFlags & stop) ? ids.hangAnim : anim;
                v = ZSpeed(h, anim);
            }
            speed = toStart ? v : -v;
        } else {
            h->actionAnim = ids.hangAnim;
        }
    }

    // The hang is held in the piece's frame: re-anchor it where the piece is now.
    float turned[3];
    RyVecRotateY(turned, h->grab.ledgeHangLocal, L->angleY);
    for (int32_t i = 0; i < 3; ++i)
        h->grab.ledgeHangPoint[i] = L->position[i] + turned[i];
    RyVecRotateY(turned, h->grab.ledgeGrabLocal, L->angleY);
    for (int32_t i = 0; i < 3; ++i)
        h->grab.ledgeGrabPoint[i] = L->position[i] + turned[i];

    const float* hang = h->grab.ledgeHangPoint;
    const float hd = h->grab.hangDistance;
    // With facing 0x8000, d is 0xC000 and its sine is -1, so speed 0.5 over 0.1 s steps x by
    // -0.05. A negative speed towards the end side steps it by +0.05.
    const float step[3] = {Angle_Sin16(d) * speed * dt, 0.0f, Angle_Cos16(d) * speed * dt};
    const float lo[3] = {hang[0] - hd + step[0], hang[1] - 0.5f * (h->grab.bboxMaxY - h->grab.bboxMinY), hang[2] - hd + step[2]};
    const float hi[3] = {hang[0] + hd + step[0], hang[1], hang[2] + hd + step[2]};
    const float before[3] = {h->grab.ledgeGrabPoint[0], h->grab.ledgeGrabPoint[1], h->grab.ledgeGrabPoint[2]};
    float point[3] = {before[0] + step[0], before[1], before[2] + step[2]};
    uint16_t angle = 0;
    int32_t endStop = 0, startStop = 0;
    GizmoLedge* found = GizmoLedge_FindGrab(&h->grab, level, point, lo, hi, &angle, &endStop, &startStop, nullptr);
    // Nothing within reach of the step: the hang continues on the current piece at the re-anchored
    // points.
    if (!found) {
        h->actionAnim = ids.hangAnim;
        return;
    }
    if ((found->ledgeFlags & LedgeFlag_Hot) && !h->grab.holdsHot) {
        Release(h);
        LedgeHang_TakeHit(h);
        return;
    }
    // The piece found may be a neighbour, and from here on it is the one whose frame anchors the
    // hang.
    h->grab.actionObject = found;
    Character_SetLedgeHang(&h->grab, point, uint16_t(angle + 0x8000));
    StopBits(h, endStop, startStop);
    if (speed == 0.0f)
        return;
    const float mx = point[0] - before[0], mz = point[2] - before[2];
    // Covering less than three quarters of the intended step counts as blocked. At speed 1 and 0.1
    // s the limit is 0.075, so a hang held at the end of the chain moves 0 and drops the shuffle
    // animation.
    if (std::sqrt(mx * mx + mz * mz) >= 0.75f * std::fabs(speed) * dt)
        return;
    // A grab animation can still be set here when the model has no shuffle animation, and it is
    // left in place.
    if (h->actionAnim != ids.grabAnim && h->actionAnim != ids.grabClimbAnim)
        h->actionAnim = ids.hangAnim;
}

// The grab animation played from its start.
void PlayWhole(LedgeHanger* h, int32_t anim)
{
    h->actionAnim = anim;
    h->actionAnimTimer = TimeFrom(h, anim, 0.0f);
    SetAnimNow(h, -1, 0.0f);
    h->actionFlags |= kLedgeGrabAnimRunning;
}

void PlayHang(LedgeHanger* h)
{
    h->actionAnim = Ids().hangAnim;
    h->actionFlags &= ~kLedgeGrabAnimRunning;
    SetAnimNow(h, -1, 0.0f);
}

} // namespace

void LedgeHang_InstallIds()
{
    LedgeHangIds& ids = gLedgeHangIds;
    ids.ledgeAction = 87;
    ids.jumpAction = 0;
    ids.climbAction = 66;
    ids.glideAction = 75;
    ids.hangAnim = 163;
    ids.shuffleToStartAnim = 165;
    ids.shuffleToEndAnim = 164;
    ids.grabAnim = 243;
    ids.grabClimbAnim = 327;
    ids.jumpAnim = 201;
}

void Character_UpdateLedge(WorldInfo* level, LedgeHanger* h, float frameTime)
{
    const LedgeHangIds& ids = Ids();
    if (!h || ids.ledgeAction == -1)
        return;
    // Cleared ahead of the hang, so a climb-up is reported for a single update.
    h->startedJump = false;
    if ((h->typeFlags & (kLedgeTypeExtraToggle | kLedgeTypeAlwaysCheckAnims)) && !HasAnim(h, ids.hangAnim))
        return;
    const int32_t input = IsPlayer(h) ? h->inputRequest : 0;
    if (h->actionId == ids.ledgeAction) {
        // A computer-controlled character steered elsewhere lets go; the attempt that follows
        // turns it down on the same mode test.
        if (!IsPlayer(h) && h->grab.moveMode != kLedgeMoveModeTarget) {
            SetAction(h, -1);
            GrabAttempt(level, h, input);
            return;
        }
        HangUpdate(level, h, input, frameTime);
        return;
    }
    GrabAttempt(level, h, input);
}

int32_t Character_GrabLedge(LedgeHanger* h, GizmoLedge* ledge, const float* grabPoint, uint16_t ledgeAngle)
{
    if (!h || !ledge || !grabPoint)
        return 0;
    const LedgeHangIds& ids = Ids();
    const bool hasClimb = HasAnim(h, ids.grabClimbAnim);
    const bool hasGrab = HasAnim(h, ids.grabAnim);
    // Read before SetAction wipes them, since the choice of grab animation depends on what was
    // playing.
    const int32_t previousAction = h->actionId;
    const int32_t previousAnim = h->actionAnim;
    SetAction(h, ids.ledgeAction);
    h->grab.actionObject = ledge;
    if (hasGrab) {
        if (previousAction == ids.jumpAction && previousAction != -1 && previousAnim == ids.jumpAnim) {
            PlayWhole(h, ids.grabAnim);
        } else if (hasClimb) {
            PlayWhole(h, ids.grabClimbAnim);
        } else {
            const float k = LedgeHang_AnimHitFrame(h, ids.grabAnim);
            // A Hit frame below 1 gives no later starting point, so the animation plays whole.
            if (k < 1.0f) {
                PlayWhole(h, ids.grabAnim);
            } else {
                const float t = TimeFrom(h, ids.grabAnim, k);
                // The timer holds only what is left after the Hit frame, such as 0.7 s of a 0.8 s
                // animation. With nothing left, the hang starts directly.
                if (t > 0.0f) {
                    // The grab starts at its Hit frame, the hands already on the ledge.
                    h->actionAnim = ids.grabAnim;
                    SetAnimNow(h, ids.grabAnim, k);
                    h->actionAnimTimer = t;
                    h->actionFlags |= kLedgeGrabAnimRunning;
                } else {
                    PlayHang(h);
                }
            }
        }
    } else if (hasClimb) {
        PlayWhole(h, ids.grabClimbAnim);
    } else {
        PlayHang(h);
    }
    h->velocity[0] = h->velocity[1] = h->velocity[2] = 0.0f;
    Character_SetLedgeHang(&h->grab, grabPoint, uint16_t(ledgeAngle - 0x8000));
    // Copied after Character_SetLedgeHang, which sets the facing from the reversed ledge angle.
    h->grab.yaw = h->grab.facing;
    h->yawCopy = h->grab.facing;
    LedgeHang_GrabFeedback(h);
    return 0;
}

uint32_t LedgeAction_Move(LedgeHanger* h, float frameTime)
{
    if (!h)
        return 0;
    // Guards the division by frameTime below.
    if (frameTime <= 0.0f) {
        h->moveVelocity[0] = h->moveVelocity[1] = h->moveVelocity[2] = 0.0f;
        return 3;
    }
    const float* hang = h->grab.ledgeHangPoint;
    const float* p = h->grab.position;
    const float body[3] = {p[0], p[1] + (h->bodyHeightHigh - h->bodyHeightLow), p[2]};
    // A body 0.1 below the hang point with a 0.1 s frame gets 0.75 units a second, which covers
    // 0.075 and leaves 0.025 for later frames, so the body eases in without overshooting.
    for (int32_t i = 0; i < 3; ++i)
        h->moveVelocity[i] = 0.75f * (hang[i] - body[i]) / frameTime;
    return 3;
}
