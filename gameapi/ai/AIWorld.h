#pragma once

// Setting a level's AI world up once the level runs (code-made nodes and
// links rebuilt, locators attached, edges numbered, lookup grids built) and
// clearing it when the level goes.

#include <cstdint>

class AIManager;
class ConvexGraph;

// Framework events after which the manager sets its world up again.
constexpr uint32_t kEventAIWorldReset = 0x801D;
constexpr uint32_t kEventAIWorldRebuild = 0x801E;

// Bit 28 of an object's attributes: made by code, not placed by hand.
constexpr uint32_t kAIAutoCreated = 0x10000000;

// Posts one AI event to the listeners of the manager's container; the
// dispatch result (1 without a container).
int32_t AIManager_PostEvent(AIManager* manager, uint32_t code);

// After the level's editor data has loaded: edges find their targets again
// and every locator and spawner finds the cell under it.
void ConvexGraph_PostLoad(AIManager* manager);
// Nothing once set up; else rebuilds the code-made objects and sets up every
// graph. Returns 1.
int32_t AIWorld_SetUpGraph(AIManager* manager);
void ConvexGraph_SetUp(ConvexGraph* graph);
void AIWorld_RebuildAutoNodes(AIManager* manager);
// Turns the editor links between locators into graph edges and links, drops
// edges without a target and numbers the rest.
int32_t AIWorld_BuildLocatorLinks(AIManager* manager);
// Mask bit 0 locator links, bit 1 areas, either graph edges, bit 2 nodes.
void AIWorld_RemoveAutoCreated(AIManager* manager, uint32_t mask);
// Empties every list of the manager (posting 0x104 first when asked).
void AIWorld_ClearGraph(AIManager* manager, int32_t postEvent);
