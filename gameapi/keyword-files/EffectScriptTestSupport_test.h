#pragma once

// Effect definitions read from text into the store, as a level's effect
// file is read, the store counting as loaded once (a release frees it); or
// into a fresh store whose one callback is "Mark".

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
    gEffectScriptLoads = 1;
}

inline EffectCallbackFn gEffectScriptTestMark = nullptr;

// A fresh store whose one callback, "Mark", calls `mark`, loaded from the text.
inline void EffectScriptTest_LoadWithMark(const std::string& text, EffectCallbackFn mark)
{
    EffectScript_Init(false);
    ASSERT_NE(gEffectScripts, nullptr);
    gEffectScriptTestMark = mark;
    gEffectScripts->hooks = {[] { return 0; }, [] { return 1; }, nullptr,
                             [](int32_t, const char** name, EffectCallbackFn* fn) {
                                 *name = "Mark";
                                 *fn = gEffectScriptTestMark;
                             }};
    EffectScriptTest_LoadText(text);
}
