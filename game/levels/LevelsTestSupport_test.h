#pragma once

// Gives back the catalogue globals a level test filled: the level, area and
// episode tables, the special levels and the character list.

#include "game/chartypes/CharList.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/basics/LittleEndianBytes_test.h"
#include "game/sound/SpecialSfx.h"
#include "game/sound/SoundTriggerFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/rypakfile.h"

#include <string>

inline void LevelsTest_ClearCatalogues()
{
    gLevels = nullptr;
    gLevelCount = 0;
    gTitlesLevel = nullptr;
    gAreas = nullptr;
    gAreaCount = 0;
    gEpisodes = nullptr;
    gEpisodeCount = 0;
    gUnnumberedAreas = nullptr;
    gUnnumberedAreaCount = 0;
    gCharList = nullptr;
    gCharListCount = 0;
}

// A version-0 pak of one file, as the level text pak is stored.
inline std::string LevelsTest_OneFilePak(const std::string& name, const std::string& data)
{
    auto put = [](std::string& s, size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s[at + size_t(i)] = char(v >> (8 * i));
    };
    std::string s(12 + RY_PAK_ENTRY_SIZE, '\0');
    const size_t nameAt = s.size();
    s += name;
    s.push_back('\0');
    put(s, 12, uint32_t(nameAt));
    put(s, 16, uint32_t(s.size()));
    put(s, 20, uint32_t(data.size()));
    s += data;
    put(s, 0, 0x12345678u);
    put(s, 4, 1);
    put(s, 8, uint32_t(s.size()));
    return s;
}

// A version-5 sound-trigger file: one group of one forward entry.
inline std::string LevelsTest_OneSoundTrigger(const std::string& special, const std::string& sample, float frame)
{
    return sfx_test::SfxFile(5, {{special, {{sample, kSfxEntryForwards, frame, 0.0f}}}});
}

// A version-3 spline file of one path.
inline std::string LevelsTest_OneSplinePath(const std::string& name)
{
    using support_test::Put32;
    using support_test::PutF;
    std::string out = "EDSPLINE v. ";
    Put32(out, 3);
    Put32(out, 1);
    Put32(out, 0);
    Put32(out, 0);
    out.push_back(0);
    Put32(out, uint32_t(name.size() + 1));
    Put32(out, 2);
    out += name;
    out.push_back(0);
    out.push_back(0); // no attached object
    out.push_back(0);
    for (float v : {0.0f, 0.0f, 0.0f, 4.0f, 0.0f, 0.0f})
        PutF(out, v);
    out.push_back(0); // kind 0
    return out;
}
