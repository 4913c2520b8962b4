/*
 * Turns Direct3D 9 texture calls into work on level surfaces. Each leaf class looks a surface up
 * by level, or by face and level, and hands it to a shared static helper that treats a missing
 * surface as null. Construction runs the other way: a leaf constructor calls Init, which reaches
 * back through the virtual CreateSurface for its surfaces and reports whether they could be made.
 * The two factory functions check that outcome before a caller sees the texture.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"

#include "Tevra/Source/Direct3D/GLCaps.h"

namespace Tevra {

namespace {


} // namespace

// Tests single bits, so other usage flags don't matter here. The render-target bit is looked at
// first and wins when both are set: usage 3 (render target 1 plus depth-stencil 2) with cube false
// gives kKindRenderTarget.
TvrDirect3DTexture::Kind TvrTextureKindFromUsage(DWORD usage, bool cube)
{
    if (usage & D3DUSAGE_RENDERTARGET)
        return cube ? TvrDirect3DTexture::kKindCubeRenderTarget : TvrDirect3DTexture::kKindRenderTarget;
    if (usage & D3DUSAGE_DEPTHSTENCIL)
        return cube ? TvrDirect3DTexture::kKindCubeDepthStencil : TvrDirect3DTexture::kKindDepthStencil;
    return cube ? TvrDirect3DTexture::kKindCube : TvrDirect3DTexture::kKind2D;
}

template <class Interface, const TvrResourceAnswers& Answers>
TvrDirect3DSurface9* TvrDirect3DTextureInterface<Interface, Answers>::CreateSurface(uint32_t width, uint32_t height,
                                                                          uint32_t level)
{
    // Filled by position: the two zeros are the multisample type and quality, so level surfaces
    // are described as not multisampled, and the size comes last.
    const D3DSURFACE_DESC desc = {GetD3DFormat(), D3DRTYPE_SURFACE, GetUsage(), GetPool(), 0, 0, width, height};
    // Only a texture made exactly for rendering or depth has target surfaces.
    const bool target = GetUsage() == D3DUSAGE_RENDERTARGET || GetUsage() == D3DUSAGE_DEPTHSTENCIL;
    // A 2-D level gets this texture as its container. A cube level gets null, so code that follows
    // a surface back to its container must allow for there being none.
    TvrSurfaceContainer* container = GetResourceType() == D3DRTYPE_CUBETEXTURE ? nullptr : this;
    return new TvrDirect3DSurface9(GetTextureDevice(), desc, level, target, false, container);
}

template <class Interface, const TvrResourceAnswers& Answers>
HRESULT TvrDirect3DTextureInterface<Interface, Answers>::HandOut(TvrDirect3DSurface9* found, IDirect3DSurface9** surface)
{
    if (!surface)
        return D3DERR_INVALIDCALL;
    // The caller receives its own reference and must release it. A null surface is still stored,
    // with D3D_OK, so the out pointer has to be tested as well as the result.
    if (found)
        found->AddRef();
    *surface = found;
    return D3D_OK;
}

template <class Interface, const TvrResourceAnswers& Answers>
HRESULT TvrDirect3DTextureInterface<Interface, Answers>::Describe(TvrDirect3DSurface9* found, D3DSURFACE_DESC* desc)
{
    if (!found)
        return D3D_OK;
    // The extra reference lasts just for the GetDesc call. The result is saved first, so the
    // surface isn't touched after Release.
    found->AddRef();
    const HRESULT result = found->GetDesc(desc);
    found->Release();
    return result;
}

template <class Interface, const TvrResourceAnswers& Answers>
HRESULT TvrDirect3DTextureInterface<Interface, Answers>::Lock(TvrDirect3DSurface9* found, D3DLOCKED_RECT* locked,
                                                     const RECT* rect, DWORD flags)
{
    return found ? found->LockRect(locked, rect, flags) : D3DERR_INVALIDCALL;
}

template <class Interface, const TvrResourceAnswers& Answers>
HRESULT TvrDirect3DTextureInterface<Interface, Answers>::Unlock(TvrDirect3DSurface9* found)
{
    return found ? found->UnlockRect() : D3DERR_INVALIDCALL;
}

// The template's member bodies are in this source file, so other sources can link only against the
// instantiations listed here. A further interface and answers pair needs its own line.
template class TvrDirect3DTextureInterface<IDirect3DTexture9, kTvrTextureAnswers>;
template class TvrDirect3DTextureInterface<IDirect3DCubeTexture9, kTvrCubeTextureAnswers>;

TvrDirect3DTexture9::TvrDirect3DTexture9(TvrDirect3DDevice* device, UINT width, UINT height, UINT levels,
                                         DWORD usage, D3DFORMAT format, DWORD pool)
    : TvrDirect3DTextureInterface(device, D3DRTYPE_TEXTURE, usage, format, pool)
{
    // Init has to run in this body, not in the TvrDirect3DTexture constructor: it makes surfaces
    // through the virtual CreateSurface, whose override is reachable only once the interface base
    // is built.
    valid_ = Init(width, height, levels, TvrTextureKindFromUsage(usage, false), TvrFormatFromD3D(format));
}

HRESULT TvrDirect3DTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    return Describe(GetSurface(level), desc);
}

HRESULT TvrDirect3DTexture9::GetSurfaceLevel(UINT level, IDirect3DSurface9** surface)
{
    return HandOut(GetSurface(level), surface);
}

HRESULT TvrDirect3DTexture9::LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags)
{
    return Lock(GetSurface(level), locked, rect, flags);
}

HRESULT TvrDirect3DTexture9::UnlockRect(UINT level)
{
    return Unlock(GetSurface(level));
}

bool TvrDirect3DCubeTexture9::IsSupported()
{
    return GLCapsGet(kGLCapCubeMaps) != 0;
}

TvrDirect3DCubeTexture9::TvrDirect3DCubeTexture9(TvrDirect3DDevice* device, UINT edgeLength, UINT levels,
                                                 DWORD usage, D3DFORMAT format, DWORD pool)
    : TvrDirect3DTextureInterface(device, D3DRTYPE_CUBETEXTURE, usage, format, pool)
{
    // One edge length serves as both width and height, which keeps the faces square.
    valid_ = Init(edgeLength, edgeLength, levels, TvrTextureKindFromUsage(usage, true), TvrFormatFromD3D(format));
}

HRESULT TvrDirect3DCubeTexture9::GetLevelDesc(UINT level, D3DSURFACE_DESC* desc)
{
    // Face 0 stands for the whole level, since the faces share one edge length, format, usage and
    // pool.
    return Describe(GetCubeSurface(0, level), desc);
}

HRESULT TvrDirect3DCubeTexture9::GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface)
{
    return HandOut(GetCubeSurface(face, level), surface);
}

HRESULT TvrDirect3DCubeTexture9::LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked,
                                          const RECT* rect, DWORD flags)
{
    return Lock(GetCubeSurface(face, level), locked, rect, flags);
}

HRESULT TvrDirect3DCubeTexture9::UnlockRect(D3DCUBEMAP_FACES face, UINT level)
{
    return Unlock(GetCubeSurface(face, level));
}

HRESULT TvrCreateTexture(TvrDirect3DDevice* device, UINT width, UINT height, UINT levels, DWORD usage,
                         D3DFORMAT format, DWORD pool, IDirect3DTexture9** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    auto* created = new TvrDirect3DTexture9(device, width, height, levels, usage, format, pool);
    // A failed Init shows up only as this flag. No reference has been handed out yet, so the
    // object is deleted directly, and the caller's pointer stays null.
    if (!created->IsValid()) {
        delete created;
        return D3DERR_INVALIDCALL;
    }
    created->AddRef();
    *texture = created;
    return D3D_OK;
}

HRESULT TvrCreateCubeTexture(TvrDirect3DDevice* device, UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                             DWORD pool, IDirect3DCubeTexture9** texture)
{
    if (!texture)
        return D3DERR_INVALIDCALL;
    *texture = nullptr;
    // Asked after the out pointer is cleared and before anything is allocated, so an unsupported
    // cube leaves the caller with null and nothing to free.
    if (!TvrDirect3DCubeTexture9::IsSupported())
        return D3DERR_NOTAVAILABLE;
    auto* created = new TvrDirect3DCubeTexture9(device, edgeLength, levels, usage, format, pool);
    if (!created->IsValid()) {
        delete created;
        return D3DERR_INVALIDCALL;
    }
    // This is the reference the caller owns and gives up with Release.
    created->AddRef();
    *texture = created;
    return D3D_OK;
}

} // namespace Tevra
