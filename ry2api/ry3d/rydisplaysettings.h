#pragma once

// The display settings the options screens read: a copy of the engine's
// current screen mode, switches and brightness, taken again on refresh.

#include <cstdint>

struct RyDisplaySettings {
    uint32_t width = 640;
    uint32_t height = 480;
    uint32_t mode = 0;            // refresh rate
    uint32_t switches[5] = {};    // vertical sync, FSAA, aspect ratio, texture quality, soft particles
    uint8_t option = 0;           // shadows
    uint32_t word = 0;            // the shadow method asked for
    uint32_t moreSwitches[2] = {}; // bloom, depth of field
    float brightness = 10.0f;     // tenths: 10 is the neutral level
};

// The engine's settings object the options screens read.
extern RyDisplaySettings ryDisplaySettings;

// Takes the engine's current settings into the object.
void RyDisplaySettings_Refresh(RyDisplaySettings* settings);

// The render core's display-mode word, written as the display is set up, and
// a display setting kept with the saved settings; the in-game panel's layout
// reads both (mode 2, or mode 3 with the setting 2).
extern uint32_t RenderDisplayMode;
extern uint32_t SaveDisplaySetting;
