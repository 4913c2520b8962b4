/*
 * Draws panels, world text and the frozen screen through the framework calls, then reads vertices
 * back from the dynamic vertex buffer to check corners and colours. The drawing takes its settings
 * from globals: the weld table, the menu state, the camera slots and the back buffer size. The
 * fixture resets the weld table and the menu state before each test, while the screen grab test
 * puts its camera pointer and buffer size back itself. World text is checked through the pen
 * position left in the font's state.
 */
#include "gameapi/framework/FrameworkWorldDraw.h"

#include "gameapi/framework/FrameworkCamera.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/rycore/ryqfnt.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include "ry2api/ry3d/RyPrimBatchTest_test.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace ry::test;

namespace {

class WorldDrawTest : public PrimBatchTest {
protected:
    void SetUp() override
    {
        PrimBatchTest::SetUp();
        g_guiWeld = GUIWeldTable{};
        // The screen grab draws nothing while a system menu runs, so each test starts without one.
        g_frameworkMenuState = -1;
    }
    void TearDown() override
    {
        PrimBatchTest::TearDown();
        // A weld switch left on could move the corners of panels drawn by later tests.
        g_guiWeld = GUIWeldTable{};
    }
    // Steps through the used bytes one vertex of format 37 at a time and copies the three floats
    // at its position offset. The bound at + stride <= used drops an incomplete vertex at the end.
    // Resetting used to 0 makes the next drawn vertex come back as entry 0.
    static std::vector<std::array<float, 3>> Positions()
    {
        const PrimVertexFormat& f = g_PrimVertexFormats[37];
        std::vector<std::array<float, 3>> out;
        for (uint32_t at = 0; at + f.stride <= ryDynamicVertexBuffer.used; at += f.stride) {
            std::array<float, 3> p;
            std::memcpy(p.data(), ryDynamicVertexBuffer.base + at + f.position, sizeof(float) * 3);
            out.push_back(p);
        }
        return out;
    }
    void Panel(const float* matrix)
    {
        RYMTL* materials[1] = {&material_};
        const GUIPanelTextureSet set = {1, materials, 1};
        const float uv[4] = {0, 0, 1, 1};
        const uint32_t colours[4] = {0xFF808080u, 0xFF808080u, 0xFF808080u, 0xFF808080u};
        // With no material of its own passed, the quad takes entry 0 of the set's table.
        GUIPanel_DrawQuad(&set, matrix, uv, colours, 0, 0, 0, nullptr);
    }

    FrameMemory memory_;
};

TEST_F(WorldDrawTest, WeldedPanelsShareTheirCornersExactly)
{
    GUIObject_SetWeldMode(0x40);
    ASSERT_EQ(g_guiWeld.on, 1);
    float a[16], b[16];
    std::memcpy(a, RyMtxIdentity, sizeof a);
    std::memcpy(b, RyMtxIdentity, sizeof b);
    // Corners 0 and 2 are a panel's left edge, 1 and 3 its right. The second panel's left edge
    // therefore lands 0.004 off in x and 0.003 off in y from the first one's right edge at x = 1,
    // close enough to weld.
    b[12] = 1.004f; // the second panel starts just past the first one's right edge
    b[13] = -0.003f;
    Panel(a);
    Panel(b);
    const auto p = Positions();
    ASSERT_EQ(p.size(), 8u);
    EXPECT_EQ(p[4], p[1]) << "left edge of the second panel welded onto the right edge of the first";
    EXPECT_EQ(p[6], p[3]);
    EXPECT_NE(p[5], p[1]);
    // The first panel records four corners. The second adds only its two right ones, because a
    // welded corner reuses the entry it matched: 4 + 2 = 6.
    EXPECT_EQ(g_guiWeld.count, 6);

    // Without welding the corners keep their own positions (in panel space).
    GUIObject_SetWeldMode(0);
    ryDynamicVertexBuffer.used = 0;
    Panel(b);
    // The vertex keeps x = 0 although the matrix moves the panel by 1.004: without welding that
    // offset is not applied to the stored corners.
    EXPECT_FLOAT_EQ(Positions()[0][0], 0.0f);
}

TEST_F(WorldDrawTest, AFullWeldTableNeitherWeldsNorRecords)
{
    GUIObject_SetWeldMode(0x40);
    g_guiWeld.count = GUI_WELD_POINTS;
    // Every entry sits at 100, far from the panel, so a corner pulled onto one would read 100
    // instead of 1. With 127 entries taken, one more write would run past the points into count,
    // the next member.
    for (auto& q : g_guiWeld.points) q[0] = q[1] = q[2] = 100.0f;
    Panel(RyMtxIdentity);
    EXPECT_EQ(g_guiWeld.count, GUI_WELD_POINTS);
    const auto p = Positions();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_FLOAT_EQ(p[3][0], 1.0f);
    // Turning welding on again empties the table.
    GUIObject_SetWeldMode(0);
    GUIObject_SetWeldMode(0x40);
    EXPECT_EQ(g_guiWeld.count, 0);
}

TEST_F(WorldDrawTest, PanelsWithoutImagesAndAlignments)
{
    const GUIPanelTextureSet empty = {0, nullptr, 0};
    const float uv[4] = {0, 0, 1, 1};
    const uint32_t colours[4] = {};
    // The matrix is null and a material is given, so this also shows that a count of 0 ends the
    // call before either matters.
    GUIPanel_DrawQuad(&empty, nullptr, uv, colours, 0, 0, 0, &material_);
    EXPECT_EQ(ryDynamicVertexBuffer.used, 0u);
    RYMTL* materials[1] = {&material_};
    const GUIPanelTextureSet set = {1, materials, 1};
    const uint32_t grey[4] = {0x80FFFFFFu, 0x80FFFFFFu, 0x80FFFFFFu, 0x80FFFFFFu};
    // Horizontal 1 puts the panel's right edge on the origin, x from -1 to 0. Vertical 2 centres
    // it, y from -0.5 to 0.5.
    GUIPanel_DrawQuad(&set, RyMtxIdentity, uv, grey, 1, 2, 5, nullptr); // index past the table: the default
    const auto p = Positions();
    ASSERT_EQ(p.size(), 4u);
    EXPECT_FLOAT_EQ(p[0][0], -1.0f);
    EXPECT_FLOAT_EQ(p[0][1], -0.5f);
    EXPECT_FLOAT_EQ(p[3][0], 0.0f);
    EXPECT_FLOAT_EQ(p[3][1], 0.5f);
    uint32_t colour = 0;
    std::memcpy(&colour, ryDynamicVertexBuffer.base + g_PrimVertexFormats[37].colour, 4);
    // Each colour byte goes from 0xFF (255) to 0x7F (127), halved and rounded down, while the
    // alpha byte stays 0x80.
    EXPECT_EQ(colour, 0x807F7F7Fu) << "red, green and blue halved, alpha kept";
}

TEST(WorldText, AlignmentFlagsPlaceTheText)
{
    // Without flags the text is centred both ways: 10 - 8/2 = 6 and 20 - 2/2 = 19. Bit 2 starts it
    // at x and bit 8 ends it there (10 - 8 = 2); bit 1 keeps y and bit 4 takes off the whole
    // height (20 - 2 = 18). When both bits of an axis are set, 2 wins over 8 (flags 10) and 4 wins
    // over 1 (flags 5).
    struct Case {
        uint32_t flags;
        float x, y;
    };
    // Text 8 wide and 2 high at (10, 20).
    const Case cases[] = {{0, 6, 19}, {6, 10, 18}, {1, 6, 20}, {8, 2, 19}, {5, 6, 18}, {10, 10, 19}};
    for (const Case& c : cases) {
        float x = 0, y = 0;
        WorldText_Place(8, 2, 10, 20, c.flags, &x, &y);
        EXPECT_FLOAT_EQ(x, c.x) << c.flags;
        EXPECT_FLOAT_EQ(y, c.y) << c.flags;
    }
}

TEST_F(WorldDrawTest, WorldTextIsPlacedByItsFlagsAndLeavesTheTextStateStacksAsTheyWere)
{
    std::vector<RyQFntGlyph> glyphs;
    // Glyph words are integers that carry float bit patterns, so the value is copied bytewise, not
    // converted.
    auto bits = [](float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        return u;
    };
    for (uint32_t i = 0; i < 4; ++i) glyphs.push_back({{bits(0), 0, bits(10.0f + float(i))}});
    std::vector<RyQFntCode> codes = {{{'a', 1}}, {{'b', 2}}};
    RyQFntTextState state{};
    RyQFntPairTable kerning{};
    RyQFnt font{};
    font.version = 1;
    font.glyphCount = 4;
    font.codeCount = 2;
    font.cellHeight = 20.0f;
    font.glyphs = glyphs.data();
    font.codes = codes.data();
    // Both pointers share one state, so the pen position can be read from it whichever of them the
    // drawing uses.
    font.textState = font.textStateCopy = &state;
    font.horizontalFactor = &state.horizontalFactor;
    font.scale = &state.scale;
    font.pairTable = &kerning;
    ryQFntState = RyQFntState{};

    // The width and height the routine measures, in the same mode and scale.
    RyQFntPushFlags(4);
    // The scales 0.008 and 0.012 match the 2 and 3 passed to the draw below. Both pushes are
    // popped after measuring; otherwise the zero counts checked later would not hold.
    RyScreenCoordPush(4);
    RyQFntSetScale(&font, 0.004f * 2.0f, 0.004f * 3.0f);
    const uint16_t chars[3] = {1, 2, 0};
    const float width = RyQFontTextWidth(&font, chars);
    const float height = RyQFntGetLineHeight(&font);
    RyScreenCoordPop();
    RyQFntPopFlags();
    // With a zero width, centred and left-aligned text would both start at x = 10 and the cases
    // could not be told apart.
    ASSERT_NE(width, 0.0f);

    struct Case {
        uint32_t flags;
        float x, y;
    };
    for (const Case c : {Case{0, 10 - width / 2, 20 - height / 2}, Case{6, 10, 20 - height}}) {
        WorldText_Draw(&font, "ab", 10, 20, 0, 2.0f, 3.0f, c.flags, 0xFFFFFFFFu, RyMtxIdentity, 0);
        EXPECT_FLOAT_EQ(state.x, c.x) << c.flags;
        EXPECT_FLOAT_EQ(state.y, c.y) << c.flags;
        EXPECT_EQ(ryQFntState.flagCount, 0);
        EXPECT_EQ(ryQFntState.modeCount, 0);
    }
    // A marker value no draw here would leave: if the empty text or the missing font got as far as
    // placing the pen, x would change.
    state.x = -7.0f;
    WorldText_Draw(&font, "", 10, 20, 0, 1, 1, 0, 0, nullptr, 0);
    WorldText_Draw(nullptr, "ab", 10, 20, 0, 1, 1, 0, 0, nullptr, 0); // no default font either
    EXPECT_EQ(state.x, -7.0f);
    ryQFntState = RyQFntState{};
}

TEST_F(WorldDrawTest, TheScreenGrabCoversTheScreenJustInsideTheFarPlane)
{
    RYCAMERA camera = {};
    std::memcpy(camera.world, RyMtxIdentity, sizeof camera.world);
    camera.world[12] = 5.0f; // looking along +z from (5, 0, 0)
    camera.fov = 1.5707964f;
    camera.aspect = 1.0f;
    camera.nearDist = 1.0f;
    camera.farDist = 100.0f;
    RYCAMERA* const saved = g_frameworkCameras[0];
    g_frameworkCameras[0] = &camera;
    g_frameworkCameraSlot = 0;
    const int32_t width = ryDeviceRecord.backBufferWidth, height = ryDeviceRecord.backBufferHeight;
    // On a 64-pixel side one pixel spans 2/64 of the -1 to 1 range, so the half-pixel shift
    // expected below is 1/64.
    ryDeviceRecord.backBufferWidth = ryDeviceRecord.backBufferHeight = 64;
    FrameworkScreenGrabThing grab;
    grab.material = &material_;
    RyRndrBeginScene(); // the framework draws inside the frame's scene
    FrameworkScreenGrab_Draw(&grab);
    EXPECT_EQ(ryFrameScenes.alreadyInScene, 1) << "a scene is open again for what follows";
    // The draw leaves a scene open, so the scene and display lists are cleared by hand.
    ryFrameScenes = RyFrameSceneList{};
    RyDListFrameReset();
    const auto p = Positions();
    ASSERT_EQ(p.size(), 4u);
    const float* P = ryFrameState.currentCamera.projection;
    // Recovers the far distance from the projection in use. For near 1 and far 100, P[10] is
    // 100/99 and P[14] is -100/99: the near distance comes out as 1, and 1 * (100/99) / (1/99) =
    // 100.
    const float farZ = (-P[14] / P[10]) * P[10] / (P[10] - 1.0f);
    EXPECT_NEAR(farZ, 100.0f, 1e-2f);
    const float hx = -1.0f / 64.0f, hy = 1.0f / 64.0f;
    // Half the view's width and height at nine tenths of the far distance, here a depth of 90.
    // Multiplying a screen coordinate by these gives its offset from the camera's axis, to which
    // the camera's x of 5 is added.
    const float k0 = 0.9f * farZ / P[0], k5 = 0.9f * farZ / P[5];
    const float expected[4][2] = {{hx - 1, 1 + hy}, {1 + hx, 1 + hy}, {hx - 1, hy - 1}, {1 + hx, hy - 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(p[i][0], 5.0f + expected[i][0] * k0, 1e-3f) << i;
        EXPECT_NEAR(p[i][1], expected[i][1] * k5, 1e-3f) << i;
        EXPECT_NEAR(p[i][2], 0.9f * farZ, 1e-3f) << i;
    }
    uint32_t colour = 0;
    std::memcpy(&colour, ryDynamicVertexBuffer.base + g_PrimVertexFormats[37].colour, 4);
    EXPECT_EQ(colour, 0x80808080u);
    EXPECT_EQ(ryPrimCoordModes[0].count, 0);
    // The camera is a local, so the slot must not keep pointing at it after the test.
    g_frameworkCameras[0] = saved;
    ryDeviceRecord.backBufferWidth = width;
    ryDeviceRecord.backBufferHeight = height;
}

TEST_F(WorldDrawTest, TheScreenGrabWaitsWhileASystemMenuRuns)
{
    FrameworkScreenGrabThing grab;
    grab.material = &material_;
    g_frameworkMenuState = 3;
    const RYCAMERA before = ryFrameState.currentCamera;
    FrameworkScreenGrab_Draw(&grab);
    EXPECT_EQ(ryDynamicVertexBuffer.used, 0u);
    // The current camera must be unchanged byte for byte: the draw has to give up before it sets a
    // view.
    EXPECT_EQ(std::memcmp(&before, &ryFrameState.currentCamera, sizeof before), 0);
    g_frameworkMenuState = -1;
}

} // namespace
