#pragma once

// The break effects of an item type: what shows where an item is destroyed
// or explodes.

#include <cstdint>

class GizItem;
struct ItemType;
struct WorldInfo;

// The markers' bracket glyphs.
struct ItemDrawHooks {
    // The vertical brackets: off in the game's start-up values; their glyph texts.
    uint8_t verticalBrackets = 0;
    const char* above = "";
    const char* below = "";
};
extern ItemDrawHooks gItemDrawHooks;

// The item's type (or the type given without an item) plays its debris
// effects at the matrix; an item standing for a breakable plays that
// breakable's instead. Nothing without a type or a matrix.
void GizItem_PlayTypeEffects(GizItem* item, const ItemType* type, const float* matrix);

// The item's scene object lit at the matrix, then each of its type's extras
// that the current level has, at the same matrix.
void GizItem_DrawAt(GizItem* item, const float* matrix);
// Brackets round a point: "<" and ">" either side along x (0.15 of the size
// out, 0.1275 in the compact view), and with the vertical switch two more
// above and below at 0.18 of the size; each glyph at the size as its scale.
void ItemMarker_DrawBrackets(void* ignored, const uint8_t* colour, const float* position, float size);
// A pulsing world-text marker: alpha (sine of the game time at a turn per
// 0.5 s x 32 + 96) truncated to 0-255, times the strength.
void ItemMarker_AddPulse(const float* position, float strength);
