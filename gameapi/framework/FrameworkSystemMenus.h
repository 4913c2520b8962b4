#pragma once

// What the framework calls of the system menus: the engine-event relay, the
// imposed pages' update and drawing, the base imposed state and the GUI thing.

#include <cstdint>

class BaseThing;
class ImposedState;
struct RyApiEventData;

// Forwards an engine event to the framework's listener list.
void FrameworkEvent_ForwardEngineEvent(uint32_t code, RyApiEventData* event);

// The framework's base imposed state (priority 1000); null when none could be made.
ImposedState* GameFramework_CreateBaseImposedState();

// The GUI thing of the system menus (null until they make it).
extern BaseThing* gGameGUIThing;
