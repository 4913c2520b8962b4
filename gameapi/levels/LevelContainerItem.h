#pragma once

#include "gameapi/framework/CSList.h"

#include <cstdint>

// An animated item of a level container, stepped by the frame while active:
// its update callback, when it has one, gets the item and the step time.
struct LevelContainerItem : CSListLink<LevelContainerItem> {
    uint8_t active = 0;
    void (*update)(LevelContainerItem* item, float time) = nullptr;
    uintptr_t user = 0; // the callback's own word
};

void LevelContainerItem_Update(LevelContainerItem* item, float time);
