/*
 * Builds a volume texture, lays each level out as a stack of slices and gives callers direct
 * pointers into that storage. The factory constructs the object, asks whether its levels could be
 * made and only then gives out a reference. LockBox depends on the layout CreateSurface chose:
 * both use the volume depth, one to multiply the level height and the other to divide it back out.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DVolumeTexture9.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <new>

namespace Tevra {

TvrDirect3DVolumeTexture9::TvrDirect3DVolumeTexture9(TvrDirect3DDevice* device, UINT width, UINT height, UINT depth,
                                                     UINT levels, DWORD usage, D3DFORMAT format, DWORD pool)
    : TvrDirect3DTexture(device, D3DRTYPE_VOLUMETEXTURE, usage, format, pool)
{
    // Stored before Init, because CreateSurface reads the depth to size a level. An early return
    // below leaves valid_ false.
    SetVolumeDepth(depth);
    if (depth == 0 || depth > kTvrMaxSurfaceSide)
        return;
    valid_ = Init(width, height, levels, kKindVolume, TvrFormatFromD3D(format));
}

TvrDirect3DSurface9* TvrDirect3DVolumeTexture9::CreateSurface(uint32_t width, uint32_t height, uint32_t level)
{
    // Multiplied in 64 bits so the limit test sees the true product; a 16 x 16 level of depth 16
    // needs 256 rows.
    const uint64_t rows = uint64_t(height) * GetVolumeDepth();
    if (rows > kTvrMaxSurfaceSide)
        return nullptr;
    const D3DSURFACE_DESC desc = {GetD3DFormat(), D3DRTYPE_SURFACE, GetUsage(), GetPool(), 0, 0, width, UINT(rows)};
    return new TvrDirect3DSurface9(GetTextureDevice(), desc, level, false, false, this);
}

HRESULT TvrDirect3DVolumeTexture9::GetLevelDesc(UINT level, D3DVOLUME_DESC* desc)
{
    // No volume objects are handed out, so neither is their description.
    IDirect3DVolume9* volume = nullptr;
    const HRESULT result = GetVolumeLevel(level, &volume);
    if (result != D3D_OK || !volume || !desc)
        return D3DERR_INVALIDCALL;
    return D3DERR_INVALIDCALL;
}

HRESULT TvrDirect3DVolumeTexture9::LockBox(UINT level, D3DLOCKED_BOX* locked, const D3DBOX* box, DWORD flags)
{
    TvrDirect3DSurface9* surface = GetSurface(level);
    if (!surface || !locked)
        return D3DERR_INVALIDCALL;
    const TvrFormat format = GetFormat();
    // Block-compressed texels have no address of their own, so the per-pixel offset below could
    // not be formed.
    if (TvrFormatIsCompressed(format) || TvrFormatIsDepth(format))
        return D3DERR_INVALIDCALL;
    const uint32_t depth = GetVolumeDepth();
    // Undoes the multiplication in CreateSurface: 256 stacked rows at depth 16 give back a level
    // height of 16.
    const uint32_t levelHeight = depth ? surface->GetHeight() / depth : 0;
    const uint64_t rowPitch = surface->GetPitch();
    const uint64_t slicePitch = uint64_t(levelHeight) * rowPitch;
    uint64_t offset = 0;
    if (box) {
        // The box must lie inside the level.
        if (box->Left >= surface->GetWidth() || box->Top >= levelHeight || box->Front >= depth)
            return D3DERR_INVALIDCALL;
        offset = uint64_t(box->Front) * slicePitch + uint64_t(box->Top) * rowPitch +
                 uint64_t(box->Left) * TvrFormatBytesPerPixel(format);
    }
    surface->WaitForClientStorage();
    uint8_t* data = surface->GetDataPointer(0);
    if (!data || offset >= surface->GetStorage().GetSize())
        return D3DERR_INVALIDCALL;
    locked->RowPitch = INT(rowPitch);
    locked->SlicePitch = INT(slicePitch);
    locked->pBits = data + offset;
    // Marked at lock time, since UnlockBox does nothing and the caller writes straight into the
    // storage.
    if (!(flags & (D3DLOCK_READONLY | D3DLOCK_NO_DIRTY_UPDATE)))
        surface->SetDirty(true);
    return D3D_OK;
}

HRESULT TvrCreateVolumeTexture(TvrDirect3DDevice9* device, UINT width, UINT height, UINT depth, UINT levels,
                               DWORD usage, D3DFORMAT format, DWORD pool, IDirect3DVolumeTexture9** out)
{
    if (!out)
        return D3DERR_INVALIDCALL;
    *out = nullptr;
    auto* created = new (std::nothrow) TvrDirect3DVolumeTexture9(device, width, height, depth, levels, usage, format, pool);
    if (!created)
        return kTvrE_OUTOFMEMORY;
    if (!created->IsValid()) {
        // Deleted directly, as no reference has been given out yet.
        delete created;
        return D3DERR_INVALIDCALL;
    }
    created->AddRef();
    *out = created;
    return D3D_OK;
}

} // namespace Tevra
