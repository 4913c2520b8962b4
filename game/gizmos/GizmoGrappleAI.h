#pragma once

// Grapple points in the AI graph: a pair of dynamic links across the hook
// between the ground found on either side of it, on each of two axes, and
// owners for the graph's own grapple links.

#include <cstdint>

class GizmoGrapple;
class GizmoGrappleManager;

// What the passes need of the AI graph; the AI owner installs them. A node is
// an opaque handle; a missing hook answers as an empty graph.
struct GrappleAIGraphHooks {
    void* (*nodeBelow)(uint32_t graph, const float* from, const float* direction);
    void* (*newEdgeGroup)(uint32_t graph, const char* name);
    void (*setProbePoint)(void* node, const float* point);
    // Whip hooks swing, grapple points grapple.
    void (*link)(uint32_t graph, void* from, void* to, float width, bool whipSwing, GizmoGrapple* owner, void* group);
    // The graph's grapple and whip-swing links, with their end points; null past the last.
    void* (*graphLink)(uint32_t graph, int32_t index, float* a, float* b, bool* owned);
    void (*setLinkOwner)(void* link, GizmoGrapple* owner);
};
extern GrappleAIGraphHooks gGrappleAIGraph;

// Links across one grapple point (0x101 of the graph).
void GizmoGrapple_BuildAIEdges(uint32_t graph, GizmoGrapple* grapple);
// Owners of the graph's unowned grapple links: the nearest grapple point to each middle (0x102).
void GizmoGrapple_AssignAIOwners(uint32_t graph, GizmoGrappleManager* manager);
void GizmoGrappleAI_Install();
