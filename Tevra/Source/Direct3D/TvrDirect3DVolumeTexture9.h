/*
 * Declares a volume texture that joins two bases: the texture base brings storage, dirty state and
 * the reference count, while the fixed-answer template fills in the resource methods of the public
 * interface. Methods both sides need are forwarded to the texture base, so either pointer reaches
 * the same state. Writing goes through LockBox alone; single volume levels and dirty boxes are
 * refused.
 */
#pragma once

// Volume textures: a GL_TEXTURE_3D on the texture base, each level stored as
// one 2-D surface of stacked slices (slice z in rows z x h to (z + 1) x h - 1).

#include "Pellum/IUnknown.h"
#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"

namespace Tevra {

class TvrDirect3DDevice9;

// The depth pair comes last, so a brace initialiser reads Left, Top, Right, Bottom, Front, Back.
struct D3DBOX {
    UINT Left;
    UINT Top;
    UINT Right;
    UINT Bottom;
    UINT Front;
    UINT Back;
};

// Pitches are in bytes: texel (x, y, z), counted from the locked corner, is at pBits + z *
// SlicePitch + y * RowPitch + x * bytes per pixel.
struct D3DLOCKED_BOX {
    INT RowPitch;
    INT SlicePitch;
    void* pBits;
};

struct D3DVOLUME_DESC {
    D3DFORMAT Format;
    DWORD Type;
    DWORD Usage;
    DWORD Pool;
    UINT Width;
    UINT Height;
    UINT Depth;
};

class IDirect3DVolume9;

class IDirect3DVolumeTexture9 : public IDirect3DBaseTexture9 {
public:
    virtual HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) = 0;
    virtual HRESULT GetVolumeLevel(UINT level, IDirect3DVolume9** volume) = 0;
    virtual HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) = 0;
    virtual HRESULT UnlockBox(UINT level) = 0;
    virtual HRESULT AddDirtyBox(const D3DBOX* box) = 0;
};

// Used as a template argument, so it has to stay a compile-time constant.
inline constexpr TvrResourceAnswers kTvrVolumeTextureAnswers = {D3DERR_INVALIDCALL, DWORD(D3DERR_INVALIDCALL),
                                                                D3DRTYPE_VOLUMETEXTURE};

class TvrDirect3DVolumeTexture9 : public TvrDirect3DTexture,
                                  public TvrFixedResourceMethods<IDirect3DVolumeTexture9, kTvrVolumeTextureAnswers> {
public:
    TvrDirect3DVolumeTexture9(TvrDirect3DDevice* device, UINT width, UINT height, UINT depth, UINT levels,
                              DWORD usage, D3DFORMAT format, DWORD pool);
    bool IsValid() const { return valid_; }

    // Calls through the interface land on the texture base's count, so one count decides the
    // object's lifetime.
    ULONG AddRef() override { return TvrDirect3DTexture::AddRef(); }
    ULONG Release() override { return TvrDirect3DTexture::Release(); }
    HRESULT QueryInterface(REFIID iid, void** out) override { return TvrDirect3DTexture::QueryInterface(iid, out); }
    HRESULT GetDevice(IDirect3DDevice9** device) override { return TvrResourceGetDevice(GetTextureDevice(), device); }
    // The error code travels as a plain DWORD here, so a caller sees a large number rather than a
    // failed HRESULT.
    DWORD SetLOD(DWORD) override { return DWORD(D3DERR_INVALIDCALL); }
    DWORD GetLOD() override { return DWORD(D3DERR_INVALIDCALL); }
    DWORD GetLevelCount() override { return TvrDirect3DTexture::GetLevelCount(); }
    HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) override { return D3DERR_INVALIDCALL; }
    D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return 0; }
    void GenerateMipSubLevels() override {}

    // Level surfaces hold every slice of the level, one above the other.
    TvrDirect3DSurface9* CreateSurface(uint32_t width, uint32_t height, uint32_t level) override;

    HRESULT GetLevelDesc(UINT level, D3DVOLUME_DESC* desc) override;
    // Leaves the output pointer untouched. GetLevelDesc asks this method first, so it fails as
    // well.
    HRESULT GetVolumeLevel(UINT, IDirect3DVolume9**) override { return D3DERR_INVALIDCALL; }
    HRESULT LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags) override;
    // Nothing to copy back: LockBox gave out the surface's own bytes and set the dirty state
    // already.
    HRESULT UnlockBox(UINT) override { return D3D_OK; }
    HRESULT AddDirtyBox(const D3DBOX*) override { return D3DERR_INVALIDCALL; }

private:
    // Set once, from the result of Init in the constructor.
    bool valid_ = false;
};

// Makes a volume texture of the device; D3DERR_INVALIDCALL for a null out
// pointer or levels that cannot be stored.
HRESULT TvrCreateVolumeTexture(TvrDirect3DDevice9* device, UINT width, UINT height, UINT depth, UINT levels,
                               DWORD usage, D3DFORMAT format, DWORD pool, IDirect3DVolumeTexture9** out);

} // namespace Tevra
