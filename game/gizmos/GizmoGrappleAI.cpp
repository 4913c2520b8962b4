/*
 * Finds ground on both sides of a grapple hook and joins the graph nodes there, and gives
 * ownerless grapple links the grapple point nearest their middle. The two entry points don't call
 * each other and share no state here; the graph holds what they produce. Both return at once on a
 * null grapple or manager.
 */
#include "game/gizmos/GizmoGrappleAI.h"

#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoGrapple.h"

#include <initializer_list>

namespace {
constexpr float kProbeLift = 0.5f;
constexpr float kStep = 0.4f;
constexpr int32_t kSteps = 4;

// The first node found below the probe start moved by k steps along the axis, k = 1..4.
void* FirstBelow(uint32_t graph, const float* start, int32_t axis, float sign, const float* down, float* at)
{
    // The steps reach 0.4, 0.8, 1.2 and 1.6 from the start; on a hit, at keeps the point that
    // found the node, which becomes its probe point.
    for (int32_t k = 1; k <= kSteps; ++k) {
        at[0] = start[0];
        at[1] = start[1];
        at[2] = start[2];
        at[axis] += sign * kStep * static_cast<float>(k);
        if (void* n = GizmoAIGraph_NodeAlong(graph, at, down))
            return n;
    }
    return nullptr;
}
} // namespace

void GizmoGrapple_BuildAIEdges(uint32_t graph, GizmoGrapple* g)
{
    if (!g)
        return;
    const float start[3] = {g->hookPoint[0], g->hookPoint[1] + kProbeLift, g->hookPoint[2]};
    const float down[3] = {0.0f, -(g->ropeLength + 1.0f), 0.0f};
    void* group = nullptr;
    for (int32_t axis : {0, 2}) {
        float pa[3], pb[3];
        void* a = FirstBelow(graph, start, axis, 1.0f, down, pa);
        // pb is filled only once a was found, so the test below has to come before any use of it.
        void* b = a ? FirstBelow(graph, start, axis, -1.0f, down, pb) : nullptr;
        if (!a || !b)
            continue;
        if (!group)
            group = GizmoAIGraph_NewEdgeGroup(graph, g->name);
        GizmoAIGraph_SetProbePoint(a, pa);
        GizmoAIGraph_SetProbePoint(b, pb);
        GizmoAIGraph_GrappleLink(graph, a, b, 0.1f, g->WhipHook(), g, group);
        GizmoAIGraph_GrappleLink(graph, b, a, 0.1f, g->WhipHook(), g, group);
    }
}

void GizmoGrapple_AssignAIOwners(uint32_t graph, GizmoGrappleManager* manager)
{
    if (!manager)
        return;
    float a[3], b[3];
    bool owned = false;
    for (int32_t i = 0; void* link = GizmoAIGraph_GrappleLinkAt(graph, i, a, b, &owned); ++i) {
        if (owned)
            continue;
        GizmoGrapple* best = nullptr;
        float bestD = 1.0e30f;
        GizmoManager_ForEachOf<GizmoGrapple>(manager, [&](GizmoGrapple* p) {
            float d = 0.0f;
            for (int32_t c = 0; c < 3; ++c) {
                const float m = (a[c] + b[c]) * 0.5f - p->position[c];
                d += m * m;
            }
            // Squared distances are enough for ordering, and the strict test keeps the first point
            // met on a tie.
            if (d < bestD) {
                bestD = d;
                best = p;
            }
        });
        if (best)
            GizmoAIGraph_SetLinkOwner(link, best);
    }
}
