// Fitting a piece: when a click may begin, the clicking phase, the yaw snap
// that squares the piece to its target, the fit, and the fixed-places fit.

#include "game/locomote/GizmoLocomote.h"
#include "game/specials/KuboSpecial.h"

#include "physics/Entity.h"
#include "physics/KineCast.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstring>

namespace {
constexpr float kNearPlace = 0.175f;
// A cosine: 0.95 lets the piece's Z axis stray about 18 degrees from that of its place.
constexpr float kAlignedPlace = 0.95f;
// Also a cosine, about 4.4 degrees of tilt from upright.
constexpr float kUpright = 0.997f;
constexpr float kTimeout = 0.5f;
// Correction begins within 0.2 of the place but ends only within 0.1, so a piece that has just
// started correcting still has to be drawn in.
constexpr float kCorrectStart = 0.2f;
constexpr float kCorrectDone = 0.1f;
// In angle units of 65536 to a turn, so 3640 is just under 20 degrees either side of a quarter
// turn.
constexpr int32_t kSnapWindow = 3640;

float DistanceToPlace(const LocomotePiece* p, const float* m)
{
    const float d[3] = {m[12] - p->placeMatrix[12], m[13] - p->placeMatrix[13], m[14] - p->placeMatrix[14]};
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Compares the Z axes alone (elements 8 to 10), so a roll about that axis goes unnoticed. Both
// matrices need unit axes for the dot product to be a cosine.
bool NearAndAligned(const LocomotePiece* p, const float* m)
{
    const float dot = m[8] * p->placeMatrix[8] + m[9] * p->placeMatrix[9] + m[10] * p->placeMatrix[10];
    return DistanceToPlace(p, m) <= kNearPlace && dot >= kAlignedPlace;
}

bool HasStuds(const LocomotePiece* p) { return !p->studsA.empty(); }

// The cheap distance and angle test comes first, so the ray casts of GizmoLocomote_IsPlaceClear
// run only for a piece already close. A piece without studs skips them altogether.
bool PlaceReachable(GizmoLocomote* g, LocomotePiece* p, const float* m)
{
    return NearAndAligned(p, m) && (!HasStuds(p) || GizmoLocomote_IsPlaceClear(g, p));
}

// Stores the target in clickTarget, without which LocomotePiece_Fit does nothing.
// LOCOPIECE_FROM_BELOW is set or cleared on each call, so a value from an earlier click cannot
// linger.
void Begin(GizmoLocomote* g, LocomotePiece* p, const LocomoteStud* mine, LocomotePart* target,
           const LocomoteStud* theirs, bool fromBelow, WorldInfo* level)
{
    LocomotePiece_BeginClicking(g, p, mine, target, theirs, level);
    p->status = fromBelow ? (p->status | LOCOPIECE_FROM_BELOW) : (p->status & ~LOCOPIECE_FROM_BELOW);
    p->clickTarget = target;
}

} // namespace

// Answers 1 only if the piece would find a click target when standing at its place, and a ray from
// its present position to the place meets no other piece. The ray follows the piece's origin, not
// its outline, and base plates are not tested.
int32_t GizmoLocomote_IsPlaceClear(GizmoLocomote* g, LocomotePiece* p)
{
    if (!g || !p)
        return 0;
    LocomotePart* target = nullptr;
    if (!GizmoLocomote_FindClickTarget(g, p, &target, nullptr, nullptr, p->placeMatrix))
        return 0;
    float m[16];
    LocomotePart_Matrix(p, m);
    KineRay ray;
    ray.origin = KineVec(m[12], m[13], m[14], 1.0f);
    // The displacement spans the whole way, so a hit fraction of 0.5 means a piece halfway along,
    // and 1 means the place was reached.
    ray.displacement = KineVec(p->placeMatrix[12] - m[12], p->placeMatrix[13] - m[13], p->placeMatrix[14] - m[14], 0.0f);
    ray.flags = 3;
    ray.layerMask = 0xFFFF;
    ray.exclusionMask = 0;
    ray.entityTypeMask = 0xFFFF;
    ray.motionMask = 3;
    for (const auto& other : g->pieces) {
        if (other.get() == p)
            continue;
        Entity* body = LocomotePart_Body(other.get());
        if (!body)
            continue;
        FirstPointCollector hit;
        if (Entity::CastRay(body, ray, hit) || hit.GetFraction() < 1.0f)
            return 0;
    }
    return 1;
}

// Turns the rotation in m to the nearest quarter turn relative to the target, if it lies within
// kSnapWindow of one; otherwise m is left untouched. The last product also rotates m's
// translation, so callers should pass it cleared or set it afterwards, as LocomotePiece_Fit does.
void GizmoLocomote_SnapClickYaw(GizmoLocomote*, LocomotePart* target, LocomotePart* piece, float* m)
{
    if (!target || !piece || !target->special || !piece->special || !m)
        return;
    float t[16], inverse[16], r[16];
    LocomotePart_Matrix(target, t);
    RyMtxInvertRigid(inverse, t);
    // The piece's rotation as seen from the target; its Z axis then gives the relative yaw.
    RyMtxMul(r, m, inverse);
    int32_t a;
    if (r[8] == 0.0f)
        a = r[10] >= 0.0f ? 0 : 32768;
    else
        // Rounded, not truncated: the matrices carry float noise, and a yaw of exactly 3641 units
        // must not read as 3640.99 and snap.
        a = static_cast<int32_t>(std::lround(std::atan2(r[8], r[10]) * (32768.0 / 3.14159265358979))) & 0xFFFF;
    int32_t chosen = -1;
    for (int32_t q : {0, 16384, 32768, 49152}) {
        // The difference is wrapped to the range -32768 to 32767, so yaws just below a full turn
        // still match 0. For example, 65000 becomes -536 and snaps to 0. The four windows do not
        // overlap, so the first match is the only one.
        int32_t d = (a - q) & 0xFFFF;
        if (d >= 0x8000)
            d -= 0x10000;
        if (d >= -kSnapWindow && d <= kSnapWindow) {
            chosen = q;
            break;
        }
    }
    if (chosen < 0)
        return;
    r[12] = r[13] = r[14] = 0.0f;
    // Taking the chosen quarter out of r leaves just the error, and multiplying m by its inverse
    // removes that. With a relative yaw of 17000 the quarter is 16384, the error 616, and a level
    // piece ends at the target's yaw plus 16384.
    if (chosen)
        RyMtxPreRotateY(r, -chosen);
    float back[16];
    RyMtxInvertRigid(back, r);
    RyMtxMul(m, m, back);
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

// Starts a click for a piece nobody carries, only with LOCO_AUTO_CLICK. The piece must be near its
// place with the way clear, and the click found at its present pose must lead to that place; a
// stud that fits somewhere else is ignored.
void LocomotePiece_TryRestingClick(GizmoLocomote* g, LocomotePiece* p, WorldInfo* level)
{
    if (!g || !p || !(g->options & LOCO_AUTO_CLICK))
        return;
    float m[16];
    LocomotePart_Matrix(p, m);
    if (!PlaceReachable(g, p, m))
        return;
    LocomotePart* target = nullptr;
    const LocomoteStud *mine = nullptr, *theirs = nullptr;
    if (GizmoLocomote_FindClickTarget(g, p, &target, &mine, &theirs, nullptr) &&
        GizmoLocomote_ClickReachesPlace(g, p, mine, target, theirs))
        Begin(g, p, mine, target, theirs, false, level);
}

// Needs a full grip and a nearly upright piece. The lifting and lowering flags pick the side to
// search, and they are those left by the previous frame's drive, because UpdatePiece clears them
// after its state handlers.
void LocomotePiece_TryCarriedClick(GizmoLocomote* g, LocomotePiece* p, float grip, WorldInfo* level)
{
    if (!g || !p || grip < 1.0f)
        return;
    float m[16];
    LocomotePart_Matrix(p, m);
    if (!(m[5] > kUpright))
        return;
    LocomotePart* target = nullptr;
    const LocomoteStud *mine = nullptr, *theirs = nullptr;
    if (p->status & LOCOPIECE_LIFTING) {
        // The search above fills the stud pointers in the opposite order, theirs before mine.
        // Lifting wins when both flags are set: a failed search above does not fall back to the
        // one below.
        if (GizmoLocomote_FindClickTargetAbove(g, p, &target, &theirs, &mine))
            Begin(g, p, mine, target, theirs, true, level);
        return;
    }
    if (!(p->status & LOCOPIECE_LOWERING))
        return;
    if (!GizmoLocomote_FindClickTarget(g, p, &target, &mine, &theirs, nullptr))
        return;
    // Close to its own place a piece may only click where it ends up there. Away from the place,
    // or without LOCO_AUTO_CLICK, whatever target was found will do.
    if ((g->options & LOCO_AUTO_CLICK) && PlaceReachable(g, p, m) &&
        !GizmoLocomote_ClickReachesPlace(g, p, mine, target, theirs))
        return;
    Begin(g, p, mine, target, theirs, false, level);
}

// Finishes a click: works out the final matrix from the held yaw, moves the piece there, joins it
// to the target and marks it clicked. The rotation has to be complete before the position, which
// depends on where the rotated stud lies.
void LocomotePiece_Fit(GizmoLocomote* g, LocomotePiece* p, WorldInfo* level)
{
    if (!g || !p || !p->clickTarget)
        return;
    LocomotePart* target = p->clickTarget;
    float m[16];
    Gizmo_MatrixFromAngles(m, 0, p->levitate.heldYaw, 0);
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
    GizmoLocomote_SnapClickYaw(g, target, p, m);
    RyMtxPreRotateY(m, g->angleY);
    // The translation must be zero here so that LocomoteStud_World yields only the rotated stud
    // offset. If the click point is at height 1.0 and that offset is 0.25, the piece's origin goes
    // to 0.75 and the stud meets the point.
    m[12] = m[13] = m[14] = 0.0f;
    float stud[3];
    const LocomoteStud s{p->clickStud[0], p->clickStud[1], p->clickStud[2], 0};
    LocomoteStud_World(&s, m, stud);
    for (int32_t c = 0; c < 3; ++c)
        m[12 + c] = p->clickPoint[c] - stud[c];
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
    if (p->special)
        p->special->SetMatrix(m);
    float anchor[16];
    LocomotePart_Matrix(target, anchor);
    // The join's frame has the target's rotation but sits at the click point.
    anchor[12] = p->clickPoint[0];
    anchor[13] = p->clickPoint[1];
    anchor[14] = p->clickPoint[2];
    // Asked before the new join is added, so the answer depends on the target's own link to a base
    // plate and not on this piece.
    if ((GizmoLocomote_IsBasePlate(g, target) || GizmoLocomote_FindBaseJoin(g, target, nullptr)) && p->special)
        p->special->EnableObject(0);
    GizmoLocomote_AddStudJoin(g, p, target, anchor, level);
    LocomotePiece_SetState(p, kLocoClicked, level);
    GizmoLocomote_RebuildJoins(g, p, level);
    g->placementChanged = 1;
}

void LocomotePiece_StepClicking(GizmoLocomote* g, LocomotePiece* p, WorldInfo* level)
{
    if (!g || !p || p->state != kLocoClicking)
        return;
    // Completion is tested before the timeout, so a click that is done on the very frame the time
    // runs out is still fitted.
    if (GizmoLocomote_IsClickDone(g, p))
        LocomotePiece_Fit(g, p, level);
    else if (p->stateTimer > kTimeout)
        LocomotePiece_SetState(p, kLocoIdle, level);
}

void LocomotePiece_StepFixedPlace(GizmoLocomote* g, LocomotePiece* p, int32_t wasLevitating, WorldInfo* level)
{
    if (!g || !p || !(g->options & LOCO_FIXED_PLACES))
        return;
    float m[16];
    LocomotePart_Matrix(p, m);
    const float distance = DistanceToPlace(p, m);
    if (p->state == kLocoCorrecting) {
        if (distance <= kCorrectDone)
            LocomotePiece_SetState(p, kLocoCorrected, level);
        else if (p->stateTimer > kTimeout)
            LocomotePiece_SetState(p, kLocoIdle, level);
        return;
    }
    // Also a piece let go this frame, already Glued or Idle again.
    if (wasLevitating && distance <= kCorrectStart) {
        LocomotePiece_SetState(p, kLocoCorrecting, level);
        g->placementChanged = 1;
    }
}
