/*
 * Walks the manager's ladders and gives each one two locators and two links in the AI graph. Both
 * points are probed down onto the graph's floor first, and the links come last because they need
 * both locators. A ladder that lacks either locator gets no links, and the walk goes on with the
 * next one.
 */
#include "game/gizmos/GizmoLadderAI.h"

#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoLadder.h"
#include "game/basics/GameAngles.h"
#include "gameapi/ai/AIRegistration.h"

#include <cstdio>

namespace {

// 0.2 x 1.3: the locators stand clear of the ladder, in front of the foot and behind the top.
constexpr float kClear = 0.26f;
constexpr float kAboveTop = 0.4f;
constexpr float kProbe = 1000.0f;
constexpr float kLocatorSize = 0.2f;
constexpr float kUpCost = 0.15f;
// A quarter of the cost up: a ladder of height 20 costs 3.0 to climb and 0.75 to descend.
constexpr float kDownCost = 0.0375f;

} // namespace

void GizmoLadder_BuildAIRoutes(GizmoLadderManager* manager, uint32_t graph)
{
    if (!manager || !GizmoAIGraph_Manager(graph))
        return;
    const uint32_t jumpBit = AINavLinkFlags_Find("Jump"), ladderBit = AINavLinkFlags_Find("Climb");
    for (GizmoBase* b = manager->gizmos.First(); b; b = CSListHeader<GizmoBase>::Next(b)) {
        auto* l = dynamic_cast<GizmoLadder*>(b);
        if (!l)
            continue;
        const float fx = Angle_Sin16(l->angleY) * kClear, fz = Angle_Cos16(l->angleY) * kClear;
        const float* p = l->position;
        float a[3] = {p[0] - fx, p[1], p[2] - fz};
        float top[3] = {p[0] + fx, p[1] + l->climbHeight + kAboveTop, p[2] + fz};
        float on[3];
        if (GizmoAIGraph_NodeBelow(graph, a, kProbe, on)) {
            a[0] = on[0];
            a[1] = on[1];
            a[2] = on[2];
        }
        if (GizmoAIGraph_NodeBelow(graph, top, kProbe, on)) {
            top[0] = on[0];
            top[1] = on[1];
            top[2] = on[2];
        } else {
            // No floor was found, so the probe's extra height comes off again and the locator sits
            // level with the ladder's top.
            top[1] -= kAboveTop;
        }
        // How far the climb ends above the upper locator. With the foot at 0, a climb of 1.524 and
        // a floor found at 1.5, it is 0.024.
        const float rise = a[1] + l->climbHeight - top[1];
        char name[48];
        std::snprintf(name, sizeof name, "%s_a", l->name);
        void* bottom = GizmoAIGraph_CreateLocator(graph, a, kLocatorSize, 0.0f, name);
        std::snprintf(name, sizeof name, "%s_b", l->name);
        void* upper = GizmoAIGraph_CreateLocator(graph, top, kLocatorSize, rise, name);
        if (!bottom || !upper)
            continue;
        GizmoAIGraph_LinkLocators(graph, bottom, upper, ladderBit, static_cast<float>(l->height) * kUpCost, l);
        GizmoAIGraph_LinkLocators(graph, upper, bottom, jumpBit | ladderBit, static_cast<float>(l->height) * kDownCost,
                                  l);
    }
}
