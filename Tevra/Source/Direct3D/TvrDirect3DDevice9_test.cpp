/*
 * Drives a Direct3D 9 style device that draws through OpenGL into an SDL window, and checks it by
 * pixels, OpenGL state, result codes and reference counts. A device test fills presentation
 * parameters, creates the device into device_, makes its calls, then looks at the result through
 * ReadBack, a locked surface or OpenGL itself. The window, frame counter, settings store, hints
 * and display manager outlive a single device, so settings go in before Create and several tests
 * put shared state back at the end. Tests that drop the last device reference themselves also set
 * device_ to null, so that it does not dangle. The last test needs no device and calls the static
 * conversion helpers directly.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/COpenGLProfiler.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/TvrDeviceWindow.h"
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrSystem.h"
#include "Tevra/Source/Direct3D/TvrDeviceTestSupport.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/media/display/CDMModuleCG.h"
#include "platform/media/display/DisplayManager.h"
#include "platform/media/images/CImage.h"

#include <SDL.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using d3dtest::DeviceTest;
using d3dtest::DrawTest;
using d3dtest::g_window;
using d3dtest::kWindowHandle;
using Tevra::IDirect3DDevice9;
using Tevra::IDirect3DSurface9;

TEST_F(DeviceTest, CreateDeviceTakesTheWindowSizeAndPromotesTheFormat)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    // Asking for three shows that creation writes the parameters back: the caller's structure says
    // 1 afterwards, and the size and format are filled in the same way.
    p.BackBufferCount = 3;
    Create(p);
    EXPECT_EQ(p.BackBufferWidth, 64u);
    EXPECT_EQ(p.BackBufferHeight, 64u);
    EXPECT_EQ(p.BackBufferCount, 1u);
    EXPECT_EQ(p.BackBufferFormat, D3DFMT_A8R8G8B8);
    auto* device = Tevra::TvrDeviceFromInterface(device_);
    ASSERT_NE(device, nullptr);
    COpenGLContext* context = device->GetContext();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->GetWindow(), g_window);
    EXPECT_EQ(device->GetWidth(), 64u);
    // Zeroed first, so the 64 by 64 size and the MaxZ of 1 must come from the device.
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(device_->GetViewport(&viewport), D3D_OK);
    EXPECT_EQ(viewport.Width, 64u);
    EXPECT_EQ(viewport.Height, 64u);
    EXPECT_EQ(viewport.MinZ, 0.0f);
    EXPECT_EQ(viewport.MaxZ, 1.0f);
    EXPECT_EQ(Tevra::TvrDirect3DDevice::GetSwapInterval(), 0u);
}

// The missing display has to be reported as a failed call. EXPECT does not leave the test when it
// fails, so the shared fake gets its display back either way.
TEST_F(DeviceTest, CreateDeviceWithoutADisplayFails)
{
    d3dtest::Fake().hasDisplay = false;
    D3DPRESENT_PARAMETERS p = Windowed();
    EXPECT_EQ(d3d_->CreateDevice(0, D3DDEVTYPE_HAL, kWindowHandle, 0, &p, &device_), D3DERR_INVALIDCALL);
    d3dtest::Fake().hasDisplay = true;
}

TEST_F(DeviceTest, ClearFillsTheTargetAndReadsBack)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF336699, 1.0f, 0),
              D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    // The first and last pixels are opposite corners, so a clear that stopped short of either one
    // shows up.
    EXPECT_EQ(pixels[0], 0xFF336699u);
    EXPECT_EQ(pixels[64 * 64 - 1], 0xFF336699u);
}

TEST_F(DeviceTest, ClearWithASmallerViewportTouchesOnlyTheViewport)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    // The rectangle starts at (16, 8) and is 32 by 16, so it covers x from 16 to 47 and y from 8
    // to 23.
    const D3DVIEWPORT9 viewport = {16, 8, 32, 16, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFFFF0000, 1.0f, 0), D3D_OK);
    // The application's scissor state is back afterwards.
    GLboolean scissor = GL_TRUE;
    GLCalls().GetIntegerv(GL_SCISSOR_TEST, reinterpret_cast<GLint*>(&scissor));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    const std::vector<uint32_t> pixels = ReadBack();
    ASSERT_EQ(pixels.size(), 64u * 64u);
    struct Case {
        int x, y;
        uint32_t colour;
    };
    // Two opposite corners inside the viewport, then one pixel just beyond the left, top, right
    // and bottom edges. An off-by-one or a flipped y axis changes at least one of them.
    const Case cases[] = {{16, 8, 0xFFFF0000}, {47, 23, 0xFFFF0000}, {15, 8, 0xFF000000},
                          {16, 7, 0xFF000000}, {48, 23, 0xFF000000}, {47, 24, 0xFF000000}};
    // ReadBack rows are 64 pixels wide with the top row first, so (47, 23) is element 23 * 64 + 47
    // = 1519.
    for (const Case& c : cases)
        EXPECT_EQ(pixels[size_t(c.y) * 64 + size_t(c.x)], c.colour) << c.x << "," << c.y;
}

TEST_F(DeviceTest, PresentPutsTheFrameInTheWindowAndCountsFrames)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    ASSERT_EQ(device_->BeginScene(), D3D_OK);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->EndScene(), D3D_OK);
    // The counter is static and carries frames from earlier devices, so the test compares with the
    // value just before Present and not with a fixed number.
    const uint32_t frames = Tevra::TvrDirect3DDevice::GetFrameCounter();
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(Tevra::TvrDirect3DDevice::GetFrameCounter(), frames + 1);
    // The front buffer holds what Present put in the window. The read buffer is then set to the
    // back buffer again, so that later reads do not take the front one by mistake.
    GLCalls().ReadBuffer(GL_FRONT);
    uint8_t rgba[4] = {};
    GLCalls().ReadPixels(10, 10, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    GLCalls().ReadBuffer(GL_BACK);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[1], 255);
    EXPECT_EQ(rgba[2], 0);
}

TEST_F(DeviceTest, PerformanceOverlayDrawsIntoTheFrame)
{
    // Stored before Create because the profiler must already be enabled when the device comes
    // back.
    d3dtest::SettingsStore::SetDWORD("ShowPerformanceStats", 1);
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    ASSERT_TRUE(COpenGLProfiler::Get().IsEnabled());
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    std::vector<uint8_t> pixels(64 * 64 * 4);
    GLCalls().ReadBuffer(GL_FRONT);
    GLCalls().ReadPixels(0, 0, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    GLCalls().ReadBuffer(GL_BACK);
    int red = 0;
    // Counts strongly red pixels with little green. The frame was cleared to black, which gives a
    // count of 0, so a count above 20 can only come from something drawn over it.
    for (size_t i = 0; i < pixels.size(); i += 4)
        red += pixels[i] > 128 && pixels[i + 1] < 64 ? 1 : 0;
    EXPECT_GT(red, 20) << "the FPS line in the overlay's red";
}

// Binds one object of several kinds and drops the test's own references, so that the device's
// bindings are what keeps them alive. The release order at the end is the point of the test.
TEST_F(DeviceTest, ReleasingADeviceWithPendingTargetsFreesEverythingOnce)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    IDirect3DSurface9* extra = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(64, 64, D3DFMT_A8R8G8B8, 0, 0, FALSE, &extra, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(1, extra), D3D_OK);
    // From here the binding at target 1 keeps the surface, and the device has to let go of it when
    // it is destroyed.
    extra->Release();
    Tevra::IDirect3DVertexBuffer9* buffer = nullptr;
    ASSERT_EQ(device_->CreateVertexBuffer(96, 0, 0x142, D3DPOOL_DEFAULT, &buffer, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetStreamSource(2, buffer, 16, 24), D3D_OK);
    Tevra::IDirect3DVertexBuffer9* back = nullptr;
    UINT offset = 0, stride = 0;
    ASSERT_EQ(device_->GetStreamSource(2, &back, &offset, &stride), D3D_OK);
    EXPECT_EQ(back, buffer);
    EXPECT_EQ(offset, 16u);
    EXPECT_EQ(stride, 24u);
    // GetStreamSource hands out a reference of its own, so back and buffer are released separately
    // although they are the same object.
    back->Release();
    buffer->Release();
    // Stream 8 answers D3D_OK with a null buffer instead of an error. The old pointer in back must
    // be overwritten, or the caller would go on using a reference it has already released.
    ASSERT_EQ(device_->GetStreamSource(8, &back, &offset, &stride), D3D_OK);
    EXPECT_EQ(back, nullptr);
    Tevra::IDirect3DIndexBuffer9* indices = nullptr;
    ASSERT_EQ(device_->CreateIndexBuffer(12, 0, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetIndices(indices), D3D_OK);
    indices->Release();
    // A texture only the device holds, on two stages, and one the engine
    // still holds, which keeps the device until it goes.
    Tevra::IDirect3DTexture9* bound = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &bound, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, bound), D3D_OK);
    // The same texture sits on two stages, so the device must drop it once for each stage and not
    // once for the texture.
    ASSERT_EQ(device_->SetTexture(3, bound), D3D_OK);
    bound->Release();
    Tevra::IDirect3DCubeTexture9* cube = nullptr;
    ASSERT_EQ(device_->CreateCubeTexture(4, 2, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &cube, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetTexture(2, cube), D3D_OK);
    cube->Release();
    Tevra::IDirect3DTexture9* kept = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &kept, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetTexture(1, kept), D3D_OK);
    // The count stays above zero because the test still holds the kept texture, which in turn
    // holds the device.
    EXPECT_GT(device_->Release(), 0u);
    // The last engine reference: the device, its targets, buffers and
    // textures go (the sanitizer reports anything left or freed twice).
    EXPECT_EQ(device_->SetTexture(1, nullptr), D3D_OK);
    // Zero means the texture is gone, and the device it was holding goes with it.
    EXPECT_EQ(kept->Release(), 0u);
    device_ = nullptr;
}

TEST_F(DeviceTest, AllDrawingThroughTheDeviceFramebuffer)
{
    d3dtest::SettingsStore::SetDWORD("UseAllFBOs", 1);
    D3DPRESENT_PARAMETERS p = Windowed();
    // Samples are requested together with framebuffer objects to see which side gets them: the
    // window's context must not carry the multisample flag.
    p.MultiSampleType = 4;
    Create(p);
    auto* device = Tevra::TvrDeviceFromInterface(device_);
    // The setting is read back after Create because a request for framebuffer objects can end up
    // switched off. The skip leaves the test before the checks that need them.
    if (!Tevra::TvrGetDeviceSettings().useAllFBOs)
        GTEST_SKIP() << "no framebuffer objects";
    ASSERT_NE(device->GetDefaultFramebuffer(), 0u);
    EXPECT_EQ(device->GetContext()->GetFlags() & COpenGLContext::kMultisample, 0u) << "framebuffers multisample";
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // Framebuffer 0 is the window. GL_FRONT cannot be chosen as read buffer while a framebuffer
    // object is bound, so the binding has to change before the read.
    GLCalls().BindFramebufferEXT(GL_FRAMEBUFFER_EXT, 0);
    GLCalls().ReadBuffer(GL_FRONT);
    uint8_t rgba[4] = {};
    GLCalls().ReadPixels(32, 32, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    GLCalls().ReadBuffer(GL_BACK);
    EXPECT_EQ(rgba[0], 0);
    EXPECT_EQ(rgba[2], 255) << "the blit put the frame in the window";
}

TEST_F(DeviceTest, UpdateTextureCopiesDirtyLevelsOfTheSameKind)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    Tevra::IDirect3DTexture9* source = nullptr;
    Tevra::IDirect3DTexture9* destination = nullptr;
    // The copy goes from a system memory texture to one in the default pool, with equal size,
    // format and level count.
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &source, nullptr), D3D_OK);
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &destination, nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    // A lock with no flags is a write lock. The pixel is written after creation, so the update
    // must carry the new contents across.
    ASSERT_EQ(source->LockRect(0, &locked, nullptr, 0), D3D_OK);
    static_cast<uint32_t*>(locked.pBits)[0] = 0xFF123456u;
    source->UnlockRect(0);
    EXPECT_EQ(device_->UpdateTexture(source, destination), D3D_OK);
    ASSERT_EQ(destination->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[0], 0xFF123456u);
    destination->UnlockRect(0);
    EXPECT_EQ(device_->UpdateTexture(source, nullptr), D3DERR_INVALIDCALL);
    Tevra::IDirect3DCubeTexture9* cube = nullptr;
    // The mismatch check runs only if the cube texture can be created; a failure here is not
    // counted against the test.
    if (device_->CreateCubeTexture(4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr) == D3D_OK) {
        EXPECT_EQ(device_->UpdateTexture(source, cube), D3DERR_INVALIDCALL) << "2-D into cube";
        cube->Release();
    }
    source->Release();
    destination->Release();
}

// The shared framebuffer record goes with the device whose context made it,
// so a second device never reaches the first one.
TEST_F(DeviceTest, ASecondDeviceAfterTheFirstIsGoneDrawsOnItsOwnTargets)
{
    // The first round clears to red and the second to green. A second device still tied to the
    // first one's targets would not read back green.
    for (int round = 0; round < 2; ++round) {
        D3DPRESENT_PARAMETERS p = Windowed();
        Create(p);
        ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, round ? 0xFF00FF00u : 0xFFFF0000u, 1.0f, 0), D3D_OK);
        const std::vector<uint32_t> pixels = ReadBack();
        ASSERT_EQ(pixels.size(), 64u * 64u);
        EXPECT_EQ(pixels[0], round ? 0xFF00FF00u : 0xFFFF0000u);
        // Zero shows that nothing else holds the device, so the next round really starts after it
        // has gone.
        EXPECT_EQ(device_->Release(), 0u);
        device_ = nullptr;
    }
}

TEST_F(DeviceTest, ResetMakesNewTargets)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    D3DPRESENT_PARAMETERS q = Windowed();
    // Half the window size in each direction, so sizes kept from the first set of targets would be
    // noticed.
    q.BackBufferWidth = 32;
    q.BackBufferHeight = 32;
    ASSERT_EQ(device_->Reset(&q), D3D_OK);
    auto* device = Tevra::TvrDeviceFromInterface(device_);
    EXPECT_EQ(device->GetWidth(), 32u);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF112233, 1.0f, 0), D3D_OK);
    const std::vector<uint32_t> pixels = ReadBack(32, 32);
    ASSERT_EQ(pixels.size(), 32u * 32u);
    EXPECT_EQ(pixels[5], 0xFF112233u);
    // The whole-target viewport is in OpenGL, not only in the viewport words.
    GLint box[4] = {};
    // OpenGL counts y from the bottom edge. With the new height the box starts at 32 - (0 + 32) =
    // 0; with the old height of 64 it would start at 32.
    GLCalls().GetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(box[1], 0);
    EXPECT_EQ(box[2], 32);
    EXPECT_EQ(box[3], 32);
}

TEST_F(DeviceTest, RenderStatesStartFromTheDefaults)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    struct Case {
        DWORD state, value;
    };
    // These are the device's own starting values. ZWRITEENABLE and LASTPIXEL begin at 0, so code
    // that relies on them must switch them on. FOGEND is a float passed as its bit pattern, and
    // 0x3F800000 is 1.0f.
    const Case cases[] = {{D3DRS_ZENABLE, 1},   {D3DRS_ZWRITEENABLE, 0}, {D3DRS_CULLMODE, 3},
                          {D3DRS_ZFUNC, 4},     {D3DRS_ALPHAFUNC, 8},    {D3DRS_FOGEND, 0x3F800000},
                          {D3DRS_STENCILWRITEMASK, 0xFFFFFFFF},          {D3DRS_COLORWRITEENABLE, 15},
                          {D3DRS_LASTPIXEL, 0}, {D3DRS_COLORVERTEX, 1},  {209, 1}};
    for (const Case& c : cases) {
        // A marker that matches no expected value, so a getter that answers D3D_OK without writing
        // is caught.
        DWORD value = 0xDEAD;
        ASSERT_EQ(device_->GetRenderState(c.state, &value), D3D_OK);
        EXPECT_EQ(value, c.value) << c.state;
    }
    DWORD value = 0;
    ASSERT_EQ(device_->GetTextureStageState(0, D3DTSS_COLOROP, &value), D3D_OK);
    // Stage 0 starts with modulate (4) and stage 1 with disable (1), so texture blending ends
    // after the first stage until the caller sets up more.
    EXPECT_EQ(value, 4u);
    ASSERT_EQ(device_->GetTextureStageState(1, D3DTSS_COLOROP, &value), D3D_OK);
    EXPECT_EQ(value, 1u);
    ASSERT_EQ(device_->GetSamplerState(3, D3DSAMP_ADDRESSU, &value), D3D_OK);
    EXPECT_EQ(value, 1u);
    ASSERT_EQ(device_->GetSamplerState(3, D3DSAMP_MAXANISOTROPY, &value), D3D_OK);
    EXPECT_EQ(value, 1u);
}

TEST_F(DeviceTest, StateSettersAnswerAsTheTableSays)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    struct Case {
        DWORD state, value;
        HRESULT result;
        DWORD stored;
    };
    // The result and the stored value are independent. States 6, 210 and 100 report a conflict and
    // are stored all the same, while COLORVERTEX accepts 0 and still reads back 1. SHADEMODE takes
    // 0, which lies below Direct3D's first shade mode, so the value is not range checked.
    const Case cases[] = {
        {6, 5, D3DERR_CONFLICTINGRENDERSTATE, 5},   {210, 7, D3DERR_CONFLICTINGRENDERSTATE, 7},
        {D3DRS_COLORVERTEX, 0, D3D_OK, 1},          {D3DRS_ZFUNC, 2, D3D_OK, 2},
        {D3DRS_SHADEMODE, 3, D3D_OK, 3},            {D3DRS_SHADEMODE, 0, D3D_OK, 0},
        {D3DRS_COLORWRITEENABLE1, 15, D3D_OK, 15},  {100, 1, D3DERR_CONFLICTINGRENDERSTATE, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(device_->SetRenderState(c.state, c.value), c.result) << c.state;
        DWORD value = 0;
        ASSERT_EQ(device_->GetRenderState(c.state, &value), D3D_OK);
        EXPECT_EQ(value, c.stored) << c.state;
    }
    EXPECT_EQ(device_->SetRenderState(300, 1), D3DERR_CONFLICTINGRENDERSTATE);
    // Unlike the conflicting render states above, stage and sampler types that are not supported
    // answer with an invalid argument code.
    EXPECT_EQ(device_->SetTextureStageState(0, 29, 1), kTvrE_INVALIDARG);
    EXPECT_EQ(device_->SetTextureStageState(0, 12, 1), kTvrE_INVALIDARG);
    EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 1), D3D_OK);
    EXPECT_EQ(device_->SetSamplerState(0, 12, 1), kTvrE_INVALIDARG);
    // Units past the state arrays are accepted and not stored.
    EXPECT_EQ(device_->SetSamplerState(20, D3DSAMP_MAGFILTER, 2), D3D_OK);
    DWORD value = 0;
    // Setter and getter differ for unit 20: the write is quietly accepted, but there is no stored
    // value to return, so the read fails.
    EXPECT_EQ(device_->GetSamplerState(20, D3DSAMP_MAGFILTER, &value), D3DERR_INVALIDCALL);
}

// Pins calls whose answers hardly depend on device state. Callers may test these codes, so a
// change here changes what they see.
TEST_F(DeviceTest, FixedAnswers)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    RECT rect{};
    EXPECT_EQ(device_->ColorFill(nullptr, nullptr, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->GetScissorRect(&rect), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->GetLight(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->GetMaterial(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->GetClipPlane(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->GetNumberOfSwapChains(), 0u);
    EXPECT_EQ(device_->GetSoftwareVertexProcessing(), FALSE);
    EXPECT_EQ(device_->SetSoftwareVertexProcessing(FALSE), D3D_OK);
    EXPECT_EQ(device_->SetSoftwareVertexProcessing(TRUE), D3DERR_INVALIDCALL);
    // ShowCursor returns the previous visibility, so TRUE means that the cursor counted as visible
    // before this call.
    EXPECT_EQ(device_->ShowCursor(FALSE), TRUE);
    DWORD passes = 0;
    EXPECT_EQ(device_->ValidateDevice(&passes), D3D_OK);
    EXPECT_EQ(passes, 1u);
    EXPECT_EQ(device_->GetAvailableTextureMem(), GetDisplayTextureMemory(GetCurrentDisplay()));
    EXPECT_NE(device_->GetAvailableTextureMem(), 0u);
    Tevra::IDirect3D9* factory = nullptr;
    ASSERT_EQ(device_->GetDirect3D(&factory), D3D_OK);
    EXPECT_EQ(factory, d3d_);
    // GetDirect3D added a reference to the factory, which is given back here.
    factory->Release();
}

TEST_F(DeviceTest, BadTargetCallsAreRefused)
{
    // With this argument the device starts without a usable depth buffer: the depth clear below is
    // refused until a depth surface is set.
    D3DPRESENT_PARAMETERS p = Windowed(false);
    Create(p);
    IDirect3DSurface9* out = nullptr;
    // Target 0 must always be present, while target 1 may be emptied with null even when nothing
    // was bound there.
    EXPECT_EQ(device_->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetRenderTarget(1, nullptr), D3D_OK);
    EXPECT_EQ(device_->GetBackBuffer(0, 1, 0, &out), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->SetScissorRect(nullptr), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3DERR_INVALIDCALL);

    IDirect3DSurface9* depth = nullptr;
    ASSERT_EQ(device_->CreateDepthStencilSurface(64, 64, D3DFMT_D24X8, 0, 0, FALSE, &depth, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetDepthStencilSurface(depth), D3D_OK);
    // D24X8 has depth bits but no stencil bits, so clearing the stencil is refused and clearing
    // the depth works on the same surface.
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_STENCIL, 0, 1.0f, 0), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
    depth->Release();
    // A colour format cannot serve as a depth surface, so creation itself fails.
    EXPECT_EQ(device_->CreateDepthStencilSurface(64, 64, D3DFMT_A8R8G8B8, 0, 0, FALSE, &depth, nullptr),
              D3DERR_INVALIDCALL);
}

TEST_F(DeviceTest, ARenderTargetSurfaceReceivesTheClear)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    IDirect3DSurface9* plain = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, 0, 0, FALSE, &plain, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, plain), D3D_OK);
    // After this the device's binding is what keeps the plain surface, and setting the texture
    // level as target 0 below has to let it go.
    plain->Release();
    Tevra::IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture,
                                     nullptr),
              D3D_OK);
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(texture->GetSurfaceLevel(0, &target), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, target), D3D_OK);
    D3DVIEWPORT9 viewport{};
    ASSERT_EQ(device_->GetViewport(&viewport), D3D_OK);
    // Setting the target also resets the viewport to the target's full size, 16 here instead of
    // the window's 64.
    EXPECT_EQ(viewport.Width, 16u);
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF0000FF, 1.0f, 0), D3D_OK);
    IDirect3DSurface9* memory = nullptr;
    // The destination of a read-back matches the target in size and format and lives in system
    // memory, where it can be locked.
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory, nullptr),
              D3D_OK);
    ASSERT_EQ(device_->GetRenderTargetData(target, memory), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(memory->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[0], 0xFF0000FFu);
    memory->UnlockRect();
    // Drawing on into the target that stays bound reaches the next read-back.
    ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
    ASSERT_EQ(device_->GetRenderTargetData(target, memory), D3D_OK);
    ASSERT_EQ(memory->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    EXPECT_EQ(static_cast<const uint32_t*>(locked.pBits)[0], 0xFF00FF00u);
    memory->UnlockRect();
    memory->Release();
    // Wrong pool, usage or format are refused.
    IDirect3DSurface9* wrong = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(16, 16, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &wrong, nullptr), D3D_OK);
    // The first call fails on the format, R5G6B5 against A8R8G8B8. The second swaps the arguments,
    // so the source is no render target and the destination is not in system memory.
    EXPECT_EQ(device_->GetRenderTargetData(target, wrong), D3DERR_INVALIDCALL);
    EXPECT_EQ(device_->GetRenderTargetData(wrong, target), D3DERR_INVALIDCALL);
    wrong->Release();
    target->Release();
    texture->Release();
}

TEST_F(DeviceTest, ScreenshotHookReadsTheWindowOnce)
{
    static int calls = 0;
    static int width = 0;
    // The callback captures nothing and reports through statics. They outlive one run of the test,
    // so the count is cleared before use.
    calls = 0;
    Tevra::TvrDirect3DDevice::SetScreenshotCallback([](CImage* image) {
        ++calls;
        // A null image is recorded as width 0, which fails the width check instead of crashing.
        width = image ? image->GetWidth() : 0;
    });
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    // A registered callback alone does nothing; a Present needs a pending request to call it. The
    // third Present below shows that one request serves one frame.
    EXPECT_EQ(calls, 0);
    Tevra::TvrDirect3DDevice::RequestScreenshot();
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(width, 64);
    ASSERT_EQ(device_->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
    EXPECT_EQ(calls, 1);
    // The callback belongs to the class and not to the device, so it would stay registered for the
    // tests that follow.
    Tevra::TvrDirect3DDevice::SetScreenshotCallback(nullptr);
}

TEST_F(DeviceTest, EveryThirtiethFrameReArmsVertexSampling)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    for (int i = 0; i < 29; ++i)
        device_->Present(nullptr, nullptr, nullptr, nullptr);
    // This holds only if the counter was at a multiple of 30 when the loop began. The next Present
    // then brings it to a multiple again, which is the moment sampling is switched on.
    EXPECT_EQ(Tevra::TvrDirect3DDevice::GetFrameCounter() % 30, 29u);
    device_->Present(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(Tevra::TvrDirect3DDevice::GetVertexUsageSampling());
}

// Suspending the display hides the window and leaves the display's root
// context current; resuming shows it and takes the full-screen context back.
TEST_F(DeviceTest, DisplaySuspendAndResumeSwitchTheFullScreenContext)
{
    CDisplayManager::ResetForTesting();
    CDisplayManager::AddModule(2, new CDMModuleCG());
    ASSERT_TRUE(CDisplayManager::SetCurrentModule(2));
    D3DPRESENT_PARAMETERS p = Windowed();
    p.Windowed = FALSE;
    p.BackBufferWidth = 64;
    p.BackBufferHeight = 64;
    Create(p);
    auto* device = Tevra::TvrDeviceFromInterface(device_);
    COpenGLContext* context = device->GetContext();
    ASSERT_NE(context, nullptr);
    // The window must be visible first, or the hidden flag after the suspend message would prove
    // nothing.
    SDL_ShowWindow(g_window);

    GetDisplayBroadcaster()->BroadcastMessage(kMsgDisplaySuspended, nullptr);
    EXPECT_NE(SDL_GetWindowFlags(g_window) & SDL_WINDOW_HIDDEN, 0u);
    // The current state cache tells which context is current. After the suspend it must belong to
    // another context, and after the resume to the device's again.
    EXPECT_NE(GLGetStateCache(), &context->StateCache());

    GetDisplayBroadcaster()->BroadcastMessage(kMsgDisplayResumed, nullptr);
    EXPECT_EQ(SDL_GetWindowFlags(g_window) & SDL_WINDOW_HIDDEN, 0u);
    EXPECT_EQ(GLGetStateCache(), &context->StateCache());
    // The window is shared between tests, so it leaves full screen here.
    SDL_SetWindowFullscreen(g_window, 0);

    // Without a current module the messages change nothing.
    CDisplayManager::ResetForTesting();
    // Hidden beforehand, so a resume message that still acted would be seen to show the window.
    // The message goes straight to the device, without the broadcaster.
    SDL_HideWindow(g_window);
    device->ListenToMessage(kMsgDisplayResumed, nullptr);
    EXPECT_NE(SDL_GetWindowFlags(g_window) & SDL_WINDOW_HIDDEN, 0u);
}

// The cursor is made from a surface the caller may release at once; the
// device keeps it until the device goes.
TEST_F(DeviceTest, CursorPropertiesComeFromASurfaceTheDeviceKeeps)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    EXPECT_EQ(device_->SetCursorProperties(0, 0, nullptr), D3DERR_INVALIDCALL);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr),
              D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(surface->LockRect(&locked, nullptr, 0), D3D_OK);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            static_cast<uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x] = 0xFFFFFFFFu;
    surface->UnlockRect();
    EXPECT_EQ(device_->SetCursorProperties(3, 4, surface), D3D_OK);
    surface->Release();

    // Each call reports the state before it: visible, then hidden by the first call, then visible
    // again from the second.
    EXPECT_EQ(device_->ShowCursor(FALSE), TRUE);
    EXPECT_EQ(device_->ShowCursor(TRUE), FALSE);
    EXPECT_EQ(device_->ShowCursor(TRUE), TRUE);
    // Zero also shows that the surface kept for the cursor does not keep the device alive.
    EXPECT_EQ(device_->Release(), 0u);
    device_ = nullptr;
}

// A new target gets its whole-target viewport in OpenGL even when the
// viewport words are the ones already set for the previous, taller target.
TEST_F(DeviceTest, SetRenderTargetAppliesTheViewportForTheNewTargetHeight)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    const D3DVIEWPORT9 corner = {0, 0, 16, 16, 0.0f, 1.0f};
    ASSERT_EQ(device_->SetViewport(&corner), D3D_OK);
    GLint box[4] = {};
    GLCalls().GetIntegerv(GL_VIEWPORT, box);
    // Direct3D measures y from the top and OpenGL from the bottom: on the 64 pixel high target the
    // box starts at 64 - (0 + 16) = 48.
    EXPECT_EQ(box[1], 48);
    IDirect3DSurface9* target = nullptr;
    ASSERT_EQ(device_->CreateRenderTarget(16, 16, D3DFMT_A8R8G8B8, 0, 0, FALSE, &target, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetRenderTarget(0, target), D3D_OK);
    // The viewport words are 0, 0, 16, 16 both before and after, but the height is now 16, so y
    // becomes 16 - 16 = 0. Skipping the update because the words are equal would leave 48, wholly
    // outside the new target.
    GLCalls().GetIntegerv(GL_VIEWPORT, box);
    EXPECT_EQ(box[0], 0);
    EXPECT_EQ(box[1], 0);
    EXPECT_EQ(box[2], 16);
    EXPECT_EQ(box[3], 16);
    target->Release();
}

// A reset drops the stage textures but keeps the cursor and its surface.
TEST_F(DeviceTest, ResetKeepsTheCursor)
{
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    IDirect3DSurface9* surface = nullptr;
    ASSERT_EQ(device_->CreateOffscreenPlainSurface(16, 16, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr),
              D3D_OK);
    ASSERT_EQ(device_->SetCursorProperties(0, 0, surface), D3D_OK);
    Tevra::IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr), D3D_OK);
    ASSERT_EQ(device_->SetTexture(0, texture), D3D_OK);
    // AddRef returns the raised count, so subtracting 1 gives the count before the call. The
    // Release that follows restores it.
    const ULONG surfaceHeld = surface->AddRef() - 1;
    surface->Release();
    const ULONG textureHeld = texture->AddRef() - 1;
    texture->Release();

    D3DPRESENT_PARAMETERS q = Windowed();
    ASSERT_EQ(device_->Reset(&q), D3D_OK);
    EXPECT_EQ(surface->AddRef() - 1, surfaceHeld);
    surface->Release();
    // One lower than before the reset: the stage binding has gone and the test's own reference
    // remains. The cursor surface's count above must not move.
    EXPECT_EQ(texture->AddRef() - 1, textureHeld - 1);
    texture->Release();
    // The first Release undoes the AddRef inside the check, and this one gives up the reference
    // from CreateTexture.
    texture->Release();
    surface->Release();
}

// The system display module, with the mode switches recorded instead of made:
// the headless video driver switches no display modes.
class RecordingModule : public CDMModuleCG {
public:
    // Stores the requested mode and reports success without touching the display. The full-screen
    // flag is set as a real switch would leave it, so code that asks about full screen gets a
    // consistent answer.
    OSStatus SwitchToMode(const CDisplayRef&, int16_t width, int16_t height, int32_t depth, uint32_t, uint8_t,
                          uint32_t) override
    {
        switches.push_back({width, height, depth});
        fFullScreen = true;
        return 0;
    }
    // Counts how often full screen is left and clears the flag that SwitchToMode set.
    void Release(uint8_t) override
    {
        ++releases;
        fFullScreen = false;
    }
    // One entry per switch, in call order, as width, height and depth.
    std::vector<std::vector<int32_t>> switches;
    int releases = 0;
};

// A full-screen device switches the display to its back buffer's mode (once
// while the mode stays) and covers it with the window; a windowed reset
// leaves full screen again.
TEST_F(DeviceTest, FullScreenDevicesSwitchTheDisplayAndWindowedOnesLeaveIt)
{
    CDisplayManager::ResetForTesting();
    // The pointer is kept so that the test can read the records after the manager has been given
    // the module. It is last used before the closing ResetForTesting.
    auto* module = new RecordingModule();
    CDisplayManager::AddModule(2, module);
    ASSERT_TRUE(CDisplayManager::SetCurrentModule(2));
    D3DPRESENT_PARAMETERS p = Windowed();
    p.Windowed = FALSE;
    p.BackBufferWidth = 48;
    p.BackBufferHeight = 40;
    Create(p);
    ASSERT_EQ(module->switches.size(), 1u);
    // One switch, to the back buffer's 48 by 40 at 32 bits, rather than to the window's 64 by 64.
    EXPECT_EQ(module->switches[0], (std::vector<int32_t>{48, 40, 32}));
    EXPECT_TRUE(IsDisplayFullScreen());
    int x = -1, y = -1, width = 0, height = 0;
    SDL_GetWindowPosition(g_window, &x, &y);
    SDL_GetWindowSize(g_window, &width, &height);
    const Rect bounds = GetCurrentDisplay().GetRect();
    EXPECT_EQ(x, bounds.left);
    EXPECT_EQ(y, bounds.top);
    EXPECT_EQ(width, 48);
    EXPECT_EQ(height, 40);

    // The same mode again: no switch.
    D3DPRESENT_PARAMETERS same = p;
    // The parameters are copied after Create has filled them in. Neither a second switch nor a
    // release may happen, so the display does not flicker through another mode.
    ASSERT_EQ(device_->Reset(&same), D3D_OK);
    EXPECT_EQ(module->switches.size(), 1u);
    EXPECT_EQ(module->releases, 0);

    D3DPRESENT_PARAMETERS windowed = Windowed();
    ASSERT_EQ(device_->Reset(&windowed), D3D_OK);
    EXPECT_EQ(module->releases, 1);
    EXPECT_FALSE(IsDisplayFullScreen());
    // The device goes while its display module is still installed; the manager is reset after
    // that.
    device_->Release();
    device_ = nullptr;
    CDisplayManager::ResetForTesting();
}

// With buffer objects, colour arrays go to OpenGL in their Direct3D byte
// order where the renderer takes BGRA arrays.
TEST_F(DeviceTest, BufferObjectDevicesHandColourArraysOverAsBGRA)
{
    // The hint is global, so it is cleared first. Otherwise a value left from earlier could pass
    // for one set by this Create.
    TvrHintSet(kTvrHintBGRAColourArrays, false);
    d3dtest::SettingsStore::SetDWORD("UseVBO", 1);
    D3DPRESENT_PARAMETERS p = Windowed();
    Create(p);
    // Compared with the renderer's capability and not with a fixed value, so the test holds on
    // renderers with and without BGRA arrays.
    EXPECT_EQ(TvrHintTest(kTvrHintBGRAColourArrays), GLCapsGet(kGLCapVertexArrayBGRA) != 0);
    TvrHintSet(kTvrHintBGRAColourArrays, false);
}

TEST(DeviceSupport, CompareFunctionsAndVertexConversions)
{
    using D = Tevra::TvrDirect3DDevice;
    // Values 1 to 8 map in order from GL_NEVER to GL_ALWAYS. The neighbours 0 and 9 are out of
    // range and fall back to GL_NEVER.
    const std::pair<DWORD, GLenum> functions[] = {{0, GL_NEVER},   {1, GL_NEVER},    {2, GL_LESS},
                                                  {3, GL_EQUAL},   {4, GL_LEQUAL},   {5, GL_GREATER},
                                                  {6, GL_NOTEQUAL}, {7, GL_GEQUAL},  {8, GL_ALWAYS},
                                                  {9, GL_NEVER}};
    for (const auto& [d3d, gl] : functions)
        EXPECT_EQ(D::CompareFuncToGL(d3d), gl) << d3d;

    struct Vertex {
        uint32_t colour;
        float pad;
    };
    Vertex v[2] = {{0x80FF0000u, 0}, {0xFFFFFFFFu, 0}};
    bool translucent = true;
    // Mode 1 exchanges the lowest byte with the third one: 0x80FF0000 becomes 0x800000FF. The
    // stride of 8 steps over the padding. The flag starts as true, so the call has to write false,
    // and the 0x80 in the top byte does not count as translucent.
    D::ConvertVertexColours(2, nullptr, v, 1, sizeof(Vertex), &translucent);
    EXPECT_EQ(v[0].colour, 0x800000FFu);
    EXPECT_FALSE(translucent) << "only the lowest byte counts";
    uint32_t grey = 0x80808080u;
    D::ConvertVertexColours(1, nullptr, &grey, 1, 4, &translucent);
    EXPECT_TRUE(translucent);
    uint32_t white[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    // The flag was true from the grey colour, so each call must work it out afresh and not keep an
    // earlier result.
    D::ConvertVertexColours(2, nullptr, white, 1, 4, &translucent);
    EXPECT_FALSE(translucent);
    D::ConvertVertexColours(0, nullptr, white, 1, 4, &translucent);
    EXPECT_FALSE(translucent);
    uint32_t mode2 = 0x44112233u;
    // Mode 2 exchanges the top byte with the second lowest: 44 11 22 33 becomes 22 11 44 33. The
    // flag pointer may be null when the caller does not need the answer.
    D::ConvertVertexColours(1, nullptr, &mode2, 2, 4, nullptr);
    EXPECT_EQ(mode2, 0x22114433u);
    // One byte per vertex; a zero leaves that vertex as it was, so the first colour stays and the
    // second is converted.
    const uint8_t used[2] = {0, 1};
    uint32_t pair[2] = {0x00FF0000u, 0x00FF0000u};
    D::ConvertVertexColours(2, used, pair, 1, 4, nullptr);
    EXPECT_EQ(pair[0], 0x00FF0000u);
    EXPECT_EQ(pair[1], 0x000000FFu);

    float positions[3][4] = {{1, 2, 3, 1.0f}, {1, 2, 3, 0.0f}, {2, 4, 6, 2.0f}};
    // The last component becomes its reciprocal and scales the others: w = 2 gives 0.5, and x = 2
    // becomes 2 * 0.5 = 1. A w of 0 has no reciprocal, so it becomes 1 and the position stays
    // unscaled. The stride of 16 bytes is four floats.
    D::ConvertReciprocalW(3, nullptr, positions, 16);
    EXPECT_EQ(positions[0][3], 1.0f);
    EXPECT_EQ(positions[0][0], 1.0f);
    EXPECT_EQ(positions[1][3], 1.0f);
    EXPECT_EQ(positions[1][2], 3.0f);
    EXPECT_EQ(positions[2][0], 1.0f);
    EXPECT_EQ(positions[2][3], 0.5f);
}

} // namespace
