#pragma once

// Effect definitions read from text into the store, as a level's effect
// file is read.

#include "gameapi/keyword-files/EffectScript.h"
#include "ry2api/rycore/ryparse.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

inline void EffectScriptTest_LoadText(std::string text)
{
    RyParser* parser = RyParOpenMem("vfx", text.data(), uint32_t(text.size()));
    ASSERT_NE(parser, nullptr);
    EffectScript_LoadFrom(parser, "vfx", false);
    RyParClose(parser);
}
