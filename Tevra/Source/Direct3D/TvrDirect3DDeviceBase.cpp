/*
 * Carries the part of a Direct3D 9 device that talks to OpenGL: contexts, render targets, the
 * viewport, scene and frame boundaries, and in-place vertex conversion. Work that needs OpenGL
 * goes through GetContext, which makes a context on first use from the formats of the bound
 * targets, so a colour target has to be set first. Viewport changes are recorded in viewport_ and
 * then sent through the state cache by ApplyViewport. Frame counting, vertex usage sampling and
 * screenshot requests live in one process-wide record that devices share. Release breaks the
 * reference cycle between the device and the surfaces and buffers it holds.
 */
#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/COpenGLProfiler.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetFBO.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"
#include "Tevra/Source/Direct3D/TvrShaderReader.h"
#include "host/gl/GLContext.h"
#include "platform/foundation/system/CDebugLog.h"
#include "platform/foundation/system/OpenGLHooks.h"
#include "platform/media/display/DisplayManager.h"
#include "platform/media/images/CImage.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace Tevra {

namespace {

// Capability-table indices and limits used here.
constexpr unsigned kFloatLimitAnisotropy = 1;

// Shared by the devices of the process. SwapFrame advances the counter, decides whether sampling
// goes on and serves the screenshot request; the static accessors further down read or set the
// rest.
struct ProcessState {
    uint32_t swapInterval = 0;
    uint32_t frameCounter = 0;
    bool sampleVertexUsage = true;
    uint32_t verticesUsed = 0;
    uint32_t verticesSubmitted = 0;
    bool screenshotRequested = false;
    TvrScreenshotCallback screenshotCallback = nullptr;
};

ProcessState& Process()
{
    static ProcessState state;
    return state;
}

COpenGLStateCache* Cache()
{
    return GLGetStateCache();
}

} // namespace

TvrDirect3DDevice::TvrDirect3DDevice()
{
    // Room for 256 constants of four floats each, zeroed so that one never set reads as 0.
    vertexConstants_.assign(256 * 4, 0.0f);
    pixelConstants_.assign(256 * 4, 0.0f);
    const TvrDeviceSettings& settings = TvrReadDeviceSettings();
    depthBiasScale_ = float(settings.depthBiasMagicValue);
    TvrSetApplyBinaryDepthBias(settings.applyBinaryDepthBias ? 1 : 0);
    // An 8-bit fog byte (255 clear) as a fog coordinate (1.0 full fog).
    fogFactors_[0] = 1.0f;
    // The table runs downwards: index 128 gives 127/255, about 0.498, and index 255 gives 0. Entry
    // 0 is set apart because 255 times the rounded constant comes out slightly above 1.
    for (int i = 1; i < 256; ++i)
        fogFactors_[i] = float(255 - i) * 0.003921569f;
    // Display messages then arrive in ListenToMessage, which ignores them until a full-screen
    // context exists.
    if (CMsgBroadcaster* displays = GetDisplayBroadcaster())
        displays->AddListener(this);
}

TvrDirect3DDevice::~TvrDirect3DDevice()
{
    TvrRenderTargetFBO::ForgetDevice(this);
    if (defaultTexture_) {
        // The member is cleared before the release, so nothing reached from that release can find
        // the old pointer.
        Pellum::IUnknown* texture = defaultTexture_;
        defaultTexture_ = nullptr;
        texture->Release();
    }
    // Deleting the fog texture needs its context current. The ownership test keeps a context that
    // this device no longer owns, or was merely lent, from being made current here.
    if (fogTexture_ && OwnsContext(context_)) {
        GLSetCurrentContext(context_);
        DeleteFogTexture();
    }
    for (COpenGLContext* context : ownedContexts_)
        GLDestroyContext(context);
}

namespace {

// Each distinct surface holds one device reference, however many holds the
// device has on it.
ULONG CountDistinct(TvrDirect3DSurface9* const* surfaces, size_t count)
{
    // A surface counts at its first position and is skipped at later ones: {A, A, B, null} gives
    // 2.
    ULONG distinct = 0;
    for (size_t i = 0; i < count; ++i)
        if (surfaces[i] && std::find(surfaces, surfaces + i, surfaces[i]) == surfaces + i)
            ++distinct;
    return distinct;
}

} // namespace

// Slots 0 and 1 are the bound targets, slots 2 and 3 the device's own surfaces; these usually
// overlap, hence the distinct count. Streams count per slot, so one buffer bound to two streams
// adds 2. Bound textures are not part of this number.
ULONG TvrDirect3DDevice::CountHeldObjects()
{
    TvrDirect3DSurface9* surfaces[4] = {colourTarget_, depthStencil_};
    GetOwnSurfaces(surfaces + 2);
    ULONG held = CountDistinct(surfaces, 4) + (indices_ ? 1 : 0);
    for (Pellum::IUnknown* stream : streams_)
        held += stream ? 1 : 0;
    return held;
}

// Drops one reference, then compares what remains with what the held objects account for. With a
// back buffer, a depth surface, one stream and an index buffer, held is 4. When the count falls to
// 4 no outside holder is left: the two buffers go first, rest becomes 2, and that matches the two
// distinct surfaces, so they are dropped as well.
ULONG TvrDirect3DDevice::Release()
{
    const ULONG remaining = Pellum::IUnknown::Release();
    if (remaining == 0)
        return 0;
    // Members are read only after the zero check above, since the object may no longer exist once
    // its count reaches zero.
    const ULONG held = CountHeldObjects();
    // Set once the teardown has begun. Releases that come back from the objects being dropped end
    // here and do not start a second teardown.
    if (released_)
        return 0;
    if (remaining > held)
        return remaining;

    // Only the device's own objects still hold it: break the cycle.
    released_ = true;
    ULONG releasedCount = 0;
    for (Pellum::IUnknown*& stream : streams_) {
        if (Pellum::IUnknown* buffer = stream) {
            // Clear the slot before releasing, so a call that comes back into the device does not
            // find a buffer that may be gone.
            stream = nullptr;
            buffer->Release();
            ++releasedCount;
        }
    }
    if (Pellum::IUnknown* buffer = indices_) {
        indices_ = nullptr;
        buffer->Release();
        ++releasedCount;
    }
    const ULONG textures = ReleaseBoundTextures();
    // Signed arithmetic, so that more drops than references gives a negative number, which fails
    // the comparison below, and not a huge unsigned one.
    const LONG rest = LONG(remaining) - LONG(releasedCount) - LONG(textures);
    // The targets, and the back buffer and automatic depth-stencil surface the
    // device keeps of its own, hold the last references: drop every hold.
    TvrDirect3DSurface9* surfaces[4] = {colourTarget_, depthStencil_};
    GetOwnSurfaces(surfaces + 2);
    const ULONG distinct = CountDistinct(surfaces, 4);
    if (distinct == 0 || rest != LONG(distinct))
        return 0;
    // A temporary reference keeps the device alive while the surfaces give theirs back; the last
    // line drops it and ends the device's life.
    Pellum::IUnknown::AddRef();
    colourTarget_ = nullptr;
    depthStencil_ = nullptr;
    TakeOwnSurfaces(surfaces + 2);
    // Duplicates are released once per slot on purpose, because each slot stands for a hold of its
    // own. The qualified call takes the reference off the surface itself and not off a texture
    // that contains it.
    for (TvrDirect3DSurface9* surface : surfaces)
        if (surface)
            surface->TvrDirect3DSurface::Release();
    return Pellum::IUnknown::Release();
}

// Builds a context whose pixel format follows the bound targets and makes it the device's current
// one. A samples value of -1 asks for the configured level; swapMode 0 and 1 are literal intervals
// and any other value takes the configured one. Returns null without a colour target or when
// creation fails, leaving context_ as it was.
COpenGLContext* TvrDirect3DDevice::CreateContext(bool accelerated, int samples, bool fullScreen, uint32_t swapMode)
{
    if (!colourTarget_)
        return nullptr;
    const TvrFormatInfo& colour = TvrGetFormatInfo(colourTarget_->GetFormat());
    int depthBits = 0, stencilBits = 0;
    if (depthStencil_) {
        const TvrFormatInfo& depth = TvrGetFormatInfo(depthStencil_->GetFormat());
        depthBits = depth.depth;
        stencilBits = depth.stencil;
    }
    const TvrContextCreationSettings creation = TvrReadContextCreationSettings();
    const CDisplayRef display = GetCurrentDisplay();
    if (samples == -1)
        samples = accelerated && display.IsValid() ? int(creation.fsaaLevel) : 0;
    // Comes after the -1 case so that it overrides an explicit sample count as well as the
    // configured one.
    if (TvrGetDeviceSettings().useAllFBOs)
        samples = 0;

    auto* context = new COpenGLContext(display);
    context->SetWindow(window_);
    uint32_t flags = COpenGLContext::kDoubleBuffered;
    if (accelerated)
        flags |= COpenGLContext::kAccelerated;
    if (samples)
        flags |= COpenGLContext::kMultisample;
    if (fullScreen)
        flags |= COpenGLContext::kFullScreen;
    // useGCDMTGL takes precedence: with both settings on, only the engine parameter flag is set.
    if (creation.useGCDMTGL)
        flags |= COpenGLContext::kEngineParameter;
    else if (creation.useMTGL)
        flags |= COpenGLContext::kMultithreadedEngine;
    // A failed context is deleted before it enters ownedContexts_, so the destructor never meets
    // it.
    if (!context->Create(colour.red, colour.green, colour.blue, colour.alpha, depthBits, stencilBits, samples, flags,
                         &display, true)) {
        delete context;
        return nullptr;
    }
    ownedContexts_.push_back(context);
    context_ = context;
    contextMade_ = true;
    // The context has to be current before the state is initialised, because that step reads the
    // OpenGL limits and may create the default texture.
    GLSetCurrentContext(context);
    InitialiseContextState();

    Process().swapInterval = swapMode == 0 ? 0 : swapMode == 1 ? 1 : creation.aglSwapInterval;
    if (host::gl::GLContext* gl = context->GetCGLContext())
        gl->SetSwapInterval(int(Process().swapInterval));
    if (fullScreen)
        fullScreenContext_ = context;
    COpenGLProfiler::Get().SetTargetSize(targetWidth_, targetHeight_);
    // The targets were bound before this context existed, so they are attached again now that it
    // is current.
    colourTarget_->AttachRenderTargetFBO(0);
    if (depthStencil_)
        depthStencil_->AttachRenderTargetFBO(0);
    return context;
}

// Makes a context on demand: accelerated, without multisampling, windowed, and with the configured
// swap interval. Callers must handle null, which comes back while no colour target is set.
COpenGLContext* TvrDirect3DDevice::GetContext()
{
    if (context_)
        return context_;
    // contextMade_ stays true after ForgetContext, which tells a lost context from the very first
    // one; only a loss is logged.
    if (contextMade_)
        CDebugLog::GetInstance()->Log("Direct3D", kLogWarning, "the device's OpenGL context was lost and is made again");
    return CreateContext(true, 0, false, 2);
}

void TvrDirect3DDevice::MakeContextCurrent()
{
    COpenGLContext* context = GetContext();
    if (!context)
        return;
    // Every draw asks: a context already current on this thread stays so
    // (contexts are made current only through the host layer).
    const host::gl::GLContext* gl = context->GetAGLContext();
    // Both views have to agree, the state layer's current context and the one the host reports for
    // this thread. If either differs, the full switch is made.
    if (gl && GetCurrentGLContext() == context && host::gl::GLContext::Current() == gl)
        return;
    GLSetCurrentContext(context);
}

// Switches to a context without taking ownership of it. When it is already context_, nothing is
// made current; callers that need that use MakeContextCurrent.
void TvrDirect3DDevice::SetCurrentContext(COpenGLContext* context)
{
    if (context == context_)
        return;
    context_ = context;
    GLSetCurrentContext(context);
    COpenGLProfiler::Get().SetTargetSize(targetWidth_, targetHeight_);
}

// Removes every pointer the device keeps to the context but does not destroy it. If it was the
// current one, the next GetContext makes a replacement.
void TvrDirect3DDevice::ForgetContext(COpenGLContext* context)
{
    if (context_ == context)
        context_ = nullptr;
    if (fullScreenContext_ == context)
        fullScreenContext_ = nullptr;
    ReleaseContextOwnership(context);
}

void TvrDirect3DDevice::ReleaseContextOwnership(COpenGLContext* context)
{
    ownedContexts_.erase(std::remove(ownedContexts_.begin(), ownedContexts_.end(), context), ownedContexts_.end());
}

bool TvrDirect3DDevice::OwnsContext(const COpenGLContext* context) const
{
    return context && std::find(ownedContexts_.begin(), ownedContexts_.end(), context) != ownedContexts_.end();
}

// Refuses contexts the device does not own and the one in use. The pointers go first, then the
// context, and the device's own context is made current again in case the destruction changed
// that.
void TvrDirect3DDevice::DestroyOwnedContext(COpenGLContext* context)
{
    if (!OwnsContext(context) || context == context_)
        return;
    ForgetContext(context);
    GLDestroyContext(context);
    if (context_)
        GLSetCurrentContext(context_);
}

// Starts a scene and, when drawing to the window, follows changes in its position or size.
void TvrDirect3DDevice::BeginSceneBase()
{
    inScene_ = 1;
    MakeContextCurrent();
    if (!colourTarget_ || !window_)
        return;
    // A target with an off-screen framebuffer keeps its own size, so the window does not matter.
    // No record at all is treated like the window.
    const TvrRenderTargetFBO* record = colourTarget_->GetRenderTargetFBO();
    if (record && !record->IsWindow())
        return;
    int x = 0, y = 0, width = 0, height = 0;
    SDL_GetWindowPosition(window_, &x, &y);
    SDL_GetWindowSize(window_, &width, &height);
    // Bounds are stored as left, top, right, bottom: a 640x480 window at (100, 50) is kept as 100,
    // 50, 740, 530. A move alone also counts as a change, and any change puts the viewport back to
    // the full target.
    if (width == windowBounds_[2] - windowBounds_[0] && height == windowBounds_[3] - windowBounds_[1] &&
        x == windowBounds_[0] && y == windowBounds_[1])
        return;
    windowBounds_[0] = x;
    windowBounds_[1] = y;
    windowBounds_[2] = x + width;
    windowBounds_[3] = y + height;
    targetWidth_ = uint32_t(width);
    targetHeight_ = uint32_t(height);
    ResetViewport();
    ApplyViewport();
}

void TvrDirect3DDevice::EndSceneBase()
{
    if (TvrGetDeviceSettings().allowEndSceneToBlock)
        GLCalls().Finish();
    inScene_ = 0;
}

// Ends a frame: updates the sampling decision, swaps the buffers and delivers a pending
// screenshot. The result is 0 whether or not a context was available.
int TvrDirect3DDevice::SwapFrame(bool finish)
{
    COpenGLContext* context = GetContext();
    if (!context)
        return 0;
    ProcessState& p = Process();
    ++p.frameCounter;
    // Sampling restarts on every 30th frame with cleared counters. In between, it stops once at
    // least 80 percent of the submitted vertices were used: 80 of 100 ends it, 79 of 100 does not.
    // The test for zero submitted vertices avoids a division by zero.
    if (p.frameCounter % 30 == 0) {
        p.sampleVertexUsage = true;
        p.verticesUsed = 0;
        p.verticesSubmitted = 0;
    } else if (p.sampleVertexUsage && p.verticesSubmitted != 0) {
        if (float(p.verticesUsed) * 100.0f / float(p.verticesSubmitted) >= 80.0f)
            p.sampleVertexUsage = false;
    }
    COpenGLProfiler::Get().EndFrame();
    if (finish)
        GLCalls().Finish();
    if (host::gl::GLContext* gl = context->GetAGLContext())
        gl->SwapBuffers();
    if (p.screenshotRequested && p.screenshotCallback && window_) {
        int width = 0, height = 0;
        SDL_GetWindowSize(window_, &width, &height);
        // The fields are top, left, bottom, right, so height comes before width. They are 16-bit,
        // hence the clamp to 32767.
        Rect bounds = {0, 0, SInt16(std::min(height, 32767)), SInt16(std::min(width, 32767))};
        CImage image(width, height, 32, 1);
        GLReadFramebuffer(context, bounds, image, false);
        // The image lives on this stack frame, so the callback must copy whatever it wants to
        // keep.
        p.screenshotCallback(&image);
    }
    // Cleared even when no callback was set, so an unserved request does not fire on a later
    // frame.
    p.screenshotRequested = false;
    return 0;
}

// With drawEachPrimitive on, shows the result of a single primitive at once and waits until OpenGL
// has completed it.
void TvrDirect3DDevice::PresentAfterPrimitive()
{
    if (!TvrGetDeviceSettings().drawEachPrimitive)
        return;
    COpenGLContext* context = GetContext();
    if (!context)
        return;
    if (host::gl::GLContext* gl = context->GetAGLContext())
        gl->SwapBuffers();
    GLCalls().Finish();
}

void TvrDirect3DDevice::GetViewportBase(D3DVIEWPORT9* out)
{
    // A 0x0 viewport stands for one that was never set, and is filled in from the target size on
    // first query. Nothing is sent to OpenGL here.
    if (viewport_.Width == 0 && viewport_.Height == 0)
        ResetViewport();
    *out = viewport_;
}

// Changes the record only; ApplyViewport has to follow for OpenGL to see it.
void TvrDirect3DDevice::ResetViewport()
{
    viewport_ = {0, 0, targetWidth_, targetHeight_, 0.0f, 1.0f};
}

void TvrDirect3DDevice::SetViewportBase(const D3DVIEWPORT9& viewport)
{
    viewport_ = viewport;
    ApplyViewport();
}

void TvrDirect3DDevice::ApplyViewport()
{
    MakeContextCurrent();
    COpenGLStateCache* cache = Cache();
    if (!cache)
        return;
    cache->SetDepthRange(viewport_.MinZ, viewport_.MaxZ);
    // Direct3D measures Y from the top and OpenGL from the bottom. On a target 480 high, a
    // viewport with Y 10 and height 100 starts at 480 - 110 = 370.
    cache->SetViewport(GLint(viewport_.X), GLint(targetHeight_) - GLint(viewport_.Y + viewport_.Height),
                       GLsizei(viewport_.Width), GLsizei(viewport_.Height));
}

// Swaps the colour target and takes over its size. The old surface is detached while the device
// still holds it, then released. A null surface leaves the last target size in place, and the
// viewport is left for the caller to update.
void TvrDirect3DDevice::SetRenderTargetBase(TvrDirect3DSurface9* surface, unsigned flags)
{
    if (surface == colourTarget_)
        return;
    if (TvrDirect3DSurface9* old = colourTarget_) {
        old->DetachRenderTargetFBO(flags);
        colourTarget_ = nullptr;
        old->TvrDirect3DSurface::Release();
    }
    colourTarget_ = surface;
    if (surface) {
        surface->TvrDirect3DSurface::AddRef();
        surface->AttachRenderTargetFBO(flags);
        targetWidth_ = surface->GetWidth();
        targetHeight_ = surface->GetHeight();
    }
}

void TvrDirect3DDevice::SetDepthStencilSurfaceBase(TvrDirect3DSurface9* surface)
{
    // The new surface is referenced before the old one is released, because the same surface may
    // be passed again and could otherwise be destroyed in between.
    if (surface)
        surface->TvrDirect3DSurface::AddRef();
    TvrDirect3DSurface9* old = depthStencil_;
    depthStencil_ = surface;
    if (old) {
        old->DetachRenderTargetFBO(0);
        old->TvrDirect3DSurface::Release();
    }
    if (surface)
        surface->AttachRenderTargetFBO(0);
    else
        TvrRenderTargetFBO::DetachDepth();
}

// Handed-out references are published ones: they count on a texture that
// holds the surface, and the caller's Release drops them there.
TvrDirect3DSurface9* TvrDirect3DDevice::GetRenderTargetRef()
{
    if (colourTarget_)
        colourTarget_->AddRef();
    return colourTarget_;
}

TvrDirect3DSurface9* TvrDirect3DDevice::GetDepthStencilSurfaceRef()
{
    if (depthStencil_)
        depthStencil_->AddRef();
    return depthStencil_;
}

uint32_t TvrDirect3DDevice::GetDepthStencilFormat() const
{
    return depthStencil_ ? depthStencil_->GetFormat() : 0;
}

bool TvrDirect3DDevice::HasVertexPrograms() const
{
    return GLCapsGet(kGLCapVertexPrograms) != 0;
}

// Gives the display up on suspend and takes it back on resume; without a full-screen context there
// is nothing to do.
void TvrDirect3DDevice::ListenToMessage(UInt32 message, void*)
{
    if (!fullScreenContext_ || !CDisplayManager::GetCurrentModule())
        return;
    if (message == kMsgDisplayResumed) {
        if (window_)
            SDL_ShowWindow(window_);
        SetCurrentContext(fullScreenContext_);
        // There is no system beep here; the failed switch is logged instead.
        if (!window_ || !fullScreenContext_->SetDrawable(window_, true) ||
            SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN) != 0)
            LogDeviceMessage("The full-screen context could not take the display");
        // This also makes the context current again. SetCurrentContext returns early if context_
        // never changed, although the suspend branch may have made the display's root context
        // current.
        ApplyViewport();
    } else if (message == kMsgDisplaySuspended) {
        // The context lets go of the window before the window is hidden, and the root context
        // becomes current in its place.
        fullScreenContext_->SetDrawable(nullptr, true);
        if (COpenGLContext* root = COpenGLContext::GetDisplayContext(fullScreenContext_->GetDisplay()))
            GLSetCurrentContext(root);
        if (window_)
            SDL_HideWindow(window_);
    }
}

void TvrDirect3DDevice::SetScreenshotCallback(TvrScreenshotCallback callback)
{
    Process().screenshotCallback = callback;
}

void TvrDirect3DDevice::RequestScreenshot()
{
    Process().screenshotRequested = true;
}

uint32_t TvrDirect3DDevice::GetFrameCounter()
{
    return Process().frameCounter;
}

uint32_t TvrDirect3DDevice::GetSwapInterval()
{
    return Process().swapInterval;
}

bool TvrDirect3DDevice::GetVertexUsageSampling()
{
    return Process().sampleVertexUsage;
}

// Adds to the totals from which SwapFrame works out the used share; referenced is the numerator
// and supplied the denominator.
void TvrDirect3DDevice::CountVertexUsage(uint32_t referenced, uint32_t supplied)
{
    Process().verticesUsed += referenced;
    Process().verticesSubmitted += supplied;
}

void TvrDirect3DDevice::GetVertexUsageCounters(uint32_t* referenced, uint32_t* supplied)
{
    if (referenced)
        *referenced = Process().verticesUsed;
    if (supplied)
        *supplied = Process().verticesSubmitted;
}

void TvrDirect3DDevice::SetVertexUsageSamplingForTesting(bool sampling)
{
    Process().sampleVertexUsage = sampling;
}

void TvrDirect3DDevice::ResetProcessStateForTesting()
{
    Process() = ProcessState();
}

GLenum TvrDirect3DDevice::CompareFuncToGL(DWORD function)
{
    // The cases are the Direct3D comparison values 2 to 8. Value 1, which is "never", and anything
    // out of range such as 0 fall to the default.
    switch (function) {
    case 2: return GL_LESS;
    case 3: return GL_EQUAL;
    case 4: return GL_LEQUAL;
    case 5: return GL_GREATER;
    case 6: return GL_NOTEQUAL;
    case 7: return GL_GEQUAL;
    case 8: return GL_ALWAYS;
    default: return GL_NEVER;
    }
}

void TvrDirect3DDevice::CopyColourValue(const void* source, void* destination)
{
    std::memcpy(destination, source, 16);
}

// Reorders 32-bit colours in place, stride bytes apart. A null used array means every vertex;
// otherwise it needs count entries, and vertices marked 0 are left alone. Both reorderings undo
// themselves when repeated, so a vertex must not be converted twice.
void TvrDirect3DDevice::ConvertVertexColours(uint32_t count, const uint8_t* used, void* data, uint32_t mode,
                                             uint32_t stride, bool* translucent)
{
    uint32_t complement = 0;
    auto* bytes = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i < count; ++i) {
        if (used && !used[i])
            continue;
        uint32_t c;
        // Copied through memcpy because the stride need not keep colours aligned. Mode 1 swaps the
        // lowest and third bytes, 0xFF102030 to 0xFF302010; mode 2 swaps the second and highest,
        // 0xFF102030 to 0x2010FF30.
        std::memcpy(&c, bytes + size_t(i) * stride, 4);
        if (mode == 1)
            c = (c & 0xFF00FF00u) | ((c >> 16) & 0xFFu) | ((c & 0xFFu) << 16);
        else if (mode == 2)
            c = ((c & 0xFF00u) << 16) | ((c & 0xFF0000u) << 0) | ((c >> 24) << 8) | (c & 0xFFu);
        // Mode 0 only reads: the colours may be the caller's own memory.
        if (mode == 1 || mode == 2)
            std::memcpy(bytes + size_t(i) * stride, &c, 4);
        complement |= ~c;
    }
    if (translucent)
        *translucent = (complement & 0xFFu) != 0;
}

// Turns screen positions with a reciprocal w into homogeneous ones that the later divide by w
// brings back. With x = 100 and a reciprocal of 0.5, k is 2 and x becomes 200; 200 / 2 is 100
// again.
void TvrDirect3DDevice::ConvertReciprocalW(uint32_t count, const uint8_t* used, void* data, uint32_t stride)
{
    auto* bytes = static_cast<uint8_t*>(data);
    for (uint32_t i = 0; i < count; ++i) {
        if (used && !used[i])
            continue;
        float v[4];
        std::memcpy(v, bytes + size_t(i) * stride, 16);
        // Zero or negative values have no usable reciprocal, so w becomes 1 and the position stays
        // as given.
        if (v[3] <= 0.0f) {
            v[3] = 1.0f;
        } else if (v[3] != 1.0f) {
            const float k = 1.0f / v[3];
            v[0] *= k;
            v[1] *= k;
            v[2] *= k;
            v[3] = k;
        }
        std::memcpy(bytes + size_t(i) * stride, v, 16);
    }
}

void TvrDirect3DDevice::LogDeviceMessage(const char* text)
{
    // The text goes in as an argument and not as the format, so percent signs in it are printed as
    // they are.
    CDebugLog::GetInstance()->Log("Direct3D", 1, "%s", text);
}

// Runs for each context that CreateContext makes. Optional overlay settings are applied only when
// present, so the profiler otherwise keeps its own values.
void TvrDirect3DDevice::InitialiseContextState()
{
    const TvrContextSettings& overlay = TvrInitialiseContextSettings();
    COpenGLProfiler& profiler = COpenGLProfiler::Get();
    profiler.SetEnabled(overlay.showPerformanceStats);
    profiler.SetFull(overlay.fullPerformanceStats);
    profiler.SetCorner(overlay.performanceStatsCorner);
    if (overlay.hasPerformanceStatsColor)
        profiler.SetColour(overlay.performanceStatsColor);
    if (overlay.hasPerformanceStatsFont)
        profiler.SetFontName(overlay.performanceStatsFont);
    if (overlay.hasPerformanceStatsFontSize)
        profiler.SetFontSize(overlay.performanceStatsFontSize);
    FillDeviceCaps();
    // Created once and kept when a later context replaces the first.
    if (!defaultTexture_)
        defaultTexture_ = CreateDefaultTexture();
    dirty_.lights = false;
    // A negative limit becomes 0, since converting it to unsigned would ask for enormous arrays.
    // Assigning afresh drops lights recorded under an earlier context.
    int32_t count = GLCapsGetInt(kGLLimitLights);
    lightCount_ = count > 0 ? uint32_t(count) : 0;
    lightSet_.assign(lightCount_, 0);
    lightEnabled_.assign(lightCount_, 0);
    lights_.assign(lightCount_, D3DLIGHT9{});
}

void TvrDirect3DDevice::FillDeviceCaps()
{
    contextCaps_ = {};
    contextCaps_.MaxActiveLights = DWORD(std::max(0, GLCapsGetInt(kGLLimitLights)));
    contextCaps_.MaxTextureWidth = DWORD(std::max(0, GLCapsGetInt(kGLLimitTextureSize)));
    contextCaps_.MaxTextureHeight = contextCaps_.MaxTextureWidth;
    // The fraction is cut off, so 16.0 gives 16, and a limit of 0 or less reports 0.
    const float anisotropy = GLCapsGetFloat(kFloatLimitAnisotropy);
    contextCaps_.MaxAnisotropy = anisotropy > 0.0f ? DWORD(anisotropy) : 0;
    const int32_t units = std::max(0, GLCapsGetInt(kGLLimitTextureUnits));
    contextCaps_.MaxSimultaneousTextures = DWORD(units);
    // At least 8 blend stages are reported, even with fewer units: 4 units give 8 stages but 4
    // simultaneous textures, while 16 units give 16 of both.
    contextCaps_.MaxTextureBlendStages = units < 9 ? 8 : DWORD(units);
    contextCaps_.MaxVertexW = 1.0f;
    contextCaps_.GuardBandLeft = -16000.0f;
    contextCaps_.GuardBandTop = -16000.0f;
    contextCaps_.GuardBandRight = 16000.0f;
    contextCaps_.GuardBandBottom = 16000.0f;
}

} // namespace Tevra
