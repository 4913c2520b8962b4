#pragma once

// The eight-way radial selector the builder's wheels are driven by: the stick
// picks a direction, a direction with several commands cycles through them.

#include <cstdint>

class BuilderEditor;

// One frame for a player: the stick (x right, y up, -1..1), whether accept
// was pressed, the page's entries and the command availability row; 1 when
// the selection changed.
int32_t Builder_RadialUpdate(BuilderEditor* builder, int32_t playerSlot, float stickX, float stickY, bool accept,
                             const uint8_t* entries, int32_t count, const uint8_t* available, float frameTime);
// The stick's sector, 0 up and clockwise, -1 inside the dead zone.
int32_t Builder_StickDirection(float x, float y);
