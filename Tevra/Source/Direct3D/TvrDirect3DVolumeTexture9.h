#pragma once

// Volume textures, made by the shader half of the emulation.

#include "Pellum/IUnknown.h"
#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"

namespace Tevra {

class TvrDirect3DDevice9;
class IDirect3DVolumeTexture9;

// Makes a volume texture of the device; E_OUTOFMEMORY when none is made.
HRESULT TvrCreateVolumeTexture(TvrDirect3DDevice9* device, UINT width, UINT height, UINT depth, UINT levels,
                               DWORD usage, D3DFORMAT format, DWORD pool, IDirect3DVolumeTexture9** out);

} // namespace Tevra
