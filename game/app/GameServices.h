#pragma once

// The legal screen's window services, one entry per service. Each entry
// starts at the service itself; tests point entries at recording doubles and
// give the table back afterwards.

#include <cstdint>

class KuboGameThing;
struct StartupCutscene;

struct GameServices {
    // The legal screen's neighbours.
    // These two stay entries: they need the window's OpenGL context, which no unit test has.
    int32_t (*frameworkHasGLContext)();
    void (*playLogoMovie)(const char* name);
};
extern GameServices gGameServices;

// The entries as the program starts.
GameServices GameServices_Defaults();
