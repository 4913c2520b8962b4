#pragma once

// The level-select map's interactive display type ("LevelSelectMap", "LSM"),
// registered by the permanent load.

#include "game/displays/InteractiveDisplay.h"
#include "gameapi/framework/CSList.h"

class LevelSelectMapDisplay : public InteractiveDisplay {
public:
    const char* GetTypeName() const override { return "LevelSelectMap"; }
    const char* GetShortName() const override { return "LSM"; }
    CSListHeaderBase entries;
};

// Rounds the cursor up to 16 and places a level-select map display there,
// advancing the cursor past it; null (the cursor unchanged) when the display
// would reach the end.
InteractiveDisplay* LevelSelectMap_CreateDisplay(uint8_t** cursor, uint8_t* const* end);
