#pragma once

// Ladders in the AI graph: a locator in front of the foot and one behind the
// top, with a climbing link up and a jumping link down between them.

#include <cstdint>

class GizmoLadderManager;

// The routes of every ladder of the manager in the graph the word names
// (nothing for a word of no graph); the link types are the AI's "Jump" and "Climb".
void GizmoLadder_BuildAIRoutes(GizmoLadderManager* manager, uint32_t graph);
