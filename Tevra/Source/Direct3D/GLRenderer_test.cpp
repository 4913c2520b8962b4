/*
 * Runs the renderer classification against a table of renderer strings, the quirk answers against
 * class codes and system versions, and then the display-based functions against the test display.
 * The first two tests pass their inputs in directly, apart from the device ID, which goes through
 * the shared Fake() object. The last one goes through real display queries and expects the
 * software renderer llvmpipe. Device ID and system version are process-wide settings here, so the
 * tests that change them set them back to 0.
 */
#include "Tevra/Source/Direct3D/GLRenderer.h"

#include "Tevra/Source/Direct3D/D3DTestSupport.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "platform/foundation/system/OpenGLHooks.h"

#include "platform/foundation/system/SystemInfo.h"

#include <gtest/gtest.h>

namespace {

using d3dtest::Fake;

TEST(GLRenderer, ClassifiesTheKnownRenderers)
{
    struct Case {
        const char* renderer;
        uint32_t deviceID;
        uint32_t code;
    };
    // The codes are written as chip plus vendor: (5u << 20) + 1 is 0x500001, chip 5 of vendor 1,
    // while 0x802 is chip 8 of vendor 2. An NVIDIA name with no chip of its own gives the bare
    // vendor code 0x1, and a name that matches no vendor gives 0x2.
    const Case cases[] = {
        {"NVIDIA GeForce2 MX OpenGL Engine", 0, (1u << 20) + 1},
        {"NVIDIA GeForce3 OpenGL Engine", 0, (2u << 20) + 1},
        {"NVIDIA GeForce4 Ti 4600 OpenGL Engine", 0, (3u << 20) + 1},
        {"NVIDIA GeForce4 MX OpenGL Engine", 0, (4u << 20) + 1},
        {"NVIDIA GeForce FX 5200 OpenGL Engine", 0, (5u << 20) + 1},
        {"NVIDIA GeForce FX 5200 Ultra OpenGL Engine", 0, (6u << 20) + 1},
        {"NVIDIA NV34MAP OpenGL Engine", 0, (5u << 20) + 1},
        {"NVIDIA GeForce 8400M GS OpenGL Engine", 0, (19u << 20) + 1},
        {"NVIDIA GeForce 8600M GT OpenGL Engine", 0, (9u << 20) + 1},
        {"NVIDIA GeForce 8800 GT OpenGL Engine", 0, (10u << 20) + 1},
        {"NVIDIA GeForce 9400M OpenGL Engine", 0, (11u << 20) + 1},
        {"NVIDIA GeForce 7300 GT OpenGL Engine", 0, (17u << 20) + 1},
        {"NVIDIA GeForce 7600 GT OpenGL Engine", 0, (18u << 20) + 1},
        {"NVIDIA GeForce 9600M GT OpenGL Engine", 0, 0x1},
        {"Intel GMA 950 OpenGL Engine", 0, 0x203},
        {"Intel GMA X3100 OpenGL Engine", 0, 0x303},
        {"Intel GMA 900 OpenGL Engine", 0, 0x103},
        {"Intel HD Graphics 3000 OpenGL Engine", 0, 0x403},
        {"Intel HD Graphics 4000 OpenGL Engine", 0, 0x103},
        {"ATI Radeon 7000 OpenGL Engine", 0, 0x302},
        {"ATI Radeon 8500 OpenGL Engine", 0, 0x602},
        {"ATI Radeon 9000 OpenGL Engine", 0, 0xA02},
        {"ATI Radeon 9200 OpenGL Engine", 0, 0xB02},
        {"ATI Radeon 9600 XT OpenGL Engine", 0x4E50, 0x802},
        {"ATI Radeon 9600 XT OpenGL Engine", 0x4150, 0x502},
        {"ATI Radeon 9700 OpenGL Engine", 0, 0x702},
        {"ATI Radeon 9800 Pro OpenGL Engine", 0, 0x402},
        {"ATI Radeon X800 XT OpenGL Engine", 0, 0x902},
        {"ATI Radeon HD 2600 OpenGL Engine", 0, 0xC02},
        {"ATI Radeon HD 4850 OpenGL Engine", 0, 0xD02},
        {"ATI Radeon HD 4870 OpenGL Engine", 0, 0xE02},
        {"ATI Radeon HD 2400 OpenGL Engine", 0, 0xF02},
        {"ATI Radeon X1600 OpenGL Engine", 0, 0x1002},
        {"ATI Radeon X1900 OpenGL Engine", 0, 0x1102},
        {"ATI Radeon OpenGL Engine", 0, 0x102},
        {"ATI Radeon HD 5770 OpenGL Engine", 0, 0x202},
        {"NVIDIA card with a Radeon name", 0, 0x1},
        {"llvmpipe (LLVM 15.0.6, 256 bits)", 0, 0x2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.renderer);
        // The device ID has to be in place before the call, because the string alone does not
        // settle every case: "ATI Radeon 9600 XT" gives 0x802 with 0x4E50 and 0x502 with 0x4150.
        Fake().gpuDeviceID = c.deviceID;
        EXPECT_EQ(GLGetRendererClass(c.renderer), c.code) << std::hex << GLGetRendererClass(c.renderer);
    }
    // Fake() outlives this test, so a device ID left behind could change what later tests see.
    Fake().gpuDeviceID = 0;
}

TEST(GLRenderer, Quirks)
{
    const uint32_t nv3 = (3u << 20) + 1, nv5 = (5u << 20) + 1, nv6 = (6u << 20) + 1, ati5 = 0x502;
    struct Case {
        uint32_t rendererClass;
        uint32_t system;
        unsigned index;
        bool holds;
    };
    // Several pairs sit on both sides of a version limit: quirk 3 holds for chip 1 at 0x102F and
    // is gone at 0x1030, and quirk 5 holds for chip 6 at 0x1034 but not at 0x1035. Index 8 is past
    // the last quirk and must answer false.
    const Case cases[] = {
        {nv5, 0x1039, 0, false}, {nv5, 0x1033, 0, true}, {nv3, 0x1030, 2, true}, {nv3, 0x1034, 2, false},
        {(1u << 20) + 1, 0x102F, 3, true}, {(1u << 20) + 1, 0x1030, 3, false}, {ati5, 0x1068, 4, true},
        {0x802, 0x1068, 4, false}, {nv6, 0x1034, 5, true}, {nv6, 0x1035, 5, false}, {nv3, 0x1068, 6, true},
        {nv5, 0x1036, 6, false}, {nv3, 0x1068, 7, true}, {nv6, 0x1035, 7, true}, {nv5, 0x1068, 8, false},
        {0x2, 0x1000, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GLRendererClassHasQuirk(c.rendererClass, c.system, c.index), c.holds)
            << std::hex << c.rendererClass << " " << c.system << " quirk " << c.index;
    EXPECT_FALSE(GLHasRendererQuirk(8));
    EXPECT_FALSE(GLHasRendererQuirk(0)) << "llvmpipe has none";
}

TEST(GLRenderer, ClassifiesAndAnswersForTheDisplay)
{
    const CDisplayRef display = d3dtest::TestDisplay();
    EXPECT_EQ(GLGetDisplayRendererClass(display), 0x2u);
    EXPECT_EQ(GetRendererID(display), 0x2u);
    EXPECT_TRUE(GLIsATIClassRenderer(display)) << "an unknown renderer counts as ATI class";

    EXPECT_TRUE(GLIsAntialiasingSupported(display, 1));
    EXPECT_TRUE(GLIsAntialiasingSupported(display, 0));
    EXPECT_FALSE(GLIsAntialiasingSupported(display, 2)) << "no vendor parameter on llvmpipe";
    EXPECT_FALSE(GLIsAntialiasingSupported(display, 3));
    // At 0x100F the ARB method is refused on the same display that accepted it above, so the
    // answer depends on the system version as well as on the renderer.
    SetSystemVersion(0x100F);
    EXPECT_FALSE(GLIsAntialiasingSupported(display, 1));
    SetSystemVersion(0);
    EXPECT_EQ(GetCurrentGLContext(), nullptr) << "the switch is ended";
}

} // namespace
