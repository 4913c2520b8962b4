/*
 * Runs the text routines against tables of expected strings and checks the font code on small
 * fonts built in memory, so no font file is needed. Much of what it touches is process-wide: the
 * current language, the text lookup, gFrameworkFonts and ryQFntState. A test that changes the
 * language or those two records copies them first and puts them back at its end; the checks are
 * EXPECT, not ASSERT, so a failed one still reaches that step. The lookup is left null.
 */
#include "gameapi/framework/FrameworkText.h"

#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/rycore/rylang.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The table pins down truncation: 75.25 in tenths is "75.2" and 59.99 without a fraction is "59".
// Showing hours brings the minutes along even when their own flag is 0, and without either flag
// the seconds run past 59.
TEST(FrameworkText, FormatTimeTable)
{
    struct Case {
        float t;
        int32_t hours, minutes, mode;
        const char* expected;
    } cases[] = {
        {3725.5f, 1, 1, 0, "1:02:05"},
        {3725.5f, 1, 1, 2, "1:02:05.5"},
        {3725.5f, 1, 0, 1, "1:02:05.50"},
        {75.25f, 0, 1, 1, "1:15.25"},
        {75.25f, 0, 0, 1, "75.25"},
        {75.25f, 0, 1, 0, "1:15"},
        {75.25f, 0, 1, 2, "1:15.2"},
        {75.25f, 0, 0, 0, "75"},
        {75.25f, 0, 0, 2, "75.2"},
        {-3.0f, 0, 1, 1, "0:00.00"},
        {59.99f, 0, 0, 0, "59"},
    };
    for (const Case& c : cases) {
        // The seed text makes a call that writes nothing fail the comparison.
        char out[32] = "unchanged";
        FormatTime(c.t, c.hours, c.minutes, c.mode, out);
        EXPECT_STREQ(out, c.expected) << c.t << " " << c.hours << c.minutes << c.mode;
    }
    char huge[32];
    FormatTime(1e30f, 1, 1, 0, huge); // held in range, no overflow
    // Only the hours are compared: they stop at the largest int32_t.
    EXPECT_EQ(std::string(huge).rfind("2147483647:", 0), 0u) << huge;
    FormatTime(1.0f, 0, 0, 0, nullptr); // no buffer: nothing written
    char small[4];
    FormatTime(3725.5f, 1, 1, 1, small, sizeof small);
    // Four bytes hold three characters and the terminator, so the text is cut rather than written
    // past the end.
    EXPECT_EQ(std::strlen(small), 3u);
}

TEST(FrameworkText, GroupedNumbersFollowTheLanguage)
{
    const int32_t language = RyLangGetCurrent();
    struct Case {
        int32_t language;
        uint64_t value;
        const char* expected;
    } cases[] = {
        {0, 1234567, "1.234.567"},
        {2, 1234567, "1,234,567"},
        {3, 1000, "1,000"},
        {5, 100000, "100.000"},
        {0, 999, "999"},
        {0, 0, "0"},
        {2, 18446744073709551615ull, "18,446,744,073,709,551,615"},
    };
    for (const Case& c : cases) {
        RyLangSetCurrent(c.language);
        char out[kGroupedNumberBytes];
        // Filling with 'x' means the terminator must come from the call. The 20-digit case uses
        // all 27 bytes.
        std::memset(out, 'x', sizeof out);
        FormatNumberGrouped(c.value, out);
        EXPECT_STREQ(out, c.expected) << c.value;
    }
    RyLangSetCurrent(language);
}

const char* Lookup(int32_t slot, int32_t id)
{
    // Static, so the returned pointer outlives the call. Each call overwrites the string, so a
    // label for both players comes out right only if the first text is used before the second is
    // asked for.
    static std::string text;
    text = "T" + std::to_string(id) + "s" + std::to_string(slot);
    return text.c_str();
}

TEST(FrameworkText, PlayerLabels)
{
    Text_SetLookup(Lookup);
    EXPECT_STREQ(Text_PlayerLabel(7, 0, 0), "???");
    EXPECT_STREQ(Text_PlayerLabel(7, 1, 0), "T7s0");
    EXPECT_STREQ(Text_PlayerLabel(7, 0, 1), "T7s1");
    EXPECT_STREQ(Text_PlayerLabel(7, 1, 1), "T7s0 (1)/T7s1 (2)");
    Text_SetLookup(nullptr);
    // With no lookup the texts are empty, but the numbering around them stays.
    EXPECT_STREQ(Text_PlayerLabel(7, 1, 1), " (1)/ (2)");

    TextHolder holder{};
    TextHolder_Set(&holder, "abc");
    EXPECT_EQ(holder.length, 3);
    TextHolder_Set(&holder, nullptr);
    EXPECT_EQ(holder.length, 0);
    TextHolder_Set(nullptr, "abc");
}

// Glyph words are integers that carry float bits, so the value is copied bit by bit, not
// converted.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// The advance width is the glyph's third word.
float Width(const RyQFnt& font, uint16_t glyph)
{
    float w;
    std::memcpy(&w, &font.glyphs[glyph].words[2], 4);
    return w;
}

// A font in memory: glyph i has width 10 + i; codes map to glyph indices.
struct TestFont {
    std::vector<RyQFntGlyph> glyphs;
    std::vector<RyQFntCode> codes;
    RyQFntTextState state{};
    RyQFnt font{};
    // The font points into this object's own vectors and state, so a copy would still refer to the
    // original. The pointers are taken after the vectors are filled, because push_back may move
    // their storage.
    TestFont(std::vector<std::pair<uint16_t, uint16_t>> map, float cellHeight)
    {
        for (uint32_t i = 0; i < 8; ++i) glyphs.push_back({{0, 0, Bits(10.0f + float(i))}});
        for (auto& [code, glyph] : map) codes.push_back({{code, glyph}});
        font.version = 1;
        font.glyphCount = static_cast<uint32_t>(glyphs.size());
        font.codeCount = static_cast<uint32_t>(codes.size());
        font.cellHeight = cellHeight;
        font.glyphs = glyphs.data();
        font.codes = codes.data();
        font.textState = font.textStateCopy = &state;
        font.horizontalFactor = &state.horizontalFactor;
        font.scale = &state.scale;
    }
};

TEST(FrameworkText, ButtonFontWidthsScaleIntoTheMainFont)
{
    const FrameworkFonts saved = gFrameworkFonts;
    // Codes sorted: the lookup searches them in order.
    TestFont main({{65, 0}, {1329, 1}, {1340, 2}, {1349, 3}}, 20.0f);
    // 1328, 1349 and 1350 lie just outside the icon codes 1329 to 1348.
    TestFont button({{1328, 4}, {1329, 5}, {1340, 6}, {1349, 7}, {1350, 9}}, 10.0f);
    gFrameworkFonts.mainFont = &main.font;
    gFrameworkFonts.buttonFont = &button.font;
    gFrameworkFonts.fontScale = 0.5f;

    // The button font is already set, so it is returned as it is and the name goes unused; the
    // widths are still worked out.
    EXPECT_EQ(Fonts_LoadButtonFont("unused", nullptr, 0, 2.0f), &button.font);
    EXPECT_EQ(gFrameworkFonts.buttonScale, 2.0f);
    // factor = 20 / 10 x 0.5 = 1: icons take the button widths.
    EXPECT_EQ(Width(main.font, 1), 15.0f);
    EXPECT_EQ(Width(main.font, 2), 16.0f);
    EXPECT_EQ(Width(main.font, 0), 10.0f); // not an icon
    EXPECT_EQ(Width(main.font, 3), 13.0f); // 1349 is past the icons

    gFrameworkFonts.fontScale = 2.0f;
    Fonts_LoadButtonFont("unused", nullptr, 0, 1.0f);
    // The factor is now 20 / 10 x 2 = 4, and 15 x 4 = 60. The scale argument goes to buttonScale
    // and does not enter the widths.
    EXPECT_EQ(Width(main.font, 1), 60.0f);
    gFrameworkFonts = saved;
}

TEST(FrameworkText, MissingFontLeavesTheMainFontNull)
{
    const FrameworkFonts saved = gFrameworkFonts;
    // Any non-null address will do: the test only looks for null replacing it.
    gFrameworkFonts.mainFont = reinterpret_cast<RyQFnt*>(&gFrameworkFonts);
    EXPECT_EQ(Fonts_Load("no-such-font", nullptr, 0, 12), nullptr);
    EXPECT_EQ(gFrameworkFonts.mainFont, nullptr);
    gFrameworkFonts = saved;
}

TEST(FrameworkText, TextModeReachesTheTextRenderer)
{
    const RyQFntState state = ryQFntState;
    const FrameworkFonts saved = gFrameworkFonts;
    Text_SetMode(2, 77);
    EXPECT_EQ(ryQFntState.mode, 2);
    EXPECT_EQ(gFrameworkFonts.textValue, 77);
    TestFont main({{65, 0}}, 18.0f);
    gFrameworkFonts.mainFont = &main.font;
    Text_ApplyMainFontSettings();
    // Applying the main font's settings replaces the mode 2 set above.
    EXPECT_EQ(ryQFntState.mode, 3);
    EXPECT_EQ(ryQFntState.defaultFont, &main.font);
    // Both records now point at the local font, so they must be restored before it goes out of
    // scope.
    ryQFntState = state;
    gFrameworkFonts = saved;
}

} // namespace
