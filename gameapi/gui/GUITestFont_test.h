#pragma once

// A quick font in memory for the text printer's tests, fuzz target and
// benchmarks: ASCII at glyphs 32-126 (advance 10), U+25A1 at 127, the button
// codes at 128-147 (advance 20), a few CJK marks after.

#include "ry2api/rycore/ryqfnt.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

namespace gui::test {

inline uint32_t FloatBits(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

struct TestFont {
    RyQFnt font{};
    RyQFntTextState state{};
    std::vector<RyQFntGlyph> glyphs;
    std::vector<RyQFntCode> codes;
    std::map<uint16_t, uint16_t> back; // glyph to code

    explicit TestFont(float cellHeight)
    {
        std::vector<std::pair<uint16_t, uint16_t>> map;
        glyphs.assign(160, RyQFntGlyph{{0, 0, FloatBits(10.0f)}});
        for (uint16_t c = 32; c < 127; ++c)
            map.push_back({c, c});
        for (uint16_t i = 0; i < 20; ++i) {
            map.push_back({uint16_t(0x531 + i), uint16_t(128 + i)});
            glyphs[128 + i].words[2] = FloatBits(20.0f);
        }
        map.push_back({0x25A1, 127});
        map.push_back({0x3001, 150});
        map.push_back({0x3002, 151});
        map.push_back({0x3042, 152});
        std::sort(map.begin(), map.end());
        for (auto& [code, glyph] : map) {
            codes.push_back({{code, glyph}});
            back[glyph] = code;
        }
        font.version = 1;
        font.glyphCount = uint32_t(glyphs.size());
        font.codeCount = uint32_t(codes.size());
        font.cellHeight = cellHeight;
        font.baseline = 0.0f;
        font.glyphs = glyphs.data();
        font.codes = codes.data();
        font.textState = font.textStateCopy = &state;
        font.horizontalFactor = &state.horizontalFactor;
        font.scale = &state.scale;
    }
    TestFont(const TestFont&) = delete;
    TestFont& operator=(const TestFont&) = delete;
};

} // namespace gui::test
