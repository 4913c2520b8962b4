#pragma once

// The level's script processors: AI scripts run for the level itself, each
// with its own instance and the area, locators, spline and spawn set it
// works on; and the per-level parameter presets a named processor takes.

#include "gameapi/ai/AIScript.h"

#include <cstdint>

struct AIConvexArea;
struct AIConvexLocator;
struct AIConvexLocatorSet;
struct RySceneSpline;
struct WorldInfo;

constexpr int32_t kLevelScriptProcessors = 32;
constexpr int32_t kLevelProcessorNameBytes = 16; // 15 characters and the end
constexpr int32_t kLevelParamPresets = 32;

struct LevelScriptProcessor {
    char name[kLevelProcessorNameBytes];
    AIScriptInstance instance;
    AIConvexArea* area;
    AIConvexLocator* locator;
    AIConvexLocatorSet* locatorSet;
    RySceneSpline* spline;
    uint8_t set; // 1 to 32, 0 none
};

struct LevelParamPreset {
    char name[kLevelProcessorNameBytes];
    float values[kAIScriptParams];
};

struct LevelScriptProcessors {
    LevelScriptProcessor entries[kLevelScriptProcessors] = {};
    int32_t count = 0;
    LevelParamPreset presets[kLevelParamPresets] = {};
    int32_t presetCount = 0;
};

// The loaded level's processors and presets.
extern LevelScriptProcessors gLevelScriptProcessors;

// A level start begins with no processors (the presets its text gave stay).
void LevelScriptProcessors_ClearRunning();
// Copies the four values of the level's preset of that name into the
// instance's parameters; nothing when no preset has the name.
void Level_ApplyScriptParams(const char* name, AIScriptInstance* instance);
// The same for a processor, by its name.
void LevelParams_ApplyPreset(WorldInfo* world, LevelScriptProcessor* processor);
