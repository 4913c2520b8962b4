/*
 * Puts ledge pieces into an AI graph in two passes. The first walks the manager's ledges, works
 * out a four-point outline for each piece that can carry one and creates a spline owned by that
 * piece. The second walks the graph's splines, uses the stored owner to pick out those of this
 * manager's ledges, and probes downwards around each for nodes to link. The link pass finds its
 * work only through those splines, so it has to run after the spline pass.
 */
#include "game/gizmos/GizmoLedgeAI.h"

#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoLedge.h"
#include "gameapi/ai/AIRegistration.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>

namespace {
constexpr const char* kSplineName = "LedgeyLedgington";
constexpr const char* kAllLedges = "AllLedgeNodes";
constexpr float kProbe = 1000.0f;

template <typename F>
void ForEachLedge(GizmoManager* manager, F&& f)
{
    GizmoManager_ForEachOf<GizmoLedge>(manager, f);
}

// The ledge of this manager a node belongs to; null for other nodes.
GizmoLedge* LedgeOf(GizmoLedgeManager* manager, void* owner)
{
    // The owner is only compared by address with the live ledges and never dereferenced, so an
    // owner of some other type simply finds no match.
    GizmoLedge* found = nullptr;
    ForEachLedge(manager, [&](GizmoLedge* l) {
        if (owner == static_cast<void*>(l))
            found = l;
    });
    return found;
}

void* Below(uint32_t graph, float x, float y, float z, float* point)
{
    const float from[3] = {x, y, z};
    return GizmoAIGraph_NodeBelow(graph, from, kProbe, point);
}

GizmoLedge* NodeLedge(GizmoLedgeManager* manager, void* node)
{
    return node ? LedgeOf(manager, GizmoAIGraph_SplineOwner(node)) : nullptr;
}
} // namespace

bool GizmoLedge_SplinePoints(const GizmoLedge* ledge, float (*out)[3])
{
    if (!ledge || !out)
        return false;
    const LedgePieceKind& k = ledge->Kind();
    const float w = kLedgeAIHalfWidth;
    if (k.key == 'e')
        return false;
    if (k.straight) {
        float a[3], b[3], e[3];
        ledge->ToWorld(k.start, a);
        ledge->ToWorld(k.end, b);
        // Turned but not moved, so e is a direction rather than a point. A piece whose end lies at
        // its own origin in x and z has no direction and gets no spline.
        RyVecRotateY(e, k.end, ledge->angleY);
        // (x, y, z) x (0, 1, 0) = (-z, 0, x), across the ledge.
        float n[3] = {-e[2], 0.0f, e[0]};
        const float len = std::sqrt(n[0] * n[0] + n[2] * n[2]);
        if (len <= 0.0f)
            return false;
        n[0] *= w / len;
        n[2] *= w / len;
        // The points run round the rectangle: both sides of the start, then both sides of the end
        // in reverse. At yaw 0 with the end on +X, n is (0, 0, 0.1524), so the first point is the
        // start shifted by -0.1524 in z.
        const float* const ends[4] = {a, a, b, b};
        const float signs[4] = {-1.0f, 1.0f, 1.0f, -1.0f};
        for (int32_t i = 0; i < 4; ++i) {
            out[i][0] = ends[i][0] + signs[i] * n[0];
            out[i][1] = ends[i][1] - kLedgeAIDrop;
            out[i][2] = ends[i][2] + signs[i] * n[2];
        }
        return true;
    }
    // A corner counts as a route only when joined on both sides. Its outline is then a square
    // about the position, 0.3048 on a side and turned with the yaw.
    if (!ledge->startNeighbour || !ledge->endNeighbour)
        return false;
    float e[3], f[3];
    const float ex[3] = {w, 0.0f, 0.0f}, fz[3] = {0.0f, 0.0f, w};
    RyVecRotateY(e, ex, ledge->angleY);
    RyVecRotateY(f, fz, ledge->angleY);
    const float se[4] = {1, 1, -1, -1}, sf[4] = {1, -1, -1, 1};
    for (int32_t i = 0; i < 4; ++i)
        for (int32_t c = 0; c < 3; ++c)
            out[i][c] = ledge->position[c] + se[i] * e[c] + sf[i] * f[c] - (c == 1 ? kLedgeAIDrop : 0.0f);
    return true;
}

void GizmoLedge_BuildAISplines(GizmoLedgeManager* manager, uint32_t graph)
{
    if (!manager || !GizmoAIGraph_Manager(graph))
        return;
    ForEachLedge(manager, [&](GizmoLedge* l) {
        float points[4][3];
        if (!GizmoLedge_SplinePoints(l, points))
            return;
        // Passing the piece as owner is what lets the link pass recognise this spline later.
        void* node = GizmoAIGraph_CreateSpline(graph, points, 4, kSplineName, l);
        if (node) {
            GizmoAIGraph_AddToNodeGroup(graph, kAllLedges, node);
            GizmoAIGraph_AddToNodeGroup(graph, l->name, node);
        }
    });
}

void GizmoLedge_BuildAILinks(GizmoLedgeManager* manager, uint32_t graph)
{
    if (!manager)
        return;
    const float w = kLedgeAIHalfWidth;
    const float h = GizmoAIGraph_StepHeight(graph);
    const uint32_t j = AINavLinkFlags_Find("Jump");
    const uint32_t jl = j | AINavLinkFlags_Find("LedgeMove");
    void* owner = nullptr;
    float p[3];
    for (int32_t index = 0; void* spline = GizmoAIGraph_Spline(graph, index, &owner, p); ++index) {
        GizmoLedge* l0 = LedgeOf(manager, owner);
        if (!l0)
            continue;
        void* group = GizmoAIGraph_NewEdgeGroup(graph, l0->name);
        auto link = [&](void* from, void* to, const float* fp, const float* tp, uint32_t bits, const GizmoLedge* by) {
            GizmoAIGraph_Link(graph, from, to, fp, tp, w, bits, 0.0f, by, group);
        };
        // The ground below: climbing up only from near enough, dropping always.
        float q[3];
        // The probe starts 0.2 under the spline point, so it looks beneath this ledge's own
        // spline.
        if (void* n = Below(graph, p[0], p[1] - 0.2f, p[2], q)) {
            GizmoLedge* o = NodeLedge(manager, n);
            // With a step height of 0.5, a node up to just under 1.1 away gets the upward link; a
            // deeper one gets only the drop.
            if (std::fabs(q[1] - p[1]) < 2.2f * h)
                link(n, spline, q, p, jl, l0);
            // A drop onto another ledge needs the ledge move as well and is tied to that lower
            // ledge; a drop to plain ground is a bare jump tied to no piece.
            link(spline, n, p, q, o ? jl : j, o);
        }
        // The ground beside and above, on the world axes.
        static const float kOffsets[4][2] = {{0.4f, 0.0f}, {-0.4f, 0.0f}, {0.0f, 0.4f}, {0.0f, -0.4f}};
        for (const auto& o : kOffsets) {
            float q1[3];
            void* n1 = Below(graph, p[0] + o[0], p[1] + h, p[2] + o[1], q1);
            // Ledge nodes are left out here, since the probes below and above deal with them. The
            // ground may lie up to one step height higher or lower.
            if (n1 && !NodeLedge(manager, n1) && std::fabs(q1[1] - p[1]) < h) {
                link(spline, n1, p, q1, j, nullptr);
                link(n1, spline, q1, p, j, nullptr);
            }
            float q2[3];
            // A second probe closer in, at 0.35 instead of 0.4, can catch ground the outer one
            // misses. Comparing with n1 keeps the same node from being linked twice.
            void* n2 = Below(graph, p[0] + o[0] * 0.875f, p[1] + h, p[2] + o[1] * 0.875f, q2);
            if (n2 && n2 != n1 && !NodeLedge(manager, n2) && std::fabs(q2[1] - p[1]) < h) {
                link(spline, n2, p, q2, j, nullptr);
                link(n2, spline, q2, p, j, nullptr);
            }
        }
        // A ledge above.
        float q3[3];
        void* n3 = Below(graph, p[0], p[1] + h, p[2], q3);
        // This probe starts one step height up and can come down on the ledge's own spline, hence
        // the comparison with it.
        if (n3 && n3 != spline && NodeLedge(manager, n3) && std::fabs(q3[1] - p[1]) < 0.4f) {
            link(spline, n3, p, q3, jl, l0);
            link(n3, spline, q3, p, jl, l0);
        }
    }
}
