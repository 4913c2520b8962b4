/*
 * Runs a character's time on a grapple point, from the catch through climbing, sliding and
 * swinging to the exit. Character_UpdateGrapple drives it each frame: outside the grapple action
 * it looks for a catch and hands over to Character_StartGrapple, and inside it acts by
 * actionPhase, where 0 is moving along the rope, 2 is the timed grab at the hook and 1 is hanging
 * from it. The state lives in the GrappleHanger, mainly its action fields, rope distance and swing
 * phase and strength. GrappleAction_Move turns that state into a velocity towards the point where
 * the holder belongs. Two holders of one rope read each other's distance and stick through
 * Partner.
 */
#include "game/gizmos/GizmoGrappleHang.h"

#include "game/gizmos/GrappleRope.h"
#include "game/basics/GameRandom.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterPool.h"
#include "game/extras/Extras.h"
#include "game/basics/GameAngles.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// Shared by all hangers. While grappleAction or grappleCatchAction is -1, Character_UpdateGrapple
// does no catching or moving, and a negative animation id counts as an animation the character
// lacks.
GrappleHangIds gGrappleHangIds;

namespace {

constexpr float kCameraBlend = 0.5f;
constexpr float kRopeTurnRate = 0x5555; // angle units a second while climbing a rope
constexpr float kRightAbove = 0.01f; // horizontal distance within which a hook is right above
// Seconds a player must keep pushing down at the lowest point before the hold is released.
constexpr float kLetGoHold = 0.5f;
// Rope distance to which an idle holder of a bare hook sinks.
constexpr float kHookSlack = 0.1f;

const GrappleHangIds& Ids() { return gGrappleHangIds; }

bool HasAnim(GrappleHanger* h, int32_t anim) { return anim >= 0 && GrappleHang_HasAnim(h, anim); }
// Unlike its neighbours this has no test for a negative id, so callers ask HasAnim first.
float AnimLength(GrappleHanger* h, int32_t anim) { return GrappleHang_AnimLength(h, anim); }
bool Running(GrappleHanger* h, int32_t anim) { return anim >= 0 && GrappleHang_AnimRunning(h, anim); }
void Restart(GrappleHanger* h) { GrappleHang_RestartAnim(h); }
void Sound(GrappleHanger* h, int32_t id, const float* at) { GrappleHang_Sound(h, id, at); }
// The catch eases the player's camera (the default one) onto its new view.
void Blend(GrappleHanger*) { GameCam_StartBlend(gGameCamDefault, kCameraBlend, 0.0f, 1); }
GrappleHanger* Partner(GrappleHanger* h) { return GrappleHang_Partner(h); }

// Clears the whole action state, actionObject and actionFlags included. Whatever is still needed
// must be read before the call, and a new object or flag set after it. moveFlags is left alone,
// which lets kGrappleLetGo outlast the action.
void SetAction(GrappleHanger* h, int32_t id)
{
    h->actionId = id;
    h->actionObject = nullptr;
    h->actionAnim = -1;
    h->actionPhase = 0;
    h->actionFlags = 0;
    h->actionTime = 0.0f;
}

bool Whip(const GizmoGrapple* g) { return g->WhipHook(); }
bool Rope(const GizmoGrapple* g) { return g->HasRope(); }
bool GroundKnown(const GizmoGrapple* g) { return g->groundPoint[1] != kGrappleNoGround; }
bool StickPushed(const GrappleHanger* h) { return h->stickAmount > 0.0f; }
// Reaching for the hook has no flag of its own; the current animation stands for it. The test of
// the id against 0 keeps an actionAnim of -1 from matching a missing animation.
bool Gunout(const GrappleHanger* h) { return Ids().gunoutAnim >= 0 && h->actionAnim == Ids().gunoutAnim; }
bool MayWhipSwing(const GrappleHanger* h) { return h->canWhipSwing && !h->whipBlocked; }
// A whip hook the character is not right under is caught from the side.
bool SideCatch(const GrappleHanger* h, const GizmoGrapple* g)
{
    const float dx = g->hookPoint[0] - h->eyePoint[0], dz = g->hookPoint[2] - h->eyePoint[2];
    return Rope(g) && Whip(g) && dx * dx + dz * dz > kRightAbove * kRightAbove;
}

// The nearer of the two directions across the grapple point.
uint16_t Across(uint16_t yaw, uint16_t grappleYaw)
{
    const uint16_t a = uint16_t(grappleYaw + 0x4000), b = uint16_t(grappleYaw - 0x4000);
    // With the grapple at yaw 0 and the character at 0x3000, a is 0x1000 away and b 0x7000, so
    // 0x4000 is returned. A tie goes to a.
    return std::abs(Angle_Diff16(yaw, a)) <= std::abs(Angle_Diff16(yaw, b)) ? a : b;
}

void Face(GrappleHanger* h, uint16_t yaw)
{
    if (!h->lockFacing)
        h->facing = yaw;
}

// Puts the swing at its starting phase for the side pushed: 0xA000 running forwards for left,
// 0xE000 running backwards for right. The strength is the caller's to set beforehand.
void StartSwing(GrappleHanger* h, const GizmoGrapple* g, bool left, uint16_t cameraToGrapple)
{
    h->grappleSwingYaw = Across(h->facing, g->angleY);
    h->grappleSwingPhase = left ? 0xA000 : 0xE000;
    if (left)
        h->actionFlags |= kGrapplePhaseForwards;
    else
        h->actionFlags &= ~kGrapplePhaseForwards;
    h->actionFlags &= ~kGrappleSwingFacing;
    // A camera direction a quarter turn or more away from the grapple's yaw sets the side view
    // flag, which shifts the animation by half a period in Grapple_SwingFrame.
    if (std::abs(Angle_Diff16(cameraToGrapple, g->angleY)) >= 0x4000)
        h->actionFlags |= kGrappleSideView;
    else
        h->actionFlags &= ~kGrappleSideView;
    Sound(h, kSoundGrappleSwing, h->eyePoint);
}

uint16_t CameraToGrapple(const GrappleHanger* h, const GizmoGrapple* g)
{
    return Angle_YawOfXZ(g->position[0] - h->cameraPosition[0], g->position[2] - h->cameraPosition[2]);
}

// Two on a rope: the upper is the one nearer the hook.
bool IsUpper(const GrappleHanger* h, const GrappleHanger* partner)
{
    // A lone holder counts as the upper one, and at equal distances each of the two does.
    return !partner || h->grappleRopeDistance <= partner->grappleRopeDistance;
}

// One frame of phase 0: facing, input, climbing or sliding, then the swing. It may move on to
// phase 1 or 2, or end the action altogether when the holder lets go, so the caller has to look at
// actionId and actionPhase again afterwards.
void MovementStep(GrappleHanger* h, GizmoGrapple* g, bool b, float dt)
{
    const GrappleHangIds& ids = Ids();
    const bool rope = Rope(g);
    // On a fixed rope the holder can't choose a height: up and down are dropped, and the distance
    // is eased to a set place near the bottom.
    const bool fixed = rope && (g->grappleFlags & kGrappleFixedPosition);
    const uint16_t v = CameraToGrapple(h, g);
    GrappleHanger* partner = Partner(h);

    // Facing the hook: set at the catch, toggled by the drop button at rest.
    if (Gunout(h)) {
        // the hook is still being reached for
    } else if (StickPushed(h) || rope) {
        // On a bare hook this flag also keeps the holder climbing without input, through the climb
        // branch further down, so a push of the stick is what stops that climb.
        h->actionFlags &= ~kGrappleFacingHook;
    } else if (b) {
        // Reached on bare hooks alone, since on a rope the drop button has already let go before
        // this step runs.
        h->actionFlags ^= kGrappleFacingHook;
        if (h->actionFlags & kGrappleFacingHook)
            Face(h, uint16_t(g->angleY + 0x8000));
    }

    // Input: the own stick, the partner's pushed stick, else the climb request.
    float amount = h->stickAmount;
    uint16_t angle = h->stickAngle;
    bool request = false;
    if (amount <= 0.0f && rope && partner && partner->stickAmount > 0.0f) {
        amount = partner->stickAmount;
        angle = partner->stickAngle;
    } else if (amount <= 0.0f && h->grappleClimbRequest) {
        request = true;
    }
    // The quarter turn makes a push ahead or back count as sideways: stick angle 0 becomes 0x4000,
    // read as right, or 0xC000, read as left, depending on the side from which the camera looks.
    if (fixed)
        angle = uint16_t(angle + (Angle_Diff16(g->angleY, v) >= 0 ? 0x4000 : -0x4000));

    // Up, down and sideways.
    bool up = false, down = false, left = false, right = false;
    if (!Gunout(h) && (request || amount > 0.0f)) {
        // Character_GrappleSwingInput puts a climb request before the stick. Working on a copy
        // with the request cleared lets a pushed stick win, and leaves the real request in h
        // untouched.
        GrappleHanger probe = *h;
        probe.grappleClimbRequest = request ? h->grappleClimbRequest : 0;
        Character_GrappleSwingInput(&probe, angle, amount, &up, &down, &left, &right);
    }
    // Without a rope, or with a swing factor of 0, there is nothing to swing.
    if (!rope || g->swingFactor == 0.0f)
        left = right = false;
    if ((left || right) && amount > 0.0f) {
        uint16_t across = uint16_t(g->angleY + (left ? 0x4000 : -0x4000));
        // The holder faces whichever way along the swing points away from the camera. With the
        // grapple at 0, left pushed and the camera at 0xC000, 0x4000 is half a turn off, so the
        // facing becomes 0xC000 and the flipped flag tells Grapple_SwingFrame about it.
        if (std::abs(Angle_Diff16(across, h->cameraYaw)) > 0x4000) {
            across = uint16_t(across + 0x8000);
            h->actionFlags |= kGrappleSideFlipped;
        } else {
            h->actionFlags &= ~kGrappleSideFlipped;
        }
        Face(h, across);
        h->actionFlags |= kGrappleSwingFacing;
    }
    if (fixed)
        up = down = false;
    // The delay, set when dropping out of the hang, holds back this turn so that the same push
    // doesn't spin the character at once.
    if (!rope && h->grappleTurnDelay <= 0.0f) {
        if (up)
            Face(h, uint16_t(g->angleY + 0x8000));
        else if (down)
            Face(h, g->angleY);
    }
    // A player climbs by their own stick alone. A partner's stick, taken over above, can still
    // swing them through left and right.
    if (h->playerControlled && h->stickAmount <= 0.0f)
        up = down = false;

    // Two on one rope: the upper one makes way by climbing, the lower slides.
    bool forcedUp = false, forcedDown = false;
    const float lowest = Grapple_LowestDistance(h, g);
    if (rope && partner && !fixed && Whip(g) && !(MayWhipSwing(h) && MayWhipSwing(partner))) {
        // Only one may swing on the whip: the other climbs out of its way.
        forcedUp = !MayWhipSwing(h);
        forcedDown = !forcedUp;
    } else if (rope && partner && !fixed) {
        const GrappleHanger* upper = IsUpper(h, partner) ? h : partner;
        const GrappleHanger* lower = upper == h ? partner : h;
        // The upper holder's body takes up its height below its own distance. With height 1.0 at
        // distance 0.5, a lower holder at 1.2 is inside that span, so one is sent up and the other
        // down until the gap reaches 1.5.
        if (upper->height + upper->grappleRopeDistance > lower->grappleRopeDistance) {
            forcedUp = upper == h;
            forcedDown = lower == h;
        }
    } else if (fixed) {
        const float target = lowest - h->height;
        // The 0.05 band keeps the distance from jittering around the target, as each step has a
        // fixed speed of 0.75 a second.
        if (std::fabs(h->grappleRopeDistance - target) > 0.05f)
            h->grappleRopeDistance += (target > h->grappleRopeDistance ? 1.0f : -1.0f) * 0.75f * dt;
    }

    float upSpeed = 0.0f, downSpeed = 0.0f;
    Character_GrappleClimbSpeeds(h, &upSpeed, &downSpeed);
    // Kept apart from left and right because climbing or sliding on a rope cancels the sideways
    // push for this frame's swing, while left still tells the direction.
    bool sideways = left || right;
    // This branch is tested first, so a push up wins over being forced down.
    if ((h->actionFlags & kGrappleFacingHook) || up || forcedUp || Gunout(h)) {
        // Climbing up; the catch from the ground first draws the grapple in.
        if (Gunout(h)) {
            // Here actionTime counts down from the animation's length. The turn to the hook waits
            // for its end, and the rope distance already shrinks meanwhile.
            h->actionTime -= dt;
            if (h->actionTime <= 0.0f) {
                h->actionTime = 0.0f;
                Face(h, uint16_t(g->angleY + 0x8000));
                h->actionAnim = HasAnim(h, ids.upAnim) ? ids.upAnim : ids.idleAnim;
                Restart(h);
            }
        } else if (HasAnim(h, ids.upAnim)) {
            h->actionAnim = ids.upAnim;
        }
        h->grappleRopeDistance -= upSpeed * dt;
        if (h->grappleRopeDistance < 0.0f)
            h->grappleRopeDistance = 0.0f;
        if (rope) {
            // 0x5555 units are a third of a turn a second; at 60 frames a second that is 364
            // units, about 2 degrees, a frame. The cast drops the fraction.
            if (!h->lockFacing)
                h->facing = uint16_t(h->facing + static_cast<int32_t>(kRopeTurnRate * dt));
            sideways = false;
        }
        // The flag limits this to one sound per climb. Character_UpdateGrapple clears it once the
        // timer has run out and the stick is at rest.
        if (h->playerControlled && h->actionAnim == ids.upAnim && !(h->actionFlags & kGrappleClimbSound)) {
            GrappleHang_ActionSfx(h);
            h->actionFlags |= kGrappleClimbSound;
            h->grappleSoundTimer = 1.0f;
        }
        // Only a bare hook that isn't dynamic can be grabbed and hung from; on a rope the holder
        // just stops at distance 0.
        if (h->grappleRopeDistance <= 0.0f && !rope && !g->Dynamic()) {
            const float above = h->grappleHangPoint[1] - h->eyePoint[1];
            // The distance reaches 0 before the body does, because GrappleAction_Move pulls it
            // along behind. The grab waits until the eye point is less than 0.125 below the hang
            // point.
            if (above < 0.125f) {
                if (HasAnim(h, ids.grabAnim)) {
                    // With a grab animation, phase 2 lasts for its length, counted in
                    // grappleTimer. Without one the character goes straight to hanging, phase 1,
                    // if there is an animation for that.
                    h->actionAnim = ids.grabAnim;
                    h->actionPhase = 2;
                    h->grappleTimer = AnimLength(h, ids.grabAnim);
                } else {
                    const int32_t hang = HasAnim(h, ids.hangAnim) ? ids.hangAnim
                                         : HasAnim(h, ids.ledgeIdleAnim) ? ids.ledgeIdleAnim
                                                                         : -1;
                    h->actionAnim = hang;
                    h->actionPhase = hang == -1 ? 2 : 1;
                }
                Restart(h);
            } else {
                h->grappleTimer = 0.0f;
            }
        }
    } else if (down || forcedDown) {
        // Sliding down.
        if (HasAnim(h, ids.downAnim))
            h->actionAnim = ids.downAnim;
        if (h->grappleRopeDistance >= lowest) {
            h->moveFlags |= kGrappleAtBottom;
            h->actionAnim = ids.idleAnim;
            if (!forcedDown && !Whip(g)) {
                // grappleTimer serves here as the time spent pushing down at the bottom; sliding
                // sets it back to 0. A whip holder, or one pushed down by a partner, doesn't let
                // go this way.
                h->grappleTimer += dt;
                if (h->playerControlled && h->grappleTimer >= kLetGoHold) {
                    SetAction(h, -1);
                    h->moveFlags |= kGrappleLetGo;
                    // SetAction has cleared actionObject and the flags, so the swing code below
                    // must not run on them.
                    return;
                }
            }
        } else {
            if (h->playerControlled)
                Sound(h, kSoundSlide, h->eyePoint);
            h->grappleRopeDistance += downSpeed * dt;
            // One frame's slide can overshoot, so the distance is held at the lowest point.
            if (h->grappleRopeDistance >= lowest) {
                h->grappleRopeDistance = lowest;
                h->moveFlags |= kGrappleAtBottom;
            }
            h->grappleTimer = 0.0f;
            if (!rope) {
                Face(h, g->angleY);
            } else {
                if (!h->lockFacing)
                    h->facing = uint16_t(h->facing + static_cast<int32_t>(kRopeTurnRate * dt));
                sideways = false;
            }
        }
    } else if (!rope && h->grappleRopeDistance < kHookSlack) {
        // An idle holder sinks from the hook at 0.75 a second; going from 0 to 0.1 takes about
        // 0.13 seconds.
        h->grappleRopeDistance += 0.75f * dt;
        if (h->grappleRopeDistance > kHookSlack)
            h->grappleRopeDistance = kHookSlack;
    }

    // The swing, every frame; its period follows the lower holder's distance.
    const float distance = partner && IsUpper(h, partner) ? partner->grappleRopeDistance : h->grappleRopeDistance;
    GrappleSwing swing;
    swing.phase = h->grappleSwingPhase;
    swing.strength = h->grappleSwingStrength;
    swing.forwards = (h->actionFlags & kGrapplePhaseForwards) != 0;
    // Remembered to tell a swing that starts this frame from one already under way.
    const uint8_t before = swing.strength;
    const bool sound = GrappleSwing_Advance(&swing, dt, distance + 1.0f, amount > 0.0f, sideways, left);
    h->grappleSwingPhase = swing.phase;
    h->grappleSwingStrength = swing.strength;
    // A swing just started by a push gets its phase and direction from StartSwing, replacing what
    // the advance wrote. In other cases the direction from the advance is copied back into the
    // flag.
    if (before == 0 && swing.strength != 0 && amount > 0.0f && sideways) {
        StartSwing(h, g, left, v);
    } else {
        if (swing.forwards)
            h->actionFlags |= kGrapplePhaseForwards;
        else
            h->actionFlags &= ~kGrapplePhaseForwards;
        if (sound)
            Sound(h, kSoundGrappleSwing, h->eyePoint);
    }

    // The swing animation.
    if (rope && g->swingFactor >= 0.25f && h->grappleSwingStrength != 0 && h->grappleRopeDistance > 0.4f && sideways &&
        amount > 0.0f && HasAnim(h, ids.swingAnim)) {
        h->actionAnim = ids.swingAnim;
        // The swing animation is posed by the swing, not played.
        const float exit = GrappleHang_AnimExitFrame(h, ids.swingAnim);
        // The frame is derived from the swing phase, so the pose stays in step with the rope. An
        // exit frame of 0 or less leaves the animation alone.
        if (exit > 0.0f)
            GrappleHang_SetAnimFrame(h, Grapple_SwingFrame(h, exit));
    }
}

// Works out where the eye point belongs when hanging from the hook. The hang distance is added
// after the tilt about x and before the turn about y, so it stays horizontal however the grapple
// is tilted, yet follows its yaw.
void HangPoint(GrappleHanger* h, const GizmoGrapple* g)
{
    float x[3];
    RyVecRotateX(x, kGrappleHookOffset, g->angleX);
    x[2] += h->hangDistance;
    float y[3];
    RyVecRotateY(y, x, g->angleY);
    for (int32_t i = 0; i < 3; ++i)
        h->grappleHangPoint[i] = g->position[i] + y[i];
}

// Ends the action without a jump or a let-go flag. Clearing the regrab delay lets the grapple be
// caught again right away; g may be null.
void Leave(GrappleHanger* h, GizmoGrapple* g, bool clearDelay)
{
    if (g && clearDelay)
        g->regrabDelay = 0.0f;
    SetAction(h, -1);
}

} // namespace

// Greatest rope distance at which the holder may hang; 0 if either argument is null.
float Grapple_LowestDistance(const GrappleHanger* h, const GizmoGrapple* g)
{
    if (!h || !g)
        return 0.0f;
    float l;
    if (GroundKnown(g))
        l = g->ropeTop[1] - (g->groundPoint[1] + h->height + 0.1f);
    else
        l = (Whip(g) ? kGrappleMaxWhip : kGrappleMaxRope) - (g->hookPoint[1] - g->ropeLength + h->height + 0.1f);
    if (Rope(g)) {
        // The rope's end has to stay within the holder's reach. A rope of 5 and an eye point 1.6
        // above the feet give 5 - (0.8 + 0.1) = 4.1.
        const float limit = g->ropeLength - ((h->eyePoint[1] - h->footPoint[1]) * 0.5f + 0.1f);
        if (l > limit)
            l = limit;
    }
    // Never above the hook: a distance is a length down the rope.
    return l < 0.0f ? 0.0f : l;
}

// Turns a climb request or a stick angle into at most one direction. Request bit 1 means up and
// bit 2 down, and both win over the stick. With h null just the stick counts, and an output
// pointer may be null if its answer isn't wanted.
void Character_GrappleSwingInput(const GrappleHanger* h, uint16_t stickAngle, float stickAmount, bool* up,
                                 bool* down, bool* left, bool* right)
{
    bool u = false, d = false, l = false, r = false;
    if (h && (h->grappleClimbRequest & 1)) {
        u = true;
    } else if (h && (h->grappleClimbRequest & 2)) {
        d = true;
    } else if (stickAmount > 0.0f) {
        // Read as signed, the angle splits into four quarters: up to 0x2000 either way is up,
        // 0x6000 and beyond is down, and between them negative is left. 0xC000 becomes -0x4000, so
        // it is left.
        const int32_t a = static_cast<int16_t>(stickAngle);
        if (std::abs(a) <= 0x2000)
            u = true;
        else if (std::abs(a) >= 0x6000)
            d = true;
        else if (a < 1)
            l = true;
        else
            r = true;
    }
    if (up)
        *up = u;
    if (down)
        *down = d;
    if (left)
        *left = l;
    if (right)
        *right = r;
}

// Takes each speed from the animation's own motion so that hands and rope match. An animation that
// isn't running gives 0, and Grapple_ClimbSpeeds settles the final values. The fast cheat applies
// to players alone.
void Character_GrappleClimbSpeeds(GrappleHanger* h, float* up, float* down)
{
    const GrappleHangIds& ids = Ids();
    const float upZ = Running(h, ids.upAnim) ? GrappleHang_AnimZSpeed(h, ids.upAnim) : 0.0f;
    const float downZ = Running(h, ids.downAnim) ? GrappleHang_AnimZSpeed(h, ids.downAnim) : 0.0f;
    const bool fast = h && h->playerControlled && Extras_IsOn("CHEAT_FASTGRAPPLE") != 0;
    Grapple_ClimbSpeeds(upZ, downZ, fast, up, down);
}

// Sets up the whole hold from the moment of the catch. The action is set first because that clears
// the object and flags filled in below.
void Character_StartGrapple(GrappleHanger* h, GizmoGrapple* g, float dt)
{
    if (!h || !g)
        return;
    const GrappleHangIds& ids = Ids();
    SetAction(h, ids.grappleAction);
    h->actionObject = g;
    if (h->onGround && HasAnim(h, ids.gunoutAnim)) {
        h->actionAnim = ids.gunoutAnim;
        // While reaching, actionTime is a countdown used by MovementStep; with the idle animation
        // it counts upwards from 0.3 instead.
        h->actionTime = AnimLength(h, ids.gunoutAnim);
    } else {
        h->actionAnim = ids.idleAnim;
        h->actionTime = 0.3f;
    }
    h->grappleTimer = 0.0f;
    float d = std::fabs(g->ropeTop[1] - h->eyePoint[1]);
    if (Rope(g) && Whip(g)) {
        const float dx = g->ropeTop[0] - h->eyePoint[0], dy = g->ropeTop[1] - h->eyePoint[1],
                    dz = g->ropeTop[2] - h->eyePoint[2];
        // A whip is caught from further aside, so its length is the mean of height and straight
        // distance: 3 up and 4 across give (3 + 5) / 2 = 4.
        d = (d + std::sqrt(dx * dx + dy * dy + dz * dz)) * 0.5f;
    }
    h->actionPhase = 0;
    h->actionFlags |= kGrappleJustCaught;
    if (!Rope(g)) {
        h->actionFlags |= kGrappleFacingHook;
        // While the character is still reaching, the turn is left to MovementStep, which makes it
        // when the animation ends.
        if (!Gunout(h))
            Face(h, uint16_t(g->angleY + 0x8000));
    } else {
        h->actionFlags &= ~kGrappleFacingHook;
    }
    Blend(h);
    // The swing plane follows the motion at the catch. Facing serves when there is no horizontal
    // velocity, and also for a side catch by a character with a run speed; Across then snaps the
    // result to one of the two directions.
    uint16_t swingYaw = h->facing;
    if (h->velocity[0] != 0.0f)
        swingYaw = Angle_YawOfXZ(h->velocity[0], h->velocity[2]);
    else if (h->velocity[2] != 0.0f)
        swingYaw = h->velocity[2] > 0.0f ? 0 : 0x8000;
    const bool side = SideCatch(h, g);
    if (side && h->maxRunSpeed > 0.0f)
        swingYaw = h->facing;
    h->grappleSwingYaw = Across(swingYaw, g->angleY);
    const float lowest = Grapple_LowestDistance(h, g);
    // The distance starts one frame's drift longer than measured, but no lower than the holder may
    // hang.
    const float grown = d + 0.75f * dt;
    h->grappleRopeDistance = grown < lowest ? grown : lowest;
    h->grappleSwingPhase = 0x2000;
    h->grappleSwingStrength = 0;
    h->actionFlags &= ~kGrappleSwingFacing;
    if (h->playerControlled && (StickPushed(h) || side) && Rope(g)) {
        // A side catch swings as hard as a full push towards the hook's side of the screen.
        const bool pushed = StickPushed(h);
        const float amount = pushed ? h->stickAmount : h->maxRunSpeed;
        const uint16_t toHook = Angle_YawOfXZ(g->hookPoint[0] - h->eyePoint[0], g->hookPoint[2] - h->eyePoint[2]);
        // Stick angles are relative to the camera, so the direction to the hook is made relative
        // too before both go through the same input test.
        const uint16_t angle = pushed ? h->stickAngle : uint16_t(toHook - h->cameraYaw);
        bool left = false, right = false;
        Character_GrappleSwingInput(h, angle, amount, nullptr, nullptr, &left, &right);
        if ((left || right) && h->maxRunSpeed > 0.0f) {
            // The strength is the swing's reach in degrees. A push equal to the run speed gives
            // 30, half of it 15, and 60 is the cap; below a thirtieth the cast gives 0 and no
            // swing starts.
            float s = amount / h->maxRunSpeed * 30.0f;
            if (s > 60.0f)
                s = 60.0f;
            h->grappleSwingStrength = static_cast<uint8_t>(s);
            if (h->grappleSwingStrength != 0)
                StartSwing(h, g, left, CameraToGrapple(h, g));
        }
    }
    Sound(h, kSoundGrappleAttach, h->eyePoint);
    GrappleHang_ActionSfx(h);
    // Marks the climb sound as played, so that climbing straight after the catch doesn't repeat
    // it.
    h->actionFlags |= kGrappleClimbSound;
    h->grappleSoundTimer = 1.0f;
    h->grappleTurnDelay = 0.0f;
}

// Leaves by a jump. The object, phase and action id are read first, because SetAction wipes them
// and the launch speed depends on all three.
void Character_LeaveGrapple(GrappleHanger* h, float dt)
{
    if (!h)
        return;
    GizmoGrapple* g = h->actionObject;
    const uint8_t phase = h->actionPhase;
    const bool wasGrapple = h->actionId == Ids().grappleAction && h->actionId != -1;
    SetAction(h, Ids().jumpAction);
    h->startedJump = true;
    h->moveFlags |= kGrappleLeftByJump;
    Sound(h, kSoundGrappleDetach, h->centrePoint);
    if (h->playerControlled)
        GrappleHang_MarkHintSeen(h);
    if (!g)
        return;
    if (!Rope(g) && !g->Dynamic() && wasGrapple && phase == 1) {
        const float r = g->position[1] + 0.1f - h->footPoint[1];
        if (r > 0.0f) {
            // Speed needed to lift the feet to 0.1 above the grapple: with gravity -10 and a rise
            // of 1.25, the root of 25 gives 5. A faster upward velocity is kept, and gravity that
            // isn't negative gives 0.
            const float p = -2.0f * h->gravity * r;
            const float v = p > 0.0f ? std::sqrt(p) : 0.0f;
            if (h->velocity[1] < v)
                h->velocity[1] = v;
        }
    } else if (Rope(g) && g->swingFactor > 0.0f && h->playerControlled && dt > 0.0f) {
        // The swing moves the body by position, so the speed carried into the jump is measured
        // from the last frame's movement; the test of dt above guards this division.
        float vx = (h->position[0] - h->previousPosition[0]) / dt;
        float vz = (h->position[2] - h->previousPosition[2]) / dt;
        const float speed = std::sqrt(vx * vx + vz * vz);
        // Scales both parts alike, which caps the speed and keeps the direction: (6, 8) with a run
        // speed of 5 becomes (3, 4).
        if (speed > h->maxRunSpeed && speed > 0.0f) {
            vx *= h->maxRunSpeed / speed;
            vz *= h->maxRunSpeed / speed;
        }
        if (StickPushed(h)) {
            const uint16_t yaw = uint16_t(h->cameraYaw + h->stickAngle);
            // A pushed stick counts for half and the swing for the other half.
            vx = (vx + Angle_Sin16(yaw) * h->stickAmount) * 0.5f;
            vz = (vz + Angle_Cos16(yaw) * h->stickAmount) * 0.5f;
        }
        h->velocity[0] = vx;
        h->velocity[2] = vz;
        h->swingJumpFactor = 1.0f - g->swingFactor;
    }
}

// Gives the point on the rope where the holder belongs, swing included. With no grapple held it is
// the eye point.
void Character_GetRopePoint(const GrappleHanger* h, float* out)
{
    if (!h || !out)
        return;
    const GizmoGrapple* g = h->actionObject;
    if (!g) {
        out[0] = h->eyePoint[0];
        out[1] = h->eyePoint[1];
        out[2] = h->eyePoint[2];
        return;
    }
    GrappleHanger* partner = Partner(const_cast<GrappleHanger*>(h));
    float p[3];
    // The lower of two hangs on the line from the hook through the upper one's eye point, at its
    // own distance, so the rope runs straight through both. If that line has no length, straight
    // down is used.
    if (partner && !IsUpper(h, partner)) {
        float u[3] = {partner->eyePoint[0] - g->hookPoint[0], partner->eyePoint[1] - g->hookPoint[1],
                      partner->eyePoint[2] - g->hookPoint[2]};
        const float n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        for (int32_t i = 0; i < 3; ++i)
            p[i] = n > 0.0f ? u[i] / n * h->grappleRopeDistance : 0.0f;
        if (n <= 0.0f)
            p[1] = -h->grappleRopeDistance;
    } else {
        const float down[3] = {0.0f, -h->grappleRopeDistance, 0.0f};
        const int32_t degrees = static_cast<int32_t>(h->grappleSwingStrength) * 65536 / 360;
        // The rope's angle follows the sine of the phase. Strength 30 is 5461 units; where the
        // sine is 1 and the swing factor 0.5, that leaves 2730 units, or 15 degrees.
        const int32_t a = static_cast<int32_t>(static_cast<float>(degrees) * Angle_Sin16(h->grappleSwingPhase) *
                                               g->swingFactor);
        float x[3];
        // The tilt about x comes first, and the turn about y then lays it into the swing's own
        // plane; reversed, the swing yaw would have no effect on a vertical rope.
        RyVecRotateX(x, down, a);
        RyVecRotateY(p, x, h->grappleSwingYaw);
    }
    for (int32_t i = 0; i < 3; ++i)
        out[i] = g->ropeTop[i] + p[i];
}

// Sets a velocity in proportion to the distance from the target, so the body closes in smoothly
// instead of jumping there. It returns 0 with no grapple held, 1 if just x and z were set, and 3
// if all three axes were.
uint32_t GrappleAction_Move(GrappleHanger* h)
{
    if (!h || !h->actionObject)
        return 0;
    const GizmoGrapple* g = h->actionObject;
    if (h->actionPhase != 1)
        h->collisionMode = 2;
    if (Gunout(h)) {
        // Drawn in towards the ground under the hook while the grapple goes out.
        h->moveVelocity[0] = (g->groundPoint[0] - h->position[0]) * 7.0f;
        h->moveVelocity[2] = (g->groundPoint[2] - h->position[2]) * 7.0f;
        return 1;
    }
    const bool held = (h->actionId == Ids().grappleAction && h->actionPhase == 1) || h->actionPhase == 2;
    if (held) {
        // The hang uses a much stiffer pull than the rope's 5: an eye point 0.1 off moves at 2
        // units a second.
        for (int32_t i = 0; i < 3; ++i)
            h->moveVelocity[i] = (h->grappleHangPoint[i] - h->eyePoint[i]) * 20.0f;
        return 3;
    }
    float rope[3];
    Character_GetRopePoint(h, rope);
    for (int32_t i = 0; i < 3; ++i)
        h->moveVelocity[i] = (rope[i] - h->eyePoint[i]) * 5.0f;
    if (Rope(g) && h->grappleSwingStrength == 0) {
        // A rope at rest sways a little under its holder.
        const uint32_t r1 = Game_Random() & 0xFFFF;
        const uint32_t r2 = Game_Random() & 0xFFFF;
        const float d = h->grappleRopeDistance;
        // The sine part grows with the rope, up to 0.3 at distance 4, and the random part adds at
        // most 0.05 either way. Two separate draws keep x and z from moving together.
        h->moveVelocity[0] += Angle_Sin16(h->grappleSwingPhase) * d * 0.075f + (r1 / 65535.0f - 0.5f) * 0.1f;
        h->moveVelocity[2] += Angle_Cos16(h->grappleSwingPhase) * d * 0.075f + (r2 / 65535.0f - 0.5f) * 0.1f;
    }
    return 3;
}

// Called each frame for a character, whether holding on or not. The order of the checks matters:
// reasons to drop the grapple come before the phases, and the phases before the movement along the
// rope.
void Character_UpdateGrapple(WorldInfo* level, GrappleHanger* h, float dt)
{
    const GrappleHangIds& ids = Ids();
    if (!h)
        return;
    // Both marks describe a single frame, so they are cleared ahead of the early returns.
    h->startedJump = false;
    h->moveFlags &= ~kGrappleAtBottom;
    if (ids.grappleAction == -1 || ids.grappleCatchAction == -1)
        return;
    const bool b = (h->padButtons & ids.dropButton) != 0;

    if (h->actionId != ids.grappleAction) {
        // Catching.
        // No catching while the builder plays the level.
        if (gBuilderMode == 1)
            return;
        if (!h->playerControlled && h->moveMode != kGrappleMoveMode)
            return;
        // Catching is open to an action that allows it, to one who has just let go, and to a jump.
        // The tests against -1 keep a missing jump or glide id from matching a character with no
        // action.
        const bool free = h->actionAllowsUse || (h->moveFlags & kGrappleLetGo) ||
                          (h->actionId == ids.jumpAction && h->actionId != -1);
        const bool gliding = h->actionId == ids.glideAction && h->actionId != -1 && h->actionAnim == ids.glideAnim &&
                             !h->actionObject;
        if (!free && !gliding)
            return;
        GizmoGrappleManager* m = GizmoGrapple_Manager(level);
        if (!m)
            return;
        GrappleSeeker seeker;
        seeker.character = h->owner;
        for (int32_t i = 0; i < 3; ++i)
            seeker.eye[i] = h->eyePoint[i];
        seeker.centreY = h->centrePoint[1];
        seeker.hangDistance = h->hangDistance;
        seeker.velocityY = h->velocity[1];
        seeker.cameraYaw = h->cameraYaw;
        seeker.player = h->playerControlled;
        seeker.onGround = h->onGround;
        seeker.letGo = (h->moveFlags & kGrappleLetGo) != 0;
        seeker.jumping = h->actionId == ids.jumpAction && h->actionId != -1;
        seeker.inAction = h->actionId != -1 && !seeker.jumping;
        seeker.jumpTime = h->actionTime;
        seeker.canWhipSwing = h->canWhipSwing;
        seeker.whipBlocked = h->whipBlocked;
        GizmoGrapple* g = GizmoGrapple_FindForCharacter(m, h->centrePoint, seeker);
        // A character not run by a player takes no other grapple than its target, if it has one.
        if (g && !h->playerControlled && h->moveTarget && h->moveTarget != g)
            g = nullptr;
        // The let-go flag is dropped once no grapple is in reach. Until then it blocks a new catch
        // below, so one who lets go isn't caught again by the same rope while falling past it.
        if (!g) {
            h->moveFlags &= ~kGrappleLetGo;
            return;
        }
        void* on[2] = {};
        // A rope can be shared, a bare hook can't.
        if (!Rope(g) && GizmoGrapple_Occupants(g, on) > 0 && on[0] != h->owner) {
            // A bare hook someone else holds.
            h->moveFlags &= ~kGrappleLetGo;
            return;
        }
        if (h->moveFlags & kGrappleLetGo)
            return;
        // Bare hooks and whips take a press of the drop button. A plain rope is caught by touch,
        // except during its regrab delay or when the character stands still on the ground.
        if (!Rope(g) || Whip(g)) {
            if (!b)
                return;
        } else if (g->regrabDelay > 0.0f || (!StickPushed(h) && h->onGround)) {
            return;
        }
        Character_StartGrapple(h, g, dt);
        return;
    }

    GizmoGrapple* g = h->actionObject;
    if (!g || !(g->flags & kGizmoActive)) {
        Leave(h, g, true);
        return;
    }
    GrappleHanger* partner = Partner(h);
    // A partner on the whip lets someone who can't swing on it stay.
    if (Whip(g) && (!h->canWhipSwing || h->whipBlocked) && !partner) {
        Leave(h, g, true);
        return;
    }
    if (!h->playerControlled && (h->moveMode != kGrappleMoveMode || (h->moveTarget && h->moveTarget != g))) {
        Leave(h, g, true);
        return;
    }
    if (h->playerControlled) {
        // Keeping these set for a player means the check above won't end the hold if the character
        // stops being player controlled while hanging.
        h->moveTarget = nullptr;
        h->moveMode = kGrappleMoveMode;
    }
    if (h->actionFlags & kGrappleClimbSound) {
        h->grappleSoundTimer -= dt;
        if (h->grappleSoundTimer <= 0.0f && !StickPushed(h))
            h->actionFlags &= ~kGrappleClimbSound;
    }
    // Refreshed each frame from the grapple's current position and angles, before the grab test
    // and the pull towards it make use of it.
    HangPoint(h, g);

    if (h->actionPhase == 1) {
        if (h->padButtons & ids.climbUpButton) {
            Character_LeaveGrapple(h, dt);
            return;
        }
        // The same quarter that Character_GrappleSwingInput calls down, less its two end values:
        // 0x9FFF is -0x6001 when read as signed.
        const bool stickDown = StickPushed(h) && h->stickAngle >= 0x6001 && h->stickAngle <= 0x9FFF;
        if (!Rope(g) && (stickDown || b || (h->grappleClimbRequest & 2))) {
            h->actionAnim = ids.idleAnim;
            h->actionPhase = 0;
            h->grappleTimer = 0.0f;
            h->grappleRopeDistance = 0.1f;
            h->grappleSwingPhase = 0x2000;
            h->grappleSwingStrength = 0;
            // Left set, the facing flag would send the character straight back up to the hook in
            // the next MovementStep.
            h->actionFlags &= ~(kGrappleFacingHook | kGrappleSwingFacing);
            Restart(h);
            h->grappleTurnDelay = 0.3f;
        }
        return;
    }
    if (h->actionPhase == 2) {
        h->grappleTimer -= dt;
        Face(h, uint16_t(g->angleY + 0x8000));
        // The turn to the hook takes effect at once, as the body's yaw is set along with the
        // wanted facing.
        h->yaw = h->yawCopy = h->facing;
        if (h->grappleTimer <= 0.0f) {
            const int32_t hang = HasAnim(h, ids.hangAnim) ? ids.hangAnim
                                 : HasAnim(h, ids.ledgeIdleAnim) ? ids.ledgeIdleAnim
                                                                 : -1;
            if (hang == -1)
                return;
            h->actionAnim = hang;
            h->actionPhase = 1;
            h->grappleTurnDelay = 0.0f;
            Restart(h);
        }
        return;
    }

    // Kept to choose between the up and down sounds after the movement.
    const float before = h->grappleRopeDistance;
    h->grappleTurnDelay -= dt;
    if (h->grappleTurnDelay < 0.0f)
        h->grappleTurnDelay = 0.0f;
    // During the reach MovementStep counts actionTime down itself, so adding here would cancel
    // that out.
    if (!Gunout(h))
        h->actionTime += dt;
    if (h->padButtons & ids.climbUpButton) {
        // A plain rope is caught by touch, so without this delay the jump could end on the same
        // rope again.
        if (Rope(g))
            g->regrabDelay = 1.0f;
        Character_LeaveGrapple(h, dt);
        Blend(h);
        return;
    }
    // Letting go of a rope is a plain fall with no jump. On a bare hook the button goes on to
    // MovementStep, which turns the character instead.
    if (b && Rope(g)) {
        SetAction(h, -1);
        h->moveFlags |= kGrappleLetGo;
        Blend(h);
        return;
    }
    // A dynamic grapple needs both its object and known ground under it; losing either ends the
    // hold.
    if (!g->IsOn() || (g->Dynamic() && (!g->dynamicObject || !GroundKnown(g)))) {
        Leave(h, g, true);
        Blend(h);
        return;
    }
    MovementStep(h, g, b, dt);
    // MovementStep may have let go or reached the hook, and then neither sound fits.
    if (h->actionId == ids.grappleAction && h->actionPhase == 0) {
        if (h->grappleRopeDistance < before)
            Sound(h, kSoundGrappleUp, h->eyePoint);
        else if (h->grappleRopeDistance > before)
            Sound(h, kSoundGrappleDown, h->eyePoint);
        if ((h->actionFlags & kGrappleJustCaught) && Running(h, h->actionAnim))
            h->actionFlags &= ~kGrappleJustCaught;
    }
}

// Maps the swing phase to a frame between 1 and exitFrame. With phase 0xA000, forwards and no
// other flags, p is 0x2000, f is 0x4000 / 65536 = 0.25, and an exit frame of 41 gives frame 11.
float Grapple_SwingFrame(const GrappleHanger* h, float exitFrame)
{
    if (!h)
        return 1.0f;
    const uint32_t flags = h->actionFlags;
    uint32_t p = (flags & kGrappleSideFlipped) && (flags & kGrappleSwingFacing) ? h->grappleSwingPhase
                                                                                  : uint32_t(h->grappleSwingPhase - 0x8000);
    // Each half-period shift mirrors the pose, so two of them cancel. The subtraction may wrap
    // below 0, which the 16-bit masks below make harmless.
    if (flags & kGrappleSideView)
        p -= 0x8000;
    float f;
    if (flags & kGrapplePhaseForwards)
        f = static_cast<float>((p + 0x2000) & 0xFFFF) / 65536.0f;
    else
        f = 1.0f - static_cast<float>((p + 0xE000) & 0xFFFF) / 65536.0f;
    return f * (exitFrame - 1.0f) + 1.0f;
}

void Character_GetGrappleAnchor(const GrappleHanger* h, float* out)
{
    if (!h || !out)
        return;
    const GizmoGrapple* g = h->actionObject;
    if (!g) {
        std::memcpy(out, h->eyePoint, 3 * sizeof(float));
        return;
    }
    const GrappleHanger* partner = Rope(g) ? Partner(const_cast<GrappleHanger*>(h)) : nullptr;
    // For the lower of two on a rope, the stretch above ends at the partner's eye point, not at
    // the hook.
    std::memcpy(out, partner && !IsUpper(h, partner) ? partner->eyePoint : g->hookPoint, 3 * sizeof(float));
}

// Measures straight down from the hook and leaves the swing out, unlike Character_GetRopePoint.
void Character_GetGrapplePoint(const GrappleHanger* h, float* out)
{
    if (!h || !out)
        return;
    const GizmoGrapple* g = h->actionObject;
    if (!g) {
        std::memcpy(out, h->eyePoint, 3 * sizeof(float));
        return;
    }
    out[0] = g->hookPoint[0];
    out[1] = g->hookPoint[1] - h->grappleRopeDistance;
    out[2] = g->hookPoint[2];
}

// While hanging, the point comes from the hang point less the character's height, so it doesn't
// follow the body's small movements as it is pulled into place. In other states it is the
// character's position.
void Character_GetGrappleViewPoint(const GrappleHanger* h, float* out)
{
    if (!h || !out)
        return;
    if (h->actionId == Ids().grappleAction && h->actionId != -1 && h->actionPhase == 1) {
        out[0] = h->grappleHangPoint[0];
        out[1] = h->grappleHangPoint[1] - h->height;
        out[2] = h->grappleHangPoint[2];
        return;
    }
    std::memcpy(out, h->position, 3 * sizeof(float));
}

int32_t Character_GrappleOnKilled(GrappleHanger*) { return 0; }
int32_t Character_GrappleActionHook(GrappleHanger*) { return 0; }
