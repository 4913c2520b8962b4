#pragma once

// Lifts in the AI graph: the moving platform's dynamic node, links between
// lifts standing close together, links both ways between a lift and the
// ground around its foot and its top, and the moving-platform jump links.

#include <cstdint>

class GizmoLift;

// The two link-type bits besides "Jump" that lift links carry: the AI code
// sets them at run time (0 until it does).
struct LiftAILinkBits {
    uint32_t liftBit;   // links between lifts, and ground links from the second round on
    uint32_t groundBit; // links to the ground round a lift
};
extern LiftAILinkBits gLiftAILinkBits;

// The passes in the graph the word names: the platform's dynamic cell, then
// the lift's links.
void GizmoLift_BuildAINode(uint32_t graph, GizmoLift* lift);
void GizmoLift_BuildAILinks(uint32_t graph, GizmoLift* lift);
