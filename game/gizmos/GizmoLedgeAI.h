#pragma once

// Ledges in the AI graph: each piece becomes a four-point spline just under
// its ledge line, linked to the ground under it, to the ground beside and
// above it and to a ledge above it, so AI partners can follow along.

#include <cstdint>

class GizmoLedge;
class GizmoLedgeManager;

constexpr float kLedgeAIHalfWidth = 20.0f * 0.00762f;
constexpr float kLedgeAIDrop = 0.05f;

// What the passes need of the AI graph; the AI owner installs them. A node is
// an opaque handle; a missing hook answers as an empty graph.
struct LedgeAIGraphHooks {
    void* (*createSpline)(uint32_t graph, const float (*points)[3], int32_t count, const char* name, GizmoLedge* owner);
    void (*addToNodeGroup)(uint32_t graph, const char* group, void* node);
    // The graph's splines in order: the index-th one, with its owner (a gizmo or null) and position.
    void* (*spline)(uint32_t graph, int32_t index, void** owner, float* position);
    // The first node below the point within the length, with the point on it under the probe.
    void* (*nodeBelow)(uint32_t graph, const float* from, float length, float* point);
    void* (*nodeOwner)(void* node);
    void* (*newEdgeGroup)(uint32_t graph, const char* name);
    void (*link)(uint32_t graph, void* from, void* to, const float* fromPoint, const float* toPoint, float width,
                 uint32_t bits, void* owner, void* edgeGroup);
    float (*stepHeight)(uint32_t graph);
    uint32_t jumpBit;
    uint32_t ledgeBit;
    // Switches the ledge's owned links and its node group.
    void (*switchOwned)(GizmoLedge* ledge, int32_t on);
};
extern LedgeAIGraphHooks gLedgeAIGraph;

// The spline's four points of a piece; false for an end piece and a corner
// missing a neighbour.
bool GizmoLedge_SplinePoints(const GizmoLedge* ledge, float (*out)[3]);
void GizmoLedge_BuildAISplines(GizmoLedgeManager* manager, uint32_t graph);
void GizmoLedge_BuildAILinks(GizmoLedgeManager* manager, uint32_t graph);
// Installs the two passes and the switch into the ledge hooks.
void GizmoLedgeAI_Install();
