#include "game/levels/LevelScriptProcessors.h"

#include "ry2api/rycore/rystring.h"

#include <cstring>

LevelScriptProcessors gLevelScriptProcessors;

void LevelParams_ApplyPreset(WorldInfo* world, LevelScriptProcessor* processor)
{
    (void)world;
    if (!processor || !processor->name[0])
        return;
    const LevelScriptProcessors& list = gLevelScriptProcessors;
    for (int32_t i = 0; i < list.presetCount && i < kLevelParamPresets; ++i)
        if (RyStrICmp(list.presets[i].name, processor->name) == 0) {
            std::memcpy(processor->instance.params, list.presets[i].values, sizeof processor->instance.params);
            return;
        }
}

void LevelScriptProcessors_ClearRunning()
{
    for (LevelScriptProcessor& p : gLevelScriptProcessors.entries)
        p = LevelScriptProcessor{};
    gLevelScriptProcessors.count = 0;
}
