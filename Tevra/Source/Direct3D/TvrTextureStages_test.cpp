/*
 * Drives a Direct3D 9 device through its public interface and checks how its texture stages,
 * samplers and texture transforms arrive in OpenGL's fixed-function units. A typical test sets
 * stage state, draws a quad so that the device turns that state into OpenGL calls, then queries
 * the unit and reads a pixel back. The queries come after a draw because they look at what the
 * draw left in OpenGL, not at the values handed to the setters. Unit queries select the unit
 * through the shared state cache and leave it active. Tests that need a setting in force when the
 * device is created build their own device; the others draw with the one the fixture supplies.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using d3dtest::DeviceTest;
using d3dtest::DrawTest;
using Tevra::IDirect3DBaseTexture9;
using Tevra::IDirect3DSurface9;
using Tevra::IDirect3DTexture9;

constexpr DWORD kTriangleStrip = 5;
constexpr DWORD kFVF = 0x144; // pre-transformed position, diffuse, one coordinate set
constexpr DWORD kTransformTexture0 = 16;

// Texture operations and arguments.
constexpr DWORD kDisable = 1, kSelectArg1 = 2, kModulate = 4, kAdd = 7, kAddSmooth = 11, kLerp = 26;
constexpr DWORD kDiffuse = 0, kCurrent = 1, kTexture = 2, kFactor = 3, kSpecular = 4;

// The member order and the 28-byte size have to match kFVF: 16 bytes of position, 4 of colour, 8
// of coordinates. DrawPrimitiveUP gets sizeof(Vertex) as its stride, so an extra member would need
// another vertex format.
struct Vertex {
    float x, y, z, rhw;
    uint32_t colour;
    float u, v;
};

// Pixels are at 0xAARRGGBB; a channel may be off by one after filtering.
bool Near(uint32_t a, uint32_t b, int tolerance = 2)
{
    // Compares the four bytes one at a time, so a carry between channels cannot hide or inflate a
    // difference. With the default tolerance 0xFF707070 matches 0xFF6E6E6E, two apart in each
    // colour channel, but not 0xFF6D7070.
    for (int shift = 0; shift < 32; shift += 8) {
        const int x = int((a >> shift) & 0xFF), y = int((b >> shift) & 0xFF);
        if (std::abs(x - y) > tolerance)
            return false;
    }
    return true;
}

// Reads a parameter of whichever texture is bound to the unit's target, so it describes the
// texture of the last draw. The unit is selected through the state cache, because a direct
// glActiveTexture call would bypass it. The unit stays active afterwards, and some tests rely on
// that for further raw queries.
GLint TexParameter(uint32_t unit, GLenum target, GLenum name)
{
    GLGetStateCache()->SetActiveTexture(unit);
    GLint value = 0;
    glGetTexParameteriv(target, name, &value);
    return value;
}

// The texture environment belongs to the unit, not to the bound texture, so this shows the
// combiner even when the default texture has taken the place of the stage's own.
GLint TexEnv(uint32_t unit, GLenum name)
{
    GLGetStateCache()->SetActiveTexture(unit);
    GLint value = 0;
    glGetTexEnviv(GL_TEXTURE_ENV, name, &value);
    return value;
}

// Returns red, green, blue, alpha, whereas Direct3D packs colours as 0xAARRGGBB: a factor of
// 0xFF00FFFF reads back as 0, 1, 1, 1.
std::vector<float> TexEnvColour(uint32_t unit)
{
    GLGetStateCache()->SetActiveTexture(unit);
    std::vector<float> colour(4);
    glGetTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour.data());
    return colour;
}

// OpenGL returns the matrix column by column: elements 0 and 5 are the scales of the two
// coordinates, 12 and 13 their translation.
std::vector<float> TextureMatrix(uint32_t unit)
{
    GLGetStateCache()->SetActiveTexture(unit);
    std::vector<float> m(16);
    glGetFloatv(GL_TEXTURE_MATRIX, m.data());
    return m;
}

GLint Bound(uint32_t unit, GLenum binding)
{
    GLGetStateCache()->SetActiveTexture(unit);
    GLint name = 0;
    glGetIntegerv(binding, &name);
    return name;
}

// Gives access to the OpenGL name and target behind the interface. The cast yields null for a null
// pointer or another implementation, and callers use the result without a check, so pass only
// textures that were created successfully.
Tevra::TvrDirect3DTexture* Object(IDirect3DTexture9* texture)
{
    return dynamic_cast<Tevra::TvrDirect3DTexture*>(texture);
}

// Adds texture ownership and drawing helpers to the drawing fixture. Textures listed in textures_
// carry one reference that belongs to the fixture, so a test must not release them itself.
class StageTest : public DrawTest {
protected:
    void TearDown() override
    {
        // A device whose stages still hold textures is never freed.
        if (device_)
            for (DWORD stage = 0; stage < 8; ++stage)
                device_->SetTexture(stage, nullptr);
        // The references are dropped after the stages have let go of the textures and before the
        // base class tears down the device that created them.
        for (IDirect3DTexture9* texture : textures_)
            texture->Release();
        textures_.clear();
        DrawTest::TearDown();
    }

    // A texture of one colour on every level; the fixture releases it.
    IDirect3DTexture9* MakeTexture(UINT width, UINT height, uint32_t colour, UINT levels = 1)
    {
        // Failures here are reported with EXPECT, since a fatal assertion can only be used in a
        // function returning void. The caller then gets null.
        IDirect3DTexture9* texture = nullptr;
        EXPECT_EQ(device_->CreateTexture(width, height, levels, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture,
                                         nullptr),
                  D3D_OK);
        if (!texture)
            return nullptr;
        textures_.push_back(texture);
        // The loop asks the texture for its level count instead of using the argument, so it fills
        // exactly the levels that exist.
        for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
            D3DLOCKED_RECT locked{};
            if (texture->LockRect(level, &locked, nullptr, 0) != D3D_OK)
                continue;
            // Each level halves the size, but no side drops below one texel: a width of 6 gives 6,
            // 3, 1, and 6 >> 3 would be 0 without the lower bound.
            const UINT w = std::max(width >> level, 1u), h = std::max(height >> level, 1u);
            // Pitch is in bytes and may exceed the width times four, so the row is found with byte
            // arithmetic before the cast to 32-bit texels.
            for (UINT y = 0; y < h; ++y)
                for (UINT x = 0; x < w; ++x)
                    reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = colour;
            texture->UnlockRect(level);
        }
        return texture;
    }

    // A quad over the rows y0..y1 of the whole width, coordinates 0..1.
    void DrawQuad(float y0, float y1, uint32_t colour)
    {
        // The corners run top left, top right, bottom left, bottom right, the order in which a
        // strip of two triangles covers the rectangle. The positions are already in pixels, and 64
        // is the full width of the back buffer.
        const Vertex quad[4] = {{0, y0, 0.5f, 1, colour, 0, 0},
                                {64, y0, 0.5f, 1, colour, 1, 0},
                                {0, y1, 0.5f, 1, colour, 0, 1},
                                {64, y1, 0.5f, 1, colour, 1, 1}};
        // A fatal assertion in this helper returns from the helper only; the test goes on with its
        // next statement.
        ASSERT_EQ(device_->SetFVF(kFVF), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleStrip, 2, quad, sizeof(Vertex)), D3D_OK);
    }

    // Sets the colour operation and its arguments 1 and 2, nothing else. The alpha operation and
    // argument 0 keep their earlier values, so tests that depend on them set them separately.
    void Stage(DWORD stage, DWORD op, DWORD arg1, DWORD arg2)
    {
        ASSERT_EQ(device_->SetTextureStageState(stage, D3DTSS_COLOROP, op), D3D_OK);
        ASSERT_EQ(device_->SetTextureStageState(stage, D3DTSS_COLORARG1, arg1), D3D_OK);
        ASSERT_EQ(device_->SetTextureStageState(stage, D3DTSS_COLORARG2, arg2), D3D_OK);
    }

    Tevra::TvrDirect3DDevice9* Device() { return Tevra::TvrDeviceFromInterface(device_); }

    // Reads the whole 64 × 64 back buffer on each call and picks one pixel: (32, 32) is element 32
    // × 64 + 32 = 2080. A read-back of another size gives 0, which matches no expected colour here
    // because they all have full alpha.
    uint32_t PixelAt(int x, int y)
    {
        const std::vector<uint32_t> pixels = ReadBack();
        return pixels.size() == 64u * 64u ? pixels[size_t(y) * 64 + size_t(x)] : 0;
    }

    std::vector<IDirect3DTexture9*> textures_;
};

// Yellow texture times a cyan factor gives green; the vertex colour is not read.
TEST_F(StageTest, TextureModulatedByTheTextureFactor)
{
    ASSERT_EQ(device_->SetTexture(0, MakeTexture(4, 4, 0xFFFFFF00u)), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF00FFFFu), D3D_OK);
    Stage(0, kModulate, kTexture, kFactor);
    // The vertices are red so that a combiner reading the diffuse colour in place of the factor
    // would show: yellow times red is red, not green.
    DrawQuad(0, 64, 0xFFFF0000u);
    EXPECT_TRUE(Device()->IsStageActive(0));
    EXPECT_FALSE(Device()->IsStageActive(1)) << "stage 1 starts disabled";
    EXPECT_EQ(TexEnv(0, GL_COMBINE_RGB), GL_MODULATE);
    EXPECT_EQ(TexEnv(0, GL_SOURCE0_RGB), GL_TEXTURE);
    EXPECT_EQ(TexEnv(0, GL_SOURCE1_RGB), GL_CONSTANT);
    // Exact comparison works because the channels are 0 or 255, which convert to 0.0 and 1.0
    // without rounding.
    EXPECT_EQ(TexEnvColour(0), (std::vector<float>{0.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(PixelAt(32, 32), 0xFF00FF00u);
}

// A disabled colour operation on stage 1 ends the active stages, whatever follows.
TEST_F(StageTest, DisabledStageOneLeavesLaterStagesInactive)
{
    // Red marks stages 1 and 2. White times the blue vertex colour leaves blue after stage 0, so
    // any red in the pixel means that a later stage took part.
    IDirect3DTexture9* red = MakeTexture(4, 4, 0xFFFF0000u);
    ASSERT_EQ(device_->SetTexture(0, MakeTexture(4, 4, 0xFFFFFFFFu)), D3D_OK);
    ASSERT_EQ(device_->SetTexture(1, red), D3D_OK);
    ASSERT_EQ(device_->SetTexture(2, red), D3D_OK);
    Stage(0, kModulate, kTexture, kDiffuse);
    Stage(1, kDisable, kTexture, kCurrent);
    Stage(2, kSelectArg1, kTexture, kCurrent);
    DrawQuad(0, 64, 0xFF0000FFu);
    EXPECT_TRUE(Device()->IsStageActive(0));
    EXPECT_FALSE(Device()->IsStageActive(1));
    EXPECT_FALSE(Device()->IsStageActive(2));
    // Stage 2's combiner passes the previous colour on.
    EXPECT_EQ(TexEnv(2, GL_COMBINE_RGB), GL_REPLACE);
    EXPECT_EQ(TexEnv(2, GL_SOURCE0_RGB), GL_PREVIOUS);
    EXPECT_EQ(PixelAt(32, 32), 0xFF0000FFu);

    // Enabling stage 1 lets stage 2 take part.
    Stage(1, kSelectArg1, kCurrent, kCurrent);
    DrawQuad(0, 64, 0xFF0000FFu);
    EXPECT_TRUE(Device()->IsStageActive(2));
    EXPECT_EQ(PixelAt(32, 32), 0xFFFF0000u);
}

// A stage whose combiners read no texture draws with the white default
// texture, keeps its own for GetTexture and gets it back when it reads it again.
TEST_F(StageTest, StageReadingNoTextureIsBoundToTheDefaultTexture)
{
    IDirect3DTexture9* red = MakeTexture(4, 4, 0xFFFF0000u);
    ASSERT_EQ(device_->SetTexture(0, red), D3D_OK);
    Stage(0, kSelectArg1, kDiffuse, kCurrent);
    // The alpha combiner has to be moved off the texture as well. Direct3D's default alpha
    // argument 1 is the texture, so changing the colour operation alone would leave the stage
    // still reading it.
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAOP, kSelectArg1), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, kDiffuse), D3D_OK);
    DrawQuad(0, 64, 0xFF00FF00u);
    EXPECT_EQ(PixelAt(32, 32), 0xFF00FF00u);

    // Bound leaves unit 0 active, and the glGetTexImage call below relies on that to read the
    // texture that the draw really used.
    const GLint bound = Bound(0, GL_TEXTURE_BINDING_2D);
    EXPECT_NE(bound, 0);
    EXPECT_NE(GLuint(bound), Object(red)->GetGLName());
    // glGetTexImage writes the complete level, so the vector has to be as large as the default
    // texture, four texels. It starts out as zeros, so the comparison also fails if fewer texels
    // are written.
    std::vector<uint32_t> texels(4);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, texels.data());
    EXPECT_EQ(texels, std::vector<uint32_t>(4, 0xFFFFFFFFu)) << "the default texture is white";

    // GetTexture hands out a reference of its own, which is released below separately from the
    // fixture's.
    IDirect3DBaseTexture9* own = nullptr;
    ASSERT_EQ(device_->GetTexture(0, &own), D3D_OK);
    EXPECT_EQ(own, red);
    if (own)
        own->Release();

    // Reading the texture again draws the stage's own texture.
    Stage(0, kModulate, kTexture, kDiffuse);
    DrawQuad(0, 64, 0xFFFFFFFFu);
    EXPECT_EQ(GLuint(Bound(0, GL_TEXTURE_BINDING_2D)), Object(red)->GetGLName());
    EXPECT_EQ(PixelAt(32, 32), 0xFFFF0000u);

    // A stage without a texture of its own selecting it passes the diffuse colour on.
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    Stage(0, kSelectArg1, kTexture, kCurrent);
    DrawQuad(0, 64, 0xFF0000FFu);
    // With nothing to sample, the texture argument is replaced by the primary colour, so the blue
    // of the vertices arrives unchanged.
    EXPECT_EQ(TexEnv(0, GL_SOURCE0_RGB), GL_PRIMARY_COLOR);
    EXPECT_EQ(PixelAt(32, 32), 0xFF0000FFu);
}

// A texture set after a draw without one is read: the stage's combiner is
// rebuilt for it although no stage state changed.
TEST_F(StageTest, TextureSetAfterADrawWithoutOneIsRead)
{
    // No texture is set yet, so the first draw builds a combiner that passes the diffuse colour
    // on. The later SetTexture call is then the only change that can make the stage read a
    // texture.
    Stage(0, kSelectArg1, kTexture, kCurrent);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAOP, kSelectArg1), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, kTexture), D3D_OK);
    DrawQuad(0, 64, 0xFF0000FFu);
    EXPECT_EQ(PixelAt(32, 32), 0xFF0000FFu);

    IDirect3DTexture9* red = MakeTexture(4, 4, 0xFFFF0000u);
    ASSERT_EQ(device_->SetTexture(0, red), D3D_OK);
    DrawQuad(0, 64, 0xFF0000FFu);
    EXPECT_EQ(GLuint(Bound(0, GL_TEXTURE_BINDING_2D)), Object(red)->GetGLName());
    // The binding alone would not prove the point: a combiner left over from the first draw would
    // still select the primary colour and give blue.
    EXPECT_EQ(TexEnv(0, GL_SOURCE0_RGB), GL_TEXTURE);
    EXPECT_EQ(PixelAt(32, 32), 0xFFFF0000u);

    // Taking it away passes the diffuse colour on again.
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    DrawQuad(0, 64, 0xFF00FF00u);
    EXPECT_EQ(PixelAt(32, 32), 0xFF00FF00u);
}

// Wrap modes by target: a rectangle texture cannot repeat.
TEST_F(StageTest, AddressingFollowsTheTarget)
{
    // With this capability off, a 6 × 4 texture can get the rectangle target. It is switched on
    // again right after the creation, before an assertion or a skip can leave the test, because
    // later textures depend on it too.
    GLCapsSet(kGLCapNonPowerOfTwo, 0);
    IDirect3DTexture9* rectangle = MakeTexture(6, 4, 0xFFFFFFFFu);
    GLCapsSet(kGLCapNonPowerOfTwo, 1);
    IDirect3DTexture9* square = MakeTexture(4, 4, 0xFFFFFFFFu);
    ASSERT_NE(rectangle, nullptr);
    if (!GLCapsGet(kGLCapRectangleTextures) || !Object(rectangle)->IsRectangleTexture())
        GTEST_SKIP() << "no rectangle textures";
    // Modes 1 to 4 are wrap, mirror, clamp and border. On the rectangle, wrap and mirror fall back
    // to clamping at the edge, while border still works. Mode 9 lies outside Direct3D's address
    // modes and is expected to act as wrap.
    struct Case {
        IDirect3DTexture9* texture;
        DWORD mode;
        GLint wrap;
    } const cases[] = {
        {rectangle, 1, GL_CLAMP_TO_EDGE}, {rectangle, 2, GL_CLAMP_TO_EDGE}, {rectangle, 3, GL_CLAMP_TO_EDGE},
        {rectangle, 4, GL_CLAMP_TO_BORDER}, {square, 1, GL_REPEAT},         {square, 2, GL_MIRRORED_REPEAT},
        {square, 4, GL_CLAMP_TO_BORDER},    {square, 9, GL_REPEAT},
    };
    Stage(0, kSelectArg1, kTexture, kCurrent);
    for (const Case& c : cases) {
        ASSERT_EQ(device_->SetTexture(0, c.texture), D3D_OK);
        ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_ADDRESSU, c.mode), D3D_OK);
        // Sampler state 2 is the address mode of the V coordinate, so both directions get the same
        // mode.
        ASSERT_EQ(device_->SetSamplerState(0, 2, c.mode), D3D_OK);
        ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_BORDERCOLOR, 0x80FF0000u), D3D_OK);
        DrawQuad(0, 64, 0xFFFFFFFFu);
        const GLenum target = Object(c.texture)->GetGLTarget();
        EXPECT_EQ(TexParameter(0, target, GL_TEXTURE_WRAP_S), c.wrap) << c.mode;
        EXPECT_EQ(TexParameter(0, target, GL_TEXTURE_WRAP_T), c.wrap) << c.mode;
        float border[4] = {};
        // The preceding TexParameter calls left unit 0 active, so this reads the border colour of
        // the same texture. 0x80FF0000 becomes red 1.0 and alpha 128 / 255, about 0.502.
        glGetTexParameterfv(target, GL_TEXTURE_BORDER_COLOR, border);
        EXPECT_FLOAT_EQ(border[0], 1.0f);
        EXPECT_NEAR(border[3], 128.0f / 255.0f, 1e-6);
    }
    // OpenGL keeps an error flag until it is read, so this one check covers the whole loop. A
    // repeating wrap mode set on a rectangle texture would raise an error here.
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Minification by the two filters, the mip filter counting only with mip-maps.
TEST_F(StageTest, MinificationFilterTable)
{
    IDirect3DTexture9* single = MakeTexture(8, 8, 0xFFFFFFFFu, 1);
    IDirect3DTexture9* chain = MakeTexture(8, 8, 0xFFFFFFFFu, 4);
    // Filter values are 0 for none, 1 for point and 2 for linear. With one level the mip filter is
    // ignored, so point with linear mip gives plain GL_NEAREST. With a chain, a mip filter of 0
    // also turns mip-mapping off, and a minification filter of 0 gives GL_LINEAR whatever the mip
    // filter says.
    struct Case {
        IDirect3DTexture9* texture;
        DWORD min, mip;
        GLint filter;
    } const cases[] = {
        {single, 1, 2, GL_NEAREST},
        {chain, 1, 2, GL_NEAREST_MIPMAP_LINEAR},
        {chain, 1, 1, GL_NEAREST_MIPMAP_NEAREST},
        {chain, 2, 1, GL_LINEAR_MIPMAP_NEAREST},
        {chain, 2, 2, GL_LINEAR_MIPMAP_LINEAR},
        {single, 2, 2, GL_LINEAR},
        {chain, 0, 2, GL_LINEAR},
        {chain, 1, 0, GL_NEAREST},
    };
    Stage(0, kSelectArg1, kTexture, kCurrent);
    for (const Case& c : cases) {
        ASSERT_EQ(device_->SetTexture(0, c.texture), D3D_OK);
        ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MINFILTER, c.min), D3D_OK);
        ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MIPFILTER, c.mip), D3D_OK);
        DrawQuad(0, 64, 0xFFFFFFFFu);
        EXPECT_EQ(TexParameter(0, GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), c.filter) << c.min << " " << c.mip;
    }
    // Magnification: point is nearest, linear and none are linear.
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MAGFILTER, 2), D3D_OK);
    DrawQuad(0, 64, 0xFFFFFFFFu);
    EXPECT_EQ(TexParameter(0, GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MAGFILTER, 1), D3D_OK);
    DrawQuad(0, 64, 0xFFFFFFFFu);
    EXPECT_EQ(TexParameter(0, GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER), GL_NEAREST);
}

// A stage drawing with the one-level default texture in place of its own
// mip-mapped one filters it without mip-maps, which would leave it incomplete
// for the other stages that read it.
TEST_F(StageTest, DefaultTextureIsFilteredWithoutMipmaps)
{
    // The four levels matter: with both filters linear, the stage's own texture would ask for
    // GL_LINEAR_MIPMAP_LINEAR, and the one-level default texture bound in its place must not
    // receive that.
    ASSERT_EQ(device_->SetTexture(0, MakeTexture(8, 8, 0xFFFF0000u, 4)), D3D_OK);
    Stage(0, kSelectArg1, kDiffuse, kCurrent);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAOP, kSelectArg1), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, kDiffuse), D3D_OK);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MINFILTER, 2), D3D_OK);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MIPFILTER, 2), D3D_OK);
    // Stage 1 has no texture and samples the default one. Its white added to the blue 0x40 from
    // stage 0 saturates to full white; with an incomplete texture the unit would drop out and the
    // dark blue would remain.
    Stage(1, kAdd, kTexture, kCurrent);
    DrawQuad(0, 64, 0xFF000040u);
    EXPECT_NE(GLuint(Bound(0, GL_TEXTURE_BINDING_2D)), 0u);
    EXPECT_EQ(TexParameter(0, GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(PixelAt(32, 32), 0xFFFFFFFFu) << "stage 1 adds the white default texture";
}

// MAXMIPLEVEL picks the base level; past the chain the smallest level is used
// (a base level past the last leaves OpenGL's texture incomplete, drawing nothing).
TEST_F(StageTest, MaxMipLevelStaysInsideTheChain)
{
    // An 8 × 8 chain of four levels has sizes 8, 4, 2 and 1 at indices 0 to 3, so the request for
    // level 9 below has to come out as 3.
    ASSERT_EQ(device_->SetTexture(0, MakeTexture(8, 8, 0xFFFF0000u, 4)), D3D_OK);
    Stage(0, kSelectArg1, kTexture, kCurrent);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 2), D3D_OK);
    // The vertices are blue and the texture red, so a texture that OpenGL treats as incomplete
    // shows up as blue.
    DrawQuad(0, 64, 0xFF0000FFu);
    EXPECT_EQ(TexParameter(0, GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL), 2);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, 9), D3D_OK);
    DrawQuad(0, 64, 0xFF0000FFu);
    EXPECT_EQ(TexParameter(0, GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL), 3);
    EXPECT_EQ(PixelAt(32, 32), 0xFFFF0000u);
}

// The projected flag keeps only the rectangle scale; a count without it
// applies the stage matrix first.
TEST_F(StageTest, ProjectedFlagLoadsOnlyTheRectangleScale)
{
    GLCapsSet(kGLCapNonPowerOfTwo, 0);
    IDirect3DTexture9* rectangle = MakeTexture(6, 4, 0xFFFFFFFFu);
    GLCapsSet(kGLCapNonPowerOfTwo, 1);
    if (!Object(rectangle)->IsRectangleTexture())
        GTEST_SKIP() << "no rectangle textures";
    ASSERT_EQ(device_->SetTexture(0, rectangle), D3D_OK);
    Stage(0, kSelectArg1, kTexture, kCurrent);
    // Halves both coordinates, so that applying the stage matrix can be told apart from the
    // rectangle scale alone.
    D3DMATRIX half{};
    half.m[0][0] = half.m[1][1] = 0.5f;
    half.m[2][2] = half.m[3][3] = 1.0f;
    ASSERT_EQ(device_->SetTransform(kTransformTexture0, &half), D3D_OK);
    // Rectangle textures are addressed in texels, so coordinates of 0 to 1 need a scale of 6 and
    // 4. Flags 2 apply the stage matrix first: 0.5 × 6 = 3 and 0.5 × 4 = 2. Flags 0x102 add the
    // projected bit, and flags 0 turn the transform off; both leave the bare 6 and 4.
    struct Case {
        DWORD flags;
        float sx, sy;
    } const cases[] = {{0x102, 6.0f, 4.0f}, {2, 3.0f, 2.0f}, {0, 6.0f, 4.0f}};
    for (const Case& c : cases) {
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, c.flags), D3D_OK);
        DrawQuad(0, 64, 0xFFFFFFFFu);
        const std::vector<float> m = TextureMatrix(0);
        EXPECT_FLOAT_EQ(m[0], c.sx) << c.flags;
        EXPECT_FLOAT_EQ(m[5], c.sy) << c.flags;
        EXPECT_FLOAT_EQ(m[10], 1.0f);
        EXPECT_FLOAT_EQ(m[12], 0.0f);
        EXPECT_FLOAT_EQ(m[13], 0.0f);
    }
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 0), D3D_OK);
}

// Two coordinates: the translation row of the 3 × 3 form moves to OpenGL's.
TEST_F(StageTest, TwoCoordinateTransformMovesTheTranslation)
{
    ASSERT_EQ(device_->SetTexture(0, MakeTexture(4, 4, 0xFFFFFFFFu)), D3D_OK);
    Stage(0, kSelectArg1, kTexture, kCurrent);
    D3DMATRIX shift{};
    shift.m[0][0] = shift.m[1][1] = shift.m[2][2] = shift.m[3][3] = 1.0f;
    // For two coordinates Direct3D multiplies the row (u, v, 1) by the matrix, so the translation
    // sits in the third row. OpenGL extends the pair to (u, v, 0, 1) and would ignore it there, so
    // it has to end up in elements 12 and 13, with 8 and 9 cleared.
    shift.m[2][0] = 0.25f;
    shift.m[2][1] = 0.5f;
    ASSERT_EQ(device_->SetTransform(kTransformTexture0, &shift), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 2), D3D_OK);
    DrawQuad(0, 64, 0xFFFFFFFFu);
    const std::vector<float> m = TextureMatrix(0);
    EXPECT_FLOAT_EQ(m[12], 0.25f);
    EXPECT_FLOAT_EQ(m[13], 0.5f);
    EXPECT_FLOAT_EQ(m[8], 0.0f);
    EXPECT_FLOAT_EQ(m[9], 0.0f);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, 0), D3D_OK);
}

// Add smooth uses a white constant unless an argument is the texture factor.
TEST_F(StageTest, AddSmoothSetsAWhiteConstant)
{
    ASSERT_EQ(device_->SetTexture(0, MakeTexture(4, 4, 0xFF404040u)), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF336699u), D3D_OK);
    Stage(0, kModulate, kTexture, kFactor);
    DrawQuad(0, 64, 0xFFFFFFFFu);
    const std::vector<float> factor = TexEnvColour(0);
    // 0x33 is 51, and 51 / 255 = 0.2. This shows that the constant held the factor first, so the
    // white found after the next draw was really loaded and is not a leftover.
    EXPECT_NEAR(factor[0], 0.2f, 1e-6);

    Stage(0, kAddSmooth, kTexture, kDiffuse);
    DrawQuad(0, 64, 0xFF404040u);
    EXPECT_EQ(TexEnvColour(0), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
    // Interpolating between a white constant and argument 2, weighted by argument 1, gives a1 + a2
    // × (1 − a1), which is add smooth. In bytes: 64 + 64 × 191 / 255 is about 112, or 0x70.
    EXPECT_EQ(TexEnv(0, GL_COMBINE_RGB), GL_INTERPOLATE);
    EXPECT_EQ(TexEnv(0, GL_SOURCE0_RGB), GL_CONSTANT);
    // 0.25 + 0.25 × 0.75 of full scale.
    EXPECT_TRUE(Near(PixelAt(32, 32), 0xFF707070u)) << std::hex << PixelAt(32, 32);

    // With the factor as an argument the constant stays as it was.
    Stage(0, kAddSmooth, kTexture, kFactor);
    DrawQuad(0, 64, 0xFFFFFFFFu);
    EXPECT_EQ(TexEnvColour(0), (std::vector<float>{1.0f, 1.0f, 1.0f, 1.0f}));
}

// Lerp takes its proportion from argument 0: a0 × a1 + (1 − a0) × a2.
TEST_F(StageTest, LerpWeighsByArgumentZero)
{
    ASSERT_EQ(device_->SetTexture(0, MakeTexture(4, 4, 0xFFFFFFFFu)), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0xFF000000u), D3D_OK);
    // Argument 1 is white and argument 2 the black factor, so the result equals the proportion
    // itself: 0x40 from the diffuse colour. With the weights the other way round it would be 0xBF.
    Stage(0, kLerp, kTexture, kFactor);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG0, kDiffuse), D3D_OK);
    DrawQuad(0, 64, 0xFF404040u);
    EXPECT_TRUE(Near(PixelAt(32, 32), 0xFF404040u)) << std::hex << PixelAt(32, 32);
}

// Adding the specular colour of vertices without one is left to OpenGL's
// colour sum, on every draw while the state stays.
TEST_F(StageTest, SpecularAddWithoutVertexSpecularUsesTheColourSum)
{
    if (!GLCapsGet(1))
        GTEST_SKIP() << "no secondary colour";
    ASSERT_EQ(device_->SetTexture(0, MakeTexture(4, 4, 0xFF00FF00u)), D3D_OK);
    Stage(0, kAdd, kTexture, kSpecular);
    DrawQuad(0, 64, 0xFFFFFFFFu);
    EXPECT_TRUE(Device()->GetColourSum());
    // The combiner only passes the texture on; the specular part is added after texturing by the
    // colour sum.
    EXPECT_EQ(TexEnv(0, GL_COMBINE_RGB), GL_REPLACE);
    EXPECT_EQ(TexEnv(0, GL_SOURCE0_RGB), GL_TEXTURE);
    // Nothing has changed since the first draw, so this covers the path where the stage state is
    // already up to date and the flag has to survive.
    DrawQuad(0, 64, 0xFFFFFFFFu);
    EXPECT_TRUE(Device()->GetColourSum()) << "the second draw adds the specular part too";
    Stage(0, kModulate, kTexture, kDiffuse);
    DrawQuad(0, 64, 0xFFFFFFFFu);
    EXPECT_FALSE(Device()->GetColourSum());
    EXPECT_EQ(PixelAt(32, 32), 0xFF00FF00u);
}

// Stage 0 adding its current colour (the diffuse one) to the specular one of
// vertices that carry both gives their sum, not twice the specular colour.
TEST_F(StageTest, StageZeroAddsCurrentToVertexSpecular)
{
    if (!GLCapsGet(1))
        GTEST_SKIP() << "no secondary colour";
    // The vertex of this file's usual format with a specular colour after the diffuse one. The
    // order follows the vertex format 0x1C4, which is kFVF plus the specular bit 0x80.
    struct ColouredVertex {
        float x, y, z, rhw;
        uint32_t diffuse, specular;
        float u, v;
    };
    // The two colours use different channels, so the sources can be told apart: the sum is
    // 0x402000, while the specular colour taken twice would be 0x004000.
    const uint32_t diffuse = 0xFF400000u, specular = 0xFF002000u;
    const ColouredVertex quad[4] = {{0, 0, 0.5f, 1, diffuse, specular, 0, 0},
                                    {64, 0, 0.5f, 1, diffuse, specular, 1, 0},
                                    {0, 64, 0.5f, 1, diffuse, specular, 0, 1},
                                    {64, 64, 0.5f, 1, diffuse, specular, 1, 1}};
    Stage(0, kAdd, kCurrent, kSpecular);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAOP, kSelectArg1), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, kDiffuse), D3D_OK);
    ASSERT_EQ(device_->SetFVF(0x1C4), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleStrip, 2, quad, sizeof(ColouredVertex)), D3D_OK);
    EXPECT_TRUE(Near(PixelAt(32, 32), 0xFF402000u)) << std::hex << PixelAt(32, 32);
}

// The diffuse-use mask: set for stages whose combiner reads the primary colour,
// 1 when stage 0 is off.
TEST_F(StageTest, DiffuseUseMaskFollowsTheCombiners)
{
    ASSERT_EQ(device_->SetTexture(0, MakeTexture(4, 4, 0xFFFFFFFFu)), D3D_OK);
    ASSERT_EQ(device_->SetTexture(1, MakeTexture(4, 4, 0xFFFFFFFFu)), D3D_OK);
    Stage(0, kModulate, kTexture, kDiffuse);
    // Stage 1 reads the current colour, the result of stage 0, and that does not count as reading
    // the diffuse colour. The mask has one bit per stage, so only bit 0 is set; the switch to
    // diffuse below adds bit 1 and gives 3.
    Stage(1, kModulate, kTexture, kCurrent);
    DrawQuad(0, 64, 0xFFFFFFFFu);
    EXPECT_EQ(Device()->GetDiffuseUseMask(), 1u);
    Stage(1, kModulate, kTexture, kDiffuse);
    DrawQuad(0, 64, 0xFFFFFFFFu);
    EXPECT_EQ(Device()->GetDiffuseUseMask(), 3u);
    Stage(0, kDisable, kTexture, kCurrent);
    DrawQuad(0, 64, 0xFFFFFFFFu);
    EXPECT_EQ(Device()->GetDiffuseUseMask(), 1u);
}

// The sampler's LOD bias reaches the unit of an active stage.
TEST_F(StageTest, LODBiasReachesTheUnit)
{
    if (!GLCapsGet(10))
        GTEST_SKIP() << "no LOD bias";
    ASSERT_EQ(device_->SetTexture(0, MakeTexture(4, 4, 0xFFFFFFFFu, 3)), D3D_OK);
    Stage(0, kSelectArg1, kTexture, kCurrent);
    const float bias = 1.5f;
    DWORD bits = 0;
    // The sampler state is a DWORD that carries the bits of a float. Copying the bytes keeps 1.5
    // as 0x3FC00000, where a numeric conversion would store 1.
    std::memcpy(&bits, &bias, 4);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, bits), D3D_OK);
    DrawQuad(0, 64, 0xFFFFFFFFu);
    // The bias is read from the unit's filter control, not from the texture, so the right unit has
    // to be active first.
    GLGetStateCache()->SetActiveTexture(0);
    float value = 0.0f;
    glGetTexEnvfv(GL_TEXTURE_FILTER_CONTROL, GL_TEXTURE_LOD_BIAS, &value);
    EXPECT_FLOAT_EQ(value, 1.5f);
}

// The unit selectors stay inside the 16-wide state arrays.
TEST_F(StageTest, UnitSelectorsRefuseUnitsPastTheArrays)
{
    auto* device = Device();
    // 16 is the first index past the arrays. 0xFFFFFFFF covers a comparison made on signed values,
    // where it would be −1 and pass as smaller than 16.
    for (uint32_t unit : {16u, 17u, 31u, 0xFFFFFFFFu}) {
        EXPECT_FALSE(device->SelectTextureUnit(unit)) << unit;
        EXPECT_FALSE(device->SelectClientTextureUnit(unit)) << unit;
        EXPECT_FALSE(device->SelectFixedTextureUnit(unit)) << unit;
    }
    EXPECT_TRUE(device->SelectTextureUnit(0));
    EXPECT_TRUE(device->SelectClientTextureUnit(0));
    EXPECT_TRUE(device->SelectFixedTextureUnit(0));
    // Unit 15 is the last index in the arrays, but selecting it is expected to succeed only when
    // the reported capability is at least 16.
    if (GLCapsGetInt(17) >= 16) {
        EXPECT_TRUE(device->SelectTextureUnit(15));
    }
    // The setters accept such units without storing anything.
    EXPECT_EQ(device_->SetSamplerState(16, D3DSAMP_MINFILTER, 2), D3D_OK);
    EXPECT_EQ(device_->SetTextureStageState(16, D3DTSS_COLOROP, 4), D3D_OK);
    DWORD value = 0;
    // The getters differ from the setters: for the same stage 16 they report an invalid call, and
    // GetTexture leaves the output pointer null.
    EXPECT_EQ(device_->GetSamplerState(16, D3DSAMP_MINFILTER, &value), D3DERR_INVALIDCALL);
    IDirect3DBaseTexture9* texture = nullptr;
    EXPECT_EQ(device_->GetTexture(16, &texture), D3DERR_INVALIDCALL);
    EXPECT_EQ(texture, nullptr);
}

// A render-target texture cleared to a colour and drawn onto the back buffer.
TEST_F(StageTest, RenderTargetTextureDrawsOntoTheBackBuffer)
{
    // Created directly, because MakeTexture makes managed textures and fills them by locking,
    // while this one gets its colour from a Clear. Adding it to textures_ leaves the release to
    // TearDown.
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                     nullptr),
              D3D_OK);
    textures_.push_back(texture);
    IDirect3DSurface9* back = nullptr;
    // The back buffer's surface is kept so that it can be put back as the target before the
    // texture is sampled; a texture must not be drawn from while it is being rendered to. Both
    // surface references are released once the switch is made.
    ASSERT_EQ(device_->GetRenderTarget(0, &back), D3D_OK);
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &target), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, target), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF20C040u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, back), D3D_OK);
    target->Release();
    back->Release();

    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    Stage(0, kSelectArg1, kTexture, kCurrent);
    // Black vertices contribute nothing, so the colour can come only from the texture. The two
    // pixels lie towards opposite corners, to show that the whole quad is covered.
    DrawQuad(0, 64, 0xFF000000u);
    EXPECT_EQ(PixelAt(10, 10), 0xFF20C040u);
    EXPECT_EQ(PixelAt(50, 50), 0xFF20C040u);
}

// ForceNoTextures leaves every unit untextured; the forced texture constant
// gives stage 0's modulate the factor's colour with full alpha.
TEST_F(DeviceTest, TextureSettingsForceTheStages)
{
    // Both settings are stored before Create, so that they are in place when the device starts up.
    // This is why the test uses DeviceTest and creates the device itself.
    d3dtest::SettingsStore::SetDWORD("ForceNoTextures", 1);
    d3dtest::SettingsStore::SetDWORD("ForceTextureConstantOnAlphaBlendCombine", 1);
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    ASSERT_TRUE(Tevra::TvrGetDeviceSettings().forceNoTextures);
    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    // The texels are never written. That does not matter, since the test expects the texture not
    // to be sampled at all.
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device_->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FF0000u), D3D_OK);
    const Vertex quad[4] = {{0, 0, 0.5f, 1, 0xFF0000FFu, 0, 0},
                            {64, 0, 0.5f, 1, 0xFF0000FFu, 1, 0},
                            {0, 64, 0.5f, 1, 0xFF0000FFu, 0, 1},
                            {64, 64, 0.5f, 1, 0xFF0000FFu, 1, 1}};
    ASSERT_EQ(device_->SetFVF(kFVF), D3D_OK);
    ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleStrip, 2, quad, sizeof(Vertex)), D3D_OK);
    GLGetStateCache()->SetActiveTexture(0);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    // The factor 0x80FF0000 has about half alpha, yet the constant is expected to have alpha 1.0:
    // the forced constant takes over the colour only.
    EXPECT_EQ(TexEnvColour(0), (std::vector<float>{1.0f, 0.0f, 0.0f, 1.0f}));
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    EXPECT_EQ(pixels[32 * 64 + 32], 0xFF0000FFu) << "the vertex colour, untextured";
    // This fixture lacks StageTest's clean-up, so the stage has to be emptied by hand before the
    // texture and the device go away.
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    texture->Release();
}

// Derives from DeviceTest, not from StageTest, so that the test can choose its settings before it
// creates the device.
class StageFramebufferTest : public DeviceTest {
protected:
    // A pixel of the device's framebuffer, OpenGL rows from the bottom.
    uint32_t FramebufferPixel(int x, int y)
    {
        // The read binding is saved and put back, so that looking at a pixel does not change which
        // framebuffer the device has bound between its draws.
        GLint previous = 0;
        glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &previous);
        GLCalls().BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, Tevra::TvrDeviceFromInterface(device_)->GetDefaultFramebuffer());
        uint32_t pixel = 0;
        glReadPixels(x, y, 1, 1, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, &pixel);
        GLCalls().BindFramebufferEXT(GL_READ_FRAMEBUFFER_EXT, GLuint(previous));
        return pixel;
    }
};

// Through framebuffer objects a render target is stored upside down; the
// texture matrix turns it round, also under a two-coordinate transform.
TEST_F(StageFramebufferTest, RenderTargetTextureKeepsTopAtTheTop)
{
    d3dtest::SettingsStore::SetDWORD("UseAllFBOs", 1);
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    if (!Tevra::TvrGetDeviceSettings().useAllFBOs)
        GTEST_SKIP() << "no framebuffer objects";
    ASSERT_EQ(device_->SetRenderState(D3DRS_LIGHTING, FALSE), D3D_OK);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(32, 32, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                     nullptr),
              D3D_OK);
    IDirect3DSurface9* back = nullptr;
    ASSERT_EQ(device_->GetRenderTarget(0, &back), D3D_OK);
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &target), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, target), D3D_OK);
    // Rectangles are given as left, top, right, bottom. The upper half becomes red and the lower
    // half blue, so a flipped image swaps the two colours.
    const D3DRECT top = {0, 0, 32, 16}, bottom = {0, 16, 32, 32};
    ASSERT_EQ(device_->Clear(1, &top, D3DCLEAR_TARGET, 0xFFFF0000u, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->Clear(1, &bottom, D3DCLEAR_TARGET, 0xFF0000FFu, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, back), D3D_OK);
    target->Release();
    back->Release();
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLOROP, kSelectArg1), D3D_OK);
    ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_COLORARG1, kTexture), D3D_OK);
    ASSERT_EQ(device_->SetSamplerState(0, D3DSAMP_ADDRESSU, 3), D3D_OK);
    ASSERT_EQ(device_->SetSamplerState(0, 2, 3), D3D_OK);
    const Vertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                            {64, 0, 0.5f, 1, 0xFFFFFFFFu, 1, 0},
                            {0, 64, 0.5f, 1, 0xFFFFFFFFu, 0, 1},
                            {64, 64, 0.5f, 1, 0xFFFFFFFFu, 1, 1}};
    ASSERT_EQ(device_->SetFVF(kFVF), D3D_OK);
    D3DMATRIX identity{};
    identity.m[0][0] = identity.m[1][1] = identity.m[2][2] = identity.m[3][3] = 1.0f;
    ASSERT_EQ(device_->SetTransform(kTransformTexture0, &identity), D3D_OK);
    // The stage matrix is the identity, so both flag values must give the same picture. The second
    // one checks that the flip is still applied when a two-coordinate transform is combined with
    // it.
    for (DWORD flags : {0u, 2u}) {
        ASSERT_EQ(device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, flags), D3D_OK);
        // Clearing to black before each draw keeps the second pass from succeeding on pixels left
        // by the first.
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000u, 1.0f, 0), D3D_OK);
        ASSERT_EQ(device_->DrawPrimitiveUP(kTriangleStrip, 2, quad, sizeof(Vertex)), D3D_OK);
        // Direct3D row 8 is near the top, OpenGL row 55.
        EXPECT_EQ(FramebufferPixel(32, 55), 0xFFFF0000u) << "flags " << flags;
        // OpenGL row 8 is Direct3D row 63 − 8 = 55, in the lower half, so it must be blue.
        EXPECT_EQ(FramebufferPixel(32, 8), 0xFF0000FFu) << "flags " << flags;
    }
    ASSERT_EQ(device_->SetTexture(0, nullptr), D3D_OK);
    texture->Release();
}

} // namespace
