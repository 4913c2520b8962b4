/*
 * Drives the fog, depth-bias and stencil render states through the device and checks what arrives
 * in OpenGL, partly with glGet queries and partly by the colour of the centre pixel. A draw, or a
 * direct call of ApplyFog or ApplyStencil, carries the states over, so a test sets states, applies
 * them and queries last. Paths for missing GL features are reached with a CapabilityOverride,
 * which has to be alive while the states are applied. Some case tables depend on their order,
 * because the GL state left by one case is the starting point of the next.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrDeviceHelpers.h"
#include "Tevra/Source/Direct3D/TvrFixedFunctionTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace {

using d3dtest::CapabilityOverride;
using d3dtest::ColourNear;
using d3dtest::GetFloat;
using d3dtest::GetInteger;
using Tevra::device::FloatBits;

// The fail, depth-fail and pass states are consecutive numbers; the operation test computes a
// state as kStencilFail plus 0, 1 or 2.
constexpr DWORD kStencilFail = 53, kStencilDepthFail = 54, kStencilPass = 55, kStencilFunc = 56, kStencilRef = 57,
                kStencilMask = 58, kStencilWriteMask = 59;
// Used with two-sided stencil, where ApplyStencil gives these to one face and the plain states to
// the other.
constexpr DWORD kCCWStencilFail = 186, kCCWStencilDepthFail = 187, kCCWStencilPass = 188, kCCWStencilFunc = 189;
// Both states carry a float as its bit pattern, hence the FloatBits around their values;
// ApplyDepthBias turns them back with BitsFloat.
constexpr DWORD kSlopeScaleDepthBias = 175, kDepthBias = 195;

// Fixture for fog by distance: its quad goes through the transforms, unlike the pre-transformed
// one of DrawScreenQuad.
class FogTest : public d3dtest::FixedFunctionTest {
protected:
    // Must match FVF 0x042, position and diffuse colour: 12 + 4 = 16 bytes. There is no rhw, so
    // the vertices are transformed.
    struct WorldVertex {
        float x, y, z;
        uint32_t colour;
    };

    void SetUp() override
    {
        // The base class has to run first, since device_ is used right after it.
        FixedFunctionTest::SetUp();
        // Cull mode 1 is no culling, so the winding of the world quad does not matter.
        ASSERT_EQ(device_->SetRenderState(D3DRS_CULLMODE, 1), D3D_OK);
    }

    // Fog states set with FOGENABLE switched off and on again, so they are applied at the next draw.
    void SetFog(std::vector<std::pair<DWORD, DWORD>> states, DWORD enable = TRUE)
    {
        // Starts from the opposite of the wanted value, so the last call below is a change either
        // way. With enable FALSE the fog goes on first and then off.
        ASSERT_EQ(device_->SetRenderState(D3DRS_FOGENABLE, !enable), D3D_OK);
        // A failed ASSERT leaves this helper only; the calling test goes on.
        for (auto [state, value] : states)
            ASSERT_EQ(device_->SetRenderState(state, value), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_FOGENABLE, enable), D3D_OK);
    }

    // A green quad over the target, half a unit in front of the eye through identity matrices.
    void DrawWorldQuad()
    {
        const uint32_t green = 0xFF00FF00u;
        // Strip order: the two left corners, then the two right ones. With identity matrices, x
        // and y from -1 to 1 span the viewport.
        const WorldVertex quad[4] = {
            {-1, -1, 0.5f, green}, {-1, 1, 0.5f, green}, {1, -1, 0.5f, green}, {1, 1, 0.5f, green}};
        ASSERT_EQ(device_->SetFVF(0x042), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleStrip, 2, quad, sizeof(WorldVertex)), D3D_OK);
    }
};

// The quad lies at distance 0.5 and keeps the share f of its green; the rest is red fog. Linear f
// is (end - 0.5) / (end - start), clamped: 0 to 0.25 gives -1, so 0 and pure red; 2 to 4 gives
// 1.75, so 1 and pure green; 0 to 1 gives one half. With density 1, e^-0.5 is 0.607, which leaves
// 155 (0x9B) of green and 100 (0x64) of red.
TEST_F(FogTest, FogModesMixTheFogColourByDistance)
{
    struct Case {
        const char* name;
        DWORD table, vertex;
        float start, end, density;
        DWORD enable;
        uint32_t expected;
    } const cases[] = {
        {"linear, far in the fog", 3, 0, 0.0f, 0.25f, 1.0f, TRUE, 0xFFFF0000u},
        {"linear, before the fog starts", 3, 0, 2.0f, 4.0f, 1.0f, TRUE, 0xFF00FF00u},
        {"linear, half way", 3, 0, 0.0f, 1.0f, 1.0f, TRUE, 0xFF808000u},
        {"vertex linear", 0, 3, 0.0f, 0.25f, 1.0f, TRUE, 0xFFFF0000u},
        {"exponential", 1, 0, 0.0f, 1.0f, 1.0f, TRUE, 0xFF649B00u},   // e^-0.5 of the quad
        {"exponential squared", 2, 0, 0.0f, 1.0f, 1.0f, TRUE, 0xFF38C700u},  // e^-0.25
        {"fog off", 3, 0, 0.0f, 0.25f, 1.0f, FALSE, 0xFF00FF00u},
    };
    for (const Case& c : cases) {
        SetFog({{D3DRS_FOGCOLOR, 0xFFFF0000u},
                {D3DRS_FOGTABLEMODE, c.table},
                {D3DRS_FOGVERTEXMODE, c.vertex},
                {D3DRS_FOGSTART, FloatBits(c.start)},
                {D3DRS_FOGEND, FloatBits(c.end)},
                {D3DRS_FOGDENSITY, FloatBits(c.density)}},
               c.enable);
        // Black is none of the expected colours, so a quad that was not drawn fails the
        // comparison.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        DrawWorldQuad();
        const uint32_t pixel = CentrePixel();
        EXPECT_TRUE(ColourNear(pixel, c.expected, 3)) << c.name << ": " << std::hex << pixel;
        // Fog that starts behind the quad and fog switched off both leave it green; the enable
        // flag tells them apart.
        EXPECT_EQ(bool(glIsEnabled(GL_FOG)), c.enable != 0) << c.name;
    }
}

// Start and end are both 10 here. ApplyFog raises the end if either mode is linear, even when the
// other mode wins: table 1 with vertex 3 gives GL_EXP and still the raised end. Without a linear
// mode the end stays 10.
TEST_F(FogTest, ModesAndRangesReachOpenGL)
{
    const float ten = 10.0f;
    const float aboveTen = std::nextafter(ten, std::numeric_limits<float>::infinity());
    struct Case {
        const char* name;
        DWORD table, vertex;
        GLenum mode;
        float end;
    } const cases[] = {
        // Linear fog with equal start and end ends at the next float above the start.
        {"linear table", 3, 0, GL_LINEAR, aboveTen},
        {"linear vertex", 0, 3, GL_LINEAR, aboveTen},
        // The table mode is checked before the vertex mode at each value.
        {"exp table over linear vertex", 1, 3, GL_EXP, aboveTen},
        {"exp2 vertex", 0, 2, GL_EXP2, ten},
        {"exp table", 1, 0, GL_EXP, ten},
    };
    for (const Case& c : cases) {
        SetFog({{D3DRS_FOGTABLEMODE, c.table},
                {D3DRS_FOGVERTEXMODE, c.vertex},
                {D3DRS_FOGSTART, FloatBits(ten)},
                {D3DRS_FOGEND, FloatBits(ten)},
                {D3DRS_FOGDENSITY, FloatBits(0.5f)}});
        DrawWorldQuad();
        EXPECT_TRUE(glIsEnabled(GL_FOG)) << c.name;
        EXPECT_EQ(GLenum(GetInteger(GL_FOG_MODE)), c.mode) << c.name;
        // Exact comparison works because these floats travel as bit patterns and no arithmetic
        // touches them.
        EXPECT_EQ(GetFloat(GL_FOG_START), ten) << c.name;
        EXPECT_EQ(GetFloat(GL_FOG_END), c.end) << c.name;
        EXPECT_EQ(GetFloat(GL_FOG_DENSITY), 0.5f) << c.name;
    }
}

TEST_F(FogTest, BothModesOffFogsByTheFogCoordinate)
{
    // Without fog coordinates ApplyFog turns GL_FOG off for this mode pair, which the next test
    // covers.
    if (!GLCapsGet(0))
        GTEST_SKIP() << "no fog coordinates";
    float colour[4] = {};
    // The range 5 to 50 must not show up in this draw: the coordinate is already a factor, so
    // ApplyFog replaces the range by 0 to 1.
    SetFog({{D3DRS_FOGCOLOR, 0xFF0000FFu},
            {D3DRS_FOGTABLEMODE, 0},
            {D3DRS_FOGVERTEXMODE, 0},
            {D3DRS_FOGSTART, FloatBits(5.0f)},
            {D3DRS_FOGEND, FloatBits(50.0f)}});
    DrawWorldQuad();
    EXPECT_TRUE(glIsEnabled(GL_FOG));
    EXPECT_EQ(GLenum(GetInteger(GL_FOG_COORDINATE_SOURCE)), GLenum(GL_FOG_COORDINATE));
    EXPECT_EQ(GLenum(GetInteger(GL_FOG_MODE)), GLenum(GL_LINEAR));
    EXPECT_EQ(GetFloat(GL_FOG_START), 0.0f);
    EXPECT_EQ(GetFloat(GL_FOG_END), 1.0f);
    glGetFloatv(GL_FOG_COLOR, colour);
    // Index 2 is blue and index 0 red, from the fog colour 0xFF0000FF.
    EXPECT_EQ(colour[2], 1.0f);
    EXPECT_EQ(colour[0], 0.0f);

    // Table fog afterwards fogs by distance again.
    SetFog({{D3DRS_FOGTABLEMODE, 3}});
    DrawWorldQuad();
    EXPECT_EQ(GLenum(GetInteger(GL_FOG_COORDINATE_SOURCE)), GLenum(GL_FRAGMENT_DEPTH));
    // The range returns without being set again, because ApplyFog changed the GL values but not
    // the render states it reads.
    EXPECT_EQ(GetFloat(GL_FOG_START), 5.0f);
    EXPECT_EQ(GetFloat(GL_FOG_END), 50.0f);
}

TEST_F(FogTest, BothModesOffWithoutFogCoordinatesLeavesFogToTheFogTexture)
{
    if (!GLCapsGet(3) || !GLCapsGet(5))
        GTEST_SKIP() << "no texture combiners";
    // Lives to the end of the test, so ApplyFog below sees no fog coordinates.
    CapabilityOverride noFogCoordinates(0, 0);
    SetFog({{D3DRS_FOGCOLOR, 0xFF0000FFu}, {D3DRS_FOGTABLEMODE, 0}, {D3DRS_FOGVERTEXMODE, 0}});
    // Called directly, with no draw in between, so the 1D texture queried next is the binding it
    // left. ApplyFog passes the colour to SetFogColour even though GL_FOG ends up off.
    device9_->ApplyFog();
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    // The fog texture holds the fog colour: blue with alpha rising along it.
    const GLint texture = GetInteger(GL_TEXTURE_BINDING_1D);
    // Name 0 would mean that no texture object is bound.
    ASSERT_NE(texture, 0);
    // glGetTexImage writes the whole level, so the buffer has to hold all 256 RGBA texels.
    uint8_t texels[256 * 4] = {};
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // Texel 200 stands for the ramp: its alpha equals its index, while its colour is plain blue.
    EXPECT_EQ(texels[200 * 4 + 0], 0);
    EXPECT_EQ(texels[200 * 4 + 2], 255);
    EXPECT_EQ(texels[200 * 4 + 3], 200);
}

// The setting is read when the device is made.
class ForceNoFogTest : public FogTest {
protected:
    void SetUp() override
    {
        // Has to precede FogTest::SetUp, which brings up the device.
        d3dtest::SettingsStore::SetDWORD("ForceNoFog", 1);
        FogTest::SetUp();
    }
};

// Linear fog ending at 0.25, in front of the quad at 0.5, would turn the pixel red. ApplyFog
// returns on the setting before it looks at the fog states, so the green must be exact, with
// tolerance 0.
TEST_F(ForceNoFogTest, FogStaysOff)
{
    ASSERT_TRUE(Tevra::TvrGetDeviceSettings().forceNoFog);
    SetFog({{D3DRS_FOGCOLOR, 0xFFFF0000u}, {D3DRS_FOGTABLEMODE, 3}, {D3DRS_FOGEND, FloatBits(0.25f)}});
    DrawWorldQuad();
    EXPECT_FALSE(glIsEnabled(GL_FOG));
    EXPECT_TRUE(ColourNear(CentrePixel(), 0xFF00FF00u, 0));
}

using DepthBiasTest = d3dtest::FixedFunctionTest;

// The bias is multiplied by depthBiasScale_ to give the units, for example -0.00002 * 1000000 =
// -20, while the slope becomes the factor unscaled. The last case needs the one before it: with
// both values zero ApplyDepthBias only disables the offset.
TEST_F(DepthBiasTest, DepthBiasScalesIntoPolygonOffsetUnits)
{
    struct Case {
        float bias, slope;
        bool enabled;
        float units, factor;
    } const cases[] = {
        {0.0001f, 0.0f, true, 100.0f, 0.0f},  // the default scale is 1000000
        {0.0f, 2.0f, true, 0.0f, 2.0f},
        {-0.00002f, 0.5f, true, -20.0f, 0.5f},
        {0.0f, 0.0f, false, -20.0f, 0.5f},  // off keeps the last offset
    };
    for (const Case& c : cases) {
        ASSERT_EQ(device_->SetRenderState(kDepthBias, FloatBits(c.bias)), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(kSlopeScaleDepthBias, FloatBits(c.slope)), D3D_OK);
        DrawScreenQuad(0xFFFFFFFFu);
        EXPECT_EQ(bool(glIsEnabled(GL_POLYGON_OFFSET_FILL)), c.enabled) << c.bias << " " << c.slope;
        // The scaled bias is a rounded float product, so it is compared within a few units in the
        // last place.
        EXPECT_FLOAT_EQ(GetFloat(GL_POLYGON_OFFSET_UNITS), c.units) << c.bias;
        EXPECT_FLOAT_EQ(GetFloat(GL_POLYGON_OFFSET_FACTOR), c.factor) << c.slope;
    }
}

class StencilTest : public d3dtest::FixedFunctionTest {
protected:
    // Applies the list in order, which matters where one state appears twice, as in the operation
    // test.
    void SetStates(std::vector<std::pair<DWORD, DWORD>> states)
    {
        for (auto [state, value] : states)
            ASSERT_EQ(device_->SetRenderState(state, value), D3D_OK);
    }
};

// Runs the operations with and without wrapping increments. Values 0 and 9 lie outside the known 1
// to 8 and must fall back to keep.
TEST_F(StencilTest, StencilOperationsMapWithAndWithoutWrapping)
{
    struct Case {
        DWORD operation;
        GLenum wrapping, saturating;
    } const cases[] = {
        {1, GL_KEEP, GL_KEEP},         {2, GL_ZERO, GL_ZERO},         {3, GL_REPLACE, GL_REPLACE},
        {4, GL_INCR, GL_INCR},         {5, GL_DECR, GL_DECR},         {6, GL_INVERT, GL_INVERT},
        {7, GL_INCR_WRAP, GL_INCR},    {8, GL_DECR_WRAP, GL_DECR},    {9, GL_KEEP, GL_KEEP},
        {0, GL_KEEP, GL_KEEP},
    };
    // ApplyStencil returns before it sets operations while the test is disabled.
    SetStates({{D3DRS_STENCILENABLE, TRUE}});
    for (uint8_t wrap : {1, 0}) {
        CapabilityOverride stencilWrap(46, wrap);
        for (const Case& c : cases) {
            // Each operation goes to a different slot in turn; the others stay at keep.
            for (DWORD state : {kStencilFail, kStencilDepthFail, kStencilPass})
                SetStates({{state, 0xFFFF}, {state, 1}});
            // The remainder picks the slot: operation 6 goes to fail (53), 7 to depth fail (54)
            // and 8 to pass (55). The names array below has the same order.
            const DWORD state = kStencilFail + c.operation % 3;
            // Writing 0xFFFF first makes the second write a change even if the slot already held
            // the operation. ApplyStencil skips its work without a change flag, and altering the
            // capability alone does not set one.
            SetStates({{state, 0xFFFF}, {state, c.operation}});
            device9_->ApplyStencil();
            const GLenum expected = wrap ? c.wrapping : c.saturating;
            const GLenum names[3] = {GL_STENCIL_FAIL, GL_STENCIL_PASS_DEPTH_FAIL, GL_STENCIL_PASS_DEPTH_PASS};
            for (DWORD slot = 0; slot < 3; ++slot)
                EXPECT_EQ(GLenum(GetInteger(names[slot])), slot == c.operation % 3 ? expected : GLenum(GL_KEEP))
                    << "operation " << c.operation << " wrap " << int(wrap) << " slot " << slot;
        }
    }
}

TEST_F(StencilTest, OneSidedStencilSetsFunctionMasksAndOperations)
{
    SetStates({{D3DRS_STENCILENABLE, TRUE},
               {kStencilFunc, 3},
               {kStencilRef, 5},
               {kStencilMask, 0x0F},
               {kStencilWriteMask, 0xF0},
               {kStencilPass, 3}});
    DrawScreenQuad(0xFFFFFFFFu);
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    // glStencilFunc sets both faces, so the back face must report the same function.
    for (auto [front, back] : {std::pair<GLenum, GLenum>{GL_STENCIL_FUNC, GL_STENCIL_BACK_FUNC}}) {
        EXPECT_EQ(GLenum(GetInteger(front)), GLenum(GL_EQUAL));
        EXPECT_EQ(GLenum(GetInteger(back)), GLenum(GL_EQUAL));
    }
    EXPECT_EQ(GetInteger(GL_STENCIL_REF), 5);
    EXPECT_EQ(GetInteger(GL_STENCIL_VALUE_MASK), 0x0F);
    EXPECT_EQ(GetInteger(GL_STENCIL_WRITEMASK), 0xF0);
    EXPECT_EQ(GLenum(GetInteger(GL_STENCIL_PASS_DEPTH_PASS)), GLenum(GL_REPLACE));

    // Without a change flag nothing is applied again.
    device9_->renderStates_[kStencilFunc] = 8;
    // The array was written directly, past SetRenderState, so dirty_.stencil is still clear and
    // the draw must keep GL_EQUAL.
    DrawScreenQuad(0xFFFFFFFFu);
    EXPECT_EQ(GLenum(GetInteger(GL_STENCIL_FUNC)), GLenum(GL_EQUAL));

    SetStates({{D3DRS_STENCILENABLE, FALSE}});
    DrawScreenQuad(0xFFFFFFFFu);
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
}

TEST_F(StencilTest, TwoSidedStencilFacesFollowTheCullMode)
{
    if (!GLCapsGet(47))
        GTEST_SKIP() << "no separate stencil";
    // The two faces get different values for the function and for all three operations, so a swap
    // shows in each query below.
    SetStates({{D3DRS_STENCILENABLE, TRUE},
               {D3DRS_TWOSIDEDSTENCILMODE, TRUE},
               {kStencilFunc, 2},
               {kCCWStencilFunc, 7},
               {kStencilPass, 3},
               {kCCWStencilPass, 6},
               {kStencilFail, 4},
               {kCCWStencilFail, 5},
               {kStencilDepthFail, 2},
               {kCCWStencilDepthFail, 1}});
    struct Case {
        DWORD cullMode;
        bool counterClockwiseFront;
    } const cases[] = {
        {2, true},   // clockwise culling: front faces are counter-clockwise and take the CCW_ states
        {3, false},  // only the cull mode changes: the faces swap
        {2, true},
    };
    for (const Case& c : cases) {
        // From the second case on no stencil state changes; ApplyStencil notices the new winding
        // by comparing stencilWinding_ with frontFace_.
        SetStates({{D3DRS_CULLMODE, c.cullMode}});
        // The draw is needed to apply the states, not for its pixels: under cull mode 2 this
        // clockwise quad is culled.
        DrawScreenQuad(0xFFFFFFFFu);
        const bool ccw = c.counterClockwiseFront;
        // The names without BACK report the front face.
        EXPECT_EQ(GLenum(GetInteger(GL_STENCIL_FUNC)), GLenum(ccw ? GL_GEQUAL : GL_LESS)) << c.cullMode;
        EXPECT_EQ(GLenum(GetInteger(GL_STENCIL_BACK_FUNC)), GLenum(ccw ? GL_LESS : GL_GEQUAL)) << c.cullMode;
        EXPECT_EQ(GLenum(GetInteger(GL_STENCIL_PASS_DEPTH_PASS)), GLenum(ccw ? GL_INVERT : GL_REPLACE));
        EXPECT_EQ(GLenum(GetInteger(GL_STENCIL_BACK_PASS_DEPTH_PASS)), GLenum(ccw ? GL_REPLACE : GL_INVERT));
        EXPECT_EQ(GLenum(GetInteger(GL_STENCIL_FAIL)), GLenum(ccw ? GL_DECR : GL_INCR));
        EXPECT_EQ(GLenum(GetInteger(GL_STENCIL_BACK_FAIL)), GLenum(ccw ? GL_INCR : GL_DECR));
        EXPECT_EQ(GLenum(GetInteger(GL_STENCIL_PASS_DEPTH_FAIL)), GLenum(ccw ? GL_KEEP : GL_ZERO));
        EXPECT_EQ(GLenum(GetInteger(GL_STENCIL_BACK_PASS_DEPTH_FAIL)), GLenum(ccw ? GL_ZERO : GL_KEEP));
    }
}

// With clockwise culling a counter-clockwise quad is drawn as a front face under the CCW_ function.
TEST_F(StencilTest, TwoSidedStencilTestsFrontFacesWithTheCounterClockwiseFunction)
{
    if (!GLCapsGet(47))
        GTEST_SKIP() << "no separate stencil";
    // Function 1 never passes and 8 always does, so taking the wrong face's function would invert
    // both results.
    struct Case {
        DWORD function, ccwFunction;
        bool drawn;
    } const cases[] = {
        {1, 8, true},
        {8, 1, false},
    };
    SetStates({{D3DRS_CULLMODE, 2}, {D3DRS_STENCILENABLE, TRUE}, {D3DRS_TWOSIDEDSTENCILMODE, TRUE}});
    for (const Case& c : cases) {
        // Black stays visible where the stencil test rejects the quad.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF000000, 1.0f, 0), D3D_OK);
        SetStates({{kStencilFunc, c.function}, {kCCWStencilFunc, c.ccwFunction}});
        // The last argument makes the quad counter-clockwise, so cull mode 2 keeps it.
        DrawScreenQuad(0xFF00FF00u, 0.5f, false);
        EXPECT_TRUE(ColourNear(CentrePixel(), c.drawn ? 0xFF00FF00u : 0xFF000000u, 0)) << c.function;
    }
}

// Without separate stencil functions, ApplyStencil enables the test in two-sided mode and returns
// before it sets a function. The GL_EQUAL from the one-sided call must therefore survive on both
// faces, not functions 5 or 6.
TEST_F(StencilTest, TwoSidedStencilWithoutSeparateStencilKeepsTheLastFunctions)
{
    SetStates({{D3DRS_STENCILENABLE, TRUE}, {kStencilFunc, 3}});
    device9_->ApplyStencil();
    CapabilityOverride noSeparateStencil(47, 0);
    SetStates({{D3DRS_TWOSIDEDSTENCILMODE, TRUE}, {kStencilFunc, 5}, {kCCWStencilFunc, 6}});
    device9_->ApplyStencil();
    EXPECT_TRUE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_EQ(GLenum(GetInteger(GL_STENCIL_FUNC)), GLenum(GL_EQUAL));
    EXPECT_EQ(GLenum(GetInteger(GL_STENCIL_BACK_FUNC)), GLenum(GL_EQUAL));
}

} // namespace
