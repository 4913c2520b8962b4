// Push-block movement: the push request, the six passes of the per-frame
// update, the move step with collisions and carrying, and the level start.

#include "game/gizmos/GizmoPushblock.h"
#include "game/gizmos/GizmoAIGraph.h"
#include "game/sound/GameSfx.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterAlert.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterServices.h"
#include "game/controls/GamePads.h"

#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/Entity.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"

#include <cmath>
#include <cstring>

namespace {
constexpr int32_t kPushAction = 38;
// Angles count 65536 to the turn, so 909 allows about 5 degrees either side of each axis.
constexpr int32_t kFacingTolerance = 909;
constexpr float kCornerInset = 0.006f;
// Probes start 0.026 above the underside, so ground level with the block's bottom lies below the
// start point.
constexpr float kProbeStart = 0.001f + 0.025f;
constexpr float kProbeSize = 0.05f;
constexpr float kCentreProbeSize = 0.01f;
constexpr float kGroundTolerance = 0.01f;
constexpr float kOverlapMargin = 0.01f;
constexpr float kTargetTaken = 0.05f;
constexpr float kSlideDuration = 0.25f;
constexpr float kFrictionScale = 20.0f;
// The highest valid material index; a probe that misses leaves 255, which is above it and so fails
// the push test.
constexpr uint8_t kLastMaterial = 16;
constexpr int32_t kPushLoopSound = 109;
constexpr int32_t kPushStartSound = 108;
// Any of these bits keeps a block out of the move pass and from being chosen for a push; they also
// mark the blocks that can occupy a target.
constexpr uint32_t kStopsMoving = kPushIntoTarget | kPushFinished | kPushLocked;
float gNoPlacement[3] = {};

// The pushing character's rumble, the pattern's strength only.
void Rumble(CharacterInstance* c, float strength) { Character_RumblePattern(c, strength, 0); }

// Every gizmo of the manager's list is a block (its NewGizmo and CloneGizmo
// make nothing else), so the passes, run many times a frame, need no type test.
template <typename F>
void ForEach(GizmoPushblockManager* m, F&& f)
{
    // The successor is read after the call, so the callback must not unlink the block it is given.
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        f(static_cast<GizmoPushblock*>(g));
}

// A block without a placement gets the shared array, so callers need no null test.
float* Pos(GizmoPushblock* b) { return b->placement ? b->placement : gNoPlacement; }
bool Visible(const GizmoPushblock* b) { return (b->flags & kGizmoVisible) != 0; }
bool Shown(GizmoPushblock* b) { return b->special && b->special->object && b->special->object->IsVisible() != 0; }

void WakeBody(KuboSpecial* s)
{
    if (RigidBody* body = s ? s->Body() : nullptr)
        body->Wake();
}

// An attached special's animation played at a speed; 0 stops it.
void PlayAnim(KuboSpecial* s, float speed)
{
    s->SetAnimSpeed(speed);
    s->SetAnimFlag24(speed != 0.0f);
}
bool Has(const GizmoPushblock* b, uint32_t bits) { return (b->state & bits) != 0; }
void Set(GizmoPushblock* b, uint32_t bits, bool on) { b->state = on ? (b->state | bits) : (b->state & ~bits); }

void Advance(KuboSpecial* s) { GizmoPushblock_AdvanceAnimation(s); }

// Each attached special keeps the offset from the block that GizmoPushblock_InitLevel measured.
// MoveStep calls this without waking; the move pass then calls it again with wake set, so bodies
// are woken once the step is complete.
void PlaceAttached(GizmoPushblock* b, bool wake)
{
    const float* p = Pos(b);
    for (int32_t i = 0; i < kPushMaxAttached; ++i) {
        KuboSpecial* a = b->attached[i];
        if (!a)
            continue;
        const float at[3] = {p[0] + b->attachedOffsets[i][0], p[1] + b->attachedOffsets[i][1],
                             p[2] + b->attachedOffsets[i][2]};
        GizmoPushblock_Place(a, at);
        if (wake)
            WakeBody(a);
        if (wake)
            Advance(a);
    }
}

// A miss reads as the ground probe's own no-ground height.
bool Hit(float height) { return height < kNoCoordinate; }

// The mean height of the corners over ground, and how many they are; a
// corner over a void is left out, or it would drag the block far below.
int32_t GroundOfHits(const float* h, float* average)
{
    // Heights 2, 2, 2 and a miss give 3 hits and a mean of 2. With no hits the mean is hugely
    // negative, which Ground reads as a drop.
    int32_t hits = 0;
    float sum = 0.0f;
    for (int32_t i = 0; i < 4; ++i)
        if (Hit(h[i]))
            ++hits, sum += h[i];
    *average = hits ? sum / float(hits) : -kNoCoordinate;
    return hits;
}

// GizmoPushblock_ProbeGround writes nothing on a miss, so the outputs are first set to values
// later tests reject: surface -1 is never slippery and material 255 is never a push material.
bool Probe(const float* point, float size, float* height, int32_t* surface, uint8_t* material)
{
    *height = kNoCoordinate;
    *surface = -1;
    *material = 0xFF;
    return GizmoPushblock_ProbeGround(point, size, height, surface, material);
}

// The four bottom corners, inset, probed from just above the underside with the block's own body out of the way.
void ProbeCorners(GizmoPushblock* b, float* heights)
{
    const float* p = Pos(b);
    // The absolute values rely on the block's origin lying within its bounds. With bounds of -0.5
    // to 0.5 the corners are probed 0.494 out, just inside the edges, so ground that merely
    // touches a side is not picked up.
    const float a = std::fabs(b->boundsMin[0]) - kCornerInset, bx = std::fabs(b->boundsMax[0]) - kCornerInset;
    const float c = std::fabs(b->boundsMin[2]) - kCornerInset, d = std::fabs(b->boundsMax[2]) - kCornerInset;
    const float y = p[1] - std::fabs(b->boundsMin[1]) + kProbeStart;
    const float corners[4][3] = {{p[0] - a, y, p[2] - c}, {p[0] + bx, y, p[2] - c}, {p[0] + bx, y, p[2] + d},
                                 {p[0] - a, y, p[2] + d}};
    // The body is put back as it was: a keyframed body carries the off bit
    // from its file, and switching it on would hand it to the simulation.
    const int32_t wasOn = b->special ? b->special->EnableObject(0) : 0;
    for (int32_t i = 0; i < 4; ++i) {
        int32_t surface;
        Probe(corners[i], kProbeSize, &heights[i], &surface, &b->cornerMaterials[i]);
        b->cornerSurfaces[i] = static_cast<int8_t>(surface);
    }
    if (b->special && wasOn)
        b->special->EnableObject(1);
}

bool SameSurface(const GizmoPushblock* b)
{
    return b->cornerSurfaces[0] == b->cornerSurfaces[1] && b->cornerSurfaces[1] == b->cornerSurfaces[2] &&
           b->cornerSurfaces[2] == b->cornerSurfaces[3];
}

bool Slippery(int32_t surface, float* friction)
{
    *friction = 0.0f;
    // The friction is filled in for any known surface, even when the answer is false; for an index
    // out of range it stays 0.
    return surface >= 0 && surface < 32 && GizmoPushblock_SlipperySurface(surface, friction);
}

// Overlap of the two footprints along one axis.
float FootprintOverlap(const GizmoPushblock* a, const float* pa, const GizmoPushblock* b, const float* pb, int32_t axis)
{
    // Positive is the shared length, negative the gap. Blocks spanning -0.5 to 0.5 and 0.3 to 1.3
    // share 0.5 - 0.3 = 0.2.
    const float lo = std::fmax(pa[axis] + a->boundsMin[axis], pb[axis] + b->boundsMin[axis]);
    const float hi = std::fmin(pa[axis] + a->boundsMax[axis], pb[axis] + b->boundsMax[axis]);
    return hi - lo;
}

// Compares placements and footprints: the upper one must be higher and share more than 0.01 in
// both x and z, so blocks that only touch side by side do not count.
bool StandsOver(GizmoPushblock* upper, GizmoPushblock* lower)
{
    const float* pu = Pos(upper);
    const float* pl = Pos(lower);
    return pu[1] > pl[1] && FootprintOverlap(upper, pu, lower, pl, 0) > kOverlapMargin &&
           FootprintOverlap(upper, pu, lower, pl, 2) > kOverlapMargin;
}

bool CarryCandidate(GizmoPushblock* b, GizmoPushblock* other)
{
    return other != b && Visible(other) && !Has(other, kPushStayPut) && StandsOver(other, b);
}

// Moves the blocks standing on this one by (delta.x, -delta.y, delta.z); a
// block that stands on another of them is left, so only one layer moves.
void Carry(GizmoPushblockManager* m, GizmoPushblock* b, const float* delta)
{
    // An unsafe block is put back later in the frame, so nothing may ride along with its step.
    if (Has(b, kPushUnsafe))
        return;
    ForEach(m, [&](GizmoPushblock* o) {
        if (!CarryCandidate(b, o))
            return;
        // With A under B under C, a move of A takes B along, but C also stands over B and is
        // skipped here.
        bool onAnother = false;
        ForEach(m, [&](GizmoPushblock* under) {
            onAnother = onAnother || (under != o && CarryCandidate(b, under) && StandsOver(o, under));
        });
        if (onAnother)
            return;
        float* p = Pos(o);
        // The anchor must be saved before the move: if the carried block then hits something,
        // SoundsAndReturns uses it to undo the x and z shift.
        std::memcpy(o->anchor, p, sizeof o->anchor);
        p[0] += delta[0];
        // Positive delta[1] means down, so the height and the remaining fall shrink together.
        p[1] -= delta[1];
        p[2] += delta[2];
        o->fallHeight -= delta[1];
        // The carried bit makes the ground pass probe this block again although nobody pushed it.
        Set(o, kPushCarried, true);
        if (GizmoPushblock_FindCollision(m, o))
            Set(o, kPushUnsafe, true);
        Advance(o->special);
    });
}

float SphereRadius(GizmoPushblock* b) { return GizmoPushblock_SphereRadius(b->special); }

// A target is taken when a visible, active block that may move lies nearer to it in x and z than
// the root of the summed squares of both sphere radii. Radii 0.3 and 0.4 give 0.5, less than their
// sum of 0.7, so close neighbours are tolerated.
bool TargetFree(GizmoPushblockManager* m, GizmoPushblock* b, const float* target)
{
    bool taken = false;
    const float r1 = SphereRadius(b);
    ForEach(m, [&](GizmoPushblock* o) {
        if (taken || o == b || !Visible(o) || !(o->flags & kGizmoActive) || Has(o, kPushStayPut) || !Shown(o))
            return;
        const float* p = Pos(o);
        const float r2 = SphereRadius(o);
        const float dx = p[0] - target[0], dz = p[2] - target[2];
        taken = std::sqrt(dx * dx + dz * dz) < std::sqrt(r1 * r1 + r2 * r2);
    });
    return !taken;
}

float Distance(const float* a, const float* b)
{
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Takes one frame's displacement, not a speed, with positive v[1] meaning down. The horizontal and
// vertical parts are applied and tested separately, because a hit means different things: sideways
// it marks the step unsafe, downwards it is a landing.
void MoveStep(GizmoPushblockManager* m, GizmoPushblock* b, const float* v)
{
    float* p = Pos(b);
    p[0] += v[0];
    p[2] += v[2];
    Advance(b->special);
    PlaceAttached(b, false);
    // The block is left overlapping for now; SoundsAndReturns takes it back to the anchor in a
    // later pass, and no riders are carried.
    if (GizmoPushblock_FindCollision(m, b)) {
        Set(b, kPushUnsafe, true);
    } else {
        const float flat[3] = {v[0], 0.0f, v[2]};
        Carry(m, b, flat);
        // Rumble comes in bursts, during the first 0.1 of every 0.25 on the play clock: at 1.30
        // the remainder is 0.05 and it fires, at 1.40 it is 0.15 and it does not.
        if (b->pushingCharacter && (std::fabs(v[0]) > 0.001f || std::fabs(v[2]) > 0.001f) &&
            std::fmod(GizmoPushblock_Clock(), 0.25f) < 0.1f) {
            const float r = static_cast<float>(Game_Random() & 0xFFFF) / 65535.0f;
            Rumble(b->pushingCharacter, r * 0.05f);
        }
    }
    if (!Has(b, kPushFalling))
        return;
    p[1] -= v[1];
    b->fallHeight -= v[1];
    // The level record keeps no settle setting, so a falling block is never snapped to the ground here:
    // it lands on what it meets.
    if (GizmoPushblock* under = GizmoPushblock_FindCollision(m, b)) {
        // The top of the block below becomes the new ground. If that top is at 0.5 and this
        // block's lower bound is -0.5, SoundsAndReturns later sets its height to 1.0.
        b->landingHeight = Pos(under)[1] + under->boundsMax[1];
        Set(b, kPushLanded, true);
    } else {
        const float down[3] = {0.0f, v[1], 0.0f};
        Carry(m, b, down);
    }
    Advance(b->special);
}

// The first pass's slide into a target, or the scan for one. True when the block is done for the pass.
bool UpdateTargets(GizmoPushblockManager* m, GizmoPushblock* b, float ft)
{
    float* p = Pos(b);
    if (Has(b, kPushIntoTarget)) {
        const int32_t k = b->CurrentTarget();
        // The sine eases the slide out: halfway through, at 0.125, the block has already covered
        // about 0.71 of the way. The anchor is the fixed starting point, which is why Bookkeeping
        // leaves it alone during a slide.
        if (b->slideTimer <= kSlideDuration) {
            const float s = std::sin(1.5707964f * b->slideTimer / kSlideDuration);
            for (int32_t c = 0; c < 3; ++c)
                p[c] = b->anchor[c] + (b->targets[k][c] - b->anchor[c]) * s;
            for (int32_t i = 0; i < kPushMaxAttached; ++i)
                if (KuboSpecial* a = b->attached[i]) {
                    // Attached specials slide from their own starting points to the target's x and
                    // z, but keep their height.
                    const float* start = b->attachedSlideStarts[i];
                    const float at[3] = {start[0] + (b->targets[k][0] - start[0]) * s, start[1],
                                         start[2] + (b->targets[k][2] - start[2]) * s};
                    GizmoPushblock_Place(a, at);
                }
            Advance(b->special);
            b->slideTimer += ft;
            return true;
        }
        // One bit per target: reaching target 2 sets bit value 4.
        b->completion = static_cast<uint8_t>(b->completion | (1u << k));
        Set(b, kPushIntoTarget, false);
        // A repeatable block stays pushable. Any other is finished and locked, and a locked block
        // is also ignored by GizmoPushblock_FindCollision, so others no longer bump into it.
        if (!Has(b, kPushRepeatable))
            Set(b, kPushFinished | kPushLocked, true);
        if (b->pushingCharacter && (b->pushingCharacter->stateFlags & kCharPlayerControlled)) {
            GameCam_JoltSmall(GameCam_ForCharacter(b->pushingCharacter));
            Rumble(b->pushingCharacter, 1.0f);
        }
        return false;
    }
    bool atTarget = false;
    // Target 0 is never a destination, so a block needs at least two entries before the scan does
    // anything.
    for (int32_t k = 1; b->targetCount >= 2 && k < b->targetCount; ++k) {
        if (Distance(p, b->targets[k]) >= b->snapRadius)
            continue;
        // Another block already sliding, finished or locked within 0.05 of the target rules it
        // out, and the scan goes on to the next one.
        bool occupied = false;
        ForEach(m, [&](GizmoPushblock* o) {
            occupied = occupied || (o != b && Has(o, kStopsMoving) && Distance(Pos(o), b->targets[k]) < kTargetTaken);
        });
        if (occupied)
            continue;
        // Set even when no slide starts: being within the snap radius is enough to keep the
        // completion and settled bits from being cleared below.
        atTarget = true;
        // The settled bit stops a repeatable block from being drawn into the same target again
        // straight after arriving; it has to leave the snap radius first.
        if (!Has(b, kPushSettled) && TargetFree(m, b, b->targets[k])) {
            Set(b, kPushIntoTarget, true);
            if (Has(b, kPushRepeatable))
                Set(b, kPushSettled, true);
            b->anchor[0] = p[0];
            b->anchor[2] = p[2];
            for (int32_t i = 0; i < kPushMaxAttached; ++i)
                if (b->attached[i])
                    if (const float* t = GizmoPushblock_Translation(b->attached[i]))
                        std::memcpy(b->attachedSlideStarts[i], t, sizeof b->attachedSlideStarts[i]);
            // The target's index is packed into the state word so that later frames slide towards
            // the same one.
            b->state = (b->state & ~kPushTargetMask) | (static_cast<uint32_t>(k) << kPushTargetShift);
            b->slideTimer = ft;
            break;
        }
    }
    // Away from every usable target, a repeatable block is armed again, and completion is
    // forgotten unless the block is set to keep it.
    if (!atTarget) {
        if (Has(b, kPushRepeatable))
            b->state &= ~(kPushTargetMask | kPushSettled);
        if (!Has(b, kPushKeepCompletion))
            b->completion = 0;
    }
    return false;
}

// Works out this frame's displacement for a block that is not sliding into a target. A push moves
// it along one axis only, a slippery surface lets it coast, and falling overrides both; MoveStep
// applies the result in the next pass.
void Steer(GizmoPushblock* b, float ft, float* pushSign)
{
    const float* p = Pos(b);
    const bool pushEnded = Has(b, kPushPushedLast) && !Has(b, kPushPushed);
    // Exact comparison works because Bookkeeping copies the placement into the anchor bit for bit.
    // A block that is not coasting loses its speed when its push has just ended or when it is no
    // longer at its anchor.
    const bool atAnchor = p[0] == b->anchor[0] && p[2] == b->anchor[2];
    if (!Has(b, kPushSliding) && !(atAnchor && !pushEnded)) {
        b->velocity[0] = b->velocity[2] = 0.0f;
        b->wantedVelocity[0] = b->wantedVelocity[2] = 0.0f;
    }
    if (!Has(b, kPushPushed | kPushFalling | kPushSliding))
        return;
    const bool same = SameSurface(b);
    float friction = 0.0f;
    const bool slippery = Slippery(b->cornerSurfaces[0], &friction);
    // Only when all four corners agree does the surface decide whether the block coasts; across a
    // boundary the bit keeps its earlier value.
    if (Has(b, kPushPushed | kPushSliding) && same)
        Set(b, kPushSliding, slippery);
    // With nobody pushing, the block coasts to rest at a rate of 20 times the friction, so 0.1
    // gives a rate of 2. With corners on different surfaces it stops at once.
    if (!b->pushingCharacter) {
        if (same) {
            b->wantedVelocity[0] = Math_LerpFrameScaled(b->wantedVelocity[0], 0.0f, kFrictionScale * friction);
            b->wantedVelocity[2] = Math_LerpFrameScaled(b->wantedVelocity[2], 0.0f, kFrictionScale * friction);
        } else {
            b->velocity[0] = b->velocity[2] = b->wantedVelocity[0] = b->wantedVelocity[2] = 0.0f;
        }
    } else {
        if (!Has(b, kPushSliding))
            b->wantedVelocity[0] = b->wantedVelocity[2] = 0.0f;
        // The push the character asks for: its move against the block has
        // already left it the blocked displacement as its velocity.
        float cv[3] = {};
        std::memcpy(cv, b->pushingCharacter->desiredVelocity, sizeof cv);
        float chosen;
        // The axis not chosen is zeroed, so a slanted push cannot move the block diagonally.
        // Multiplying by the frame time turns speed into displacement: 2.0 at a frame time of 0.02
        // is 0.04.
        if (!GizmoPushblock_PushAlongX(cv[0], cv[2])) {
            b->velocity[0] = b->wantedVelocity[0] = 0.0f;
            chosen = b->wantedVelocity[2] = cv[2] * ft;
        } else {
            chosen = b->wantedVelocity[0] = cv[0] * ft;
            b->velocity[2] = b->wantedVelocity[2] = 0.0f;
        }
        *pushSign = chosen < 0.0f ? -1.0f : 1.0f;
    }
    b->velocity[0] = Math_LerpFrameScaled(b->velocity[0], b->wantedVelocity[0], 1.0f);
    b->velocity[2] = Math_LerpFrameScaled(b->velocity[2], b->wantedVelocity[2], 1.0f);
    // Easing only approaches zero, so tiny steps are cut off to end a slide. The limit scales with
    // the frame time: at 1/60 it is 0.000005.
    const float stop = 30.0f * ft * 0.00001f;
    if (b->velocity[0] != 0.0f && std::fabs(b->velocity[0]) <= stop) {
        b->velocity[0] = b->wantedVelocity[0] = 0.0f;
        Set(b, kPushSliding, false);
    } else if (b->velocity[0] == 0.0f && std::fabs(b->velocity[2]) <= stop) {
        b->velocity[2] = b->wantedVelocity[2] = 0.0f;
        Set(b, kPushSliding, false);
    }
    // A falling block drops straight down. Its step eases towards 10 times the frame time, 0.2 at
    // 0.02, so the fall has a top speed.
    if (Has(b, kPushFalling)) {
        b->velocity[0] = b->velocity[2] = b->wantedVelocity[0] = b->wantedVelocity[2] = 0.0f;
        b->wantedVelocity[1] = 10.0f * ft;
        b->velocity[1] = Math_LerpFrameScaled(b->velocity[1], b->wantedVelocity[1], 1.0f);
    } else {
        b->wantedVelocity[1] = 0.0f;
    }
}

// Compares the ground under the corners with the stored ground height, after all blocks have
// moved, and decides whether the block falls, lands or stands somewhere it may not.
void Ground(GizmoPushblock* b)
{
    float h[4];
    ProbeCorners(b, h);
    const float* p = Pos(b);
    // Only the corners over ground decide; with none, the block drops into the void below.
    float average;
    const int32_t hits = GroundOfHits(h, &average);
    // Every corner that found ground must agree before the block changes level. With ground at 0
    // and corners at 0, 0, -2 and -2, only two are below, so the block stays up on the edge.
    int32_t below = 0, above = 0;
    for (const float height : h)
        if (Hit(height)) {
            below += height < b->groundHeight - kGroundTolerance;
            above += height > b->groundHeight + kGroundTolerance;
        }
    const bool allBelow = hits ? below == hits : average < b->groundHeight - kGroundTolerance;
    const bool allAbove = hits && above == hits;
    // Rising ground takes the same path: with ground and underside at 0 and all corners at 0.02,
    // the new ground is 0.03 and the fall height -0.03, so the test below lands the block at once
    // and it is lifted.
    if (allBelow || allAbove) {
        b->groundHeight = average + kGroundTolerance;
        b->fallHeight = (p[1] + b->boundsMin[1]) - b->groundHeight;
        Set(b, kPushFalling, true);
    }
    if (b->fallHeight <= kGroundTolerance && Has(b, kPushFalling)) {
        b->landingHeight = b->groundHeight;
        Set(b, kPushFalling, false);
        Set(b, kPushLanded, true);
    } else if (b->fallHeight > kGroundTolerance) {
        Set(b, kPushFalling, true);
    }
    // One corner off push material, or over a void, is enough to send the block back to its
    // anchor.
    if (!GizmoPushblock_CornersOnPush(b->cornerMaterials))
        Set(b, kPushUnsafe, true);
}

void AnimateAttached(GizmoPushblock* b, float pushSign)
{
    if (Has(b, kPushNoAttachedControl))
        return;
    // The unsafe bit must be tested here because the pass that undoes a blocked push, and clears
    // its pushed bit, comes later.
    bool play = ((b->attachedOptions & kPushAnimateWhilePushed) && Has(b, kPushPushed) && !Has(b, kPushUnsafe)) ||
                Has(b, kPushAlwaysAnimateAttached);
    if (!play)
        play = (b->attachedOptions & kPushAnimateWhileComplete) && b->completion;
    const bool reverse = Has(b, kPushReverseAttached);
    for (KuboSpecial* a : b->attached) {
        const float frames = a ? a->GetAnimFrameCount() : 0.0f;
        if (frames <= 0.0f)
            continue;
        if (!play) {
            PlayAnim(a, 0.0f);
            continue;
        }
        // Attached animations normally follow the push, forwards for a positive sign and backwards
        // for a negative one. Those set to always play ignore the sign, and the reverse bit flips
        // either case.
        const float dir = Has(b, kPushAlwaysAnimateAttached) ? (reverse ? -1.0f : 1.0f)
                                                               : (reverse ? -pushSign : pushSign);
        const float t = a->GetAnimTime();
        // Frames run from 1 to the frame count, so playback wraps to the opposite end in whichever
        // direction it is going.
        if (dir > 0.0f && t >= frames)
            a->SetAnimTime(1.0f);
        else if (dir < 0.0f && t <= 1.0f)
            a->SetAnimTime(frames);
        PlayAnim(a, a->GetAnimBaseSpeed() * b->animSpeed * dir);
    }
}

void SoundsAndReturns(GizmoPushblock* b)
{
    float* p = Pos(b);
    const bool unsafe = Has(b, kPushUnsafe);
    if (Has(b, kPushPushed) && !unsafe)
        GizmoPushblock_PlayLoop(kPushLoopSound, p, 1.0f, &b->pushSound);
    // Only on the first frame of a push, since the last-frame bit is still clear then.
    if (!unsafe && !Has(b, kPushLanded) && Has(b, kPushPushed) && !Has(b, kPushPushedLast) && b->pushingCharacter) {
        GameSfx_Play(kPushStartSound, b->pushingCharacter->position, 0); // at the pusher
    }
    // Undoes a step that hit something or left the push surface. Only x and z go back, so a fall
    // in progress keeps its height. The saved materials return with the position, so that
    // Bookkeeping judges the restored place and not the rejected one.
    if (unsafe) {
        p[0] = b->anchor[0];
        p[2] = b->anchor[2];
        std::memcpy(b->cornerMaterials, b->safeCornerMaterials, sizeof b->cornerMaterials);
        b->velocity[0] = b->velocity[2] = b->wantedVelocity[0] = b->wantedVelocity[2] = 0.0f;
        Set(b, kPushSliding, false);
        Advance(b->special);
        PlaceAttached(b, false);
        // Clearing the pushed bit as well makes the blocked step count as no push, both for the
        // character's pushing state and for the next frame's last-push bit.
        Set(b, kPushUnsafe | kPushPushed, false);
    }
    if (Has(b, kPushLanded)) {
        b->velocity[1] = b->wantedVelocity[1] = 0.0f;
        Set(b, kPushLanded | kPushFalling, false);
        // Subtracting the negative lower bound puts the underside exactly on the landing height,
        // and the stored ground must match or the next ground check would compare against the old
        // level.
        b->groundHeight = b->landingHeight;
        p[1] = b->landingHeight - b->boundsMin[1];
        b->fallHeight = 0.0f;
    }
}

void Bookkeeping(WorldInfo* level, GizmoPushblock* b)
{
    if (CharacterInstance* c = b->pushingCharacter) {
        const bool pushing = b->engineObject >= 0 && Has(b, kPushPushed | kPushFalling);
        c->pushingBlock = pushing ? 1 : 0;
        if (pushing && b->special)
            b->special->UpdateEngineObject();
    }
    // The anchor and its materials advance only while all four corners are on push material, so
    // they hold the last place the block may be returned to.
    if (!Has(b, kPushIntoTarget) && GizmoPushblock_CornersOnPush(b->cornerMaterials)) {
        std::memcpy(b->anchor, Pos(b), sizeof b->anchor);
        std::memcpy(b->safeCornerMaterials, b->cornerMaterials, sizeof b->safeCornerMaterials);
    }
    if (Has(b, kPushPushed | kPushFalling | kPushSliding))
        GizmoAIGraph_FollowBlock(level, b);
    // The bits are copied to their last-frame versions before being cleared. A push therefore
    // lasts one update, and GizmoPushblock_TryPush must be called again for every frame of
    // pushing.
    Set(b, kPushPushedLast, Has(b, kPushPushed));
    Set(b, kPushFallingLast, Has(b, kPushFalling));
    Set(b, kPushPushed | kPushCarried, false);
    b->pushingCharacter = nullptr;
}
} // namespace

// Returns 0 for +z, 1 for +x, 2 for -z, 3 for -x, or -1 when the angle is not close to an axis.
// 17000 is within 909 of 16384 and gives 1; 18000 gives -1. Direction 0 needs its own test because
// its range wraps past 65535.
int32_t GizmoPushblock_PushDirection(uint16_t a)
{
    if (a <= kFacingTolerance || a >= 65536 - kFacingTolerance)
        return 0;
    for (int32_t dir = 1; dir < 4; ++dir) {
        const int32_t centre = dir * 16384;
        if (a >= centre - kFacingTolerance && a <= centre + kFacingTolerance)
            return dir;
    }
    return -1;
}

bool GizmoPushblock_CornersOnPush(const uint8_t* materials)
{
    for (int32_t i = 0; i < 4; ++i)
        if (materials[i] > kLastMaterial || !GizmoPushblock_IsPushMaterial(materials[i]))
            return false;
    return true;
}

// Returns the first overlapping block in list order, not the nearest, or null. Locked and hidden
// blocks are ignored.
GizmoPushblock* GizmoPushblock_FindCollision(GizmoPushblockManager* m, GizmoPushblock* b)
{
    GizmoPushblock* found = nullptr;
    const float* p = Pos(b);
    ForEach(m, [&](GizmoPushblock* o) {
        if (found || o == b || Has(o, kPushLocked) || !Shown(o))
            return;
        const float* q = Pos(o);
        auto inside = [&](int32_t axis, float margin) {
            const float d = p[axis] - q[axis];
            // Two blocks with bounds of -0.5 to 0.5 collide in x when their centres are less than
            // 0.99 apart, so neighbours may touch. The vertical axis has no margin, but the strict
            // comparison lets one rest exactly on another.
            return d > o->boundsMin[axis] - b->boundsMax[axis] + margin &&
                   d < o->boundsMax[axis] - b->boundsMin[axis] - margin;
        };
        if (inside(0, kOverlapMargin) && inside(2, kOverlapMargin) && inside(1, 0.0f))
            found = o;
    });
    return found;
}

// Finds the nearest block the character faces squarely, can reach and may push in that direction.
// The limit is a squared distance between centres in x and z.
GizmoPushblock* GizmoPushblock_FindPushable(GizmoPushblockManager* m, WorldInfo* level, CharacterInstance* ch,
                                            float limitSquared)
{
    if (!m || !level || !ch || !m->gizmos.count || ch->typeBlock.action.id != kPushAction)
        return nullptr;
    const uint16_t facing = ch->facingYaw;
    const int32_t dir = GizmoPushblock_PushDirection(facing);
    if (dir < 0)
        return nullptr;
    float c[3] = {};
    std::memcpy(c, ch->position, sizeof c);
    // The world heights of the character's vertical extent: its capsule's bottom and top above its position.
    const float low = c[1] + ch->capsuleBottom * ch->scale, high = c[1] + ch->capsuleTop * ch->scale;
    // The block must reach into the middle half of the character's height: for a capsule from 0 to
    // 2 that is 0.5 to 1.5, so a block lower than that is passed over.
    const float bandLow = low + (high - low) * 0.25f, bandHigh = low + (high - low) * 0.75f;
    const float reach = 2.0f * (kOverlapMargin + ch->scaledRadius);
    GizmoPushblock* best = nullptr;
    float bestD = limitSquared;
    ForEach(m, [&](GizmoPushblock* b) {
        const float* p = Pos(b);
        if (p[1] - std::fabs(b->boundsMin[1]) > bandHigh || p[1] + std::fabs(b->boundsMax[1]) < bandLow)
            return;
        if ((b->special && !Shown(b)) || Has(b, kStopsMoving))
            return;
        const float dx = p[0] - c[0], dz = p[2] - c[2];
        const bool inZ = c[2] > p[2] + b->boundsMin[2] - kOverlapMargin && c[2] < p[2] + b->boundsMax[2] - kOverlapMargin;
        const bool inX = c[0] > p[0] + b->boundsMin[0] - kOverlapMargin && c[0] < p[0] + b->boundsMax[0] - kOverlapMargin;
        // A lock on one axis forbids pushes along it. The no-positive and no-negative bits then
        // apply to the axis that remains, so they have no effect on a block without a lock.
        const bool lockX = Has(b, kPushLockX), lockZ = Has(b, kPushLockZ);
        float gap;
        switch (dir) {
        case 1: // +x
            if (!inZ || lockX || (lockZ && Has(b, kPushNoPositive)))
                return;
            gap = dx - std::fabs(b->boundsMin[0]);
            break;
        case 3: // -x
            if (!inZ || lockX || (lockZ && Has(b, kPushNoNegative)))
                return;
            gap = std::fabs(dx) - b->boundsMax[0];
            break;
        case 0: // +z
            if (!inX || lockZ || (lockX && Has(b, kPushNoPositive)))
                return;
            gap = dz - std::fabs(b->boundsMin[2]);
            break;
        default: // -z
            if (!inX || lockZ || (lockX && Has(b, kPushNoNegative)))
                return;
            gap = std::fabs(dz) - b->boundsMax[2];
            break;
        }
        if (gap > reach)
            return;
        // The gap tests alone would also accept a block behind the character; this one demands
        // that its centre lie within 45 degrees of the facing. The 16-bit arithmetic handles the
        // wrap: towards 500 while facing 65000 gives 1036, not -64500.
        const auto toward = static_cast<uint16_t>(static_cast<int32_t>(std::atan2(dx, dz) * (32768.0f / 3.14159265f)));
        const auto diff = static_cast<int16_t>(static_cast<uint16_t>(toward - facing));
        if (diff > 8192 || diff < -8192)
            return;
        const float d = dx * dx + dz * dz;
        if (d < bestD) {
            bestD = d;
            best = b;
        }
    });
    return best;
}

// Only records the request; the block moves in the next manager update. The limit 2.0 is squared,
// so centres may be about 1.41 apart. If the nearest block is inactive the push fails, and no
// other is tried.
int32_t GizmoPushblock_TryPush(WorldInfo* level, CharacterInstance* character)
{
    GizmoPushblock* b = GizmoPushblock_FindPushable(GizmoPushblock_GetManager(level), level, character, 2.0f);
    if (!b || !(b->flags & kGizmoActive))
        return 0;
    Set(b, kPushPushed, true);
    b->pushingCharacter = character;
    Character_GetTeamSide(character, character->position, 0);
    return 1;
}

// Each pass covers the whole list before the next begins, since blocks affect each other:
// velocities are settled first, then moves and carrying, then ground checks on the final
// positions. Animation and sound read the resulting flags, and the last pass clears them for the
// next frame. Changing the order would have passes act on flags not yet set or already cleared.
void GizmoPushblockManager::Update(WorldInfo* level, float ft)
{
    if (!level || !gizmos.count)
        return;
    float pushSign = -1.0f;
    ForEach(this, [&](GizmoPushblock* b) {
        if (Visible(b) != Shown(b))
            return;
        GizmoObstacle_AddPresence(Pos(b), 0, 0);
        // Finished and locked blocks still register their presence above, but no longer look for
        // targets or steer.
        if (Has(b, kPushFinished | kPushLocked))
            return;
        if (!UpdateTargets(this, b, ft))
            Steer(b, ft, &pushSign);
    });
    ForEach(this, [&](GizmoPushblock* b) {
        if (!Visible(b) || Has(b, kStopsMoving))
            return;
        if (Has(b, kPushPushed | kPushFalling | kPushSliding)) {
            MoveStep(this, b, b->velocity);
            WakeBody(b->special);
        }
        PlaceAttached(b, true);
    });
    ForEach(this, [&](GizmoPushblock* b) {
        // Only blocks that moved or are falling are probed; a resting one keeps its stored ground
        // height.
        if (Visible(b) && !Has(b, kPushLocked) && Shown(b) &&
            Has(b, kPushPushed | kPushCarried | kPushFalling | kPushSliding))
            Ground(b);
    });
    // No filter here, so the attached animations of finished blocks can go on playing.
    ForEach(this, [&](GizmoPushblock* b) { AnimateAttached(b, pushSign); });
    ForEach(this, [&](GizmoPushblock* b) {
        if (Visible(b) && !Has(b, kPushFinished | kPushLocked))
            SoundsAndReturns(b);
    });
    ForEach(this, [&](GizmoPushblock* b) {
        if (Visible(b))
            Bookkeeping(level, b);
    });
}

void GizmoPushblock_InitLevel(GizmoPushblockManager* m, WorldInfo* level)
{
    if (!m)
        return;
    ForEach(m, [&](GizmoPushblock* b) {
        if (b->templateGizmo)
            b->ComputeTargets();
    });
    // All blocks are reset before the next loop measures attached offsets and probes the ground,
    // so those start from the reset positions.
    ForEach(m, [&](GizmoPushblock* b) { b->Reset(level); });
    ForEach(m, [&](GizmoPushblock* b) {
        float* p = Pos(b);
        for (int32_t i = 0; i < kPushMaxAttached; ++i) {
            KuboSpecial* a = b->attached[i];
            const float* t = GizmoPushblock_Translation(a);
            if (!t)
                continue;
            for (int32_t c = 0; c < 3; ++c)
                b->attachedOffsets[i][c] = t[c] - p[c];
            if (!Has(b, kPushNoAttachedControl))
                PlayAnim(a, a->GetAnimBaseSpeed());
        }
        std::memset(b->velocity, 0, sizeof b->velocity);
        std::memset(b->wantedVelocity, 0, sizeof b->wantedVelocity);
        std::memcpy(b->anchor, p, sizeof b->anchor);
        float h[4];
        ProbeCorners(b, h);
        // Four equal heights may also be four misses, so the centre is probed to tell the cases
        // apart; if it misses too, the ground is taken as 0.
        if (h[0] == h[1] && h[1] == h[2] && h[2] == h[3]) {
            int32_t surface;
            uint8_t material;
            float centre;
            b->groundHeight = Probe(p, kCentreProbeSize, &centre, &surface, &material) ? centre : 0.0f;
        } else {
            GroundOfHits(h, &b->groundHeight); // unequal corners: one at least is over ground
        }
        std::memcpy(b->safeCornerMaterials, b->cornerMaterials, sizeof b->safeCornerMaterials);
    });
    // A separate loop, so every probe above was made before any block was lowered. At height 3
    // with lower bound -0.5 and ground at 1, the fall is 1.5 and the block starts at 1.5 with its
    // underside on the ground. Blocks with a template keep their height.
    ForEach(m, [&](GizmoPushblock* b) {
        if (b->templateGizmo)
            return;
        float* p = Pos(b);
        b->fallHeight = (p[1] + b->boundsMin[1]) - b->groundHeight;
        if (b->fallHeight > kGroundTolerance) {
            p[1] -= b->fallHeight;
            b->fallHeight = 0.0f;
        }
    });
}
