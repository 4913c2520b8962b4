// Framebuffer-object render targets, the render-target method, surface
// copies, read-back and fills.
#include "Tevra/Source/Direct3D/D3DTestSupport.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetFBO.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetMethod.h"
#include "Tevra/Source/Direct3D/TvrTestSupport.h"
#include "Tevra/Source/Direct3D/TvrSurfaceCopy.h"
#include "Tevra/Source/Direct3D/TvrSystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using d3dtest::GLCallRecorder;
using d3dtest::SettingsStore;
using Tevra::TvrDirect3DSurface;
using Tevra::TvrDirect3DSurface9;
using Tevra::TvrRenderTargetFBO;

using d3dtest::SurfacePtr;
using d3dtest::MakeSurface;

// A texture standing in for the surface's container.
class TestContainer : public Tevra::TvrSurfaceContainer {
public:
    // Creates a one-level texture with undefined contents, so tests fill or clear it before
    // reading pixels.
    TestContainer(uint32_t width, uint32_t height)
    {
        GLCalls().GenTextures(1, &texture);
        GLCalls().BindTexture(GL_TEXTURE_2D, texture);
        // The default minification filter expects mipmaps, which would leave a texture with a
        // single level incomplete.
        GLCalls().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        GLCalls().TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, GLsizei(width), GLsizei(height), 0, GL_BGRA,
                             GL_UNSIGNED_INT_8_8_8_8_REV, nullptr);
    }
    // Surfaces are given a raw pointer to the container, so tests declare the container first and
    // it is destroyed last.
    ~TestContainer() override { GLCalls().DeleteTextures(1, &texture); }
    GLuint GetContainerGLTexture() override { return texture; }
    GLenum GetContainerGLTarget() override { return GL_TEXTURE_2D; }
    bool GetRenderedFlag() override { return rendered; }
    void ClearRenderedFlag() override { rendered = false; }

    GLuint texture = 0;
    bool rendered = false;
};

// Every test here starts with framebuffer objects configured as the method, so that creating a
// target surface also creates its record.
class RenderTargetTest : public d3dtest::Direct3DTest {
protected:
    void SetUp() override
    {
        d3dtest::Direct3DTest::SetUp();
        SettingsStore::SetDWORD("RenderTargetMethod", 4);
    }

    // Clears the surface's attachment to a colour through the shared framebuffer.
    static void ClearTarget(TvrDirect3DSurface* surface, float r, float g, float b)
    {
        surface->AttachRenderTargetFBO(0);
        // The completeness check and the clear act on whichever framebuffer is bound, so the
        // shared one is bound explicitly.
        GLCalls().BindFramebufferEXT(GL_FRAMEBUFFER_EXT, TvrRenderTargetFBO::GetSharedFramebuffer());
        ASSERT_EQ(GLCalls().CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT), GLenum(GL_FRAMEBUFFER_COMPLETE_EXT));
        // glClear respects the scissor rectangle; one left enabled would clear just part of the
        // target.
        GLCalls().Disable(GL_SCISSOR_TEST);
        GLCalls().ClearColor(r, g, b, 1);
        GLCalls().Clear(GL_COLOR_BUFFER_BIT);
        GLCalls().Finish();
    }
};

// Checks the configured method, then a table of settings with the chosen method, the mapped one
// and the resolve result.
TEST_F(RenderTargetTest, MethodChoice)
{
    EXPECT_EQ(Tevra::TvrGetRenderTargetMethod(), 4u);
    EXPECT_TRUE(Tevra::TvrResolveRenderTarget(true));
    EXPECT_FALSE(Tevra::TvrResolveRenderTarget(false));
    struct Case {
        int setting;    // -1: absent
        uint8_t rectangles;
        uint32_t chosen, used;
        bool resolved;
    };
    // Setting 3 is the one row that does not resolve. Setting 7 passes through unmapped, 1 and 2
    // become 4, and an absent setting with rectangle textures chooses 1, which is used as 4.
    const Case cases[] = {
        {3, 1, 3, 3, false}, {7, 1, 7, 7, true}, {1, 0, 1, 4, true}, {2, 0, 2, 4, true}, {-1, 1, 1, 4, true},
    };
    for (const Case& c : cases) {
        // The assertions above have already stored a method, and without this reset each row would
        // see that one again.
        Tevra::TvrResetRenderTargetMethodForTesting();
        if (c.setting >= 0)
            SettingsStore::SetDWORD("RenderTargetMethod", DWORD(c.setting));
        else
            RegDeleteValueA(RegResolveKey(HKEY_CURRENT_USER, CString(Tevra::kTvrDirect3DConfigKey)), "RenderTargetMethod");
        GLCapsSet(16, c.rectangles);
        EXPECT_EQ(Tevra::TvrChooseRenderTargetMethod(), c.chosen) << c.setting;
        EXPECT_EQ(Tevra::TvrGetRenderTargetMethod(), c.used) << c.setting;
        EXPECT_EQ(Tevra::TvrResolveRenderTarget(true), c.resolved) << c.setting;
    }
}

// A plain surface gets no record, a target without a container gets a renderbuffer, and one with a
// container uses the container's texture and no renderbuffer.
TEST_F(RenderTargetTest, TargetsOwnRenderbuffersOrTexturesUnderMethod4)
{
    SurfacePtr plain = MakeSurface(D3DFMT_A8R8G8B8, 8, 8);
    EXPECT_EQ(plain->GetRenderTargetFBO(), nullptr);
    SurfacePtr colour = MakeSurface(D3DFMT_A8R8G8B8, 8, 8, D3DUSAGE_RENDERTARGET);
    ASSERT_NE(colour->GetRenderTargetFBO(), nullptr);
    EXPECT_TRUE(colour->IsRenderTargetSurface());
    EXPECT_NE(colour->GetRenderTargetFBO()->GetRenderbuffer(), 0u);
    EXPECT_EQ(colour->GetRenderTargetFBO()->GetAttachment(), GLenum(GL_COLOR_ATTACHMENT0_EXT));
    TestContainer container(8, 8);
    SurfacePtr textured = MakeSurface(D3DFMT_A8R8G8B8, 8, 8, D3DUSAGE_RENDERTARGET, &container);
    ASSERT_NE(textured->GetRenderTargetFBO(), nullptr);
    EXPECT_TRUE(textured->GetRenderTargetFBO()->IsTexture());
    EXPECT_EQ(textured->GetRenderTargetFBO()->GetTexture(), container.texture);
    EXPECT_EQ(textured->GetRenderTargetFBO()->GetRenderbuffer(), 0u);
    EXPECT_NE(TvrRenderTargetFBO::GetSharedFramebuffer(), 0u);
}

// With the capability on, one renderbuffer serves both depth and stencil; with it off, the same
// D24S8 surface gets two.
TEST_F(RenderTargetTest, DepthStencilRenderbuffersFollowPackedDepthStencil)
{
    GLCapsSet(23, 1);
    {
        GLCallRecorder recorder;
        SurfacePtr depth = MakeSurface(D3DFMT_D24S8, 8, 8, D3DUSAGE_DEPTHSTENCIL);
        TvrRenderTargetFBO* fbo = depth->GetRenderTargetFBO();
        ASSERT_NE(fbo, nullptr);
        EXPECT_TRUE(fbo->IsDepth());
        EXPECT_TRUE(fbo->HasStencil());
        EXPECT_EQ(fbo->GetStencilRenderbuffer(), 0u);
        EXPECT_EQ(recorder.Count("RenderbufferStorageEXT 36161 " + std::to_string(GL_DEPTH24_STENCIL8_EXT)), 1);
        // Drops the calls made during creation so that the counts below cover Attach alone.
        recorder.Clear();
        fbo->Attach(0);
        // The recorder writes enums as decimal numbers. These two lines differ in the attachment
        // point and name the same renderbuffer, which shows that depth and stencil share storage.
        EXPECT_EQ(recorder.Count("FramebufferRenderbufferEXT 36160 36096 36161 " + std::to_string(fbo->GetRenderbuffer())), 1);
        EXPECT_EQ(recorder.Count("FramebufferRenderbufferEXT 36160 36128 36161 " + std::to_string(fbo->GetRenderbuffer())), 1);
        // A depth attachment must leave the draw buffer list alone.
        EXPECT_EQ(recorder.Count("DrawBuffersARB"), 0);
    }
    // Init reads the capability when a surface is created, so the second half needs a new surface.
    GLCapsSet(23, 0);
    {
        GLCallRecorder recorder;
        SurfacePtr depth = MakeSurface(D3DFMT_D24S8, 8, 8, D3DUSAGE_DEPTHSTENCIL);
        TvrRenderTargetFBO* fbo = depth->GetRenderTargetFBO();
        ASSERT_NE(fbo, nullptr);
        EXPECT_NE(fbo->GetStencilRenderbuffer(), 0u);
        EXPECT_EQ(recorder.Count("RenderbufferStorageEXT 36161 " + std::to_string(GL_DEPTH_COMPONENT24)), 1);
        EXPECT_EQ(recorder.Count("RenderbufferStorageEXT 36161 " + std::to_string(GL_STENCIL_INDEX8_EXT)), 1);
    }
}

// Asks for 4 samples with the capability on and then off; exactly one kind of storage call is
// expected each time.
TEST_F(RenderTargetTest, MultisampledRenderbuffersNeedTheExtension)
{
    for (uint8_t present : {uint8_t(1), uint8_t(0)}) {
        GLCapsSet(21, present);
        GLCallRecorder recorder;
        SurfacePtr colour = MakeSurface(D3DFMT_A8R8G8B8, 8, 8, D3DUSAGE_RENDERTARGET, nullptr, 4);
        // The surface goes on reporting 4 samples even when its storage had to be single-sampled.
        EXPECT_EQ(colour->GetMultiSampleType(), 4u);
        EXPECT_EQ(recorder.Count("RenderbufferStorageMultisampleEXT"), present ? 1 : 0);
        EXPECT_EQ(recorder.Count("RenderbufferStorageEXT"), present ? 0 : 1);
    }
}

// Follows the list through attach, repeated attach and detach, counting how often it is sent to
// GL.
TEST_F(RenderTargetTest, DrawBufferListFollowsAttachAndDetach)
{
    GLCapsSet(28, 1);
    // Draw buffer support is read when the shared state is built, so the state is discarded after
    // the capability changes and the next surface rebuilds it.
    TvrRenderTargetFBO::ResetForTesting();
    SurfacePtr first = MakeSurface(D3DFMT_A8R8G8B8, 8, 8, D3DUSAGE_RENDERTARGET);
    SurfacePtr second = MakeSurface(D3DFMT_A8R8G8B8, 8, 8, D3DUSAGE_RENDERTARGET);
    ASSERT_TRUE(TvrRenderTargetFBO::DrawBuffersSupported());
    ASSERT_GE(TvrRenderTargetFBO::GetDrawBufferList().size(), 2u);
    EXPECT_EQ(TvrRenderTargetFBO::GetDrawBufferList()[0], GLenum(GL_BACK_LEFT));
    GLCallRecorder recorder;
    second->AttachRenderTargetFBO(1);
    EXPECT_EQ(TvrRenderTargetFBO::GetDrawBufferList()[1], GLenum(GL_COLOR_ATTACHMENT1_EXT));
    EXPECT_EQ(recorder.Count("DrawBuffersARB"), 1);
    // Entry 1 already holds this value, so the count must stay at 1.
    second->AttachRenderTargetFBO(1);
    EXPECT_EQ(recorder.Count("DrawBuffersARB"), 1);
    second->DetachRenderTargetFBO(1);
    EXPECT_EQ(TvrRenderTargetFBO::GetDrawBufferList()[1], GLenum(GL_NONE));
    EXPECT_EQ(recorder.Count("DrawBuffersARB"), 2);
    first->AttachRenderTargetFBO(0);
    const GLenum entry0 = TvrRenderTargetFBO::GetDrawBufferList()[0];
    EXPECT_EQ(entry0, GLenum(GL_COLOR_ATTACHMENT0_EXT));
    // Unlike slot 1, which went to GL_NONE, slot 0 keeps its last value when detached.
    first->DetachRenderTargetFBO(0);
    EXPECT_EQ(TvrRenderTargetFBO::GetDrawBufferList()[0], entry0);
}

// Row 0 is at the bottom in OpenGL and at the top in Direct3D, so read-back has to reverse the
// rows.
TEST_F(RenderTargetTest, TextureTargetsReadBackWithRowsFlipped)
{
    TestContainer container(4, 4);
    SurfacePtr target = MakeSurface(D3DFMT_A8R8G8B8, 4, 4, D3DUSAGE_RENDERTARGET, &container);
    // Rows of OpenGL's image from the bottom: 1, 2, 3, 4.
    std::vector<uint32_t> rows(16);
    // The low byte carries the row number, y + 1, so a pixel's value tells which row it came from.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            rows[size_t(y * 4 + x)] = 0xFF000000u | uint32_t(y + 1);
    GLCalls().BindTexture(GL_TEXTURE_2D, container.texture);
    GLCalls().TexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 4, 4, GL_BGRA, GL_UNSIGNED_INT_8_8_8_8_REV, rows.data());
    // Set beforehand so that the check after the read shows that reading back cleared it.
    container.rendered = true;
    auto* pixels = static_cast<uint32_t*>(Tevra::ReadBackRenderTarget(target.get()));
    ASSERT_NE(pixels, nullptr);
    EXPECT_FALSE(container.rendered);
    // The first pixel comes from OpenGL's last row, value 4, and the last pixel from its first
    // row, value 1.
    EXPECT_EQ(pixels[0], 0xFF000004u);
    EXPECT_EQ(pixels[15], 0xFF000001u);
    // The locked storage is what was read back.
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    // With 4 pixels to a row, index 4 starts the second row from the top, which is OpenGL's row 3.
    EXPECT_EQ(static_cast<uint32_t*>(locked.pBits)[4], 0xFF000003u);
    // A surface that is not a render target has nothing to read back and yields null.
    EXPECT_EQ(Tevra::ReadBackRenderTarget(MakeSurface(D3DFMT_A8R8G8B8, 4, 4).get()), nullptr);
}

// The container's texture is 8 x 8 while the surface claims 4 x 4. The read must go by the
// texture: 64 bytes would satisfy the claim, but 8 x 8 x 4 = 256 are needed.
TEST_F(RenderTargetTest, ReadBackRefusesALevelLargerThanTheStorage)
{
    TestContainer container(8, 8);
    SurfacePtr target = MakeSurface(D3DFMT_A8R8G8B8, 4, 4, D3DUSAGE_RENDERTARGET, &container);
    std::vector<uint8_t> small(64);
    EXPECT_FALSE(target->GetRenderTargetFBO()->ReadPixels(small.data(), uint32_t(small.size()), kTvrFormatA8R8G8B8, 4, 4));
    std::vector<uint8_t> enough(256);
    EXPECT_TRUE(target->GetRenderTargetFBO()->ReadPixels(enough.data(), uint32_t(enough.size()), kTvrFormatA8R8G8B8, 4, 4));
}

// A target with a renderbuffer of its own reads back as a texture-backed one
// does, and leaves the bound framebuffer as it was.
TEST_F(RenderTargetTest, RenderbufferTargetsReadBackTheirPixels)
{
    SurfacePtr target = MakeSurface(D3DFMT_A8R8G8B8, 4, 4, D3DUSAGE_RENDERTARGET);
    ASSERT_NE(target->GetRenderTargetFBO(), nullptr);
    ASSERT_FALSE(target->GetRenderTargetFBO()->IsTexture());
    ClearTarget(target.get(), 0, 0, 1);
    // Reading a renderbuffer binds a temporary framebuffer, so the binding is noted here and
    // compared afterwards.
    const GLint bound = GLGetInteger(GL_FRAMEBUFFER_BINDING_EXT);
    auto* pixels = static_cast<uint32_t*>(Tevra::ReadBackRenderTarget(target.get()));
    ASSERT_NE(pixels, nullptr);
    // Blue at full strength with alpha 1 is 0xFF0000FF in A8R8G8B8.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pixels[i], 0xFF0000FFu) << i;
    EXPECT_EQ(GLGetInteger(GL_FRAMEBUFFER_BINDING_EXT), bound);
    // One byte less than the 4 x 4 x 4 = 64 the image needs.
    std::vector<uint8_t> small(63);
    EXPECT_FALSE(target->GetRenderTargetFBO()->ReadPixels(small.data(), uint32_t(small.size()), kTvrFormatA8R8G8B8, 4, 4));
}

// Copies from a target with its own renderbuffer to one backed by a texture, so both kinds of
// storage take part. The single colour means that row order is not examined here.
TEST_F(RenderTargetTest, FramebufferBlitCopiesBetweenTargets)
{
    SurfacePtr source = MakeSurface(D3DFMT_A8R8G8B8, 4, 4, D3DUSAGE_RENDERTARGET);
    ClearTarget(source.get(), 0, 1, 0);
    TestContainer container(4, 4);
    SurfacePtr destination = MakeSurface(D3DFMT_A8R8G8B8, 4, 4, D3DUSAGE_RENDERTARGET, &container);
    ASSERT_TRUE(Tevra::CopyRect(destination.get(), source.get(), nullptr, nullptr, 0));
    GLCalls().Finish();
    container.rendered = true;
    auto* pixels = static_cast<uint32_t*>(Tevra::ReadBackRenderTarget(destination.get()));
    ASSERT_NE(pixels, nullptr);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(pixels[i], 0xFF00FF00u) << i;
}

// Inherits the method setting and helpers, and groups the copy and fill tests under their own
// name.
class SurfaceCopyTest : public RenderTargetTest {};

// Fills the whole storage with i * 7 + 1 cut to 8 bits: 1, 8, 15 and so on, wrapping to 4 at i =
// 37. As 7 is odd, values repeat only after 256 bytes, so shifted rows or bytes show up.
void FillPattern(TvrDirect3DSurface* surface)
{
    auto* bytes = static_cast<uint8_t*>(surface->GetStorage().GetPtr());
    for (uint32_t i = 0; i < surface->GetStorage().GetSize(); ++i)
        bytes[i] = uint8_t(i * 7 + 1);
}

// Same format and size on both sides, so the 8 x 4 x 4 = 128 bytes must arrive unchanged.
TEST_F(SurfaceCopyTest, EqualSurfacesCopyAsBytesAndMarkTheDestination)
{
    SurfacePtr a = MakeSurface(D3DFMT_A8R8G8B8, 8, 4);
    SurfacePtr b = MakeSurface(D3DFMT_A8R8G8B8, 8, 4);
    FillPattern(a.get());
    uint32_t mask = 0;
    // The second argument selects the bit to set: 2 gives 1 << 2 = 4, the mask expected below.
    b->SetDirtyMaskTarget(&mask, 2);
    const CGRect whole = CGRectMake(0, 0, 8, 4);
    // One rectangle is null and the other covers the whole surface; both stand for the full 8 x 4
    // area.
    ASSERT_TRUE(Tevra::CopyRect(b.get(), a.get(), nullptr, &whole, 0));
    EXPECT_EQ(std::memcmp(a->GetStorage().GetPtr(), b->GetStorage().GetPtr(), 128), 0);
    EXPECT_TRUE(b->HasDirtyRect());
    EXPECT_EQ(mask, 4u);
    EXPECT_EQ(b->GetDirtyRect().size.width, 8);
}

// A refused copy must neither mark the destination dirty nor write any of its bytes.
TEST_F(SurfaceCopyTest, RectanglesOutsideTheirSurfacesChangeNothing)
{
    SurfacePtr a = MakeSurface(D3DFMT_A8R8G8B8, 8, 8);
    SurfacePtr b = MakeSurface(D3DFMT_A8R8G8B8, 8, 8);
    FillPattern(a.get());
    // Starts inside the 8 x 8 surface but ends at x = 4 + 8 = 12, so it has to be refused and not
    // clipped.
    const CGRect outside = CGRectMake(4, 4, 8, 2);
    const CGRect negative = CGRectMake(-1, 0, 2, 2);
    // The same bad rectangle is tried in each position, since either one alone must stop the copy.
    EXPECT_FALSE(Tevra::CopyRect(b.get(), a.get(), &outside, nullptr, 0));
    EXPECT_FALSE(Tevra::CopyRect(b.get(), a.get(), nullptr, &outside, 0));
    EXPECT_FALSE(Tevra::CopyRect(b.get(), a.get(), &negative, nullptr, 0));
    EXPECT_FALSE(Tevra::CopyRect(b.get(), nullptr, nullptr, nullptr, 0));
    EXPECT_FALSE(b->HasDirtyRect());
    const auto* bytes = static_cast<const uint8_t*>(b->GetStorage().GetPtr());
    // New storage starts as zeros, so any nonzero byte among the 8 x 8 x 4 = 256 would reveal a
    // partial copy.
    EXPECT_TRUE(std::all_of(bytes, bytes + 256, [](uint8_t v) { return v == 0; }));
}

// Takes solid red from 16-bit to 32-bit, into DXT5 and back to 16-bit. A solid colour keeps the
// expected values exact.
TEST_F(SurfaceCopyTest, ConvertingCopiesAndRecompression)
{
    SurfacePtr red565 = MakeSurface(D3DFMT_R5G6B5, 4, 4);
    // 0xF800 has all five red bits set and nothing else; they widen to 0xFF, and the missing alpha
    // becomes 0xFF, giving 0xFFFF0000.
    std::fill_n(static_cast<uint16_t*>(red565->GetStorage().GetPtr()), 16, uint16_t(0xF800));
    SurfacePtr argb = MakeSurface(D3DFMT_A8R8G8B8, 4, 4);
    ASSERT_TRUE(Tevra::CopyRect(argb.get(), red565.get(), nullptr, nullptr, 0));
    EXPECT_EQ(static_cast<uint32_t*>(argb->GetStorage().GetPtr())[5], 0xFFFF0000u);

    SurfacePtr dxt5 = MakeSurface(D3DFMT_DXT5, 4, 4);
    ASSERT_TRUE(Tevra::CopyRect(dxt5.get(), argb.get(), nullptr, nullptr, 0));
    // The compressed surface also offers its pixels as a 32-bit image, which is checked here in
    // place of the DXT5 blocks.
    CImageBuffer* image = dxt5->GetConvertedImage();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(static_cast<const uint32_t*>(image->GetBaseAddress())[15], 0xFFFF0000u);

    // And back out of the compressed surface into a 16-bit one.
    SurfacePtr back = MakeSurface(D3DFMT_R5G6B5, 4, 4);
    ASSERT_TRUE(Tevra::CopyRect(back.get(), dxt5.get(), nullptr, nullptr, 0));
    EXPECT_EQ(static_cast<uint16_t*>(back->GetStorage().GetPtr())[0], 0xF800);
}

// The source rows are wider than the copied area, so the copy has to step by the given pitch and
// not by the width.
TEST_F(SurfaceCopyTest, CopyFromMemoryWithItsOwnPitch)
{
    std::vector<uint32_t> pixels(4 * 8, 0xDEADBEEFu);   // 2 × 4, pitch 16 pixels of padding
    // Each row is 8 pixels long and only the first 2 are numbered. The other 6 keep 0xDEADBEEF,
    // which would appear in the output if the pitch were ignored.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 2; ++x)
            pixels[size_t(y * 8 + x)] = 0xFF000000u | uint32_t(y * 2 + x);
    SurfacePtr destination = MakeSurface(D3DFMT_A8R8G8B8, 2, 4);
    // The pitch is in bytes: 8 pixels of 4 bytes make 32.
    ASSERT_TRUE(Tevra::CopyFromMemory(destination.get(), pixels.data(), 2, 4, 32, kTvrFormatA8R8G8B8, nullptr,
                                      nullptr, 0));
    const auto* out = static_cast<const uint32_t*>(destination->GetStorage().GetPtr());
    // The destination rows are tight, so the numbers run on without gaps; the pixel at x = 1, y =
    // 3 is 3 * 2 + 1 = 7.
    for (uint32_t i = 0; i < 8; ++i)
        EXPECT_EQ(out[i], 0xFF000000u | i);
    EXPECT_FALSE(Tevra::CopyFromMemory(destination.get(), nullptr, 2, 4, 32, kTvrFormatA8R8G8B8, nullptr, nullptr, 0));
}

TEST_F(SurfaceCopyTest, FillsByFormat)
{
    struct Case {
        D3DFORMAT format;
        uint32_t expected;
    };
    // For A1R5G5B5 the fill gives red 31, green 0x80 >> 3 = 16, blue 0x40 >> 3 = 8 and alpha 1,
    // which pack to 0xFE08. A4R4G4B4 keeps the top four bits of each: 8, F, 8, 4. The X formats
    // come out with their unused bits set.
    const Case cases[] = {
        {D3DFMT_A8R8G8B8, 0x80FF8040u}, {D3DFMT_X8R8G8B8, 0xFFFF8040u}, {D3DFMT_A8B8G8R8, 0x804080FFu},
        {D3DFMT_A1R5G5B5, 0xFE08u},     {D3DFMT_X1R5G5B5, 0xFE08u},     {D3DFMT_A4R4G4B4, 0x8F84u},
        {D3DFMT_R5G6B5, 0u},
    };
    for (const Case& c : cases) {
        SurfacePtr surface = MakeSurface(c.format, 2, 2);
        Tevra::FillRect(surface.get(), nullptr, 0xFF, 0x80, 0x40, 0x80);
        // Starts at zero because a 16-bit format overwrites just two of the four bytes.
        uint32_t value = 0;
        std::memcpy(&value, surface->GetStorage().GetPtr(), surface->GetBytesPerPixel());
        EXPECT_EQ(value, c.expected) << c.format;
    }
    SurfacePtr dxt = MakeSurface(D3DFMT_DXT1, 4, 4);
    Tevra::FillRect(dxt.get(), nullptr, 0xFF, 0, 0, 0xFF);
    const auto* bytes = static_cast<const uint8_t*>(dxt->GetStorage().GetPtr());
    // A 4 x 4 DXT1 surface is a single 8-byte block, and the test expects the fill to leave it at
    // zero.
    EXPECT_TRUE(std::all_of(bytes, bytes + 8, [](uint8_t v) { return v == 0; }));
}

// Rows are 4 bytes, one integer each, so the flip shows directly in the order of the numbers.
TEST(SurfaceRows, FlipSwapsRowsAroundTheMiddle)
{
    uint32_t rows[4] = {0, 1, 2, 3};
    Tevra::FlipRows(rows, 4, 4);
    EXPECT_EQ(rows[0], 3u);
    EXPECT_EQ(rows[1], 2u);
    EXPECT_EQ(rows[2], 1u);
    EXPECT_EQ(rows[3], 0u);
    // With an odd number of rows the middle one has no partner and must stay where it is.
    uint32_t odd[3] = {0, 1, 2};
    Tevra::FlipRows(odd, 4, 3);
    EXPECT_EQ(odd[1], 1u);
    EXPECT_EQ(odd[0], 2u);
}

} // namespace
