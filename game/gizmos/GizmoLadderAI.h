#pragma once

// Ladders in the AI graph: a locator in front of the foot and one behind the
// top, with a climbing link up and a jumping link down between them.

#include <cstdint>

class GizmoLadder;
class GizmoLadderManager;

// What the pass needs of the AI graph; the AI owner installs them. Nodes and
// locators are opaque handles; a missing hook answers as an empty graph.
struct LadderAIGraphHooks {
    // The first node below the point within the length, with the point on it.
    void* (*nodeBelow)(uint32_t graph, const float* from, float length, float* point);
    void* (*createLocator)(uint32_t graph, const float* point, float size, float rise, const char* name,
                           GizmoLadder* owner);
    void (*link)(uint32_t graph, void* from, void* to, uint32_t bits, float cost, GizmoLadder* owner);
    uint32_t jumpBit;
    uint32_t ladderBit;
};
extern LadderAIGraphHooks gLadderAIGraph;

void GizmoLadder_BuildAIRoutes(GizmoLadderManager* manager, uint32_t graph);
// Installs the pass into the ladder hooks.
void GizmoLadderAI_Install();
