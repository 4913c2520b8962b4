#pragma once

#include "gameapi/framework/CSList.h"

#include <cstdint>

// An animated item of a level container, stepped by the frame while active.
struct LevelContainerItem : CSListLink<LevelContainerItem> {
    uint8_t active = 0;
};

void LevelContainerItem_Update(LevelContainerItem* item, float time);
