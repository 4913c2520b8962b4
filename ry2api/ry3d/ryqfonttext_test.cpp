/*
 * Checks the quick-font text services against small hand-built fonts whose glyph widths can be
 * worked out by hand. Each test builds a TestFont, calls the services, then reads the results back
 * from the font's text state or from the process-wide ryQFntState. Because that state outlives a
 * test, the fixture resets it on both sides, and the steps inside a test build on the modes, flags
 * and spacing set before them. The clone test also needs a material pool and engine memory.
 */
#include "ry2api/ry3d/ryqfonttext.h"

#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using namespace ry::test;

namespace {

// Gives a float's bit pattern, both to fill the word-typed glyph and pair records and to compare
// floats exactly, where EXPECT_FLOAT_EQ would let nearby values pass.
uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// A font whose glyph i has width 10 + i; codes map to glyph indices.
struct TestFont {
    // The font points into these vectors and into the state below, so a TestFont must stay where
    // it was built: a copy would still point into the first one.
    std::vector<RyQFntGlyph> glyphs;
    std::vector<RyQFntCode> codes;
    std::vector<RyQFntPair> pairs;
    RyQFntPairTable kerning{};
    RyQFntTextState state{};
    RyQFnt font{};

    explicit TestFont(std::vector<std::pair<uint16_t, uint16_t>> map, uint32_t glyphCount = 100)
    {
        // Word 2 holds the advance, so glyph 65 is 75 wide.
        for (uint32_t i = 0; i < glyphCount; ++i) glyphs.push_back({{Bits(float(i)), 0, Bits(10.0f + float(i))}});
        for (auto& [code, glyph] : map) codes.push_back({{code, glyph}});
        font.version = 1;
        font.size = sizeof(RyQFnt);
        font.glyphCount = glyphCount;
        font.codeCount = static_cast<uint32_t>(codes.size());
        font.cellHeight = 20.0f;
        font.baseline = 4.0f;
        font.spaceWidth = 6.0f;
        // Taken only once the vectors are full, since growth could move their storage.
        font.glyphs = glyphs.data();
        font.codes = codes.data();
        // Both state pointers and the two factor pointers lead to the same member, so tests can
        // read what a setter wrote straight from state.
        font.textState = font.textStateCopy = &state;
        font.horizontalFactor = &state.horizontalFactor;
        font.scale = &state.scale;
        state.horizontalFactor = 1.0f;
        state.scale = 1.0f;
        font.pairTable = &kerning;
    }
    void Kern(uint16_t a, uint16_t b, float k)
    {
        // The push may move the array, so the table's pointer is set again after it.
        pairs.push_back({{a, b}, Bits(k)});
        kerning.count = static_cast<uint32_t>(pairs.size());
        kerning.pairs = pairs.data();
    }
};

struct QFontTest : ::testing::Test {
    void SetUp() override { ryQFntState = RyQFntState{}; }
    void TearDown() override { ryQFntState = RyQFntState{}; }
};

TEST_F(QFontTest, ModesAndStacks)
{
    EXPECT_EQ(RyQFntGetUnitX(), 1.0f); // the start-up factors
    EXPECT_EQ(RyQFntSetMode(7), 0);
    EXPECT_EQ(ryQFntState.xScale, 0.0625f);
    const RyQFntState before = ryQFntState;
    RyScreenCoordPush(3);
    EXPECT_EQ(ryQFntState.xScale, 320.0f);
    EXPECT_EQ(Bits(RyQFntGetUnitY()), 0xBC124925u);
    RyScreenCoordPop();
    // Walks xScale to yUnit as an array, which relies on those six floats staying first and
    // adjacent in RyQFntState.
    const float* a = &ryQFntState.xScale;
    const float* b = &before.xScale;
    for (int i = 0; i < 6; ++i) EXPECT_EQ(Bits(a[i]), Bits(b[i])) << i; // exactly the earlier factors
    EXPECT_EQ(ryQFntState.modeCount, 0);
    RyScreenCoordPop(); // empty: nothing
    EXPECT_EQ(ryQFntState.mode, 7);

    // Seventeen pushes: the last saves nothing.
    for (uint32_t i = 1; i <= 17; ++i) RyQFntPushFlags(i);
    // Push i saves the flags before it, i - 1, so the 16 slots hold 0 to 15. The seventeenth finds
    // the stack full and the value 16 is lost, which is why the first pop gives 15.
    EXPECT_EQ(ryQFntState.flags, 17u);
    RyQFntPopFlags();
    EXPECT_EQ(ryQFntState.flags, 15u);
    for (int i = 0; i < 15; ++i) RyQFntPopFlags();
    EXPECT_EQ(ryQFntState.flags, 0u);
    RyQFntPopFlags();
    EXPECT_EQ(ryQFntState.flags, 0u);
}

TEST_F(QFontTest, GlyphLookup)
{
    // The last code is in the table but maps to the no-glyph value. The cases also try codes below
    // the first entry (0) and in gaps between entries (50 and 100).
    TestFont f({{32, 1}, {48, 2}, {49, 3}, {63, 4}, {65, 5}, {77, 6}, {0xE9, 7}, {0x20AC, 8}, {0x2122, 0xFFFF}});
    struct Case {
        uint16_t code, glyph;
    } cases[] = {{32, 1}, {48, 2}, {49, 3}, {63, 4}, {65, 5}, {77, 6}, {0xE9, 7}, {0x20AC, 8},
                 {0x2122, 0xFFFF}, {0xFFFF, 0xFFFF}, {50, 0xFFFF}, {0, 0xFFFF}, {100, 0xFFFF}};
    for (const Case& c : cases) EXPECT_EQ(RyQFontFindGlyph(&f.font, c.code), c.glyph) << c.code;
    TestFont one({{65, 9}});
    EXPECT_EQ(RyQFontFindGlyph(&one.font, 65), 9);
    EXPECT_EQ(RyQFontFindGlyph(&one.font, 64), 0xFFFF);
    EXPECT_EQ(RyQFontFindGlyph(nullptr, 65), 0xFFFF); // no default font
}

TEST_F(QFontTest, Utf8Conversion)
{
    TestFont f({{63, 4}, {65, 5}, {0xE9, 7}, {0x20AC, 8}});
    uint16_t out[16];
    RyQFontGlyphsFromUtf8(&f.font, "A\xC3\xA9\xE2\x82\xAC\xA9Z", out);
    // The stray byte A9 gives the glyph before it again, 8. Z has no code here and takes the glyph
    // of the question mark, 4.
    const uint16_t want[] = {5, 7, 8, 8, 4, 0};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(out[i], want[i]) << i;
    TestFont noQuestion({{65, 5}});
    RyQFontGlyphsFromUtf8(&noQuestion.font, "AB", out);
    EXPECT_EQ(out[1], 0xFFFF);
    EXPECT_EQ(out[2], 0);
    RyQFontGlyphsFromUtf8(&f.font, "", out);
    EXPECT_EQ(out[0], 0);
    // A sequence cut by the terminator reads no further.
    RyQFontGlyphsFromUtf8(&f.font, "A\xE2", out);
    // The cut sequence repeats the glyph of the A before it.
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], 0);
}

TEST_F(QFontTest, Widths)
{
    // Codes equal glyph indices here, so a character's advance is 10 plus its code and the same
    // numbers serve for text and glyph arrays.
    TestFont f({{32, 32}, {48, 48}, {49, 49}, {63, 63}, {65, 65}, {86, 86}});
    f.font.spacing = 1.0f;
    const uint16_t one[] = {65, 0};
    EXPECT_FLOAT_EQ(RyQFontTextWidth(&f.font, one), 1.0f + 75.0f); // spacing + advance
    const uint16_t empty[] = {0};
    EXPECT_EQ(RyQFontTextWidth(&f.font, empty), 0.0f);
    EXPECT_FLOAT_EQ(RyQFontTextWidthUtf8(&f.font, "10"), 1.0f + 59.0f + 1.0f + 58.0f);
    RyQFntPushFlags(RY_QFONT_FLAG_DIGITS);
    // Both digits now take the 58 of "0", so the 59 of "1" no longer counts.
    EXPECT_FLOAT_EQ(RyQFontTextWidthUtf8(&f.font, "10"), 2 * (1.0f + 58.0f));
    const uint16_t digits[] = {49, 48, 0};
    EXPECT_FLOAT_EQ(RyQFontTextWidth(&f.font, digits), 2 * (1.0f + 58.0f));
    RyQFntPopFlags();
    RyQFntSetSpaceWidth(nullptr, 12.0f);
    f.font.spacing = 0.0f;
    // The width set above replaces the space glyph's own advance of 42.
    EXPECT_FLOAT_EQ(RyQFontTextWidthUtf8(&f.font, " "), 12.0f);
    const uint16_t space[] = {32, 0};
    EXPECT_FLOAT_EQ(RyQFontTextWidth(&f.font, space), 12.0f);
    RyQFntUseSpaceWidth(&f.font);
    EXPECT_EQ(ryQFntState.spaceWidth, 6.0f);
    // Kerning: "AV" with a pair adjusts the first advance; units and the
    // horizontal factor with the aspect apply to the sum.
    f.Kern(65, 86, -5.0f);
    EXPECT_FLOAT_EQ(RyQFontTextWidthUtf8(&f.font, "AV"), 75.0f - 5.0f + 96.0f);
    RyQFntSetAspect(0.75f);
    RyQFntSetMode(7);
    const uint16_t av[] = {65, 86, 0};
    // 166 x 16 x 0.75 = 1992. The 3D flag below drops the aspect factor and leaves 2656.
    EXPECT_FLOAT_EQ(RyQFontTextWidth(&f.font, av), (75.0f - 5.0f + 96.0f) * 16.0f * 0.75f);
    RyQFntPushFlags(RY_QFONT_FLAG_3D);
    EXPECT_FLOAT_EQ(RyQFontTextWidth(&f.font, av), (75.0f - 5.0f + 96.0f) * 16.0f);
    RyQFntPopFlags();
    const uint16_t missing[] = {0xFFFF, 0};
    EXPECT_EQ(RyQFontTextWidth(&f.font, missing), 0.0f);
}

TEST_F(QFontTest, ScaleAndCharSize)
{
    TestFont f({{65, 5}, {77, 30}});
    RyQFntSetScale(&f.font, 2.0f, 4.0f);
    EXPECT_EQ(f.state.horizontalFactor, 2.0f);
    EXPECT_EQ(f.state.scale, 2.0f);
    RyQFntPushFlags(RY_QFONT_FLAG_3D);
    RyQFntSetScale(&f.font, 2.0f, 4.0f);
    EXPECT_EQ(f.state.scale, 4.0f);
    RyQFntSetCharSize(&f.font, 8.0f, 10.0f); // halves whatever the flags
    RyQFntPopFlags();
    // M is glyph 30, 40 wide, giving 8 x 7 / 40 = 1.4. The font without an M falls back to 18 / 20
    // = 0.9.
    EXPECT_FLOAT_EQ(f.state.horizontalFactor, 8.0f * 7.0f / 40.0f);
    EXPECT_FLOAT_EQ(f.state.scale, 10.0f * 18.0f / 20.0f * 0.5f);
    TestFont noM({{65, 5}});
    RyQFntSetCharSize(&noM.font, 8.0f, 10.0f);
    EXPECT_FLOAT_EQ(noM.state.horizontalFactor, 18.0f / 20.0f);
    RyQFntSetMode(3);
    f.state.scale = 2.0f;
    EXPECT_FLOAT_EQ(RyQFntGetLineHeight(&f.font), 2.0f * 20.0f * (-1.0f / 112.0f));
    EXPECT_FLOAT_EQ(RyQFntGetBaselineDrop(&f.font), 2.0f * 4.0f * (-1.0f / 112.0f));
    EXPECT_EQ(RyQFntGetLineHeight(nullptr), 0.0f);
    RyQFntSetPosition2D(&f.font, 0.5f, 0.5f, 0);
    EXPECT_FLOAT_EQ(f.state.x, 480.0f);
    // The 40 taken off is the scale of 2 times the cell height of 20.
    EXPECT_FLOAT_EQ(f.state.y, 56.0f - 40.0f);
    RyQFntSetScale2D(&f.font, 1.0f, 3.0f);
    EXPECT_EQ(f.state.scale, 1.5f);
    RyQFntSetColour(nullptr, 5); // no default font: nothing
    // A null font now means this one. The pointer stays in the global state until TearDown resets
    // it.
    RyQFntSetDefault(&f.font);
    RyQFntSetColour(nullptr, 5);
    EXPECT_EQ(f.state.colour, 5u);
}

TEST_F(QFontTest, CloneSharesTheTextStateAndTakesItsOwnMaterial)
{
    FrameMemory memory;
    MaterialPool pool;
    TestFont f({{65, 5}, {66, 6}, {67, 7}}, 9);
    f.font.size = sizeof(RyQFnt) + 8;
    RYMTL* source = RyMtlCreatePlain(1, 0);
    source->textureId = 7;
    source->order = 12;
    source->stateA |= 0xF00u; // alpha mode 15
    source->stateB = 0x1234;
    f.font.material = source;
    // A value unlike the clone's layer 9, so the check at the end can tell that the default was
    // put back.
    ryMtlDefaultLayer = 3;

    alignas(16) uint8_t buffer[1024];
    // Starts off a 16-byte boundary, so the clone has to align the cursor itself.
    uint8_t* cursor = buffer + 4;
    RyQFnt* clone = RyQFntClone(&f.font, 8 | 64 | 32, 9, &cursor);
    ASSERT_NE(clone, nullptr);
    auto up16 = [](size_t n) { return (n + 15) / 16 * 16; };
    EXPECT_EQ(reinterpret_cast<uint8_t*>(clone), buffer + 16);
    // The glyphs take 9 x 12 = 108 bytes, rounded up to 112; the 12 bytes of codes come last and
    // are not rounded.
    const size_t used = 16 + up16(sizeof(RyQFnt) + 8) + up16(9 * 12) + 3 * 4;
    EXPECT_EQ(static_cast<size_t>(cursor - buffer), used);
    EXPECT_EQ(clone->value16 & 1u, 1u);
    EXPECT_NE(clone->glyphs, f.font.glyphs);
    EXPECT_EQ(clone->glyphs[8].words[2], f.font.glyphs[8].words[2]);
    EXPECT_EQ(clone->codes[2].values[1], 7);
    EXPECT_EQ(clone->textState, &f.state);
    EXPECT_EQ(clone->scale, &f.state.scale);
    RyQFntSetPosition(clone, 1.0f, 2.0f, 0);
    EXPECT_EQ(f.state.x, 1.0f); // the source's text moves with its clone

    RYMTL* m = clone->material;
    ASSERT_NE(m, nullptr);
    EXPECT_NE(m, source);
    EXPECT_EQ(m->layer, 9);
    EXPECT_EQ(m->textureId, 7);
    EXPECT_EQ(m->order, 12);
    EXPECT_EQ(RyMtlAlphaMode(*m), 15u);
    EXPECT_EQ(m->stateB, 0x1234u);
    EXPECT_EQ((m->stateA >> 24) & 3u, 2u);
    EXPECT_EQ((m->stateA >> 22) & 3u, 1u);
    EXPECT_EQ(m->stateC & (1u << 1), 0u);
    EXPECT_NE(m->stateC & (1u << 5), 0u);
    EXPECT_NE(m->dlistRecord, nullptr); // listed with option 8
    EXPECT_EQ(ryMtlDefaultLayer, 3); // restored
    EXPECT_EQ(RyQFntClone(nullptr, 0, 0, nullptr), nullptr);

    RyMemInit();
    RyQFnt* heap = RyQFntClone(&f.font, 0, 1, nullptr);
    ASSERT_NE(heap, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(heap) % 16, 0u);
    EXPECT_EQ(heap->codes[0].values[0], 65);
    // Without option 8 the material carries the unlisted bit.
    EXPECT_NE(heap->material->stateC & RY_MTL_C_UNLISTED, 0u);
}

} // namespace
