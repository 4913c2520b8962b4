#pragma once

// The display settings the options screens read: a copy of the values the
// display runs with, taken again on refresh.

#include <cstdint>

struct RyDisplaySettings {
    uint32_t width = 640;
    uint32_t height = 480;
    uint32_t mode = 0;
    uint32_t switches[5] = {};
    uint8_t option = 0;
    uint32_t word = 0;
    uint32_t moreSwitches[2] = {};
    float brightness = 10.0f; // tenths: 10 is the neutral level
};

// What the display runs with now; the display code writes it when the mode,
// its switches or the brightness change.
extern RyDisplaySettings ryDisplayCurrent;
// The engine's settings object the options screens read.
extern RyDisplaySettings ryDisplaySettings;

// Takes the current values into the settings object.
void RyDisplaySettings_Refresh(RyDisplaySettings* settings);
