/*
 * Hands out a resource's device and ties a counted device reference to the lifetime of the object
 * holding it.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DObject.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice.h"

namespace Tevra {

HRESULT TvrResourceGetDevice(TvrDirect3DDevice* device, IDirect3DDevice9** out)
{
    if (!device || !out)
        return D3DERR_INVALIDCALL;
    // Counted before it is handed out, so the caller owns a reference to release.
    TvrDeviceAddRef(device);
    *out = TvrDeviceGetInterface(device);
    return D3D_OK;
}

TvrDeviceReference::TvrDeviceReference(TvrDirect3DDevice* device) : device_(device)
{
    if (device_)
        TvrDeviceAddRef(device_);
}

TvrDeviceReference::~TvrDeviceReference()
{
    if (device_)
        TvrDeviceRelease(device_);
}

} // namespace Tevra
