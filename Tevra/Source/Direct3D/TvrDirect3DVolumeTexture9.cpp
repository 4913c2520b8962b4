#include "Tevra/Source/Direct3D/TvrDirect3DVolumeTexture9.h"

#include "platform/foundation/system/Pending.h"

namespace Tevra {

HRESULT TvrCreateVolumeTexture(TvrDirect3DDevice9*, UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, DWORD,
                               IDirect3DVolumeTexture9** out)
{
    if (out)
        *out = nullptr;
    PENDING("TvrDirect3DVolumeTexture9");
    return kTvrE_OUTOFMEMORY;
}

} // namespace Tevra
