#pragma once

#include <initializer_list>

#include "game/levels/FightGroups.h"

// As the script's "CreateFightGroup" (mode 3, stopping at null) or
// "ChangeFightGroupParam" (mode 0), then the definition is finished.
inline FightGroup* FightGroupTest_Run(FightGroupManager* m, std::initializer_list<const char*> words, int32_t mode)
{
    FightGroup* g = nullptr;
    for (const char* w : words) {
        g = FightGroup_Command(m, g, w, mode);
        if (!g && mode == 3)
            return nullptr;
    }
    if (g)
        FightGroup_FinishDefinition(g);
    return g;
}
