#pragma once

// Ledges in the AI graph: each piece becomes a four-point spline just under
// its ledge line, linked to the ground under it, to the ground beside and
// above it and to a ledge above it, so AI partners can follow along.

#include <cstdint>

class GizmoLedge;
class GizmoLedgeManager;

constexpr float kLedgeAIHalfWidth = 20.0f * 0.00762f;
constexpr float kLedgeAIDrop = 0.05f;

// The spline's four points of a piece; false for an end piece and a corner
// missing a neighbour.
bool GizmoLedge_SplinePoints(const GizmoLedge* ledge, float (*out)[3]);
// The passes over the manager's ledges in the graph the word names: the
// splines, then the links that need them (link types the AI's "Jump" and "LedgeMove").
void GizmoLedge_BuildAISplines(GizmoLedgeManager* manager, uint32_t graph);
void GizmoLedge_BuildAILinks(GizmoLedgeManager* manager, uint32_t graph);
