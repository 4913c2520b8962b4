#pragma once

// Blinking pointers at positions: detector hints of collectables and the
// item code's markers, drawn as world texts clamped to the screen's edge.

#include <cstdint>

struct WorldTextEntry;

// Where a pointer at a screen position (x, y; y grows upward) is drawn and
// with which glyph: clamped to +-0.825 on each axis, the larger overflow's
// glyph shown; an edge pointer goes to the corner on its side first.
struct PickupPointerLayout {
    float x = 0.0f, y = 0.0f;
    const char* glyph = nullptr; // null: on screen, the object's own text
    bool clamped = false;
};
PickupPointerLayout Pickups_PointerLayout(float x, float y, bool edgePointer);
// The opacity (of 128) at a distance t of the level's pointer range.
float Pickups_PointerOpacity(float t);
// The game's pointer glyphs: pointer, up, down ("?" when missing).
extern const char* gPickupPointerGlyphs[3];
// Adds a blinking pointer world text at the position in that colour.
void Pickups_ShowPointer(const float* position, uint8_t red, uint8_t green, uint8_t blue);
// The vehicle code's pointer at its target: scale 1.0, icon frame 4; while
// the status display's pointers serve several player views, one for each
// player slot with a player-controlled character, shown in that player's view.
void Pickups_ShowVehiclePointers(const float* target);
// The draw routine of pointer world texts.
void Pickups_DrawPointer(void* viewData, WorldTextEntry* entry, const float* position, float size);
