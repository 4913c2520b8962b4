/*
 * Tests the device's fixed-function state by setting it and then reading back OpenGL state or the
 * centre pixel. Public calls go through device_, while device9_ reaches the stored states and the
 * apply methods directly; a direct write to renderStates_ sets no change flag. Optional features
 * are forced on or off with CapabilityOverride. Some tests replace an entry of the GLCalls() table
 * to record calls, and put the real function back afterwards because later calls use the same
 * table.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrFixedFunctionTestSupport.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using d3dtest::CapabilityOverride;
using d3dtest::ColourNear;
using d3dtest::GetInteger;
using d3dtest::ScreenVertex;

constexpr DWORD kTransformView = 2;

using FixedFunctionStateTest = d3dtest::FixedFunctionTest;

// A half-transparent red quad passes or fails the alpha test against the reference.
TEST_F(FixedFunctionStateTest, AlphaTestDropsQuadsByTheirAlpha)
{
    // The quad's alpha is 0x80, or 128, so it fails greater than 192, passes greater than 64 and
    // fails less than 64.
    struct Case {
        DWORD function, reference;
        bool drawn;
    } const cases[] = {
        {5, 0xC0, false},  // greater than 0xC0: 0x80 fails
        {5, 0x40, true},   // greater than 0x40: passes
        {2, 0x40, false},  // less than 0x40: fails
        {1, 0x00, false},  // never
        {8, 0xFF, true},   // always
    };
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE), D3D_OK);
    for (const Case& c : cases) {
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAFUNC, c.function), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHAREF, c.reference), D3D_OK);
        DrawScreenQuad(0x80FF0000u);
        EXPECT_TRUE(ColourNear(CentrePixel(), c.drawn ? 0xFFFF0000u : 0xFF000000u, 0))
            << c.function << " " << c.reference;
        // No apply method is called here, so the draw itself must have applied the state.
        EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
    }
    // The function is still 8, always, from the last case, so glIsEnabled is what tells a disabled
    // test from one that passes.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    DrawScreenQuad(0x80FF0000u);
    EXPECT_FALSE(glIsEnabled(GL_ALPHA_TEST));
    EXPECT_TRUE(ColourNear(CentrePixel(), 0xFFFF0000u, 0));
}

TEST_F(FixedFunctionStateTest, SourceAlphaBlendingMixesOverTheBackground)
{
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE), D3D_OK);
    // Factors 5 and 6 are source alpha and one minus source alpha. Red becomes 255 * 128/255 =
    // 0x80 and blue 255 * 127/255 = 0x7F.
    ASSERT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, 5), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_DESTBLEND, 6), D3D_OK);
    DrawScreenQuad(0x80FF0000u);
    // 128/255 red over 127/255 blue.
    EXPECT_TRUE(ColourNear(CentrePixel(), 0xFF80007Fu)) << std::hex << CentrePixel();

    // Blending off again: the quad replaces the background.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE), D3D_OK);
    // The two factors are still stored; with the switch off they must not matter.
    DrawScreenQuad(0x80FF0000u);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(ColourNear(CentrePixel(), 0xFFFF0000u, 0));
}

TEST_F(FixedFunctionStateTest, BlendFactorsAndOperationsMapToOpenGL)
{
    // The index is the Direct3D factor number. Entry 0 is below Direct3D's first factor, and the
    // last two have no mapping, so these fall back to GL_ZERO.
    const GLenum factors[14] = {GL_ZERO,
                                GL_ZERO,
                                GL_ONE,
                                GL_SRC_COLOR,
                                GL_ONE_MINUS_SRC_COLOR,
                                GL_SRC_ALPHA,
                                GL_ONE_MINUS_SRC_ALPHA,
                                GL_DST_ALPHA,
                                GL_ONE_MINUS_DST_ALPHA,
                                GL_DST_COLOR,
                                GL_ONE_MINUS_DST_COLOR,
                                GL_SRC_ALPHA_SATURATE,
                                GL_ZERO,   // both-source-alpha
                                GL_ZERO};  // both-inverse-source-alpha
    // Entries 0 and 6 lie outside Direct3D's operations 1 to 5 and check the fallback to add.
    const GLenum operations[7] = {GL_FUNC_ADD, GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT,
                                  GL_MIN,      GL_MAX,      GL_FUNC_ADD};
    // Writing the array directly is enough because ApplyBlendState does not depend on a change
    // flag.
    device9_->renderStates_[D3DRS_ALPHABLENDENABLE] = TRUE;
    for (DWORD factor = 0; factor < 14; ++factor) {
        // The destination factor runs the other way so each call differs from the last.
        device9_->renderStates_[D3DRS_SRCBLEND] = factor;
        // For example, source 5 pairs with destination 8, so GL_SRC_ALPHA is expected with
        // GL_ONE_MINUS_DST_ALPHA.
        device9_->renderStates_[D3DRS_DESTBLEND] = 13 - factor;
        device9_->ApplyBlendState();
        EXPECT_EQ(GLenum(GetInteger(GL_BLEND_SRC_RGB)), factors[factor]) << factor;
        EXPECT_EQ(GLenum(GetInteger(GL_BLEND_DST_RGB)), factors[13 - factor]) << factor;
        // Separate alpha has not been switched on, so the alpha factor has to equal the colour
        // factor.
        EXPECT_EQ(GLenum(GetInteger(GL_BLEND_SRC_ALPHA)), factors[factor]) << factor;
    }
    for (DWORD operation = 0; operation < 7; ++operation) {
        // State 171 is D3DRS_BLENDOP.
        device9_->renderStates_[171] = operation;
        device9_->ApplyBlendState();
        EXPECT_EQ(GLenum(GetInteger(GL_BLEND_EQUATION_RGB)), operations[operation]) << operation;
    }
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

TEST_F(FixedFunctionStateTest, SeparateAlphaBlendingTakesItsOwnFactorsAndOperation)
{
    if (!GLCapsGet(50) || !GLCapsGet(51))
        GTEST_SKIP() << "no separate blend functions";
    // States 207, 208 and 209 are the alpha source factor, alpha destination factor and alpha
    // operation. They are set to one, one and max against source alpha, inverse source alpha and
    // add for colour, so a mix-up of the two sets shows in each value.
    for (auto [state, value] : {std::pair<DWORD, DWORD>{D3DRS_ALPHABLENDENABLE, 1}, {D3DRS_SRCBLEND, 5},
                                {D3DRS_DESTBLEND, 6}, {171, 1}, {207, 2}, {208, 2}, {209, 5}})
        device9_->renderStates_[state] = value;
    device9_->ApplyBlendState();
    // Without the separate switch the alpha channel follows the colour.
    EXPECT_EQ(GLenum(GetInteger(GL_BLEND_SRC_ALPHA)), GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(GLenum(GetInteger(GL_BLEND_EQUATION_ALPHA)), GLenum(GL_FUNC_ADD));
    device9_->renderStates_[D3DRS_SEPARATEALPHABLENDENABLE] = 1;
    device9_->ApplyBlendState();
    EXPECT_EQ(GLenum(GetInteger(GL_BLEND_SRC_RGB)), GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(GLenum(GetInteger(GL_BLEND_DST_RGB)), GLenum(GL_ONE_MINUS_SRC_ALPHA));
    EXPECT_EQ(GLenum(GetInteger(GL_BLEND_SRC_ALPHA)), GLenum(GL_ONE));
    EXPECT_EQ(GLenum(GetInteger(GL_BLEND_DST_ALPHA)), GLenum(GL_ONE));
    EXPECT_EQ(GLenum(GetInteger(GL_BLEND_EQUATION_RGB)), GLenum(GL_FUNC_ADD));
    EXPECT_EQ(GLenum(GetInteger(GL_BLEND_EQUATION_ALPHA)), GLenum(GL_MAX));
}

TEST_F(FixedFunctionStateTest, DepthStatesApplyOnlyWhenChanged)
{
    ASSERT_EQ(device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE), D3D_OK);
    // Function 7 is greater-equal.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ZFUNC, 7), D3D_OK);
    device9_->ApplyDepthState();
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_TRUE);
    // D3DRS_ZENABLE has not been set in this test, so the device has to start with the depth test
    // on.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(GLenum(GetInteger(GL_DEPTH_FUNC)), GLenum(GL_GEQUAL));

    // A value stored without a change flag is not applied.
    device9_->renderStates_[D3DRS_ZFUNC] = 2;
    // The array write left dirty_.depth false, so the whole depth block is skipped and the earlier
    // function stays.
    device9_->ApplyDepthState();
    EXPECT_EQ(GLenum(GetInteger(GL_DEPTH_FUNC)), GLenum(GL_GEQUAL));

    // These two calls set the flag again. The function 2 stored above still does not reach OpenGL,
    // because it is sent only while the test is on.
    ASSERT_EQ(device_->SetRenderState(D3DRS_ZENABLE, FALSE), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE), D3D_OK);
    device9_->ApplyDepthState();
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_EQ(mask, GL_FALSE);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
}

// A nearer quad hides a farther one drawn after it with less-equal; always lets it through.
TEST_F(FixedFunctionStateTest, DepthTestKeepsTheNearerQuad)
{
    // Function 4 is less-equal: 0.8 is not below the stored 0.2, so red stays. Function 8 is
    // always, so the later green quad wins whatever its depth.
    for (auto [function, expected] : {std::pair<DWORD, uint32_t>{4, 0xFFFF0000u}, {8, 0xFF00FF00u}}) {
        // Depth goes back to 1.0 on each pass, so the first quad at 0.2 passes less-equal and no
        // depth is left from the pass before.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE), D3D_OK);
        ASSERT_EQ(device_->SetRenderState(D3DRS_ZFUNC, function), D3D_OK);
        DrawScreenQuad(0xFFFF0000u, 0.2f);
        DrawScreenQuad(0xFF00FF00u, 0.8f);
        EXPECT_TRUE(ColourNear(CentrePixel(), expected, 0)) << function;
    }
}

// The renderer here may lack the depth-bounds test, so the bounds call is recorded instead of made.
TEST_F(FixedFunctionStateTest, DepthBoundsFollowTheAdaptiveTessellationStates)
{
    const float zMin = 0.25f, zMax = 0.75f;
    DWORD minBits, maxBits;
    // Render states are DWORDs, so the floats travel as raw bits; a plain conversion would turn
    // 0.25 into 0.
    std::memcpy(&minBits, &zMin, 4);
    std::memcpy(&maxBits, &zMax, 4);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ADAPTIVETESS_Z, minBits), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_ADAPTIVETESS_W, maxBits), D3D_OK);
    // Static because a lambda used as a plain function pointer cannot capture a local. It outlives
    // the test body, so it is cleared on each pass.
    static std::vector<std::pair<double, double>> calls;
    auto* real = GLCalls().DepthBoundsEXT;
    GLCalls().DepthBoundsEXT = [](GLclampd zNear, GLclampd zFar) { calls.emplace_back(zNear, zFar); };
    // The order matters: the second case turns the test on, the third must leave it alone and the
    // fourth turns it off, which the check after the loop relies on.
    struct Case {
        uint8_t capability;
        DWORD code;
        bool bounds;
    } const cases[] = {
        {0, 0x4244564E, false},  // 'NVDB' without the capability changes nothing
        {1, 0x4244564E, true},
        {1, 1, false},  // another code changes nothing
        {1, 0, false},  // 0 switches the test off
    };
    for (const Case& c : cases) {
        calls.clear();
        CapabilityOverride capability(33, c.capability);
        // The complement differs from the new code in every bit, so SetRenderState cannot take the
        // write below for an unchanged value.
        device9_->renderStates_[D3DRS_ADAPTIVETESS_X] = ~c.code;
        ASSERT_EQ(device_->SetRenderState(D3DRS_ADAPTIVETESS_X, c.code), D3D_OK);
        device9_->ApplyDepthState();
        // At most one bounds call is expected per pass. The count is asserted first because the
        // checks below read calls[0].
        ASSERT_EQ(calls.size(), c.bounds ? 1u : 0u) << c.code;
        if (c.bounds) {
            EXPECT_EQ(calls[0].first, 0.25);
            EXPECT_EQ(calls[0].second, 0.75);
        }
    }
    GLCalls().DepthBoundsEXT = real;
    // Enabling the depth-bounds test on a renderer that lacks it raises a GL error, which would
    // otherwise be left for later checks to find.
    GLDrainErrors();
    if (GLCapsGet(33)) {
        EXPECT_FALSE(glIsEnabled(GL_DEPTH_BOUNDS_TEST_EXT));
    }
}

// Starts each test with lighting switched on, since ApplyLights returns before it reaches any
// single light while lighting is off.
class LightsTest : public FixedFunctionStateTest {
protected:
    void SetUp() override
    {
        // The base set-up has to run first; the lines below already use the device.
        FixedFunctionStateTest::SetUp();
        ASSERT_GE(device9_->GetContextCaps().MaxActiveLights, 6u);
        ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, TRUE), D3D_OK);
    }
    // Compares only as many values as expected holds, so a cut-off is given as one number and a
    // colour as four. OpenGL returns at most four, so expected must not be longer.
    static void ExpectLight(GLenum light, GLenum parameter, std::vector<float> expected)
    {
        float value[4] = {};
        glGetLightfv(light, parameter, value);
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR(value[i], expected[i], 1e-5f) << std::hex << light << " " << parameter << " " << i;
    }
};

TEST_F(LightsTest, LightTypesSetPositionCutOffAndColours)
{
    // The view matrix moves everything by (1, 2, 3): positions are given in world space.
    D3DMATRIX view{};
    for (int i = 0; i < 4; ++i)
        view.m[i][i] = 1.0f;
    // Direct3D multiplies row vectors, so the translation sits in row 3. In memory that is the
    // layout OpenGL loads as a column-major matrix.
    view.m[3][0] = 1.0f, view.m[3][1] = 2.0f, view.m[3][2] = 3.0f;
    ASSERT_EQ(device_->SetTransform(kTransformView, &view), D3D_OK);

    // Positions are the values OpenGL stores after the view transform: (1, 0, 0) moved by (1, 2,
    // 3) is (2, 2, 3). The directional light has w = 0, so the move does not touch it and (0, 0,
    // 1) is only negated. Types 0 and 4 are unknown; they send no position or cut-off, so the list
    // is empty and 180 is OpenGL's initial value.
    struct Case {
        DWORD type;
        float phi;
        bool enabled;
        std::vector<float> position;
        float cutoff;
    } const cases[] = {
        {0, 0.0f, false, {}, 180.0f},
        {1, 0.0f, true, {2, 2, 3, 1}, 180.0f},
        {2, float(M_PI), true, {2, 2, 3, 1}, 90.0f},
        {2, 1.0f, true, {2, 2, 3, 1}, 28.647888f},
        {2, 4.0f, true, {2, 2, 3, 1}, 90.0f},  // a cone wider than OpenGL takes is held at 90
        {3, 0.0f, true, {0, 0, -1, 0}, 180.0f},
        {4, 0.0f, false, {}, 180.0f},
    };
    for (DWORD i = 0; i < std::size(cases); ++i) {
        // All slots share these values except type and Phi, so any difference read back comes from
        // those two.
        D3DLIGHT9 light{};
        light.Type = cases[i].type;
        light.Diffuse = {0.5f, 0.25f, 0.125f, 1.0f};
        light.Specular = {0.1f, 0.2f, 0.3f, 0.4f};
        light.Ambient = {0.0f, 0.0f, 0.75f, 1.0f};
        light.Position = {1, 0, 0};
        light.Direction = {0, 0, 1};
        light.Attenuation0 = 1.0f;
        light.Attenuation1 = 0.5f;
        light.Phi = cases[i].phi;
        ASSERT_EQ(device_->SetLight(i, &light), D3D_OK);
        ASSERT_EQ(device_->LightEnable(i, TRUE), D3D_OK);
    }
    // Taken before the apply, because ApplyLights loads the view matrix over the modelview matrix
    // for each enabled light.
    float before[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    device9_->ApplyLights();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    for (DWORD i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const GLenum name = GL_LIGHT0 + i;
        EXPECT_EQ(bool(glIsEnabled(name)), c.enabled) << i;
        // Colours are checked for the unknown types as well, since ApplyLights sends them before
        // it disables the light.
        ExpectLight(name, GL_DIFFUSE, {0.5f, 0.25f, 0.125f, 1.0f});
        ExpectLight(name, GL_SPECULAR, {0.1f, 0.2f, 0.3f, 0.4f});
        ExpectLight(name, GL_AMBIENT, {0.0f, 0.0f, 0.75f, 1.0f});
        if (!c.position.empty())
            ExpectLight(name, GL_POSITION, c.position);
        ExpectLight(name, GL_SPOT_CUTOFF, {c.cutoff});
        // Attenuation is sent for point and spot lights only.
        if (c.type == 1 || c.type == 2) {
            ExpectLight(name, GL_CONSTANT_ATTENUATION, {1.0f});
            ExpectLight(name, GL_LINEAR_ATTENUATION, {0.5f});
        }
    }
    // The modelview matrix is left as it was.
    float after[16] = {};
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    // A bytewise comparison is right here: a pushed and popped matrix returns exactly, with no
    // rounding.
    EXPECT_EQ(std::memcmp(before, after, sizeof(before)), 0);
}

// A light slot reused for another type keeps nothing of the old type's cone.
TEST_F(LightsTest, DirectionalLightAfterASpotLightHasNoCone)
{
    D3DLIGHT9 light{};
    // First fills slot 0 with a spot light whose cone is narrower than 180, so a leftover cut-off
    // could be seen.
    light.Type = 2;
    light.Direction = {0, 0, 1};
    light.Phi = 1.0f;
    ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
    ASSERT_EQ(device_->LightEnable(0, TRUE), D3D_OK);
    device9_->ApplyLights();
    ExpectLight(GL_LIGHT0, GL_SPOT_CUTOFF, {28.647888f});

    // Only the type changes. Phi is still 1.0 and must be ignored for a directional light.
    light.Type = 3;
    ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
    ASSERT_EQ(device_->LightEnable(0, TRUE), D3D_OK);
    device9_->ApplyLights();
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    ExpectLight(GL_LIGHT0, GL_POSITION, {0, 0, -1, 0});
    // Had the directional case not sent a cut-off, the 28.65 from the spot light would still be
    // read here.
    ExpectLight(GL_LIGHT0, GL_SPOT_CUTOFF, {180.0f});
}

// A light changed while it stays enabled reaches OpenGL at the next apply.
TEST_F(LightsTest, AChangedEnabledLightIsAppliedAgain)
{
    D3DLIGHT9 light{};
    light.Type = 3;
    light.Direction = {0, 0, 1};
    light.Diffuse = {1, 0, 0, 1};
    ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
    ASSERT_EQ(device_->LightEnable(0, TRUE), D3D_OK);
    device9_->ApplyLights();
    ExpectLight(GL_LIGHT0, GL_DIFFUSE, {1, 0, 0, 1});
    light.Diffuse = {0, 1, 0, 1};
    // LightEnable is not called again, so SetLight alone has to set the change flag for an enabled
    // slot.
    ASSERT_EQ(device_->SetLight(0, &light), D3D_OK);
    device9_->ApplyLights();
    ExpectLight(GL_LIGHT0, GL_DIFFUSE, {0, 1, 0, 1});
}

TEST_F(LightsTest, DisabledLightsAndLightingOffTurnOpenGLLightsOff)
{
    // Neither slot was filled through SetLight, yet both must come on, so LightEnable has to
    // supply a light of a known type.
    ASSERT_EQ(device_->LightEnable(0, TRUE), D3D_OK);
    ASSERT_EQ(device_->LightEnable(1, TRUE), D3D_OK);
    device9_->ApplyLights();
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));

    // Disabling must reach OpenGL for slot 1 alone, through its bit in lightsChangedMask_.
    ASSERT_EQ(device_->LightEnable(1, FALSE), D3D_OK);
    device9_->ApplyLights();
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT1));

    // Nothing is applied until a change flag is set.
    glEnable(GL_LIGHT1);
    // The raw glEnable went past both the device and its cache. With dirty_.lights false,
    // ApplyLights returns at once and the light stays on.
    device9_->ApplyLights();
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    // Undone by hand so that OpenGL matches what the cache last set.
    glDisable(GL_LIGHT1);

    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    // With lighting off, ApplyLights switches GL_LIGHTING off and returns without visiting the
    // lights.
    device9_->ApplyLights();
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
}

class FogCoordinateTest : public FixedFunctionStateTest {
protected:
    // The position puts the colour at offset 4 of an 8-byte vertex, so a conversion that ignored
    // the start or the stride would hit the wrong bytes.
    struct Vertex {
        float position;
        uint32_t specular;
    };
};

TEST_F(FogCoordinateTest, SpecularAlphaBecomesTheFogCoordinate)
{
    if (!GLCapsGet(0))
        GTEST_SKIP() << "no fog coordinates";
    // The factor is (255 - alpha) / 255: alpha 0xFF gives 0, alpha 0 gives 1 and alpha 0x80 gives
    // 127/255. The other three bytes must not matter.
    Vertex vertices[4] = {{0, 0xFF123456u}, {0, 0x00123456u}, {0, 0x80FFFFFFu}, {0, 0x00000000u}};
    // The last vertex is marked unused. Its alpha is 0, so a conversion by mistake would store
    // 1.0, whose bits are not 0.
    const uint8_t used[4] = {1, 1, 1, 0};
    // The pointer is the first colour, not the first vertex, and OpenGL must receive that same
    // address below.
    device9_->SetFogCoordinates(4, used, &vertices[0].specular, sizeof(Vertex));
    float factors[4];
    // The colour slots now hold float bits, so they are copied out, not converted.
    for (int i = 0; i < 4; ++i)
        std::memcpy(&factors[i], &vertices[i].specular, 4);
    EXPECT_EQ(factors[0], 0.0f);
    EXPECT_EQ(factors[1], 1.0f);
    EXPECT_NEAR(factors[2], 127.0f / 255.0f, 1e-6f);
    // An unused vertex keeps its colour.
    EXPECT_EQ(vertices[3].specular, 0u);

    EXPECT_TRUE(glIsEnabled(GL_FOG_COORDINATE_ARRAY));
    void* pointer = nullptr;
    glGetPointerv(GL_FOG_COORDINATE_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, &vertices[0].specular);
    EXPECT_EQ(GetInteger(GL_FOG_COORDINATE_ARRAY_STRIDE), GLint(sizeof(Vertex)));
    EXPECT_EQ(GLenum(GetInteger(GL_FOG_COORDINATE_ARRAY_TYPE)), GLenum(GL_FLOAT));

    device9_->DisableFogCoordinates();
    EXPECT_FALSE(glIsEnabled(GL_FOG_COORDINATE_ARRAY));

    // Stride 0 is a packed array: each colour is converted once.
    uint32_t packed[3] = {0xFF000000u, 0x00000000u, 0xFF000000u};
    // A null used list converts each of the three entries. With a real step of 0, the first would
    // be converted three times and the others not at all.
    device9_->SetFogCoordinates(3, nullptr, packed, 0);
    const float expected[3] = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < 3; ++i) {
        float factor;
        std::memcpy(&factor, &packed[i], 4);
        EXPECT_EQ(factor, expected[i]) << i;
    }
    device9_->DisableFogCoordinates();
}

TEST_F(FogCoordinateTest, WithoutFogCoordinatesUnitOneBlendsTheFogTexture)
{
    // The texture route needs both multitexture and the combine environment; without either,
    // SetFogColour would build nothing.
    if (!GLCapsGet(3) || !GLCapsGet(5))
        GTEST_SKIP() << "no texture combiners";
    // Hides fog coordinates, which is what makes HasFogTexturePath choose the texture.
    CapabilityOverride noFogCoordinates(0, 0);
    const float colour[3] = {1.0f, 0.0f, 0.0f};
    // Comes before SetFogCoordinates, which binds whatever texture exists at that moment.
    device9_->SetFogColour(colour);
    Vertex vertices[2] = {{0, 0xFF000000u}, {0, 0x00000000u}};
    device9_->SetFogCoordinates(2, nullptr, &vertices[0].specular, sizeof(Vertex));
    EXPECT_FALSE(glIsEnabled(GL_FOG_COORDINATE_ARRAY));

    // Both unit selectors stay on 1 after SetFogCoordinates, so the queries below read unit 1
    // without switching.
    EXPECT_EQ(GLenum(GetInteger(GL_ACTIVE_TEXTURE)), GLenum(GL_TEXTURE1));
    EXPECT_EQ(GLenum(GetInteger(GL_CLIENT_ACTIVE_TEXTURE)), GLenum(GL_TEXTURE1));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_NE(GetInteger(GL_TEXTURE_BINDING_1D), 0);
    GLint value = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &value);
    EXPECT_EQ(GLenum(value), GLenum(GL_COMBINE));
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_RGB, &value);
    EXPECT_EQ(GLenum(value), GLenum(GL_INTERPOLATE));
    // Source 2 with the alpha operand is the interpolation weight, so these two values make the
    // texel's alpha decide how much fog is mixed in.
    glGetTexEnviv(GL_TEXTURE_ENV, GL_SOURCE2_RGB, &value);
    EXPECT_EQ(GLenum(value), GLenum(GL_TEXTURE));
    glGetTexEnviv(GL_TEXTURE_ENV, GL_OPERAND2_RGB, &value);
    EXPECT_EQ(GLenum(value), GLenum(GL_SRC_ALPHA));
    glGetTexEnviv(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, &value);
    EXPECT_EQ(GLenum(value), GLenum(GL_REPLACE));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    // One float per vertex is the whole texture coordinate, as the texture is one-dimensional.
    EXPECT_EQ(GetInteger(GL_TEXTURE_COORD_ARRAY_SIZE), 1);
    void* pointer = nullptr;
    glGetPointerv(GL_TEXTURE_COORD_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, &vertices[0].specular);

    device9_->DisableFogCoordinates();
    EXPECT_EQ(GLenum(GetInteger(GL_ACTIVE_TEXTURE)), GLenum(GL_TEXTURE0));
    EXPECT_EQ(GLenum(GetInteger(GL_CLIENT_ACTIVE_TEXTURE)), GLenum(GL_TEXTURE0));
    // The enables are kept per unit, so unit 1 has to be selected again to see that
    // DisableFogCoordinates switched it off there.
    glActiveTexture(GL_TEXTURE1);
    glClientActiveTexture(GL_TEXTURE1);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));
    // Returns to unit 0, as DisableFogCoordinates had left it.
    glActiveTexture(GL_TEXTURE0);
    glClientActiveTexture(GL_TEXTURE0);
}

TEST_F(FogCoordinateTest, FogTextureIsMadeOncePerColour)
{
    if (!GLCapsGet(3) || !GLCapsGet(5))
        GTEST_SKIP() << "no texture combiners";
    // Static so the captureless lambda can count in it, and set again on the next line because the
    // initialiser runs only once per process.
    static int created = 0;
    created = 0;
    auto* real = GLCalls().GenTextures;
    GLCalls().GenTextures = [](GLsizei count, GLuint* names) {
        ++created;
        // The real call still goes through, so textures are made as usual and only counted.
        glGenTextures(count, names);
    };
    const float grey[3] = {0.5f, 0.5f, 0.5f};
    // The -1.0 checks that a negative channel becomes 0 and does not wrap round.
    const float green[3] = {0.0f, 1.0f, -1.0f};
    GLint first = 0, second = 0;
    {
        CapabilityOverride noFogCoordinates(0, 0);
        device9_->SetFogColour(grey);
        // SetFogColour leaves the new texture bound on the active unit, so the binding gives its
        // name.
        first = GetInteger(GL_TEXTURE_BINDING_1D);
        device9_->SetFogColour(grey);
        // The second grey call finds the same texel 0 and returns before deleting or creating
        // anything.
        EXPECT_EQ(created, 1);
        device9_->SetFogColour(green);
        EXPECT_EQ(created, 2);
        second = GetInteger(GL_TEXTURE_BINDING_1D);
    }
    GLCalls().GenTextures = real;
    // The unit that was active has no 1-D texturing left switched on.
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
    EXPECT_TRUE(glIsTexture(GLuint(second)));
    // OpenGL may hand out a deleted name again. If it did, first names the live texture, and
    // asking whether it is gone would say nothing.
    if (first != second) {
        EXPECT_FALSE(glIsTexture(GLuint(first)));
    }

    // Texel i is the colour with alpha i; negatives are 0.
    uint8_t texels[256 * 4] = {};
    glBindTexture(GL_TEXTURE_1D, GLuint(second));
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
    // Both ends, their neighbour and the middle show that alpha rises by one per texel while the
    // colour stays the same.
    for (int i : {0, 1, 128, 255}) {
        EXPECT_EQ(texels[i * 4 + 0], 0) << i;
        EXPECT_EQ(texels[i * 4 + 1], 255) << i;
        EXPECT_EQ(texels[i * 4 + 2], 0) << i;
        EXPECT_EQ(texels[i * 4 + 3], i) << i;
    }

    // With fog coordinates the texture is not used and nothing is made.
    created = 0;
    GLCalls().GenTextures = [](GLsizei count, GLuint* names) {
        ++created;
        glGenTextures(count, names);
    };
    {
        // Grey differs from the stored green, so an unchanged colour cannot be why nothing is
        // made; the capability check has to stop the call.
        CapabilityOverride fogCoordinates(0, 1);
        device9_->SetFogColour(grey);
    }
    GLCalls().GenTextures = real;
    EXPECT_EQ(created, 0);
}

} // namespace
