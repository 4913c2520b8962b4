/*
 * Copies a named preset's values into a script instance, ignoring case in the name, and empties
 * the table of running processors. Both work on one global record, whose presets outlast the
 * clearing.
 */
#include "game/levels/LevelScriptProcessors.h"

#include "ry2api/rycore/rystring.h"

#include <cstring>

LevelScriptProcessors gLevelScriptProcessors;

void Level_ApplyScriptParams(const char* name, AIScriptInstance* instance)
{
    if (!name || !name[0] || !instance)
        return;
    const LevelScriptProcessors& list = gLevelScriptProcessors;
    // Bounded by the count and by the array's size; with duplicate names the first preset wins.
    for (int32_t i = 0; i < list.presetCount && i < kLevelParamPresets; ++i)
        if (RyStrICmp(list.presets[i].name, name) == 0) {
            std::memcpy(instance->params, list.presets[i].values, sizeof instance->params);
            return;
        }
}

void LevelParams_ApplyPreset(WorldInfo*, LevelScriptProcessor* processor)
{
    if (processor)
        Level_ApplyScriptParams(processor->name, &processor->instance);
}

void LevelScriptProcessors_ClearRunning()
{
    for (LevelScriptProcessor& p : gLevelScriptProcessors.entries)
        p = LevelScriptProcessor{};
    gLevelScriptProcessors.count = 0;
}
