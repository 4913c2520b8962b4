#pragma once

// A named locator of a level's AI data at a point, as the level's AI file
// places one (identity orientation); the data owns it.

#include "gameapi/ai/AIData.h"

namespace ai_test {

inline AIConvexLocator* AddLocator(AILevelData& data, const char* name, float x, float y, float z)
{
    auto* l = new AIConvexLocator(-1);
    l->SetName(name);
    const float at[3] = {x, y, z};
    l->SetPosition(at);
    data.locators.Append(l);
    return l;
}

} // namespace ai_test
