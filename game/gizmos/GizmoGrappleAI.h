#pragma once

// Grapple points in the AI graph: a pair of dynamic links across the hook
// between the ground found on either side of it, on each of two axes, and
// owners for the graph's own grapple links.

#include <cstdint>

class GizmoGrapple;
class GizmoGrappleManager;

// Links across one grapple point (0x101 of the graph).
void GizmoGrapple_BuildAIEdges(uint32_t graph, GizmoGrapple* grapple);
// Owners of the graph's unowned grapple links: the nearest grapple point to each middle (0x102).
void GizmoGrapple_AssignAIOwners(uint32_t graph, GizmoGrappleManager* manager);
