/*
 * Implements the Direct3D 9 device on OpenGL: it stores the state words an application sets, sends
 * some to OpenGL at once and marks the other groups as changed in dirty_. TvrCreateDevice leads to
 * Initialise, which builds the back buffer and depth surface, creates the context, attaches the
 * framebuffer and then sends the states; Reset unbinds the buffers and takes the same path again.
 * Bound textures and the cursor surface are held by reference and may themselves hold the device,
 * so such references are counted apart. Direct3D counts rows from the top and OpenGL from the
 * bottom, so scissor, Clear and Present turn y over with the target's height.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/COpenGLContext.h"
#include "Tevra/Source/Direct3D/COpenGLProfiler.h"
#include "Tevra/Source/Direct3D/COpenGLStateCache.h"
#include "Tevra/Source/Direct3D/GLCaps.h"
#include "Tevra/Source/Direct3D/OpenGLUtil.h"
#include "Tevra/Source/Direct3D/TvrDeviceHelpers.h"
#include "Tevra/Source/Direct3D/TvrDeviceWindow.h"
#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DQuery9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVertexDeclaration9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVolumeTexture9.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetFBO.h"
#include "Tevra/Source/Direct3D/TvrRenderTargetMethod.h"
#include "Tevra/Source/Direct3D/TvrSettings.h"
#include "Tevra/Source/Direct3D/TvrSurfaceCopy.h"
#include "Tevra/Source/Direct3D/TvrSystem.h"
#include "Tevra/Source/DirectInput/CCursor.h"
#include "Pellum/GdiObjects.h"
#include "Pellum/Win32Registry.h"
#include "platform/foundation/settings/Registry.h"
#include "platform/media/display/DisplayManager.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

// Referenced weakly, as the window lookup is: the Win32 layer's display
// functions come with the programs that make Win32 windows.
BOOL SetDeviceGammaRamp(HDC dc, const void* ramp) __attribute__((weak));
BOOL GetDeviceGammaRamp(HDC dc, void* ramp) __attribute__((weak));

namespace Tevra {

using namespace device;

namespace {

// Null and an object of some other implementation both come out as null, so callers that must tell
// them apart also test the pointer they were given.
TvrDirect3DSurface9* AsSurface(IDirect3DSurface9* surface)
{
    return surface ? dynamic_cast<TvrDirect3DSurface9*>(surface) : nullptr;
}

CGRect WholeRect(const TvrDirect3DSurface* surface)
{
    return CGRectMake(0, 0, float(surface->GetWidth()), float(surface->GetHeight()));
}

// Turns edges into origin and size: left 10, top 20, right 50, bottom 80 becomes origin (10, 20)
// with size 40 x 60.
CGRect ToCGRect(const RECT& r)
{
    return CGRectMake(float(r.left), float(r.top), float(r.right - r.left), float(r.bottom - r.top));
}

// These are the values a new OpenGL context starts with for its material, so the stored material
// agrees with the context before the application sets one.
const D3DMATERIAL9 kOpenGLMaterial = {
    {0.8f, 0.8f, 0.8f, 1.0f}, {0.2f, 0.2f, 0.2f, 1.0f}, {0, 0, 0, 1.0f}, {0, 0, 0, 1.0f}, 0.0f};

} // namespace

TvrDirect3DDevice9* TvrDeviceFromInterface(IDirect3DDevice9* device)
{
    return device ? dynamic_cast<TvrDirect3DDevice9*>(device) : nullptr;
}

// Fills stored state alone and makes no OpenGL call, because there is no context until Initialise
// has run. The factory is kept alive by a reference that the destructor gives back.
TvrDirect3DDevice9::TvrDirect3DDevice9(TvrDirect3D9* factory) : factory_(factory)
{
    if (factory_)
        factory_->AddRef();
    material_ = kOpenGLMaterial;
    for (D3DMATRIX* m : {&world_, &view_, &projection_})
        CopyOrIdentity(*m, nullptr);
    for (D3DMATRIX& m : textureMatrices_)
        CopyOrIdentity(m, nullptr);
    // The order in glMaterial_ is diffuse, ambient, specular, emissive, each four floats or 16
    // bytes. SetRenderState depends on it when it takes entry 2 as the specular colour.
    std::memcpy(glMaterial_[0], &material_.Diffuse, 16);
    std::memcpy(glMaterial_[1], &material_.Ambient, 16);
    std::memcpy(glMaterial_[2], &material_.Specular, 16);
    std::memcpy(glMaterial_[3], &material_.Emissive, 16);
}

TvrDirect3DDevice9::~TvrDirect3DDevice9()
{
    // Textures and the cursor surface go first, while the rest of the device and its factory are
    // still there.
    ReleaseBoundTextures();
    if (factory_)
        factory_->Release();
}

ULONG TvrDirect3DDevice9::Release()
{
    for (unsigned i = 1; i < 4; ++i)
        SetColourTargetSlot(i, nullptr);
    targets_[0] = nullptr;
    return TvrDirect3DDevice::Release();
}

Pellum::IUnknown* TvrDirect3DDevice9::CreateDefaultTexture()
{
    // Made without a device reference: the device's own texture must not
    // keep the device alive.
    IDirect3DTexture9* texture = nullptr;
    // Asks for 2 x 2 texels and a single level. Filled with opaque white, the texture leaves a
    // colour unchanged when the two are multiplied.
    if (TvrCreateTexture(nullptr, 2, 2, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture) != D3D_OK || !texture)
        return nullptr;
    auto* object = static_cast<TvrDirect3DTexture9*>(texture);
    // The qualified name picks the texture base class's count rather than a method of the same
    // name from the interface side.
    for (uint32_t level = 0; level < object->TvrDirect3DTexture::GetLevelCount(); ++level) {
        if (TvrDirect3DSurface9* surface = object->GetSurface(level)) {
            FillRect(surface, nullptr, 255, 255, 255, 255);
            surface->SetDirty(true);
        }
    }
    return texture;
}

// Device references that go away with the device's own holds on the cursor
// surface and the stage textures: those of objects only the device still holds.
ULONG TvrDirect3DDevice9::CountBoundDeviceReferences() const
{
    ULONG references = 0;
    // A count of 1 means the device's own hold is the last one, so letting go ends the surface and
    // the reference it has on the device. With a count of 2 somebody else keeps the surface, and
    // nothing is counted.
    if (cursorSurface_ && cursorSurface_->TvrDirect3DSurface::GetRefCount() == 1 && cursorSurface_->TvrDirect3DSurface::GetDevice() == this)
        ++references;
    for (uint32_t stage = 0; stage < 16; ++stage) {
        TvrDirect3DTexture* texture = stageTextures_[stage];
        // A texture may be bound to several stages. The search through the earlier stages lets it
        // be counted at its first stage and skipped at the later ones.
        if (!texture || std::find(stageTextures_, stageTextures_ + stage, texture) != stageTextures_ + stage)
            continue;
        // Each binding owns one reference. A texture bound at two stages with a count of 2 is held
        // by the device alone and is counted; with a count of 3 it has another owner and is passed
        // over.
        const LONG bindings = LONG(std::count(std::begin(stageTextures_), std::end(stageTextures_), texture));
        if (texture->GetRefCount() != bindings || texture->GetTextureDevice() != this)
            continue;
        // The texture and each of its surfaces hold one.
        ++references;
        // A texture reporting no faces is still walked once. A plain texture with 3 levels on this
        // device adds 1 + 3 = 4 references, a cube with 6 faces and 3 levels adds 1 + 18 = 19.
        const uint32_t faces = std::max<uint32_t>(1, texture->GetFaceCount());
        for (uint32_t face = 0; face < faces; ++face) {
            for (uint32_t level = 0; level < texture->GetLevelCount(); ++level) {
                TvrDirect3DSurface9* surface =
                    faces == 1 ? texture->GetSurface(level) : texture->GetCubeSurface(face, level);
                if (surface && surface->TvrDirect3DSurface::GetDevice() == this)
                    ++references;
            }
        }
    }
    return references;
}

ULONG TvrDirect3DDevice9::CountHeldObjects()
{
    // Adds the references that end with the cursor and stage bindings to what the base class
    // counts.
    return TvrDirect3DDevice::CountHeldObjects() + CountBoundDeviceReferences();
}

void TvrDirect3DDevice9::GetOwnSurfaces(TvrDirect3DSurface9* out[2]) const
{
    // Lends the two pointers without adding references, back buffer first; either may be null.
    out[0] = backBuffer_;
    out[1] = autoDepthStencil_;
}

void TvrDirect3DDevice9::TakeOwnSurfaces(TvrDirect3DSurface9* out[2])
{
    // Moves the device's own holds to the caller, who must release each non-null entry, as
    // Initialise does once the new surfaces are in place.
    GetOwnSurfaces(out);
    backBuffer_ = nullptr;
    autoDepthStencil_ = nullptr;
}

ULONG TvrDirect3DDevice9::ReleaseBoundTextures()
{
    // Counted before anything is released, because afterwards the objects may be gone and their
    // counts with them.
    const ULONG references = CountBoundDeviceReferences();
    // The cursor's surface is held like a bound texture.
    if (TvrDirect3DSurface9* surface = cursorSurface_) {
        // The members are cleared before the release, so that code run by the release finds no
        // pointer to a dying surface. cursor_ goes too, since the cursor belongs to that surface.
        cursorSurface_ = nullptr;
        cursor_ = nullptr;
        surface->TvrDirect3DSurface::Release();
    }
    for (TvrDirect3DTexture*& texture : stageTextures_) {
        if (texture) {
            // Same order as for the cursor: the slot is emptied before the release that may
            // destroy the texture.
            TvrDirect3DTexture* held = texture;
            texture = nullptr;
            held->Release();
        }
    }
    return references;
}

// Serves both first creation and Reset. The parameters are also an output: back buffer count, size
// and format are written back to the caller's structure. With keepState the stored state words are
// sent to the context again; without it they first return to their defaults.
HRESULT TvrDirect3DDevice9::Initialise(UINT, DWORD, SDL_Window* window, DWORD, D3DPRESENT_PARAMETERS* p,
                                       bool keepState)
{
    if (!p)
        return D3DERR_INVALIDCALL;
    const CDisplayRef display = GetCurrentDisplay();
    if (!display.IsValid())
        return D3DERR_INVALIDCALL;
    const TvrDeviceSettings& settings = TvrGetDeviceSettings();
    // One back buffer is provided, whatever number was asked for.
    p->BackBufferCount = 1;
    // If either side is 0 both are taken from the window: 0 x 600 asked for in an 800 x 500 window
    // gives 800 x 500. Clamping at 0 keeps a negative size from becoming a huge unsigned one.
    if (p->Windowed && window && (p->BackBufferWidth == 0 || p->BackBufferHeight == 0)) {
        int width = 0, height = 0;
        SDL_GetWindowSize(window, &width, &height);
        p->BackBufferWidth = UINT(std::max(width, 0));
        p->BackBufferHeight = UINT(std::max(height, 0));
    }
    // The formats with unused bits are replaced by those with alpha in the same places, so the
    // surface description, the mode comparison and the stored parameters all see the alpha format.
    if (p->BackBufferFormat == D3DFMT_X1R5G5B5)
        p->BackBufferFormat = D3DFMT_A1R5G5B5;
    else if (p->BackBufferFormat == D3DFMT_X8R8G8B8)
        p->BackBufferFormat = D3DFMT_A8R8G8B8;

    // Has to be worked out before the target size and parameters_ are replaced further down.
    // SetDisplayMode reads it to decide whether a full-screen display can stay as it is.
    modeUnchanged_ = p->BackBufferWidth == targetWidth_ && p->BackBufferHeight == targetHeight_ &&
                     p->BackBufferFormat == parameters_.BackBufferFormat &&
                     p->FullScreen_RefreshRateInHz == parameters_.FullScreen_RefreshRateInHz;

    // The stage textures only: the cursor stays with the device across a reset.
    for (TvrDirect3DTexture*& texture : stageTextures_) {
        if (TvrDirect3DTexture* held = texture) {
            texture = nullptr;
            held->Release();
        }
    }
    // Its attachments belong to the surfaces about to be replaced. The name is set to 0 because
    // Present takes a non-zero name to mean that there is a framebuffer to copy from.
    if (framebuffer_) {
        GLCalls().DeleteFramebuffersEXT(1, &framebuffer_);
        framebuffer_ = 0;
    }

    const D3DSURFACE_DESC backDesc = {p->BackBufferFormat, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT,
                                      p->MultiSampleType, 0, p->BackBufferWidth, p->BackBufferHeight};
    // The device's own holds on the last back buffer and depth-stencil surface
    // go once the new ones are in the slots.
    TvrDirect3DSurface9* previous[2];
    TakeOwnSurfaces(previous);
    auto* back = new TvrDirect3DSurface9(this, backDesc, 0, true, !settings.useAllFBOs, nullptr);
    // A new surface starts without a reference, so this one is the device's own hold, separate
    // from its being bound as render target.
    back->TvrDirect3DSurface::AddRef();
    backBuffer_ = back;
    // targets_[0] mirrors the bound target and takes no reference here.
    targets_[0] = back;
    SetRenderTargetBase(back, 0);
    back->SetRenderWindow(window);
    if (p->EnableAutoDepthStencil) {
        // With framebuffer objects the depth surface has to have as many samples as the colour
        // surface, or the framebuffer is incomplete. Without them the sample count goes to
        // CreateContext and the surface itself asks for none.
        const D3DSURFACE_DESC depthDesc = {p->AutoDepthStencilFormat, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL,
                                           D3DPOOL_DEFAULT, settings.useAllFBOs ? p->MultiSampleType : 0, 0,
                                           p->BackBufferWidth, p->BackBufferHeight};
        auto* depth = new TvrDirect3DSurface9(this, depthDesc, 0, true, !settings.useAllFBOs, nullptr);
        depth->TvrDirect3DSurface::AddRef();
        autoDepthStencil_ = depth;
        SetDepthStencilSurfaceBase(depth);
        depth->SetRenderWindow(window);
    } else {
        SetDepthStencilSurfaceBase(nullptr);
    }
    for (TvrDirect3DSurface9* surface : previous)
        if (surface)
            surface->TvrDirect3DSurface::Release();
    // Stored before SetDisplayMode, which moves and resizes window_.
    window_ = window;
    SetDisplayMode(display, *p);
    parameters_ = *p;

    // A context the device still owns from before a reset (no back buffer took
    // it) gives way to the new one.
    COpenGLContext* previousContext = OwnsContext(context_) ? context_ : nullptr;
    COpenGLContext* context = nullptr;
    // An interval of 1 waits for the display's refresh; just D3DPRESENT_INTERVAL_IMMEDIATE turns
    // the wait off. The full-screen argument is the inverse of Windowed.
    if (back->IsValid())
        context = CreateContext(true, int(p->MultiSampleType), !p->Windowed,
                                p->PresentationInterval != D3DPRESENT_INTERVAL_IMMEDIATE ? 1 : 0);
    // An unusable back buffer skips the creation, so both that case and a failed context are
    // reported here with the same code.
    if (!context)
        return D3DERR_OUTOFVIDEOMEMORY;
    // The old context is destroyed after the new one exists, and the comparison covers the case
    // where both are the same object.
    if (previousContext && previousContext != context)
        DestroyOwnedContext(previousContext);
    // A back buffer in the window reads its pixels through the device's
    // context, which it then owns.
    if (!settings.useAllFBOs && window) {
        back->AttachRenderContext(context);
        ReleaseContextOwnership(context);
    }

    if (settings.useAllFBOs) {
        // In this mode drawing goes to a private framebuffer with the back buffer's renderbuffer
        // as its first colour attachment, and Present copies it to the window. It is bound through
        // the state cache so that the cached binding matches OpenGL.
        GLCalls().GenFramebuffersEXT(1, &framebuffer_);
        if (COpenGLStateCache* cache = Cache())
            cache->BindFramebuffer(GL_FRAMEBUFFER_EXT, framebuffer_);
        const TvrRenderTargetFBO* record = back->GetRenderTargetFBO();
        if (record)
            GLCalls().FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_RENDERBUFFER_EXT,
                                                 record->GetRenderbuffer());
        if (autoDepthStencil_) {
            if (const TvrRenderTargetFBO* depth = autoDepthStencil_->GetRenderTargetFBO()) {
                GLCalls().FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT,
                                                     GL_RENDERBUFFER_EXT, depth->GetRenderbuffer());
                // One renderbuffer holds depth and stencil together, so it is attached at both
                // points, the second just for formats that have stencil bits.
                if (TvrFormatHasStencil(autoDepthStencil_->GetFormat()))
                    GLCalls().FramebufferRenderbufferEXT(GL_FRAMEBUFFER_EXT, GL_STENCIL_ATTACHMENT_EXT,
                                                         GL_RENDERBUFFER_EXT, depth->GetRenderbuffer());
            }
        }
    }
    // The capability and state calls below act on the current context, so this comes before them.
    MakeContextCurrent();

    // The factory gives the full set of capabilities first; the limits of the context actually
    // created then replace the matching fields.
    if (factory_)
        factory_->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps_);
    const D3DCAPS9& own = GetContextCaps();
    caps_.MaxActiveLights = own.MaxActiveLights;
    caps_.MaxTextureWidth = own.MaxTextureWidth;
    caps_.MaxTextureHeight = own.MaxTextureHeight;
    caps_.MaxAnisotropy = own.MaxAnisotropy;
    caps_.MaxVertexW = own.MaxVertexW;
    caps_.GuardBandLeft = own.GuardBandLeft;
    caps_.GuardBandTop = own.GuardBandTop;
    caps_.GuardBandRight = own.GuardBandRight;
    caps_.GuardBandBottom = own.GuardBandBottom;
    caps_.MaxTextureBlendStages = own.MaxTextureBlendStages;
    caps_.MaxSimultaneousTextures = own.MaxSimultaneousTextures;

    // Fixed-function stages stop at 8: a context with 16 textures gives 8, one with 4 gives 4.
    stageCount_ = std::min<uint32_t>(caps_.MaxSimultaneousTextures, 8);
    coordinateUnitCount_ = stageCount_;
    // The image-unit limit can pass the state arrays (32 on some renderers).
    unitCount_ = std::min<uint32_t>(uint32_t(std::max(0, GLCapsGetInt(kGLLimitImageUnits))), kMaxUnits);

    // Needs the current context. The texture stage call after it also needs the capabilities and
    // unit counts set above, since they bound its loop and the units that can be selected.
    ReapplyRenderStates(keepState);
    ReapplyTextureStageStates(keepState);
    if (!keepState)
        SetSamplerDefaults();
    // Colour arrays then go to OpenGL in their Direct3D byte order.
    if (GLCapsGet(kGLCapVertexArrayBGRA) && settings.useVBO)
        TvrHintSet(kTvrHintBGRAColourArrays, true);

    // Applied as well: a later SetViewport with the same words returns at once.
    ResetViewport();
    ApplyViewport();
    // Overrides the value copied from the context a few lines up.
    if (!GLCapsGet(kGLCapAnisotropic))
        caps_.MaxAnisotropy = 0;
    // These bits are added to what the factory reported once the context itself has the feature.
    if (GLCapsGet(kGLCapCubeMaps))
        caps_.TextureCaps |= 0x800;
    if (GLCapsGet(kGLCapDotProduct3))
        caps_.TextureOpCaps |= 0x800000;
    if (GLCapsGet(kGLCapCombine3))
        caps_.TextureOpCaps |= 0x1000000;
    vertexAttributeCount_ = uint32_t(std::max(0, GLCapsGetInt(kGLLimitVertexAttributes)));
    return D3D_OK;
}

// Windowed devices leave full screen; full-screen ones switch the display to
// the back buffer's mode (unless it is already there) and cover it with the window.
void TvrDirect3DDevice9::SetDisplayMode(const CDisplayRef& display, const D3DPRESENT_PARAMETERS& p)
{
    if (!CDisplayManager::GetCurrentModule())
        return;
    if (p.Windowed) {
        // Only a display in full-screen mode has anything to release.
        if (IsDisplayFullScreen())
            CDisplayManager::LeaveFullScreen(0);
        return;
    }
    // Already in full screen: an unchanged mode stays, which saves leaving and entering it again
    // on a Reset; any other mode is left before the new one is set.
    if (IsDisplayFullScreen()) {
        if (modeUnchanged_)
            return;
        CDisplayManager::LeaveFullScreen(0);
    }
    static const char kDirectDrawConfig[] = "Software\\Tevra\\DirectDraw\\Config";
    // Both start as false, so blanking and fading stay off unless the registry query turns them
    // on.
    bool blankAll = false, fade = false;
    RegQueryBool(HKEY_CURRENT_USER, kDirectDrawConfig, "BlankAllScreens", &blankAll);
    RegQueryBool(HKEY_CURRENT_USER, kDirectDrawConfig, "FadeOnFullScreen", &fade);
    // Four bytes at most, so the depth passed below is at most 32 bits: an A1R5G5B5 back buffer
    // gives 16, an A8R8G8B8 one 32.
    const uint32_t bytes = std::min<uint32_t>(TvrFormatBytesPerPixel(TvrFormatFromD3D(p.BackBufferFormat)), 4);
    // Without packed rates the application hands over plain hertz.
    uint32_t refresh = p.FullScreen_RefreshRateInHz;
    if (!TvrGetPackRefreshRate())
        refresh = DisplayPackRefreshRate(float(refresh), 0);
    // The sizes are passed as 16-bit signed numbers. A width of 40000 is cut to 32767, where a
    // plain cast would turn it into -25536.
    CDisplayManager::EnterFullScreen(display, int16_t(std::min<UINT>(p.BackBufferWidth, 0x7FFF)),
                                     int16_t(std::min<UINT>(p.BackBufferHeight, 0x7FFF)), int32_t(8 * bytes),
                                     refresh, blankAll ? 1 : 0, fade ? 1 : 0, 0);
    // Asked again, because entering full screen can fail; the window is moved and sized just when
    // the display really switched.
    if (IsDisplayFullScreen() && window_) {
        const Rect bounds = display.GetRect();
        SDL_SetWindowPosition(window_, bounds.left, bounds.top);
        SDL_SetWindowSize(window_, int(p.BackBufferWidth), int(p.BackBufferHeight));
    }
}

void TvrDirect3DDevice9::ReapplyRenderStates(bool keepState)
{
    if (!keepState) {
        // States without a line below start at 0. Float states are stored as the bits of the float
        // in a DWORD, the form in which SetRenderState receives them.
        std::memset(renderStates_, 0, sizeof(renderStates_));
        auto set = [this](DWORD state, DWORD value) { renderStates_[state] = value; };
        set(7, 1);
        set(8, 3);
        set(9, 2);
        set(19, 2);
        set(20, 1);
        set(22, 3);
        set(23, 4);
        set(25, 8);
        set(37, FloatBits(1.0f));
        set(38, FloatBits(1.0f));
        set(53, 1);
        set(54, 1);
        set(55, 1);
        set(56, 8);
        set(58, 0xFFFFFFFF);
        set(59, 0xFFFFFFFF);
        set(136, 1);
        set(137, 1);
        set(141, 1);
        set(142, 1);
        set(143, 1);
        set(145, 1);
        set(146, 2);
        set(147, 2);
        set(154, FloatBits(64.0f));
        set(155, FloatBits(1.0f));
        set(158, FloatBits(1.0f));
        set(161, 1);
        set(162, 0xFFFFFFFF);
        set(166, FloatBits(64.0f));
        set(168, 15);
        set(171, 1);
        set(178, FloatBits(1.0f));
        set(179, FloatBits(1.0f));
        set(182, FloatBits(1.0f));
        set(186, 1);
        set(187, 1);
        set(188, 1);
        set(189, 8);
        set(190, 15);
        set(191, 15);
        set(192, 15);
        set(193, 0xFFFFFFFF);
        set(207, 2);
        set(208, 1);
        set(209, 1);
    }
    // Re-applying sends every stored word through SetRenderState; the old
    // words are first made to differ so that each group is marked changed.
    DWORD saved[256];
    std::memcpy(saved, renderStates_, sizeof(saved));
    for (DWORD state = 0; state < 256; ++state) {
        // The inverted word differs from the saved one in every bit, so SetRenderState sees a
        // change even for a state that stays 0. One word is inverted at a time: a case that reads
        // another state, as SPECULARENABLE reads SPECULARMATERIALSOURCE, finds its true value.
        renderStates_[state] = ~saved[state];
        SetRenderState(state, saved[state]);
        // Keeps the rule of SetRenderState that COLORVERTEX reads as 1, and puts the saved word
        // back for the rest, whether or not the call accepted the state.
        renderStates_[state] = state == D3DRS_COLORVERTEX ? 1 : saved[state];
    }
}

void TvrDirect3DDevice9::ReapplyTextureStageStates(bool keepState)
{
    if (!keepState) {
        std::memset(stageStates_, 0, sizeof(stageStates_));
        std::memset(textureCoordinateDimension_, 0, sizeof(textureCoordinateDimension_));
        for (DWORD stage = 0; stage < 8; ++stage) {
            // Stage 0 gets working operations and stages 1 to 7 the value 1, which disables a
            // stage in Direct3D 9, so a new device uses one texture.
            stageStates_[stage][D3DTSS_COLOROP] = stage == 0 ? 4 : 1;
            stageStates_[stage][D3DTSS_COLORARG1] = 2;
            stageStates_[stage][D3DTSS_COLORARG2] = 1;
            stageStates_[stage][D3DTSS_ALPHAOP] = stage == 0 ? 2 : 1;
            stageStates_[stage][D3DTSS_ALPHAARG1] = 2;
            stageStates_[stage][D3DTSS_ALPHAARG2] = 1;
            lodBias_[stage] = 0;
        }
    }
    // Bounded by kMaxUnits as well, so that a context with many textures does not lead past the
    // stored words.
    const DWORD stages = std::min<DWORD>(caps_.MaxSimultaneousTextures, kMaxUnits);
    // Sends each stored word, including types the call refuses; those answers are ignored. No
    // inverted words are needed here, because SetTextureStageState marks a stage without comparing
    // old and new values.
    for (DWORD stage = 0; stage < stages; ++stage)
        for (DWORD type = 0; type < 256; ++type)
            SetTextureStageState(stage, type, stageStates_[stage][type]);
}

void TvrDirect3DDevice9::SetSamplerDefaults()
{
    std::memset(samplerStates_, 0, sizeof(samplerStates_));
    for (auto& sampler : samplerStates_) {
        // These are three of the four addressing words; the fourth, like the words not set here,
        // stays 0 from the memset.
        sampler[1] = sampler[2] = sampler[3] = 1;
        sampler[D3DSAMP_MAGFILTER] = 1;
        sampler[D3DSAMP_MINFILTER] = 1;
        sampler[D3DSAMP_MIPFILTER] = 0;
        sampler[D3DSAMP_MAXANISOTROPY] = 1;
    }
}

HRESULT TvrDirect3DDevice9::Reset(D3DPRESENT_PARAMETERS* parameters)
{
    // The index buffer and the eight vertex streams are let go before the surfaces and context are
    // rebuilt. The window is kept, and the states return to their defaults because keepState is
    // false.
    SetIndices(nullptr);
    for (UINT stream = 0; stream < 8; ++stream)
        SetStreamSource(stream, nullptr, 0, 0);
    return Initialise(0, D3DDEVTYPE_HAL, window_, 0, parameters, false);
}

// --- Render, sampler and texture-stage states ---

HRESULT TvrDirect3DDevice9::SetRenderState(DWORD state, DWORD value)
{
    // Keeps the index inside the 256 stored words.
    if (state > 255)
        return D3DERR_CONFLICTINGRENDERSTATE;
    // The word is stored before the range and case checks, so GetRenderState reads back even a
    // refused one: state 5 is stored and still answers with an error.
    const DWORD old = renderStates_[state];
    renderStates_[state] = value;
    if (state < 7 || state > 209)
        return D3DERR_CONFLICTINGRENDERSTATE;
    // Just the dirty_ marks depend on this. The cases that call OpenGL run for an equal word too,
    // and Clear relies on it when it restores the colour mask by setting the stored word again.
    const bool changed = old != value;
    COpenGLStateCache* cache = Cache();
    switch (state) {
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC:
        dirty_.depth |= changed;
        break;
    case D3DRS_FILLMODE:
        // 1, 2 and 3 become points, lines and filled polygons; any other value leaves the mode as
        // it was.
        if (cache && value >= 1 && value <= 3)
            cache->SetPolygonMode(value == 1 ? GL_POINT : value == 2 ? GL_LINE : GL_FILL);
        break;
    case D3DRS_SHADEMODE:
        // OpenGL's fixed pipeline has flat and smooth shading, so 3 is drawn like 2.
        if (value == 1)
            GLCalls().ShadeModel(GL_FLAT);
        else if (value == 2 || value == 3)
            GLCalls().ShadeModel(GL_SMOOTH);
        break;
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAREF:
    case D3DRS_ALPHAFUNC:
        dirty_.alphaTest |= changed;
        break;
    case D3DRS_CULLMODE:
        // Direct3D names the winding to remove, OpenGL the winding that is the front, and by
        // default it removes the back. Value 2 removes clockwise faces, so counter-clockwise
        // becomes the front; value 3 is the reverse.
        if (value == 1) {
            GLSetEnable(GL_CULL_FACE, false);
        } else if (value == 2 || value == 3) {
            frontFace_ = value == 2 ? GL_CCW : GL_CW;
            GLSetEnable(GL_CULL_FACE, true);
            if (cache)
                cache->SetFrontFace(frontFace_);
        }
        break;
    case D3DRS_DITHERENABLE:
        GLSetEnable(GL_DITHER, value != 0);
        break;
    case D3DRS_FOGENABLE:
    case D3DRS_FOGCOLOR:
    case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGSTART:
    case D3DRS_FOGEND:
    case D3DRS_FOGDENSITY:
    case D3DRS_RANGEFOGENABLE:
    case D3DRS_FOGVERTEXMODE:
        dirty_.fog |= changed;
        dirty_.programFog |= changed;
        break;
    case D3DRS_SPECULARENABLE: {
        static const float kBlack[4] = {0, 0, 0, 1};
        static const float kWhite[4] = {1, 1, 1, 1};
        // Turning specular off is done with a black material colour, which removes the highlight.
        // When it is on, a non-zero material source gives white, and otherwise the stored
        // material's own specular colour is used.
        const float* colour = value == 0 ? kBlack : renderStates_[D3DRS_SPECULARMATERIALSOURCE] ? kWhite : glMaterial_[2];
        GLCalls().Materialfv(GL_FRONT_AND_BACK, GL_SPECULAR, colour);
        break;
    }
    case D3DRS_TEXTUREFACTOR:
        ColourToFloats(value, textureFactor_);
        // Any stage may take the texture factor as an argument, so all of them are marked for
        // another pass.
        std::fill(std::begin(dirty_.stage), std::end(dirty_.stage), 1);
        dirty_.stageStates = true;
        break;
    case D3DRS_LIGHTING:
        dirty_.lights |= changed;
        break;
    case D3DRS_AMBIENT: {
        float colour[4];
        ColourToFloats(value, colour);
        GLCalls().LightModelfv(GL_LIGHT_MODEL_AMBIENT, colour);
        break;
    }
    case D3DRS_COLORVERTEX:
        // The value passed in is replaced: after setting 0, GetRenderState still reads 1.
        renderStates_[state] = 1;
        break;
    case D3DRS_LOCALVIEWER:
        GLCalls().LightModeli(GL_LIGHT_MODEL_LOCAL_VIEWER, GLint(value));
        break;
    case D3DRS_NORMALIZENORMALS:
        GLSetEnable(GL_NORMALIZE, value != 0);
        break;
    case D3DRS_CLIPPLANEENABLE:
        // Bit i belongs to plane i, so the value 5 enables planes 0 and 2 and disables the other
        // four.
        for (unsigned i = 0; i < 6; ++i)
            GLSetEnable(GL_CLIP_PLANE0 + i, (value >> i) & 1);
        break;
    case D3DRS_COLORWRITEENABLE:
    case 190:
    case 191:
    case 192: {
        // Bits 1, 2, 4 and 8 stand for red, green, blue and alpha: 7 writes colour and leaves
        // alpha alone.
        const bool r = value & 1, g = value & 2, b = value & 4, a = value & 8;
        if (GLCapsGet(kGLCapDrawBuffers2)) {
            // The main state goes to draw buffer 0, and 190, 191 and 192 go to buffers 1, 2 and 3.
            // Without indexed masks just the main state reaches OpenGL, and the other three words
            // are merely stored.
            const GLuint index = state == D3DRS_COLORWRITEENABLE ? 0 : GLuint(state - 189);
            if (cache) {
                cache->SetIndexedEnable(GL_BLEND, index, true);
                cache->SetColorMaskIndexed(index, r, g, b, a);
            }
        } else if (state == D3DRS_COLORWRITEENABLE && cache) {
            cache->SetColorMask(r, g, b, a);
        }
        // The per-buffer blend enable above stands until blending is applied again.
        dirty_.blend |= GLCapsGet(kGLCapDrawBuffers2) != 0;
        break;
    }
    case D3DRS_SCISSORTESTENABLE:
        GLSetEnable(GL_SCISSOR_TEST, value != 0);
        break;
    // The three adaptive tessellation words drive the depth-bounds group here, not tessellation.
    case D3DRS_ADAPTIVETESS_X:
    case D3DRS_ADAPTIVETESS_Z:
    case D3DRS_ADAPTIVETESS_W:
        dirty_.depthBounds |= changed;
        break;
    case D3DRS_SEPARATEALPHABLENDENABLE:
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_BLENDOP:
    case 207: case 208: case 209:
        dirty_.blend |= changed;
        break;
    case 175: case 195:
        dirty_.depthBias |= changed;
        break;
    case 52: case 53: case 54: case 55: case 56: case 57: case 58: case 59:
    case 185: case 186: case 187: case 188: case 189:
        dirty_.stencil |= changed;
        break;
    // Accepted and stored with no action at this point; states in no case end in the default
    // branch and report a conflict.
    case 16:
    case 128: case 129: case 130: case 131: case 132: case 133: case 134: case 135: case 136:
    case 145: case 146: case 147: case 148: case 151:
    case 154: case 155: case 156: case 157: case 158: case 159: case 160: case 161: case 162:
    case 166: case 194:
        break;
    default:
        return D3DERR_CONFLICTINGRENDERSTATE;
    }
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::GetRenderState(DWORD state, DWORD* value)
{
    if (!value || state > 255)
        return D3DERR_INVALIDCALL;
    *value = renderStates_[state];
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::SetSamplerState(DWORD sampler, DWORD type, DWORD value)
{
    // A sampler that cannot be selected is ignored quietly: the caller gets D3D_OK and nothing is
    // stored. The array access below is reached just for a selected unit.
    if (!SelectTextureUnit(sampler))
        return D3D_OK;
    if (type > 255)
        return kTvrE_INVALIDARG;
    const DWORD old = samplerStates_[sampler][type];
    samplerStates_[sampler][type] = value;
    switch (type) {
    // Addressing is marked on each call, even for the same value, while the filter words below are
    // marked on a change alone.
    case 1: case 2: case 3: case 4:
        dirty_.samplerAddressing = true;
        dirty_.addressing[sampler] = 1;
        break;
    case 5: case 6: case 7: case 9: case 10:
        if (old != value) {
            dirty_.samplerFiltering = true;
            dirty_.filtering[sampler] = 1;
        }
        break;
    case D3DSAMP_MIPMAPLODBIAS:
        // The bias reaches lodBias_ when the context supports it and the word differs. The sampler
        // word is stored either way, so GetSamplerState still returns it.
        if (GLCapsGet(kGLCapLODBias) && old != value) {
            lodBias_[sampler] = value;
            dirty_.lodBias = true;
        }
        break;
    case D3DSAMP_SRGBTEXTURE:
        break;
    default:
        return kTvrE_INVALIDARG;
    }
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::GetSamplerState(DWORD sampler, DWORD type, DWORD* value)
{
    // Unlike the setter, which ignores an unknown sampler, reading one is an error and leaves the
    // output untouched.
    if (!value || sampler >= kMaxUnits || type > 255)
        return D3DERR_INVALIDCALL;
    *value = samplerStates_[sampler][type];
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::SetTextureStageState(DWORD stage, DWORD type, DWORD value)
{
    // As with samplers, a stage that cannot be selected is ignored with D3D_OK and stores nothing.
    if (!SelectFixedTextureUnit(stage))
        return D3D_OK;
    if (type > 255)
        return kTvrE_INVALIDARG;
    // Stored ahead of the check on 28, so types 29 to 255 can be read back although setting them
    // answers with an error.
    stageStates_[stage][type] = value;
    if (type > 28)
        return kTvrE_INVALIDARG;
    switch (type) {
    // A new colour operation marks the operations group and then also does what the argument types
    // do, hence the fallthrough.
    case D3DTSS_COLOROP:
        dirty_.stageOperations = true;
        [[fallthrough]];
    case 2: case 3: case 4: case 5: case 6: case 26: case 27:
        dirty_.stageStates = true;
        dirty_.stage[stage] = 1;
        break;
    case 7: case 8: case 9: case 10: case 11: case 22: case 23: case 28:
        break;
    case D3DTSS_TEXTURETRANSFORMFLAGS: {
        // Bit 0x100 asks for projected coordinates, and the low byte is then the number of
        // coordinates: 0x103 gives 3. A count of 0 means the usual 2, and a word above 4 that
        // lacks the bit gives 0.
        const DWORD flags = (value & 0x100) ? (value & 0xFF) : value;
        textureCoordinateDimension_[stage] = flags == 0 ? 2 : flags <= 4 ? flags : 0;
        dirty_.textureTransforms = true;
        dirty_.texture[stage] = 1;
        break;
    }
    default:
        return kTvrE_INVALIDARG;
    }
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::GetTextureStageState(DWORD stage, DWORD type, DWORD* value)
{
    if (!value || stage >= kMaxUnits || type > 255)
        return D3DERR_INVALIDCALL;
    *value = stageStates_[stage][type];
    return D3D_OK;
}

// --- Fixed answers and small accessors ---

UINT TvrDirect3DDevice9::GetAvailableTextureMem()
{
    // Every renderer the host offers takes the accelerated pixel formats, so
    // a valid display answers with its renderer's texture memory.
    const CDisplayRef display = GetCurrentDisplay();
    return display.IsValid() ? GetDisplayTextureMemory(display) : 0;
}

HRESULT TvrDirect3DDevice9::GetDirect3D(IDirect3D9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    // The caller owns the reference added here. A device made without a factory answers D3D_OK
    // with a null pointer.
    if (factory_) {
        factory_->AddRef();
        *out = factory_;
    } else {
        *out = nullptr;
    }
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::GetDeviceCaps(D3DCAPS9* caps)
{
    if (!caps)
        return D3DERR_INVALIDCALL;
    *caps = caps_;
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::GetDisplayMode(UINT, D3DDISPLAYMODE* mode)
{
    return factory_ ? factory_->GetAdapterDisplayMode(0, mode) : D3DERR_INVALIDCALL;
}

HRESULT TvrDirect3DDevice9::SetCursorProperties(UINT x, UINT y, IDirect3DSurface9* surface)
{
    TvrDirect3DSurface9* object = AsSurface(surface);
    if (!object)
        return D3DERR_INVALIDCALL;
    const float hotSpot[2] = {float(x), float(y)};
    CCursor* cursor = object->GetCursor(hotSpot);
    // If the surface yields no cursor the call still succeeds, and the earlier cursor stays in
    // use.
    if (!cursor)
        return D3D_OK;
    // The cursor lives with its surface, which the device keeps while the cursor is current.
    object->TvrDirect3DSurface::AddRef();
    // The new surface has its reference before the old one is released, so setting the same
    // surface twice cannot drop its count to 0 in between.
    if (cursorSurface_)
        cursorSurface_->TvrDirect3DSurface::Release();
    cursorSurface_ = object;
    cursor_ = cursor;
    cursor_->Set();
    return D3D_OK;
}

BOOL TvrDirect3DDevice9::ShowCursor(BOOL show)
{
    const BOOL previous = cursorShown_ ? TRUE : FALSE;
    // Without a cursor just the flag is kept. A hide is passed on when the cursor was shown
    // before, so repeated hides reach the cursor once; a show is passed on each time.
    if (cursor_) {
        if (show)
            cursor_->Show();
        else if (cursorShown_)
            cursor_->Hide();
    }
    cursorShown_ = show != 0;
    return previous;
}

void TvrDirect3DDevice9::SetGammaRamp(UINT, DWORD, const D3DGAMMARAMP* ramp)
{
    // A weak function that the program does not provide has a null address, so its name is tested
    // before the call.
    if (ramp && SetDeviceGammaRamp)
        SetDeviceGammaRamp(nullptr, ramp);
}

void TvrDirect3DDevice9::GetGammaRamp(UINT, D3DGAMMARAMP* ramp)
{
    if (ramp && GetDeviceGammaRamp)
        GetDeviceGammaRamp(nullptr, ramp);
}

HRESULT TvrDirect3DDevice9::ValidateDevice(DWORD* passes)
{
    // Each state setup is reported as drawable in one pass.
    if (passes)
        *passes = 1;
    return D3D_OK;
}

// --- Targets ---

void TvrDirect3DDevice9::SetColourTargetSlot(unsigned index, TvrDirect3DSurface9* surface)
{
    if (index >= 4)
        return;
    // Slot 0 is held by the base class. targets_[0] just repeats the pointer, without a reference
    // or an attachment of its own, unlike slots 1 to 3.
    if (index == 0) {
        SetRenderTargetBase(surface, 0);
        targets_[0] = surface;
        return;
    }
    // Setting the same surface again would detach and attach it for nothing.
    if (targets_[index] == surface)
        return;
    // The slot is emptied and the surface detached from the framebuffer while it surely exists,
    // because the release may destroy it.
    if (TvrDirect3DSurface9* old = targets_[index]) {
        targets_[index] = nullptr;
        old->DetachRenderTargetFBO(index);
        old->TvrDirect3DSurface::Release();
    }
    targets_[index] = surface;
    if (surface) {
        surface->TvrDirect3DSurface::AddRef();
        surface->AttachRenderTargetFBO(index);
    }
}

HRESULT TvrDirect3DDevice9::CreateRenderTarget(UINT width, UINT height, D3DFORMAT format, DWORD multiSample,
                                               DWORD quality, BOOL, IDirect3DSurface9** out, HANDLE*)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    // Render targets draw into framebuffer objects; the window-backed
    // methods map to them.
    const D3DSURFACE_DESC desc = {format, D3DRTYPE_SURFACE, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, multiSample,
                                  quality, width, height};
    auto* surface = new TvrDirect3DSurface9(this, desc, 0, true, false, nullptr);
    // The new surface has no reference yet, so a failed one is deleted directly; Release would
    // have nothing to count down. The output is written after success alone, with one reference
    // for the caller.
    if (!surface->IsValid()) {
        delete surface;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    surface->TvrDirect3DSurface::AddRef();
    *out = surface;
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::CreateDepthStencilSurface(UINT width, UINT height, D3DFORMAT format, DWORD multiSample,
                                                      DWORD, BOOL, IDirect3DSurface9** out, HANDLE*)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    // Colour formats are refused before any storage is made.
    if (!TvrFormatIsDepth(TvrFormatFromD3D(format)))
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC desc = {format, D3DRTYPE_SURFACE, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, multiSample, 0,
                                  width, height};
    auto* surface = new TvrDirect3DSurface9(this, desc, 0, true, false, nullptr);
    if (!surface->IsValid()) {
        delete surface;
        return D3DERR_OUTOFVIDEOMEMORY;
    }
    surface->TvrDirect3DSurface::AddRef();
    *out = surface;
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::CreateOffscreenPlainSurface(UINT width, UINT height, D3DFORMAT format, DWORD pool,
                                                        IDirect3DSurface9** out, HANDLE*)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC desc = {format, D3DRTYPE_SURFACE, 0, pool, 0, 0, width, height};
    // Usage is 0 and the pool is the caller's choice, so this can be a system-memory surface of
    // the kind GetRenderTargetData wants as its destination.
    auto* surface = new TvrDirect3DSurface9(this, desc, 0, false, false, nullptr);
    if (!surface->IsValid()) {
        delete surface;
        // Reports general memory rather than video memory, unlike the two target functions above.
        return kTvrE_OUTOFMEMORY;
    }
    surface->TvrDirect3DSurface::AddRef();
    *out = surface;
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::SetRenderTarget(DWORD index, IDirect3DSurface9* surface)
{
    if (index >= 4)
        return D3DERR_INVALIDCALL;
    TvrDirect3DSurface9* target = AsSurface(surface);
    // Refuses an object of another implementation and a surface not made as a render target. A
    // null surface passes, because it means unbinding the slot.
    if (surface && (!target || !(target->Desc().Usage & D3DUSAGE_RENDERTARGET)))
        return D3DERR_INVALIDCALL;
    // Another device's surface draws through that device's objects.
    if (target && target->TvrDirect3DSurface::GetDevice() != this)
        return D3DERR_INVALIDCALL;
    // Slots 1 to 3 may be emptied, but slot 0 must keep a surface.
    if (!surface && index == 0)
        return D3DERR_INVALIDCALL;
    // A surface that is a level of a texture tells that texture that its content now comes from
    // drawing.
    if (auto* texture = target ? dynamic_cast<TvrDirect3DTexture*>(target->GetContainerObject()) : nullptr)
        texture->SetRendered(true);
    SetColourTargetSlot(index, target);
    if (index == 0 && target) {
        // Applied even when the words are unchanged: the rows of the OpenGL
        // viewport depend on the height of the target, which may have changed.
        const D3DVIEWPORT9 viewport = {0, 0, target->GetWidth(), target->GetHeight(), 0.0f, 1.0f};
        viewportMode_ = 0;
        SetViewportBase(viewport);
        // Opens the scissor to the whole new target. It comes after the slot has been set because
        // SetScissorRect turns rows over with targetHeight_.
        const RECT scissor = {0, 0, LONG(target->GetWidth()), LONG(target->GetHeight())};
        SetScissorRect(&scissor);
    }
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::GetRenderTarget(DWORD index, IDirect3DSurface9** out)
{
    if (!out || index >= 4)
        return D3DERR_INVALIDCALL;
    // The surface bound at that slot, with a reference for the caller; none
    // bound there is not found.
    TvrDirect3DSurface9* target = index == 0 ? GetRenderTargetRef() : GetColourTarget(index);
    // The call used for slot 0 adds the caller's reference itself; the other slots lend their
    // pointer, so it is added here.
    if (index != 0 && target)
        target->AddRef();
    *out = target;
    return target ? D3D_OK : D3DERR_NOTFOUND;
}

HRESULT TvrDirect3DDevice9::GetBackBuffer(UINT, UINT index, DWORD type, IDirect3DSurface9** out)
{
    // There is one back buffer, so index 0 and type 0 are the only combination accepted.
    if (index != 0 || type != 0 || !out)
        return D3DERR_INVALIDCALL;
    // The back buffer, also while another surface is render target 0.
    if (TvrDirect3DSurface9* back = backBuffer_) {
        back->AddRef();
        *out = back;
        return D3D_OK;
    }
    *out = GetRenderTargetRef();
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::SetDepthStencilSurface(IDirect3DSurface9* surface)
{
    // Null unbinds the depth surface, after which Clear refuses depth and stencil flags.
    if (!surface) {
        SetDepthStencilSurfaceBase(nullptr);
        return D3D_OK;
    }
    D3DSURFACE_DESC desc;
    const HRESULT result = surface->GetDesc(&desc);
    if (result != D3D_OK)
        return result;
    TvrDirect3DSurface9* depth = AsSurface(surface);
    // A foreign object or a surface made for another use is refused, and the bound depth surface
    // stays.
    if (!depth || !(desc.Usage & D3DUSAGE_DEPTHSTENCIL))
        return D3DERR_INVALIDCALL;
    SetDepthStencilSurfaceBase(depth);
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::GetDepthStencilSurface(IDirect3DSurface9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = GetDepthStencilSurfaceRef();
    // An empty binding is no error here, where GetRenderTarget would answer not found.
    return D3D_OK;
}

// --- Viewport, scissor, clear, present and copies ---

HRESULT TvrDirect3DDevice9::SetViewport(const D3DVIEWPORT9* viewport)
{
    // Null is accepted and sends the current viewport again. Clear uses this after it has drawn
    // with its own scissor rectangles.
    if (!viewport) {
        D3DVIEWPORT9 current;
        GetViewportBase(&current);
        SetViewportBase(current);
        return D3D_OK;
    }
    // Equal words change nothing and return early. SetRenderTarget needs them applied all the same
    // and so calls SetViewportBase itself.
    if (viewport->X == viewport_.X && viewport->Y == viewport_.Y && viewport->Width == viewport_.Width &&
        viewport->Height == viewport_.Height && viewport->MinZ == viewport_.MinZ && viewport->MaxZ == viewport_.MaxZ)
        return D3D_OK;
    viewportMode_ = 0;
    SetViewportBase(*viewport);
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::GetViewport(D3DVIEWPORT9* viewport)
{
    if (viewport)
        GetViewportBase(viewport);
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::SetScissorRect(const RECT* rect)
{
    if (!rect)
        return D3DERR_INVALIDCALL;
    // Kept in Direct3D's rows, counted from the top, and turned over for OpenGL alone. On a target
    // 480 high, top 100 and bottom 300 give a lower edge of 480 - 300 = 180 and a height of 200.
    scissor_ = *rect;
    if (COpenGLStateCache* cache = Cache())
        cache->SetScissor(rect->left, GLint(targetHeight_) - rect->bottom, rect->right - rect->left,
                          rect->bottom - rect->top);
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::Clear(DWORD count, const D3DRECT* rects, DWORD flags, DWORD colour, float z,
                                  DWORD stencil)
{
    // Checked before any state is touched, so a refused call clears nothing, not even the colour
    // it may also have asked for.
    if ((flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !HasDepthStencilSurface())
        return D3DERR_INVALIDCALL;
    if ((flags & D3DCLEAR_STENCIL) && !TvrFormatHasStencil(GetDepthStencilFormat()))
        return D3DERR_INVALIDCALL;
    MakeContextCurrent();
    COpenGLStateCache* cache = Cache();
    if (!cache)
        return D3D_OK;
    const bool drawBuffers2 = GLCapsGet(kGLCapDrawBuffers2) != 0;
    bool restoreColour = false, restoreDepth = false, restoreStencil = false;
    GLbitfield mask = 0;
    if (flags & D3DCLEAR_TARGET) {
        // Direct3D's Clear ignores the write masks, but glClear obeys them. A mask that blocks
        // something is therefore opened for the clear, and a flag records that it has to be put
        // back. With indexed masks the words of buffers 1 to 3 count as well.
        const bool allWrite = renderStates_[D3DRS_COLORWRITEENABLE] == 15 &&
                              (!drawBuffers2 || (renderStates_[190] == 15 && renderStates_[191] == 15 &&
                                                 renderStates_[192] == 15));
        if (!allWrite) {
            cache->SetColorMask(true, true, true, true);
            restoreColour = true;
        }
        float c[4];
        ColourToFloats(colour, c);
        cache->SetClearColor(c[0], c[1], c[2], c[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & D3DCLEAR_ZBUFFER) {
        mask |= GL_DEPTH_BUFFER_BIT;
        GLCalls().ClearDepth(z);
        // With depth writes off, glClear would leave the depth buffer as it was.
        if (renderStates_[D3DRS_ZWRITEENABLE] == 0) {
            cache->SetDepthMask(true);
            restoreDepth = true;
        }
    }
    if (flags & D3DCLEAR_STENCIL) {
        mask |= GL_STENCIL_BUFFER_BIT;
        GLCalls().ClearStencil(GLint(stencil));
        // A full mask needs no change; any other would protect some stencil bits from the clear.
        if (renderStates_[D3DRS_STENCILWRITEMASK] != 0xFFFFFFFF) {
            cache->SetStencilMask(0xFFFFFFFF);
            restoreStencil = true;
        }
    }

    D3DVIEWPORT9 v;
    GetViewportBase(&v);
    // The viewport as edges, cut down by the scissor rectangle when that test is on: a viewport
    // from 0 to 640 and a scissor from 100 to 800 leave 100 to 640.
    D3DRECT area = {LONG(v.X), LONG(v.Y), LONG(v.X + v.Width), LONG(v.Y + v.Height)};
    if (renderStates_[D3DRS_SCISSORTESTENABLE]) {
        area.x1 = std::max(area.x1, scissor_.left);
        area.y1 = std::max(area.y1, scissor_.top);
        area.x2 = std::min(area.x2, scissor_.right);
        area.y2 = std::min(area.y2, scissor_.bottom);
    }
    const D3DRECT* list = nullptr;
    DWORD listCount = 0;
    if (count == 0) {
        // A viewport that covers the target needs no rectangle. If the scissor is smaller, its
        // test is still enabled in OpenGL and limits the plain clear by itself.
        if (!(v.X == 0 && v.Y == 0 && v.Width >= targetWidth_ && v.Height >= targetHeight_)) {
            list = &area;
            listCount = 1;
        }
    } else if (rects) {
        list = rects;
        listCount = count;
    }
    if (!list) {
        GLCalls().Clear(mask);
    } else {
        const GLint h = GLint(targetHeight_);
        // glClear takes no rectangle but respects the scissor test, so each area is cleared by
        // setting the scissor to it.
        cache->SetEnable(GL_SCISSOR_TEST, true);
        for (DWORD i = 0; i < listCount; ++i) {
            const D3DRECT& r = list[i];
            // Empty or reversed rectangles clear nothing, and a negative scissor size would be an
            // OpenGL error.
            if (r.x2 <= r.x1 || r.y2 <= r.y1)
                continue;
            // Turns the rows over: with h = 480, y1 = 100 and y2 = 300 the lower edge is 480 - 100
            // - 200 = 180.
            cache->SetScissor(r.x1, h - r.y1 - (r.y2 - r.y1), r.x2 - r.x1, r.y2 - r.y1);
            GLCalls().Clear(mask);
        }
        SetViewport(nullptr);
        // Puts the test and rectangle back as the application set them, since the loop replaced
        // both.
        cache->SetEnable(GL_SCISSOR_TEST, renderStates_[D3DRS_SCISSORTESTENABLE] != 0);
        cache->SetScissor(scissor_.left, h - scissor_.bottom, scissor_.right - scissor_.left,
                          scissor_.bottom - scissor_.top);
    }
    if (restoreColour) {
        // Goes through SetRenderState, which picks the plain or indexed mask call and acts even
        // though the word is unchanged.
        SetRenderState(D3DRS_COLORWRITEENABLE, renderStates_[D3DRS_COLORWRITEENABLE]);
        if (drawBuffers2)
            for (DWORD state = 190; state <= 192; ++state)
                SetRenderState(state, renderStates_[state]);
    }
    if (restoreDepth)
        cache->SetDepthMask(renderStates_[D3DRS_ZWRITEENABLE] != 0);
    if (restoreStencil)
        cache->SetStencilMask(renderStates_[D3DRS_STENCILWRITEMASK]);
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::Present(const RECT* source, const RECT* destination, HWND, const void*)
{
    // Just this mode needs a copy, because the picture is in the private framebuffer; otherwise
    // the back buffer is the window's own and PresentBase is enough.
    const bool allFBOs = TvrGetDeviceSettings().useAllFBOs && framebuffer_;
    COpenGLStateCache* cache = Cache();
    GLint readBinding = 0, drawBinding = 0;
    if (allFBOs && cache) {
        // Remembered so that the application's bindings can return once the picture has been
        // shown.
        GLCalls().GetIntegerv(GL_READ_FRAMEBUFFER_BINDING_EXT, &readBinding);
        GLCalls().GetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING_EXT, &drawBinding);
        cache->BindFramebuffer(GL_READ_FRAMEBUFFER_EXT, framebuffer_);
        cache->BindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, 0);
        const GLint h = GLint(targetHeight_);
        // Rows of the source count from the bottom: on a target 480 high, the upper half from top
        // 0 to bottom 240 becomes 240 to 480.
        GLint sx0 = 0, sy0 = 0, sx1 = GLint(targetWidth_), sy1 = h;
        if (source) {
            sx0 = source->left;
            sx1 = source->right;
            sy0 = h - source->bottom;
            sy1 = h - source->top;
        }
        // Without a window the size stays 0 x 0 and the default destination is empty.
        int width = 0, height = 0;
        if (window_)
            SDL_GetWindowSize(window_, &width, &height);
        GLint dx0 = 0, dy0 = 0, dx1 = width, dy1 = height;
        if (destination) {
            // Rows count from the window's top; the blit counts from its bottom.
            dx0 = destination->left;
            dx1 = destination->right;
            dy0 = height - destination->bottom;
            dy1 = height - destination->top;
        }
        // The scissor test also cuts a framebuffer blit, so it is off for the copy and returns to
        // the stored state afterwards.
        cache->SetEnable(GL_SCISSOR_TEST, false);
        GLCalls().BlitFramebufferEXT(sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Reading and drawing now both refer to the window's framebuffer while PresentBase runs.
        cache->BindFramebuffer(GL_READ_FRAMEBUFFER_EXT, 0);
        cache->SetEnable(GL_SCISSOR_TEST, renderStates_[D3DRS_SCISSORTESTENABLE] != 0);
    }
    // PresentBase answers 0 for success.
    const HRESULT result = PresentBase() == 0 ? D3D_OK : D3DERR_INVALIDCALL;
    if (allFBOs && cache) {
        cache->BindFramebuffer(GL_READ_FRAMEBUFFER_EXT, GLuint(readBinding));
        cache->BindFramebuffer(GL_DRAW_FRAMEBUFFER_EXT, GLuint(drawBinding));
    }
    return result;
}

HRESULT TvrDirect3DDevice9::StretchRect(IDirect3DSurface9* source, const RECT* sourceRect,
                                        IDirect3DSurface9* destination, const RECT* destinationRect, DWORD filter)
{
    TvrDirect3DSurface9* from = AsSurface(source);
    TvrDirect3DSurface9* to = AsSurface(destination);
    if (!from || !to)
        return D3DERR_INVALIDCALL;
    CGRect s, d;
    if (sourceRect)
        s = ToCGRect(*sourceRect);
    if (destinationRect)
        d = ToCGRect(*destinationRect);
    // CopyRect numbers the filters differently: 1 becomes 2, 2 becomes 1, and anything else is 0.
    const uint32_t code = filter == 1 ? 2 : filter == 2 ? 1 : 0;
    // A missing rectangle is passed on as null, so the zero-sized s or d is never taken for a real
    // area.
    return CopyRect(to, from, sourceRect ? &s : nullptr, destinationRect ? &d : nullptr, code) ? D3D_OK
                                                                                              : D3DERR_INVALIDCALL;
}

HRESULT TvrDirect3DDevice9::UpdateSurface(IDirect3DSurface9* source, const RECT* sourceRect,
                                          IDirect3DSurface9* destination, const POINT* point)
{
    TvrDirect3DSurface9* from = AsSurface(source);
    TvrDirect3DSurface9* to = AsSurface(destination);
    if (!from || !to)
        return D3DERR_INVALIDCALL;
    if (sourceRect) {
        const CGRect s = ToCGRect(*sourceRect);
        // The copy keeps the source's size and the point moves its origin alone: a 64 x 32 area
        // with point (10, 20) lands at (10, 20), still 64 x 32. Without a point it lands where it
        // came from.
        CGRect d = s;
        if (point) {
            d.origin.x = float(point->x);
            d.origin.y = float(point->y);
        }
        CopyRect(to, from, &s, &d, 0);
    } else {
        CopyRect(to, from, nullptr, nullptr, 0);
    }
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::GetRenderTargetData(IDirect3DSurface9* renderTarget, IDirect3DSurface9* destination)
{
    TvrDirect3DSurface9* from = AsSurface(renderTarget);
    TvrDirect3DSurface9* to = AsSurface(destination);
    if (!from || !to)
        return D3DERR_INVALIDCALL;
    const D3DSURFACE_DESC& s = from->Desc();
    const D3DSURFACE_DESC& d = to->Desc();
    // Reading back needs a single-sample render target in the default pool and a system-memory
    // surface of the same format.
    if (!(s.Usage & D3DUSAGE_RENDERTARGET) || s.Pool != D3DPOOL_DEFAULT || s.MultiSampleType != 0 ||
        d.Pool != D3DPOOL_SYSTEMMEM || d.Format != s.Format)
        return D3DERR_INVALIDCALL;
    const CGRect whole = WholeRect(from);
    const CGRect wholeDestination = WholeRect(to);
    CopyRect(to, from, &whole, &wholeDestination, 0);
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::UpdateTexture(IDirect3DBaseTexture9* source, IDirect3DBaseTexture9* destination)
{
    // A null pointer and an object of another implementation both become null, which
    // UpdateTextureBase refuses.
    auto* from = source ? dynamic_cast<TvrDirect3DTexture*>(source) : nullptr;
    auto* to = destination ? dynamic_cast<TvrDirect3DTexture*>(destination) : nullptr;
    return UpdateTextureBase(from, to) ? D3D_OK : D3DERR_INVALIDCALL;
}

bool TvrDirect3DDevice9::UpdateTextureBase(TvrDirect3DTexture* source, TvrDirect3DTexture* destination)
{
    // Both textures must be of the same kind, and a render target cannot be the source.
    if (!source || !destination || source->GetKind() != destination->GetKind() || source->IsRenderTarget())
        return false;
    // More than one face means a cube, whose surfaces are found by face and level instead of by
    // level alone.
    const bool cube = source->GetFaceCount() > 1;
    for (uint32_t face = 0; face < source->GetFaceCount(); ++face) {
        for (uint32_t level = 0; level < source->GetLevelCount(); ++level) {
            TvrDirect3DSurface9* from = cube ? source->GetCubeSurface(face, level) : source->GetSurface(level);
            // Levels without a dirty area are skipped, so a second update with nothing written in
            // between has no such level to copy again unless the mark is still set.
            if (!from || !from->HasDirtyRect())
                continue;
            TvrDirect3DSurface9* to = cube ? destination->GetCubeSurface(face, level) : destination->GetSurface(level);
            // The destination may have fewer levels; those it lacks are passed over.
            if (!to)
                continue;
            // The first failed copy ends the update, and levels copied before it stay copied.
            if (!CopyRect(to, from, nullptr, nullptr, 0))
                return false;
        }
    }
    return true;
}

HRESULT TvrDirect3DDevice9::BeginScene()
{
    BeginSceneBase();
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::EndScene()
{
    EndSceneBase();
    return D3D_OK;
}

// --- Resources built by the texture, buffer, declaration and query code ---

HRESULT TvrDirect3DDevice9::CreateTexture(UINT width, UINT height, UINT levels, DWORD usage, D3DFORMAT format,
                                          DWORD pool, IDirect3DTexture9** out, HANDLE*)
{
    return TvrCreateTexture(this, width, height, levels, usage, format, pool, out);
}

HRESULT TvrDirect3DDevice9::CreateVolumeTexture(UINT width, UINT height, UINT depth, UINT levels, DWORD usage,
                                                D3DFORMAT format, DWORD pool, IDirect3DVolumeTexture9** out, HANDLE*)
{
    return TvrCreateVolumeTexture(this, width, height, depth, levels, usage, format, pool, out);
}

HRESULT TvrDirect3DDevice9::CreateCubeTexture(UINT edge, UINT levels, DWORD usage, D3DFORMAT format, DWORD pool,
                                              IDirect3DCubeTexture9** out, HANDLE*)
{
    // Depends on the context, so the answer can differ between renderers; it comes before any
    // other argument is looked at.
    if (!GLCapsGet(kGLCapCubeMaps))
        return D3DERR_NOTAVAILABLE;
    return TvrCreateCubeTexture(this, edge, levels, usage, format, pool, out);
}

HRESULT TvrDirect3DDevice9::CreateVertexBuffer(UINT length, DWORD usage, DWORD fvf, DWORD pool,
                                               IDirect3DVertexBuffer9** out, HANDLE*)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    const D3DVERTEXBUFFER_DESC desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage, pool, length, fvf};
    auto* buffer = new TvrDirect3DVertexBuffer9(this, length, desc);
    // A new buffer has no reference, so this is the one the caller releases.
    buffer->AddRef();
    *out = buffer;
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::CreateIndexBuffer(UINT length, DWORD usage, D3DFORMAT format, DWORD pool,
                                              IDirect3DIndexBuffer9** out, HANDLE*)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    const D3DINDEXBUFFER_DESC desc = {format, D3DRTYPE_INDEXBUFFER, usage, pool, length};
    auto* buffer = new TvrDirect3DIndexBuffer9(this, length, desc);
    buffer->AddRef();
    *out = buffer;
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::CreateVertexDeclaration(const D3DVERTEXELEMENT9* elements,
                                                    IDirect3DVertexDeclaration9** out)
{
    if (!elements || !out)
        return D3DERR_INVALIDCALL;
    auto* declaration = new TvrDirect3DVertexDeclaration9(this);
    // Refused elements leave an object nobody has a reference to, which is deleted directly, and
    // the output is not written.
    if (!declaration->SetElements(elements)) {
        delete declaration;
        return D3DERR_INVALIDCALL;
    }
    declaration->AddRef();
    *out = declaration;
    return D3D_OK;
}

HRESULT TvrDirect3DDevice9::CreateQuery(DWORD type, IDirect3DQuery9** out)
{
    // The type is checked first because a null output is a question and not a mistake: Direct3D
    // programs pass null to learn whether a query type is supported, and get D3D_OK without an
    // object.
    if (!TvrDirect3DQuery9::IsQueryTypeSupported(type))
        return D3DERR_NOTAVAILABLE;
    if (!out)
        return D3D_OK;
    auto* query = new TvrDirect3DQuery9(this, type);
    query->AddRef();
    *out = query;
    return D3D_OK;
}

// --- Creation through the factory ---

HRESULT TvrCreateDevice(TvrDirect3D9* owner, UINT adapter, DWORD deviceType, HWND focusWindow, DWORD behaviorFlags,
                        D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device)
{
    if (!device || !parameters)
        return D3DERR_INVALIDCALL;
    auto* object = new TvrDirect3DDevice9(owner);
    // The caller's reference is taken before Initialise, so that objects which take and drop
    // device references during the set-up cannot bring the count back to 0.
    object->TvrDirect3DDevice::AddRef();
    // The window named in the parameters comes first; the focus window is used when there is none.
    HWND window = parameters && parameters->hDeviceWindow ? parameters->hDeviceWindow : focusWindow;
    const HRESULT result =
        object->Initialise(adapter, deviceType, TvrWindowFromHandle(window), behaviorFlags, parameters, false);
    *device = object;
    return result;
}

} // namespace Tevra
