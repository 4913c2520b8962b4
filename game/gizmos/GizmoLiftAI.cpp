/*
 * Puts a lift into the AI graph in two passes. The first hands the platform to the graph as a
 * dynamic node; the second finds the node under the lift's foot and links it to nearby lifts and
 * to the ground around the foot and the top. The neighbour search runs first, because the nodes it
 * reaches are then left out of the ground search. Both passes do nothing for a lift without a
 * platform, and the link bits come from gLiftAILinkBits at the time of the call.
 */
#include "game/gizmos/GizmoLiftAI.h"

#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoLift.h"
#include "gameapi/ai/AIRegistration.h"

#include <cstring>
#include <vector>

// Zero until set, and links built in that state carry the "Jump" bit alone, so the bits have to be
// in place before the links are built.
LiftAILinkBits gLiftAILinkBits;

namespace {

constexpr float kProbe = 150.0f;
constexpr float kNeighbourRangeSq = 1.69f; // 1.3 units
// 0.55 units squared, as the distances are compared without a square root.
constexpr float kCloseNeighbourSq = 0.3025f;
constexpr float kWidth = 0.1f;
constexpr float kGroundLifetime = 0.6f;
constexpr float kStepDownBack = 0.4f;
constexpr int32_t kPlatform = 0;

void* NodeBelow(uint32_t graph, const float* from, float* point)
{
    return GizmoAIGraph_NodeAt(graph, from, kProbe, point);
}

void Link(uint32_t graph, void* from, void* to, const float* a, const float* b, uint32_t bits, float lifetime,
          GizmoLift* owner, void* group)
{
    GizmoAIGraph_Link(graph, from, to, a, b, kWidth, bits, lifetime, owner, group);
}

GizmoLiftManager* ManagerOf(GizmoLift* lift) { return lift ? static_cast<GizmoLiftManager*>(lift->manager) : nullptr; }

} // namespace

void GizmoLift_BuildAINode(uint32_t graph, GizmoLift* lift)
{
    if (lift && lift->parts[kPlatform])
        GizmoAIGraph_DynamicNode(graph, lift->parts[kPlatform]);
}

void GizmoLift_BuildAILinks(uint32_t graph, GizmoLift* lift)
{
    if (!lift || !lift->parts[kPlatform])
        return;
    const uint32_t jumpBit = AINavLinkFlags_Find("Jump");
    const LiftAILinkBits& g = gLiftAILinkBits;
    void* lifts = GizmoAIGraph_NewAutoEdgeGroup(graph, 1, 14, 0.25f, lift->name);
    // Two groups, so that lift-to-lift links and ground links keep their own check bits and
    // parameter.
    void* ground = GizmoAIGraph_NewAutoEdgeGroup(graph, 1, 6, 0.0f, lift->name);
    float ex = 0.0f, ez = 0.0f;
    GizmoAIGraph_PlatformExtents(lift->parts[kPlatform], &ex, &ez);
    const float step = GizmoAIGraph_StepHeight(graph);
    const float* p = lift->position;
    float matrix[16];
    Gizmo_MatrixFromAngles(matrix, lift->angleX, lift->angleY, lift->AngleZ());
    const float travel = static_cast<float>(lift->height) * kLiftStep;
    // The travel follows the lift's own up axis, the matrix's second row, so a tilted lift has its
    // top off to the side. Height 10 gives 10 * 0.09144 = 0.9144 units along it.
    const float top[3] = {p[0] + matrix[4] * travel, p[1] + matrix[5] * travel, p[2] + matrix[6] * travel};
    const float raised[3] = {p[0], p[1] + step, p[2]};
    float at[3];
    void* node = NodeBelow(graph, raised, at);

    // Lifts close together: links from this one onto each neighbour.
    std::vector<void*> reached;
    if (node && ManagerOf(lift)) {
        for (GizmoBase* b = ManagerOf(lift)->gizmos.First(); b; b = CSListHeader<GizmoBase>::Next(b)) {
            auto* other = dynamic_cast<GizmoLift*>(b);
            if (!other || other == lift)
                continue;
            const float dx = other->position[0] - p[0], dz = other->position[2] - p[2];
            const float d2 = dx * dx + dz * dz;
            if (d2 > kNeighbourRangeSq)
                continue;
            const float from[3] = {other->position[0], other->position[1] + 0.1f, other->position[2]};
            float there[3];
            void* to = NodeBelow(graph, from, there);
            if (!to)
                continue;
            // One direction only: the link back belongs to the neighbour's own call.
            Link(graph, node, to, p, there, jumpBit | g.liftBit, d2 < kCloseNeighbourSq ? 0.05f : 0.5f, lift, lifts);
            reached.push_back(to);
        }
    }

    // The ground round the foot and the top, reaching further each round.
    if (node) {
        const float dirs[4][2] = {{ex, 0.0f}, {-ex, 0.0f}, {0.0f, ez}, {0.0f, -ez}};
        bool done[4] = {};
        for (int32_t round = 1; round <= 3; ++round) {
            // With an extent of 0.5 the rounds probe 0.5, 1.0 and 1.5 units out; the second and
            // third add the lift bit.
            const uint32_t bits = jumpBit | g.groundBit | (round >= 2 ? g.liftBit : 0u);
            for (int32_t d = 0; d < 4; ++d) {
                if (done[d])
                    continue;
                // Foot and top are both tried before the direction counts as done, so one round
                // can link the same ground from both heights.
                for (const float* base : {p, top}) {
                    const float probe[3] = {base[0] + dirs[d][0] * round, base[1] + step, base[2] + dirs[d][1] * round};
                    float found[3];
                    void* to = NodeBelow(graph, probe, found);
                    if (!to)
                        continue;
                    // A neighbour's node already has its link from the loop above and must not be
                    // linked again as ground.
                    bool known = false;
                    for (void* r : reached)
                        known = known || r == to;
                    if (known)
                        continue;
                    Link(graph, node, to, base, found, bits, kGroundLifetime, lift, ground);
                    // Back onto the lift only from ground no lower than a short step down.
                    if (found[1] >= p[1] - kStepDownBack)
                        Link(graph, to, node, found, base, bits, kGroundLifetime, lift, ground);
                    done[d] = true;
                }
            }
        }
    }
    GizmoAIGraph_NodeJumpLinks(graph, ground, lift, lift->parts[kPlatform], top);
}
