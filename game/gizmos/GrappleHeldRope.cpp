/*
 * Builds the point list a held rope is drawn through, from the hang record and the positions a
 * model offers for its hands. The hands are first reduced to one or two grip points ordered from
 * the hook. The stretch from hook to hand, the second hand, the lower holder's hands and the slack
 * nodes then follow in that order, which is the order the rope is drawn in. No state is kept
 * between calls.
 */
#include "game/gizmos/GrappleHeldRope.h"

#include "game/gizmos/GizmoGrapple.h"
#include "game/gizmos/GizmoGrappleHang.h"
#include "game/gizmos/GrappleRope.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

float Distance2(const float* a, const float* b)
{
    const float d[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    return d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
}

void Push(GrappleHeldRope* r, const float* p)
{
    // Points beyond the limit are dropped silently, so count never runs past the array.
    if (r->count < kHeldRopePoints)
        std::memcpy(r->points[r->count++], p, 3 * sizeof(float));
}

} // namespace

int32_t Grapple_HandPoints(const GizmoGrapple* g, const GrappleHands& hands, float (*out)[3])
{
    if (!g || !out)
        return 0;
    if (hands.locators < 1) {
        std::memcpy(out[0], g->HasRope() ? hands.centre : hands.eye, 3 * sizeof(float));
        return 1;
    }
    std::memcpy(out[0], hands.hand[0], 3 * sizeof(float));
    if (hands.locators < 2)
        return 1;
    std::memcpy(out[1], hands.hand[1], 3 * sizeof(float));
    // Squared distances sort the same way as real ones, so no root is needed; equal distances keep
    // the model's order.
    if (Distance2(out[1], g->hookPoint) < Distance2(out[0], g->hookPoint)) {
        float t[3];
        std::memcpy(t, out[0], sizeof t);
        std::memcpy(out[0], out[1], sizeof t);
        std::memcpy(out[1], t, sizeof t);
    }
    return 2;
}

bool Grapple_HeldRope(const GrappleHanger* h, const GrappleHands& hands, const GrappleHands* lowerHands,
                      int32_t whipRopeType, bool snakeWhip, bool animLoaded, GrappleHeldRope* out)
{
    const GizmoGrapple* g = h ? h->actionObject : nullptr;
    // A null argument or a holder without a grapple point leaves out untouched; the refusals
    // further down leave it cleared.
    if (!g || !out)
        return false;
    *out = GrappleHeldRope{};
    const GrappleHangIds& ids = gGrappleHangIds;
    if (!g->HasRope() && (h->actionFlags & kGrappleJustCaught) && animLoaded)
        return false;
    // An action id of -1 never counts as the grapple action, even when the configured id is -1
    // too.
    const bool grapple = h->actionId == ids.grappleAction && h->actionId != -1;
    const bool gunout = ids.gunoutAnim >= 0 && h->actionAnim == ids.gunoutAnim;
    if ((grapple && h->actionPhase == 1) || (gunout && h->actionTime > 0.3f))
        return false;

    float held[2][3];
    const int32_t n = Grapple_HandPoints(g, hands, held);
    const float* hand = held[0];
    // For the last 0.1 s of the gunout animation the rope is already drawn whole. The last
    // fraction, 1.0, lands on the hand itself.
    if (!gunout || h->actionTime <= 0.1f) {
        std::memcpy(out->start, g->hookPoint, sizeof out->start);
        for (float f : {0.2f, 0.4f, 0.6f, 0.8f, 1.0f}) {
            const float p[3] = {g->hookPoint[0] + (hand[0] - g->hookPoint[0]) * f,
                                g->hookPoint[1] + (hand[1] - g->hookPoint[1]) * f,
                                g->hookPoint[2] + (hand[2] - g->hookPoint[2]) * f};
            Push(out, p);
        }
    } else {
        // The rope shoots out from the hand towards the hook.
        const float u[3] = {g->hookPoint[0] - hand[0], g->hookPoint[1] - hand[1], g->hookPoint[2] - hand[2]};
        const float d = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
        // The time counts down: at 0.3 s is 0 and the rope starts at the hand, at 0.2 it is 0.5,
        // and towards 0.1 the start nears the hook.
        const float s = d > 0.0f ? (0.3f - h->actionTime) / 0.2f : 0.0f; // d x (unit u) = u
        for (int32_t i = 0; i < 3; ++i)
            out->start[i] = hand[i] + u[i] * s;
        Push(out, hand);
    }
    if (n == 2)
        Push(out, held[1]);
    if (lowerHands) {
        float lower[2][3];
        const int32_t m = Grapple_HandPoints(g, *lowerHands, lower);
        for (int32_t i = 0; i < m; ++i)
            Push(out, lower[i]);
    }
    out->ropeType = GrappleRope_DrawnType(g->WhipHook() ? whipRopeType : g->ropeType, snakeWhip);
    out->lines = !g->HasRope();
    if (g->HasRope() && !g->WhipHook())
        for (const GrappleRopeNode& node : g->ropeNodes)
            Push(out, node.position);
    return true;
}
