/*
 * Declares the Direct3D 9 texture interfaces and the classes that implement them on top of the
 * OpenGL texture object. A shared template joins the two sides: it sends reference counting to the
 * OpenGL base, makes the level surfaces and answers the calls that don't depend on a level. The
 * 2-D and cube leaves add the calls that name a level or face, and run Init from their
 * constructors, so IsValid has to be checked before a new texture is used.
 */
#pragma once

#include "Tevra/Source/Direct3D/TvrDirect3DTexture.h"
#include "Tevra/Source/Direct3D/TvrResourceMethods.h"

// A plain DWORD rather than an enum type, so a face arrives as any number and the compiler doesn't
// hold it to the six values below.
typedef DWORD D3DCUBEMAP_FACES;
typedef DWORD D3DTEXTUREFILTERTYPE;
enum : DWORD {
    // The numbers run in the same order as OpenGL's consecutive cube face targets, positive X
    // first, and serve as the face index given to GetCubeSurface.
    D3DCUBEMAP_FACE_POSITIVE_X = 0,
    D3DCUBEMAP_FACE_NEGATIVE_X = 1,
    D3DCUBEMAP_FACE_POSITIVE_Y = 2,
    D3DCUBEMAP_FACE_NEGATIVE_Y = 3,
    D3DCUBEMAP_FACE_POSITIVE_Z = 4,
    D3DCUBEMAP_FACE_NEGATIVE_Z = 5,
};

namespace Tevra {

// Callers reach COM methods by vtable slot, so the declaration order here and in the two derived
// interfaces is part of the contract. Moving or inserting a method would send existing callers to
// the wrong one.
class IDirect3DBaseTexture9 : public IDirect3DResource9 {
public:
    virtual DWORD SetLOD(DWORD lod) = 0;
    virtual DWORD GetLOD() = 0;
    virtual DWORD GetLevelCount() = 0;
    virtual HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE filter) = 0;
    virtual D3DTEXTUREFILTERTYPE GetAutoGenFilterType() = 0;
    virtual void GenerateMipSubLevels() = 0;
};

class IDirect3DTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) = 0;
    virtual HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) = 0;
    virtual HRESULT UnlockRect(UINT level) = 0;
    virtual HRESULT AddDirtyRect(const RECT* rect) = 0;
};

// Differs from the 2-D interface in taking a face before the level, except in GetLevelDesc, where
// one answer covers the faces.
class IDirect3DCubeTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) = 0;
    virtual HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) = 0;
    virtual HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                             DWORD flags) = 0;
    virtual HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) = 0;
    virtual HRESULT AddDirtyRect(D3DCUBEMAP_FACES face, const RECT* rect) = 0;
};

// The kind a usage gives: render target, depth-stencil or plain.
TvrDirect3DTexture::Kind TvrTextureKindFromUsage(DWORD usage, bool cube);

// Both published textures share their resource answers and level surfaces.
template <class Interface, const TvrResourceAnswers& Answers>
class TvrDirect3DTextureInterface : public TvrDirect3DTexture, public TvrFixedResourceMethods<Interface, Answers> {
public:
    // Both bases declare these three methods, and one override serves them both. A reference taken
    // through the Direct3D interface and one taken through the OpenGL side therefore land in the
    // same count.
    ULONG AddRef() override { return TvrDirect3DTexture::AddRef(); }
    ULONG Release() override { return TvrDirect3DTexture::Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override { return TvrDirect3DTexture::QueryInterface(iid, out); }

    TvrDirect3DSurface9* CreateSurface(uint32_t width, uint32_t height, uint32_t level) override;

    HRESULT GetDevice(IDirect3DDevice9** device) override { return TvrResourceGetDevice(GetTextureDevice(), device); }
    // Level-of-detail control is refused. The error code travels in the DWORD that would otherwise
    // carry a level, so a caller has to compare it with D3DERR_INVALIDCALL.
    DWORD SetLOD(DWORD) override { return DWORD(D3DERR_INVALIDCALL); }
    DWORD GetLOD() override { return DWORD(D3DERR_INVALIDCALL); }
    // The qualified name matters: an unqualified call would find this override again and recurse
    // without end.
    DWORD GetLevelCount() override { return TvrDirect3DTexture::GetLevelCount(); }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) override { return D3DERR_INVALIDCALL; }
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return 0; }
    // Does nothing and has no result to report, so an application has to fill the lower levels
    // itself.
    void GenerateMipSubLevels() override {}

protected:
    // Only passes the description on. Surfaces don't exist until the leaf constructor calls Init.
    TvrDirect3DTextureInterface(TvrDirect3DDevice* device, DWORD resourceType, DWORD usage, D3DFORMAT format,
                                DWORD pool)
        : TvrDirect3DTexture(device, resourceType, usage, format, pool)
    {
    }
    // These helpers are static because they work on the surface alone. Null means the lookup found
    // none: Lock and Unlock then answer D3DERR_INVALIDCALL, while HandOut stores the null and
    // succeeds.
    static HRESULT HandOut(TvrDirect3DSurface9* found, IDirect3DSurface9** surface);
    static HRESULT Describe(TvrDirect3DSurface9* found, D3DSURFACE_DESC* desc);
    static HRESULT Lock(TvrDirect3DSurface9* found, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags);
    static HRESULT Unlock(TvrDirect3DSurface9* found);
};

// The 2-D leaf. It holds no level data itself: surfaces, format and dirty mask are in
// TvrDirect3DTexture, and the methods here pick a level and pass it to the shared helpers.
class TvrDirect3DTexture9 : public TvrDirect3DTextureInterface<IDirect3DTexture9, kTvrTextureAnswers> {
public:
    TvrDirect3DTexture9(TvrDirect3DDevice* device, UINT width, UINT height, UINT levels, DWORD usage,
                        D3DFORMAT format, DWORD pool);
    // Whether every level surface could be made.
    bool IsValid() const { return valid_; }

    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetSurfaceLevel(UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(UINT level, D3DLOCKED_RECT* locked, const RECT* rect, DWORD flags) override;
    HRESULT UnlockRect(UINT level) override;
    // Refused for every rectangle, and the mask of changed levels is left as it was.
    HRESULT AddDirtyRect(const RECT*) override { return D3DERR_INVALIDCALL; }

private:
    // Stays false until Init succeeds in the constructor, and isn't written afterwards.
    bool valid_ = false;
};

// The cube leaf. Its constructor doesn't ask IsSupported, so code that creates one has to ask
// first, as TvrCreateCubeTexture does.
class TvrDirect3DCubeTexture9 : public TvrDirect3DTextureInterface<IDirect3DCubeTexture9, kTvrCubeTextureAnswers> {
public:
    // Cube maps need capability 15; without it the device answers NOTAVAILABLE.
    static bool IsSupported();

    TvrDirect3DCubeTexture9(TvrDirect3DDevice* device, UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                            DWORD pool);
    // False when Init could not make a surface for some face or level.
    bool IsValid() const { return valid_; }

    HRESULT GetLevelDesc(UINT level, D3DSURFACE_DESC* desc) override;
    HRESULT GetCubeMapSurface(D3DCUBEMAP_FACES face, UINT level, IDirect3DSurface9** surface) override;
    HRESULT LockRect(D3DCUBEMAP_FACES face, UINT level, D3DLOCKED_RECT* locked, const RECT* rect,
                     DWORD flags) override;
    HRESULT UnlockRect(D3DCUBEMAP_FACES face, UINT level) override;
    HRESULT AddDirtyRect(D3DCUBEMAP_FACES, const RECT*) override { return D3DERR_INVALIDCALL; }

private:
    bool valid_ = false;
};

// The device's creation of the two textures: D3DERR_INVALIDCALL for a null
// out pointer or a texture whose surfaces cannot be made; NOTAVAILABLE for a
// cube without cube-map support.
HRESULT TvrCreateTexture(TvrDirect3DDevice* device, UINT width, UINT height, UINT levels, DWORD usage,
                         D3DFORMAT format, DWORD pool, IDirect3DTexture9** texture);
HRESULT TvrCreateCubeTexture(TvrDirect3DDevice* device, UINT edgeLength, UINT levels, DWORD usage, D3DFORMAT format,
                             DWORD pool, IDirect3DCubeTexture9** texture);

} // namespace Tevra
