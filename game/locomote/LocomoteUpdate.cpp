// The per-frame piece update: the manager's pass with its sparkle, the
// piece state machine, the levitation drive, pulling placed pieces apart,
// the attraction onto the place, respawning and plugging.

#include "game/locomote/GizmoLocomote.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/framework/GameFramework.h"
#include "game/locomote/LocomoteCharacter.h"
#include "game/gizmos/GizmoUse.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/characters/AreaPush.h"
#include "game/basics/GameRandom.h"
#include "game/locomote/LocomoteBodies.h"
#include "game/gizmos/Sparkles.h"

#include "game/gizmos/GizmoPlug.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "physics/KineScene.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryquat.h"

#include <cmath>
#include <cstring>

namespace {
// The nearest shown and active plug, empty when accepting, taking the plug id when it is not 0:
// its distance squared and its reach squared.
bool NearestPlug(WorldInfo* level, const float* point, uint16_t plugId, bool accepting, GizmoPlug** plug,
                 float* distanceSquared, float* radiusSquared)
{
    GizmoSys* sys = level ? GizmoWorld_GizmoSys(level) : nullptr;
    GizmoManager* m = sys && gGizmoPlugType >= 0 ? GizmoSys_GetManager(sys, gGizmoPlugType) : nullptr;
    *plug = GizmoPlug_FindNearest(m, point, distanceSquared, true, plugId != 0, plugId, accepting, false, nullptr);
    if (!*plug)
        return false;
    *radiusSquared = (*plug)->reach * (*plug)->reach;
    return true;
}


constexpr float kLowering = 5.5f, kLifting = 2.7f;
// The two add up to 1, so the weight in PullApart falls from 1 at kSin10 to 0 for a pull straight
// up or down.
constexpr float kSin10 = 0.1736062f, kTiltRange = 0.8263938f;
constexpr float kClickedDown = -5.25f, kClickedUp = 15.5f;
constexpr float kGluedUpright = 0.707f, kGluedDown = -4.5f, kGluedUp = 8.3f;
constexpr float kOutTime = 2.0f, kBlinkTime = 1.0f;
// Size of the neighbour arrays in PullApart, and the limit passed with them to the join queries.
constexpr int32_t kMaxNeighbours = 8;

// Whether a character holds the piece, and how firmly.
struct Carry {
    bool held = false;
    float grip = 0.0f;
};

// No levitation controller is built, so no character carries a piece: every piece is loose.
Carry CarrierOf(LocomotePiece*) { return Carry{}; }


// Passes no list because only the number matters; callers ask whether it is above 0.
int32_t Neighbours(GizmoLocomote* g, LocomotePiece* p)
{
    return GizmoLocomote_GetJoinedNeighbours(g, p, nullptr, kMaxNeighbours, 0);
}

// Enables the object only if its body is missing or not simulated, so a running piece is left
// alone. This is how a piece that LocomotePiece_Fit disabled comes back once it is Idle.
void EnsureSimulated(LocomotePiece* p)
{
    Entity* body = LocomotePart_Body(p);
    if ((!body || !LocomoteBody_Simulated(body)) && p->special)
        p->special->EnableObject(1);
}

void ShowWithLink(WorldInfo* level, LocomotePiece* p, int32_t on)
{
    if (!p->special)
        return;
    p->special->SetVisible(on);
    // The obstacle gizmo linked to the same scene object is shown or hidden with it.
    GizmoSys* sys = GizmoWorld_GizmoSys(level);
    if (GizmoBase* obstacle =
            sys && GizmoObstacle_TypeId >= 0 ? GizmoSys_FindByObjectLink(sys, GizmoObstacle_TypeId, p->special) : nullptr)
        obstacle->SetVisible(on);
}

float Length(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// Decides from the lifting and lowering flags which joins to cut, then moves the piece to
// Levitate. Clicked pieces can be lifted with others still on top; glued ones only when nothing is
// joined above. A piece with no neighbours left levitates in either case.
void PullApart(GizmoLocomote* g, LocomotePiece* p, const Carry& c, WorldInfo* level)
{
    // The controller's pull on the piece: none without a levitation controller.
    const float steer[4] = {};
    const float mass = p->mass;
    const bool clicked = p->state == kLocoClicked;
    if (clicked) {
        const float length = Length(steer);
        const float cosUp = length > 0.0f ? std::fabs(steer[1] / length) : 0.0f;
        const float w = cosUp < kSin10 ? 0.0f : 1.0f - (cosUp - kSin10) / kTiltRange;
        const float h = std::sqrt(steer[0] * steer[0] + steer[2] * steer[2]) * w + steer[1];
        if (h * mass != 0.0f) {
            const float r = h / mass;
            if (r <= kClickedDown)
                p->status |= LOCOPIECE_LOWERING;
            if (r >= kClickedUp)
                p->status |= LOCOPIECE_LIFTING;
        }
        if (c.grip < 1.0f)
            p->status |= LOCOPIECE_LIFTING; // still taking hold: loose at once
    } else {
        // The clicked branch only adds flags and relies on UpdatePiece having cleared them; this
        // branch clears them itself.
        p->status &= ~(LOCOPIECE_LOWERING | LOCOPIECE_LIFTING);
        if (steer[1] * mass != 0.0f) {
            const float r = steer[1] / mass;
            if (r <= kGluedDown)
                p->status |= LOCOPIECE_LOWERING;
            if (r >= kGluedUp)
                p->status |= LOCOPIECE_LIFTING;
        }
    }
    LocomotePart* list[kMaxNeighbours];
    LocomotePart *below[kMaxNeighbours], *above[kMaxNeighbours];
    int32_t nb = 0, na = 0;
    const int32_t n = GizmoLocomote_GetJoinedNeighbours(g, p, list, kMaxNeighbours, 0);
    GizmoLocomote_SplitNeighbours(g, p, n, list, &nb, below, &na, above);
    const bool lifting = p->status & LOCOPIECE_LIFTING, lowering = p->status & LOCOPIECE_LOWERING;
    if (clicked) {
        // Joins below are cut first. The support search for the pieces above would otherwise still
        // run with this piece joined to what is beneath it.
        if (lifting && nb > 0) {
            for (int32_t i = 0; i < nb; ++i)
                GizmoLocomote_RemoveJoinBetween(g, p, below[i], level);
            LocomotePiece_SetState(p, kLocoLevitate, level);
            for (int32_t i = 0; i < na; ++i) {
                // A base plate is not a LocomotePiece, so it has to be dealt with before the cast
                // that follows.
                if (GizmoLocomote_IsBasePlate(g, above[i])) {
                    GizmoLocomote_RemoveJoinBetween(g, p, above[i], level);
                    continue;
                }
                auto* q = static_cast<LocomotePiece*>(above[i]);
                // A piece above with no other support goes along with this one, as Glued. One that
                // still reaches a base plate by another way stays behind: its joins are removed
                // and it turns Idle.
                if (!GizmoLocomote_FindSupportingBasePlate(g, q)) {
                    LocomotePiece_SetState(q, kLocoGlued, level);
                } else {
                    GizmoLocomote_RemovePieceJoins(g, q, level);
                    LocomotePiece_SetState(q, kLocoIdle, level);
                }
            }
        } else if (lowering && !lifting && na > 0) {
            for (int32_t i = 0; i < na; ++i)
                GizmoLocomote_RemoveJoinBetween(g, p, above[i], level);
            LocomotePiece_SetState(p, kLocoLevitate, level);
        } else if (n == 0) {
            LocomotePiece_SetState(p, kLocoLevitate, level);
        }
        return;
    }
    if (lifting && nb > 0 && na == 0) {
        for (int32_t i = 0; i < nb; ++i)
            GizmoLocomote_RemoveJoinBetween(g, p, below[i], level);
        LocomotePiece_SetState(p, kLocoLevitate, level);
    } else if (n == 0) {
        LocomotePiece_SetState(p, kLocoLevitate, level);
    }
}

// k damps the spin each frame, and must be applied before the new turn is added or that would be
// weakened too. The flags set here are read by LocomotePiece_TryCarriedClick on the next frame.
void LevitationDrive(LocomotePiece* p, const float* at, float k)
{
    // The controller's force, steering and its turn toward the construction's yaw: none without a
    // levitation controller.
    const float force[4] = {}, steer[4] = {}, turn[4] = {};
    if (Entity* body = LocomotePart_Body(p))
        LocomoteBody_ScaleAngularVelocity(body, k);
    p->special->AddAngularVelocity(turn);
    if (steer[1] <= kLowering)
        p->status |= LOCOPIECE_LOWERING;
    if (steer[1] >= kLifting)
        p->status |= LOCOPIECE_LIFTING;
    p->special->ApplyForceAt(force, at);
}

void SteerAndTurn(LocomotePiece* p, const float* force, const float* at)
{
    const float turn[4] = {}; // the controller's alignment: none without a levitation controller
    p->special->ApplyForceAt(force, at);
    p->special->AddAngularVelocity(turn);
}

// Runs every frame of the wait with the piece hidden, and searches for a spot each time, but only
// the search on the frame the time is up is used. That way the spot fits the pieces as they stand
// at that moment.
void RespawnWait(GizmoLocomote* g, LocomotePiece* p, WorldInfo* level)
{
    ShowWithLink(level, p, 0);
    float m[16];
    // Without a start matrix the piece falls back to where it is now.
    if (!LocomoteSpecial_StartMatrix(p->special, m))
        LocomotePart_Matrix(p, m);
    // The home base plate first, then wherever the piece comes to rest; else the start matrix stays.
    float found[16];
    // found is shared by both searches. The second runs only if the first failed, and it writes on
    // success alone, so home or rest tells whether found holds a usable pose.
    const bool home = (g->options & LOCO_RESPAWN_ON_BASEPLATE) && GizmoLocomote_FindRestOnBasePlate(g, level, p, found);
    const bool rest = !home && GizmoLocomote_FindRestPlace(g, level, p, found);
    if (home || rest)
        std::memcpy(m, found, sizeof m);
    if (p->stateTimer < kBlinkTime)
        return;
    ShowWithLink(level, p, 1);
    // Reverses the SetSimulated(0) made when the piece went out of bounds. The body is fetched
    // afterwards, put back in the scene if needed and stopped, so it does not arrive with its old
    // speed.
    p->special->SetSimulated(1);
    Entity* body = LocomotePart_Body(p);
    if (body) {
        if (!LocomoteBody_InScene(body))
            LocomoteBody_AddToScene(level, body);
        LocomoteBody_ZeroVelocities(body);
    }
    p->special->SetAnimFlag29(1);
    p->special->SetMatrix(m);
    if (body)
        LocomoteBody_SetMatrix(body, m);
    // A home pose is known to have a click target, so the piece is clicked on there. A pose from
    // the downward sweep is only passed on for placing.
    if (home)
        GizmoLocomote_ClickPieceAt(g, level, p, m);
    else if (rest)
        GizmoLocomote_PlaceOnBasePlate(g, level, p, m);
    if (p->state == kLocoRespawnWait) // no click made: loose at the spot
        LocomotePiece_SetState(p, kLocoIdle, level);
    // Only the radius of the sphere is used; the effect is centred on the piece's origin.
    float centre[3], radius = 0.0f;
    if (LocomoteSpecial_BoundingSphere(p->special, centre, &radius))
        Characters_ApplyAreaEffect(m + 12, radius, nullptr, nullptr, nullptr, nullptr, 0, 1.0f, 1);
}

// Advances one piece by a frame. Checks that can force a state come first, then the state's
// handler, then the forces for whatever state resulted, then attraction, completion and plugging.
// A state set early is therefore acted on in the same frame, while the lifting and lowering flags
// lag one frame behind.
void UpdatePiece(GizmoLocomote* g, LocomotePiece* p, WorldInfo* level, float dt, float k)
{
    const Carry c = CarrierOf(p);
    // Prelude.
    p->highlight = (p->frameFlags & 1) ? Math_LerpFrameScaled(p->highlight, 1.0f, 3.0f)
                                       : Math_LerpFrameScaled(p->highlight, 0.0f, 8.0f);
    if (p->highlight > 1.0f)
        p->highlight = 1.0f;
    p->frameFlags &= ~1u;
    // Read once and used twice: a special without this flag is neither checked for bounds nor has
    // its timer advanced, so its timed states do not run on.
    const bool flag0 = p->special && (p->special->flags & kSpecialWakeOnEnable) != 0;
    // Only settled states are interrupted. A piece that is levitating, clicking, correcting or
    // already respawning finishes that first.
    if ((g->options & LOCO_BOUNDS_CHECK) && flag0 && GizmoLocomote_IsOutOfBounds(g, p) &&
        (p->state == kLocoIdle || p->state == kLocoClicked || p->state == kLocoGlued || p->state == kLocoCorrected ||
         p->state == kLocoPlugged))
        LocomotePiece_SetState(p, kLocoOutOfBounds, level);
    float at[3];
    g->GetPartPosition(at, GizmoLocomote_GetPieceIndex(g, p));
    if (p->state == kLocoPlugged && (g->options & LOCO_PLUGGED_STAY_ACTIVE)) {
        GizmoPlug* plug = nullptr;
        float d2 = 0.0f, r2 = 0.0f;
        // Looks for any plug, filled ones included, since the one this piece sits in no longer
        // accepts. Once none is within reach the piece is loose again.
        if (!NearestPlug(level, at, 0, false, &plug, &d2, &r2) || d2 >= r2)
            LocomotePiece_SetState(p, kLocoIdle, level);
    }
    // State handlers.
    bool wasLevitating = false;
    switch (p->state) {
    case kLocoIdle:
        EnsureSimulated(p);
        if (c.held)
            LocomotePiece_SetState(p, kLocoLevitate, level);
        LocomotePiece_TryRestingClick(g, p, level);
        break;
    case kLocoLevitate:
        // Remembered because the handler may change the state at once, and the fixed-place step
        // after the switch must still treat the piece as just let go.
        wasLevitating = true;
        if (Entity* body = LocomotePart_Body(p))
            LocomoteBody_Wake(body);
        // A released piece that still has joined neighbours stays with them as Glued; otherwise it
        // is Idle.
        if (!c.held)
            LocomotePiece_SetState(p, Neighbours(g, p) > 0 ? kLocoGlued : kLocoIdle, level);
        else if (c.grip >= 1.0f)
            LocomotePiece_TryCarriedClick(g, p, c.grip, level);
        break;
    case kLocoClicking:
        LocomotePiece_StepClicking(g, p, level);
        break;
    case kLocoCorrecting:
        LocomotePiece_StepFixedPlace(g, p, 0, level);
        break;
    case kLocoOutOfBounds:
        // For the first kOutTime the piece may still drift back in bounds and recover, as Glued or
        // Idle even if it was Clicked before. After that its joins are removed and it is taken out
        // of simulation for respawning.
        if (p->stateTimer < kOutTime) {
            if (!GizmoLocomote_IsOutOfBounds(g, p))
                LocomotePiece_SetState(p, Neighbours(g, p) > 0 ? kLocoGlued : kLocoIdle, level);
        } else {
            GizmoLocomote_RemovePieceJoins(g, p, level);
            if (p->special)
                p->special->SetSimulated(0);
            LocomotePiece_SetState(p, kLocoRespawn, level);
            GizmoLocomote_RebuildJoins(g, p, level);
        }
        break;
    case kLocoRespawn: {
        // Blinks in a cycle of six frames, three shown and three hidden.
        const bool shown = (gGameFramework ? gGameFramework->frame.frameCount : 0u) % 6 < 3;
        ShowWithLink(level, p, shown ? 1 : 0);
        if (p->stateTimer >= kBlinkTime) {
            ShowWithLink(level, p, 1);
            LocomotePiece_SetState(p, kLocoRespawnWait, level);
        }
        break;
    }
    case kLocoRespawnWait:
        RespawnWait(g, p, level);
        break;
    case kLocoPlugged:
        if ((g->options & LOCO_HIDE_PLUGGED) && p->special)
            p->special->SetVisible(0);
        if (g->options & LOCO_PLUGGED_STAY_ACTIVE) {
            // A plugged piece that stays active must not fall asleep, so its body is woken
            // whenever it does.
            EnsureSimulated(p);
            Entity* body = LocomotePart_Body(p);
            if (body && LocomoteBody_Asleep(body))
                LocomoteBody_Wake(body);
        }
        break;
    default:
        break;
    }
    if (wasLevitating)
        LocomotePiece_StepFixedPlace(g, p, 1, level);
    // Drive.
    g->GetPartPosition(at, GizmoLocomote_GetPieceIndex(g, p));
    // Cleared only after the handlers have used last frame's values; the drive below sets them
    // anew.
    p->status &= ~(LOCOPIECE_LOWERING | LOCOPIECE_LIFTING);
    const bool stayActive = (g->options & LOCO_PLUGGED_STAY_ACTIVE) != 0;
    if (c.held && (p->state == kLocoLevitate || p->state == kLocoGlued || (p->state == kLocoPlugged && stayActive))) {
        LevitationDrive(p, at, k);
    } else if (!(c.held && p->state == kLocoPlugged)) {
        float force[4] = {};
        if (p->state == kLocoCorrecting) {
            LocomotePiece_SteerStudToPlace(g, p, force, 0.0f, level);
            SteerAndTurn(p, force, at);
        } else if (p->state == kLocoClicking) {
            LocomotePiece_SteerToClick(g, p, force, 0.0f, level);
            SteerAndTurn(p, force, at);
        } else if (p->state == kLocoClicked && c.held) {
            PullApart(g, p, c, level);
        }
    }
    if (p->state == kLocoGlued && c.held) {
        float m[16];
        LocomotePart_Matrix(p, m);
        // Within about 45 degrees of upright. Beyond that, up and down no longer match the piece's
        // stud sides.
        if (m[5] > kGluedUpright)
            PullApart(g, p, c, level);
    }
    // Attraction onto the place.
    if (p->state != kLocoClicked && (g->options & LOCO_AUTO_CLICK)) {
        float m[16];
        LocomotePart_Matrix(p, m);
        const float d[3] = {m[12] - p->placeMatrix[12], m[13] - p->placeMatrix[13], m[14] - p->placeMatrix[14]};
        const float dot = m[8] * p->placeMatrix[8] + m[9] * p->placeMatrix[9] + m[10] * p->placeMatrix[10];
        // The same limits as kNearPlace, kAlignedPlace and PlaceReachable in the placement code.
        // Change them together, or pieces would be drawn to a place where no click can start.
        if (Length(d) <= 0.175f && dot >= 0.95f && (p->studsA.empty() || GizmoLocomote_IsPlaceClear(g, p))) {
            float v[4] = {};
            const float t = LocomotePiece_SteerToPlace(g, p, v, dt, level);
            bool attract = p->state != kLocoGlued;
            // A levitated piece is drawn on only while its carrier aims at the place; no carrier is built.
            if (p->state == kLocoLevitate)
                attract = false;
            if (attract) {
                const float a = 1.0f - t;
                const float e = a - 0.7f;
                // Full force until 70 percent of the way in, then fading to nothing at the place.
                // At a = 0.85 the scale is 0.5, on top of the ramp LocomotePiece_SteerToPlace has
                // already applied.
                const float scale = e <= 0.0f ? 1.0f : 1.0f - e / 0.3f;
                for (float& f : v)
                    f *= scale;
                p->special->ApplyForceAt(v, at);
                Entity* body = LocomotePart_Body(p);
                if ((p->state == kLocoLevitate || p->state == kLocoClicking) && body)
                    LocomoteBody_ScaleLinearVelocity(body, a);
            }
        }
    }
    // Epilogue.
    if ((g->options & LOCO_DEACTIVATE_WHEN_COMPLETE) && GizmoLocomote_IsComplete(g))
        g->SetActive(0);
    if (p->state != kLocoPlugged && p->plugId) {
        GizmoPlug* plug = nullptr;
        float d2 = 0.0f, r2 = 0.0f;
        // The insertion has effects, so it comes last, once an accepting plug for this id is known
        // to be in reach. If it fails the state is unchanged and the next frame tries again.
        if (NearestPlug(level, at, p->plugId, true, &plug, &d2, &r2) && d2 < r2 &&
            GizmoPlug_Insert(plug, nullptr, p->plugId, nullptr, nullptr))
            LocomotePiece_SetState(p, kLocoPlugged, level);
    }
    // Advanced after the handlers, so a limit passed by this frame's dt is acted on in the next
    // frame.
    if (flag0)
        p->stateTimer += dt;
}
} // namespace

// Writes a pull toward the place into force, which needs four floats, and returns the distance as
// a share of 0.175, capped at 1. If there is no body or physics scene the force is zero and the
// result is 1, as for a piece far off.
float LocomotePiece_SteerToPlace(GizmoLocomote*, LocomotePiece* p, float* force, float, WorldInfo* level)
{
    force[0] = force[1] = force[2] = force[3] = 0.0f;
    if (!p || !level || !level->physicsScene || !LocomotePart_Body(p))
        return 1.0f;
    float m[16];
    LocomotePart_Matrix(p, m);
    const float d[3] = {p->placeMatrix[12] - m[12], p->placeMatrix[13] - m[13], p->placeMatrix[14] - m[14]};
    const float distance = Length(d);
    const float t = distance / 0.175f < 1.0f ? distance / 0.175f : 1.0f;
    // The force eases off over the last 30 percent along a quarter sine, 16384 units being 90
    // degrees. At distance 0.02625, t is 0.15 and the ramp about 0.707, so a mass of 2 is pulled
    // with about 11.3.
    const float ramp = t / 0.3f >= 1.0f ? 1.0f : RySinAngle(static_cast<int32_t>(16384.0f * (t / 0.3f)));
    if (distance > 0.0f)
        for (int32_t c = 0; c < 3; ++c)
            force[c] = d[c] / distance * p->mass * 8.0f * ramp;
    return t;
}

namespace {
// Pulls the click stud, not the piece's origin, to the goal like a spring: 0.05 off along an axis
// gives 10 there, whatever the mass. The gravity term is applied even when the stud is on the
// goal, so the spring need not offset the weight by itself.
void StudToward(LocomotePiece* p, const float* goal, float* force, WorldInfo* level)
{
    force[0] = force[1] = force[2] = force[3] = 0.0f;
    if (!p || !level || !level->physicsScene || !LocomotePart_Body(p))
        return;
    float m[16], w[3];
    LocomotePart_Matrix(p, m);
    const LocomoteStud s{p->clickStud[0], p->clickStud[1], p->clickStud[2], 0};
    LocomoteStud_World(&s, m, w);
    const float d[3] = {goal[0] - w[0], goal[1] - w[1], goal[2] - w[2]};
    if (Length(d) > 0.0f)
        for (int32_t c = 0; c < 3; ++c)
            force[c] = d[c] * 200.0f; // the unit direction times 200 x the distance
    force[1] -= p->mass * level->physicsScene->GetGravity();
}
} // namespace

void LocomotePiece_SteerStudToPlace(GizmoLocomote*, LocomotePiece* p, float* force, float, WorldInfo* level)
{
    // The goal is null only when p is, and StudToward returns on a null p before it reads the
    // goal.
    StudToward(p, p ? p->placeMatrix + 12 : nullptr, force, level);
}

void LocomotePiece_SteerToClick(GizmoLocomote*, LocomotePiece* p, float* force, float, WorldInfo* level)
{
    StudToward(p, p ? p->clickPoint : nullptr, force, level);
}

void GizmoLocomote_UpdatePieces(GizmoLocomote* g, WorldInfo* level, float dt)
{
    if (!g || !level || gGizmoLocomoteType < 0 ||
        !GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoLocomoteType))
        return;
    // Stud generation waits for the second call. It comes before the active check, so an inactive
    // contraption has its studs ready when it is switched on.
    if (!g->firstUpdateDone)
        g->firstUpdateDone = 1;
    else
        GizmoLocomote_PrepareStuds(g);
    if (!(g->flags & kGizmoActive))
        return;
    if ((g->options & LOCO_DEACTIVATE_WHEN_COMPLETE) && GizmoLocomote_IsComplete(g))
        g->SetActive(0);
    if (g->pieces.empty())
        return;
    // Spin damping for this frame: a dt of 1/60 gives 0.85. It stays positive only for a dt below
    // 1/9.
    const float k = 1.0f - 9.0f * dt;
    for (const auto& p : g->pieces)
        UpdatePiece(g, p.get(), level, dt, k);
}

// Updates the contraptions, then refreshes the wake flags and the active list. Along the way it
// may sparkle one random piece of one random contraption, chosen from the number counted in the
// previous pass, since this pass's number is not known until the end.
void GizmoLocomoteManager::PostUpdate(WorldInfo* level, float dt)
{
    const int32_t n = shownCount;
    // For a random value up to 65535 the division gives 0 to n - 1. With n = 3 the divisor is
    // 21846, and 65535 yields 2. A count of zero gives -1, so nothing is picked and nothing is
    // divided by zero.
    int32_t pick = n > 0 ? static_cast<int32_t>(Game_Random() / (65535u / static_cast<uint32_t>(n) + 1u))
                         : -1;
    int32_t count = 0;
    for (GizmoBase* b = gizmos.First(); b; b = CSListHeader<GizmoBase>::Next(b)) {
        auto* g = dynamic_cast<GizmoLocomote*>(b);
        if (!g)
            continue;
        g->flags &= ~kGizmoWake;
        GizmoLocomote_UpdatePieces(g, level, dt);
        // Tested after the update because a contraption can switch itself off during it. Only one
        // still visible and active gets its wake flag back.
        if ((g->flags & (kGizmoVisible | kGizmoActive)) != (kGizmoVisible | kGizmoActive))
            continue;
        g->flags |= kGizmoWake;
        // Leaves before the count goes up, so with the highlight off shownCount ends at 0 and the
        // next pass picks nothing.
        if (!gLocomoteHighlight.enabled)
            continue;
        if (pick >= 0 && pick == count) {
            const int32_t pieces = g->PieceCount();
            if (pieces > 0) {
                const int32_t kk = static_cast<int32_t>(Game_Random() /
                                                        (65535u / static_cast<uint32_t>(pieces) + 1u));
                LocomotePiece* p = g->Piece(kk);
                float centre[3], radius = 0.0f;
                if (p && p->special && LocomoteSpecial_Visible(p->special) &&
                    LocomoteSpecial_BoundingSphere(p->special, centre, &radius)) {
                    float m[16], world[3];
                    LocomotePart_Matrix(p, m);
                    for (int32_t c = 0; c < 3; ++c)
                        world[c] = centre[0] * m[c] + centre[1] * m[4 + c] + centre[2] * m[8 + c] + m[12 + c];
                    // No sparkle on a piece a player is already using.
                    if (!Player_FindUsingGizmo(kLocomoteUseKind, Gizmo_Handle(g), kk))
                        Sparkles_Construction(g, world, radius, static_cast<float>(n));
                }
            }
            // One attempt per pass, even if the chosen piece was hidden or in use. If fewer
            // contraptions are shown than last time, the pick may not be reached at all.
            pick = -1;
        }
        ++count;
    }
    // Must follow the loop, when the wake flags of this pass are settled.
    GizmoManager::UpdateActiveList(this);
    shownCount = count;
}
