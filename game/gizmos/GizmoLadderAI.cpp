#include "game/gizmos/GizmoLadderAI.h"

#include "game/gizmos/GizmoLadder.h"
#include "game/basics/GameAngles.h"

#include <cstdio>

LadderAIGraphHooks gLadderAIGraph;

namespace {

// 0.2 x 1.3: the locators stand clear of the ladder, in front of the foot and behind the top.
constexpr float kClear = 0.26f;
constexpr float kAboveTop = 0.4f;
constexpr float kProbe = 1000.0f;
constexpr float kLocatorSize = 0.2f;
constexpr float kUpCost = 0.15f;
constexpr float kDownCost = 0.0375f;

} // namespace

void GizmoLadder_BuildAIRoutes(GizmoLadderManager* manager, uint32_t graph)
{
    const LadderAIGraphHooks& g = gLadderAIGraph;
    if (!manager || !g.createLocator)
        return;
    for (GizmoBase* b = manager->gizmos.First(); b; b = CSListHeader<GizmoBase>::Next(b)) {
        auto* l = dynamic_cast<GizmoLadder*>(b);
        if (!l)
            continue;
        const float fx = Angle_Sin16(l->angleY) * kClear, fz = Angle_Cos16(l->angleY) * kClear;
        const float* p = l->position;
        float a[3] = {p[0] - fx, p[1], p[2] - fz};
        float top[3] = {p[0] + fx, p[1] + l->climbHeight + kAboveTop, p[2] + fz};
        float on[3];
        if (g.nodeBelow && g.nodeBelow(graph, a, kProbe, on)) {
            a[0] = on[0];
            a[1] = on[1];
            a[2] = on[2];
        }
        if (g.nodeBelow && g.nodeBelow(graph, top, kProbe, on)) {
            top[0] = on[0];
            top[1] = on[1];
            top[2] = on[2];
        } else {
            top[1] -= kAboveTop;
        }
        const float rise = a[1] + l->climbHeight - top[1];
        char name[48];
        std::snprintf(name, sizeof name, "%s_a", l->name);
        void* bottom = g.createLocator(graph, a, kLocatorSize, 0.0f, name, l);
        std::snprintf(name, sizeof name, "%s_b", l->name);
        void* upper = g.createLocator(graph, top, kLocatorSize, rise, name, l);
        if (!bottom || !upper || !g.link)
            continue;
        g.link(graph, bottom, upper, g.ladderBit, static_cast<float>(l->height) * kUpCost, l);
        g.link(graph, upper, bottom, g.jumpBit | g.ladderBit, static_cast<float>(l->height) * kDownCost, l);
    }
}

void GizmoLadderAI_Install() { gGizmoLadder.buildAIRoutes = GizmoLadder_BuildAIRoutes; }
