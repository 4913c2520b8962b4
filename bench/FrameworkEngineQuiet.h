#pragma once

// The framework's bridge to the engine with every entry a quiet stub, so a
// benchmark measures the framework without the clock, the pads or the window
// (the frame's begin, scene updates and render are the engine's own).

#include "gameapi/framework/FrameworkEngine.h"

#include <cstdint>

inline FrameworkEngine FrameworkEngine_Quiet()
{
    FrameworkEngine e{};
    e.updateSystem = [] { return 1.0f / 60.0f; };
    e.padUpdate = [](void**) {};
    e.quitIfRequested = [] {};
    e.hideMainWindow = [] {};
    e.padActive = [](int32_t) { return false; };
    e.padPresent = [](int32_t) { return false; };
    e.padStopRumble = [](int32_t) {};
    e.sleep = [](uint32_t) {};
    e.engineSeconds = [] { return 0.0f; };
    return e;
}
