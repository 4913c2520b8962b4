// Where a respawning piece comes to rest: its start pose dropped onto the
// base plates and the other pieces by sweeping its own shape down.

#include "game/locomote/GizmoLocomote.h"
#include "game/specials/KuboSpecial.h"

#include "physics/Agent.h"
#include "physics/Entity.h"
#include "physics/Geom.h"

#include <cstring>
#include <memory>

namespace {
// The sweep starts 2 above the start pose and runs 10 down, so it covers from 2 above to 8 below
// that pose.
constexpr float kRaise = 2.0f;
constexpr float kDrop = 10.0f;

bool StartPose(const LocomotePiece* piece, float* out)
{
    return LocomoteSpecial_StartMatrix(piece->special, out);
}

// Pieces that are respawning themselves are hidden or blinking, so they must not serve as a floor
// for this one.
bool Resting(uint32_t state) { return state == kLocoRespawn || state == kLocoRespawnWait; }
} // namespace

// Returns 1 with the pose in out, or 0 with out untouched when nothing lies within the drop.
// Rotation is kept from the start pose; only the height changes.
int32_t GizmoLocomote_FindRestPlace(GizmoLocomote* g, WorldInfo*, LocomotePiece* piece, float* out)
{
    Entity* body = piece ? LocomotePart_Body(piece) : nullptr;
    float start[16];
    if (!g || !out || !body || !body->geom || !piece->special || !StartPose(piece, start))
        return 0;
    KineAgentTable_Init(); // the scenes fill it too; a cast may come first
    start[13] += kRaise;
    KineMatrix pose;
    std::memcpy(pose.Data(), start, sizeof start);
    const KineVec4 down = KineVec(0.0f, -kDrop, 0.0f, 0.0f), still = KineVec(0.0f, 0.0f, 0.0f, 0.0f);
    float first = 1.0f;
    bool hit = false;
    auto cast = [&](const LocomotePart* part) {
        Entity* other = LocomotePart_Body(part);
        if (!other || other == body || !other->geom)
            return;
        std::unique_ptr<Agent> agent(KineCreateAgent(body->geom, other->geom));
        if (!agent)
            return;
        // Each cast is given the nearest fraction so far and counts only if it beats it, so the
        // highest obstacle wins whatever the order of plates and pieces.
        KineVec4 fraction = KineVec(first, 0.0f, 0.0f, 0.0f);
        KineContact contact;
        if (agent->LinearCast(pose, other->matrix, down, still, contact, fraction) && fraction.x < first) {
            first = fraction.x;
            hit = true;
        }
    };
    for (const auto& plate : g->plates)
        cast(plate.get());
    for (const auto& other : g->pieces)
        if (other.get() != piece && !Resting(other->state))
            cast(other.get());
    if (!hit)
        return 0;
    std::memcpy(out, start, sizeof start);
    // start was already raised, so the drop is measured from there. A fraction of 0.2 gives +2 - 2
    // and lands at the start height; 0.25 lands 0.5 below it.
    out[13] -= first * kDrop;
    return 1;
}
