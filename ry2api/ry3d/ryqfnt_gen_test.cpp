/*
 * Draws quick-font text and the screen overlays into memory the tests own, then reads back
 * vertices, draw commands and frame scene entries to check them. TestFont supplies glyphs of round
 * widths, so expected positions can be worked out by hand. TextTest points the engine's globals at
 * its own members before a test and clears or restores them afterwards. Vertex checks note the
 * buffer's fill level first, draw, and then read from that offset on.
 */
#include "ry2api/ry3d/ryqfnt_gen.h"

#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryrenderstartup.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/RyTestSupport_test.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace ry::test;

namespace {

uint32_t Word(float f)
{
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}

// A font whose glyph index is the character code: "0" is 10 wide, "1" 4,
// "A" 10, everything else 8; cells 16 high.
struct TestFont {
    // The font points into the state and vectors beside it. A copied TestFont would still point at
    // the members of the one it was copied from, so use it in place.
    RyQFnt font{};
    RyQFntTextState state{};
    std::vector<RyQFntGlyph> glyphs = std::vector<RyQFntGlyph>(128);
    std::vector<RyQFntCode> codes;
    TestFont()
    {
        // Codes are appended in rising order because the glyph lookup is a binary search. Word 2
        // is the advance that the width functions read.
        for (uint16_t c = 0; c < 128; ++c) {
            const float width = c == '0' ? 10.0f : c == '1' ? 4.0f : c == 'A' ? 10.0f : 8.0f;
            glyphs[c].words[0] = Word(float(c));
            glyphs[c].words[1] = Word(0.0f);
            glyphs[c].words[2] = Word(width);
            codes.push_back(RyQFntCode{{c, c}});
        }
        state.horizontalFactor = 1.0f;
        state.scale = 1.0f;
        state.colour = 0xFF112233u;
        font.glyphCount = 128;
        font.codeCount = 128;
        font.cellHeight = 16.0f;
        font.baseline = 12.0f;
        font.spaceWidth = 5.0f;
        // Both factors live in the text state and the font holds pointers to them, so setting the
        // font's scale writes into this state.
        font.horizontalFactor = &state.horizontalFactor;
        font.scale = &state.scale;
        font.glyphs = glyphs.data();
        font.codes = codes.data();
        font.textState = &state;
        font.textStateCopy = &state;
    }
};

// Gives each test empty frame memory, an empty immediate display list and a fresh font state. Much
// of what it sets is global, so a global added to SetUp needs a matching line in TearDown.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RyPrimInitFormats();
        arenaCursor_ = arena_.data();
        meshArena_ = RyMemArena{&arenaCursor_, arena_.data() + arena_.size()};
        ryFrameMeshArena = &meshArena_;
        // The frame pool an earlier test set up goes before this test's own replaces it.
        std::free(ryDynamicVertexBuffer.base);
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryDynamicVertexBuffer.base = static_cast<uint8_t*>(std::calloc(1 << 16, 1));
        ryDynamicVertexBuffer.capacity = 1 << 16;
        ryDListImmediate.Reset();
        std::memset(&ryPrimCoordModes, 0, sizeof ryPrimCoordModes);
        RyPrim2DModePush(1, 0);
        material_ = RYMTL{};
        ryPrimDefaultMaterial2D = &material_;
        // The whole state is saved by value, so a mode, flag or fixed space width changed by a
        // test does not reach the next one.
        savedState_ = ryQFntState;
        ryQFntState = RyQFntState{};
        ryQFntState.defaultFont = &font_.font;
        ryFrameScenes.count = 0;
        ryFrameScenes.alreadyInScene = 0;
    }
    void TearDown() override
    {
        // The arena and the default material are members of this fixture, so the global pointers
        // to them must be cleared before it is destroyed.
        ryFrameMeshArena = nullptr;
        std::free(ryDynamicVertexBuffer.base);
        // Resetting the record also nulls its base, so the free in the next SetUp gets a null
        // pointer and not this block again.
        ryDynamicVertexBuffer = RyDynamicVertexBuffer{};
        ryPrimDefaultMaterial2D = nullptr;
        ryDListImmediate.Reset();
        std::memset(&ryPrimCoordModes, 0, sizeof ryPrimCoordModes);
        ryQFntState = savedState_;
        ryOverlays = RyOverlaySwitches{};
        RyDListFrameReset(); // the recorded scenes live in this test's frame memory
        ryFrameScenes.count = 0;
        ryFrameScenes.alreadyInScene = 0;
    }
    // Characters serve directly as glyph indices, which holds just for TestFont, where code and
    // index are equal. The trailing 0 ends the glyph string.
    static std::vector<uint16_t> Glyphs(const char* text)
    {
        std::vector<uint16_t> out;
        for (const char* p = text; *p; ++p)
            out.push_back(uint16_t(*p));
        out.push_back(0);
        return out;
    }
    // x of vertex i of the batch that began at `from` (format 37).
    static float VertexX(uint32_t from, uint32_t i)
    {
        // A vertex takes 28 bytes with x in the first four, so vertex 6 starts 168 bytes after
        // `from`.
        float x;
        std::memcpy(&x, ryDynamicVertexBuffer.base + from + i * 28, 4);
        return x;
    }
    static size_t Draws()
    {
        size_t n = 0;
        for (const RyDListCmd& c : Walk(ryDListImmediate.head, 4096))
            n += c.opcode == 147 && c.kind == 3;
        return n;
    }

    FrameMemory memory_;
    MaterialPool pool_;
    std::vector<uint8_t> arena_ = std::vector<uint8_t>(1 << 18);
    uint8_t* arenaCursor_ = nullptr;
    RyMemArena meshArena_{};
    RYMTL material_{};
    TestFont font_;
    RyQFntState savedState_;
};

TEST_F(TextTest, SpacesOnlyDrawNothingAndThePenStays)
{
    // A pen away from 0 lets the test tell an unmoved pen from one that was reset.
    font_.state.x = 7.0f;
    const auto text = Glyphs("   ");
    RyQFontDrawText(&font_.font, text.data(), RY_QFONT_FLAGS_2D);
    EXPECT_EQ(Draws(), 0u);
    EXPECT_EQ(font_.state.x, 7.0f);
    EXPECT_EQ(g_PrimContext[0].CurrentMesh, nullptr);
}

TEST_F(TextTest, QuadsFollowThePenAndDigitsShareTheWidthOfZeroWithTheFlag)
{
    // With the digits flag "1" gets the advance of "0", 10, and its 4 units sit at the right of
    // that cell: 10 - 4 = 6 to 10. The "0" then starts at 10 where it would otherwise start at 4.
    struct Case {
        uint32_t flags;
        float x[4]; // left and right of "1", then of "0"
    } cases[] = {
        {RY_QFONT_FLAGS_2D, {0, 4, 4, 14}},
        {RY_QFONT_FLAGS_2D | RY_QFONT_FLAG_DIGITS, {6, 10, 10, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        const uint32_t from = ryDynamicVertexBuffer.used;
        const auto text = Glyphs("10");
        RyQFontDrawText(&font_.font, text.data(), c.flags);
        // Two glyphs of two triangles each make 12 vertices.
        EXPECT_EQ(ryDynamicVertexBuffer.used - from, 12u * 28u);
        // Text draws in mode 0: 640 units across clip space.
        auto clip = [](float x) { return x * 0.003125f - 1.0f; };
        // Vertices 0 and 2 lie on the left and right side of a quad, and the second quad begins at
        // vertex 6. For x = 4 the expected value is 4 * 0.003125 - 1 = -0.9875.
        EXPECT_FLOAT_EQ(VertexX(from, 0), clip(c.x[0]));
        EXPECT_FLOAT_EQ(VertexX(from, 2), clip(c.x[1]));
        EXPECT_FLOAT_EQ(VertexX(from, 6), clip(c.x[2]));
        EXPECT_FLOAT_EQ(VertexX(from, 8), clip(c.x[3]));
    }
    EXPECT_EQ(Draws(), 2u);
}

// What the printer measures is what it draws: a space advances the pen by
// the width the measure gives it, with and without a fixed space advance (a
// level's own font sets one), on the engine's own font and on one whose
// record's space advance (5) is not its space glyph's width (8).
TEST_F(TextTest, ASpaceDrawsAsWideAsItMeasures)
{
    const RyMtlPool savedPool = ryMtlPool;
    ryMtlPool = RyMtlPool{}; // no texture reader: the font comes without a material
    RyQFnt* builtIn = RyBuiltInFontLoad();
    ryMtlPool = savedPool;
    ASSERT_NE(builtIn, nullptr);
    ASSERT_NE(builtIn->textState, nullptr);
    *builtIn->horizontalFactor = *builtIn->scale = 1.0f;
    // With the pen at 0 the left edge of the second "A" equals the width of everything before it.
    builtIn->textState->x = builtIn->textState->y = 0.0f;
    for (RyQFnt* font : {builtIn, &font_.font}) {
        uint16_t glyphs[4];
        RyQFontConvertText(font, "A A", glyphs);
        ASSERT_EQ(glyphs[1], 32u) << "the space is glyph 32";
        // "A " without the last letter. In the test's own font it measures 10 + 8 = 18, or 10 + 24
        // = 34 with the fixed advance.
        const uint16_t prefix[] = {glyphs[0], glyphs[1], 0};
        for (float fixed : {0.0f, 24.0f}) {
            SCOPED_TRACE(testing::Message() << (font == builtIn ? "built-in" : "own") << " font, fixed " << fixed);
            ryQFntState.spaceWidth = fixed;
            const uint32_t from = ryDynamicVertexBuffer.used;
            RyQFontDrawText(font, glyphs, RY_QFONT_FLAGS_2D);
            ASSERT_EQ(ryDynamicVertexBuffer.used - from, 12u * 28u) << "two quads, none for the space";
            // Text draws in mode 0: 640 units across clip space.
            const float secondLeft = (VertexX(from, 6) + 1.0f) / 0.003125f;
            EXPECT_NEAR(secondLeft, RyQFontTextWidth(font, prefix), 1e-3f);
            EXPECT_NEAR(RyQFontTextWidthUtf8(font, "A "), RyQFontTextWidth(font, prefix), 1e-4f);
        }
    }
}

TEST_F(TextTest, TextColourIsStoredWithRedAndBlueExchanged)
{
    material_.textureId = 1; // textured: no halving
    const uint32_t from = ryDynamicVertexBuffer.used;
    const auto text = Glyphs("A");
    RyQFontDrawText(&font_.font, text.data(), RY_QFONT_FLAGS_2D);
    uint32_t colour = 0, normal = 0;
    std::memcpy(&colour, ryDynamicVertexBuffer.base + from + 16, 4);
    std::memcpy(&normal, ryDynamicVertexBuffer.base + from + 12, 4);
    // The state's 0xFF112233 keeps its alpha and green while 0x11 and 0x33 change places.
    EXPECT_EQ(colour, 0xFF332211u);
    EXPECT_EQ(normal >> 24, 255u);
}

TEST_F(TextTest, RightAlignedLineStartsItsWidthLeftOfX)
{
    // Mode 4 has a unit of 1 and stores the pen without conversion, so state.x can be compared
    // with plain numbers.
    RyScreenCoordPush(4);
    // Ten letters of 10 make 100 units: right aligned 300 - 100 = 200, centred 300 - 50 = 250.
    // Alignment 16 is neither of the two and leaves x at 300.
    RyQFontPrintfAt(&font_.font, 300.0f, 5.0f, 32, "%s", "AAAAAAAAAA");
    EXPECT_EQ(font_.state.x, 200.0f);
    RyQFontPrintfAt(&font_.font, 300.0f, 5.0f, 64, "%s", "AAAAAAAAAA");
    EXPECT_EQ(font_.state.x, 250.0f);
    RyQFontPrintfAt(&font_.font, 300.0f, 5.0f, 16, "%s", "AAAAAAAAAA");
    EXPECT_EQ(font_.state.x, 300.0f);
    RyScreenCoordPop();
    // Flags pushed while printing must all have been popped again.
    EXPECT_EQ(ryQFntState.flagCount, 0);
}

TEST_F(TextTest, OverlongTextIsCut)
{
    std::string text(5000, 'A');
    const uint32_t from = ryDynamicVertexBuffer.used;
    RyQFontPrint2D(&font_.font, text.c_str());
    // One of the 2048 places goes to the terminator, so 2047 glyphs are drawn with 6 vertices
    // each, 12282 in all.
    EXPECT_EQ((ryDynamicVertexBuffer.used - from) / 28u, 6u * (RY_QFONT_TEXT_MAX - 1));
}

TEST_F(TextTest, OverlayLayerIsAppendedAsTheFinalOverlayEntry)
{
    ryOverlays.overlayLayer = 1;
    RyDrawScreenOverlays();
    // An assertion that stops the test, since the next lines read entry 0.
    ASSERT_EQ(ryFrameScenes.count, 1);
    EXPECT_EQ(ryFrameScenes.entries[0].view, 255);
    EXPECT_EQ(ryFrameScenes.entries[0].pass, 255);
    EXPECT_EQ(ryFrameScenes.alreadyInScene, 0);

    // A layer closed by someone else in between is a programming error.
    ryOverlays.callback = [] { RyRndrEndScene(); };
    const std::string fatal = FatalText([] { RyDrawScreenOverlays(); });
    EXPECT_NE(fatal.find("alreadyInScene"), std::string::npos);

    // Off: nothing at all.
    ryOverlays = RyOverlaySwitches{};
    // The count is taken after the fatal run, so whatever that run left behind does not matter
    // here.
    const int32_t count = ryFrameScenes.count;
    RyDrawScreenOverlays();
    EXPECT_EQ(ryFrameScenes.count, count);
}

} // namespace

#include "ry2api/ry3d/PC/rymainfilter_pc.h"
#include "ry2api/ry3d/PC/rypostfilter_pc.h"
#include "ry2api/ry3d/ryview.h"

namespace {

// The exposure overlay is drawn into the overlay layer while the main filter
// exists and the exposure debug mode is above 0 or its flag is set.
TEST_F(TextTest, ExposureOverlayIsDrawnOnlyWithTheMainFilterAndItsSwitch)
{
    RyMainFilter filter;
    filter.exposureViews[0].exposure = 1.0f;
    filter.exposureViews[0].measuredLuminance = 0.5f;
    // The fixture does not save these globals, so the test puts them back itself.
    const RyPostRenderState savedPost = ryPostRenderState;
    const uint8_t savedEnabled = ryViewTable[0].enabled;
    ryPostRenderState.exposureOverlayMode = 1;
    ryPostRenderState.viewOverlay[0] = 1;
    ryViewTable[0].enabled = 1;
    struct Case {
        bool filter;
        int32_t mode;
        uint8_t flag;
        bool drawn;
    } cases[] = {{true, 1, 0, true}, {true, 0, 1, true}, {true, 0, 0, false}, {false, 1, 1, false}};
    // With the filter present either switch is enough. The last row has both switches on but no
    // filter, and nothing may be drawn.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.filter << " " << c.mode << " " << int(c.flag));
        ryMainFilter = c.filter ? &filter : nullptr;
        ryOverlays = RyOverlaySwitches{};
        ryOverlays.overlayLayer = 1;
        ryOverlays.exposureDebugMode = c.mode;
        ryOverlays.exposureDebugFlag = c.flag;
        // Both counters restart for each case, so the checks below see this case's output alone.
        ryDynamicVertexBuffer.used = 0;
        ryFrameScenes.count = 0;
        RyDrawScreenOverlays();
        EXPECT_EQ(ryDynamicVertexBuffer.used > 0, c.drawn);
        // The layer itself is recorded even when the exposure overlay stays out of it.
        EXPECT_EQ(ryFrameScenes.count, 1);
    }
    // The filter is a local variable, so the global must not keep its address past this test.
    ryMainFilter = nullptr;
    ryPostRenderState = savedPost;
    ryViewTable[0].enabled = savedEnabled;
}

} // namespace
