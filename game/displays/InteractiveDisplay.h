#pragma once

// The interactive display base class of the HUD layer, as far as the game
// core's display factories need it: a polymorphic object that the display
// manager creates per display type.

#include <cstdint>

class InteractiveDisplay {
public:
    InteractiveDisplay() = default;
    virtual ~InteractiveDisplay() = default;
    InteractiveDisplay(const InteractiveDisplay&) = delete;
    InteractiveDisplay& operator=(const InteractiveDisplay&) = delete;
};

// A display type's factory: places a display in [*cursor, *end) and advances
// the cursor past it, or returns null.
using InteractiveDisplayFactory = InteractiveDisplay* (*)(uint8_t** cursor, uint8_t* const* end);
// Appends a display type to the interactive display manager.
void InteractiveDisplays_RegisterType(const char* typeName, const char* shortName, InteractiveDisplayFactory factory);
