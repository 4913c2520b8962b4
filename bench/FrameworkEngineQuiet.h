#pragma once

// The framework's bridge to the engine with every entry a quiet stub, so a
// benchmark measures the framework alone.

#include "gameapi/framework/FrameworkEngine.h"

#include <cstdint>

inline FrameworkEngine FrameworkEngine_Quiet()
{
    FrameworkEngine e{};
    e.updateSystem = [] { return 1.0f / 60.0f; };
    e.beginFrame = [] { return 1; };
    e.padUpdate = [](void**) {};
    e.sceneUpdate = [](RYSCENE*, float) {};
    e.setSceneVisible = [](RYSCENE*, uint8_t) {};
    e.renderFrame = [] {};
    e.quitIfRequested = [] {};
    e.hideMainWindow = [] {};
    e.padActive = [](int32_t) { return false; };
    e.padPresent = [](int32_t) { return false; };
    e.padStopRumble = [](int32_t) {};
    e.drawScreenGrab = [](FrameworkScreenGrabThing*) {};
    e.sleep = [](uint32_t) {};
    e.engineSeconds = [] { return 0.0f; };
    return e;
}
