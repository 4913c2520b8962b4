#pragma once

// The enter handlers of the graphics and render options pages (1000 and
// 1001): both copy the engine's display settings into the pages' working
// block, which the page then edits, and apply the stored brightness at once.

#include <cstdint>

struct MenuState;

struct OptionsPageBlock {
    uint32_t width;            // settings word
    uint32_t shadows;          // byte setting, widened
    uint32_t height;           // settings word
    uint32_t features[3];      // vertical sync, anti-aliasing, aspect ratio (0 or 1)
    uint32_t textureQuality;   // byte setting, widened
    uint32_t refresh;          // settings word
    uint32_t moreFeatures[3];  // soft particles, bloom, depth of field (0 or 1)
    float brightness;          // tenths: 10 is neutral
};
extern OptionsPageBlock gOptionsPageBlock;

void OptionsPage_EnterGraphics(MenuState* state);
void OptionsPage_EnterRender(MenuState* state);
