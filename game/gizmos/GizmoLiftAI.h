#pragma once

// Lifts in the AI graph: the moving platform's dynamic node, links between
// lifts standing close together, links both ways between a lift and the
// ground around its foot and its top, and the moving-platform jump links.

#include <cstdint>

class GizmoLift;
class KuboSpecial;

// What the passes need of the AI graph; the AI owner installs them. Nodes and
// edge groups are opaque handles; a missing hook answers as an empty graph.
struct LiftAIGraphHooks {
    // The moving platform's dynamic node.
    void (*dynamicNode)(uint32_t graph, KuboSpecial* platform);
    void* (*newEdgeGroup)(uint32_t graph, uint32_t autoGroup, uint8_t checks, float parameter, const char* name);
    // The first node below the point within the length, with the point on it.
    void* (*nodeBelow)(uint32_t graph, const float* from, float length, float* point);
    void (*link)(uint32_t graph, void* from, void* to, const float* fromPoint, const float* toPoint, float width,
                 uint32_t bits, float lifetime, GizmoLift* owner, void* edgeGroup);
    float (*stepHeight)(uint32_t graph);
    // The platform object's box extents in x and z (maximum less minimum).
    bool (*platformExtents)(KuboSpecial* platform, float* x, float* z);
    // The moving-platform jump links of the platform's dynamic node.
    void (*nodeJumpLinks)(uint32_t graph, void* edgeGroup, GizmoLift* lift, KuboSpecial* platform,
                          const float* basePoint);
    uint32_t jumpBit;
    uint32_t liftBit;   // links between lifts, and ground links from the second round on
    uint32_t groundBit; // links to the ground round a lift
};
extern LiftAIGraphHooks gLiftAIGraph;

void GizmoLift_BuildAINode(uint32_t graph, GizmoLift* lift);
void GizmoLift_BuildAILinks(uint32_t graph, GizmoLift* lift);
// Installs both passes into the lift hooks.
void GizmoLiftAI_Install();
