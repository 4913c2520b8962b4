#include "Tevra/Source/Direct3D/TvrDirect3DDevice.h"

#include "platform/foundation/system/Pending.h"

namespace Tevra {

void TvrDeviceAddRef(TvrDirect3DDevice*)
{
    PENDING("TvrDirect3DDevice::AddRef");
}

void TvrDeviceRelease(TvrDirect3DDevice*)
{
    PENDING("TvrDirect3DDevice::Release");
}

IDirect3DDevice9* TvrDeviceGetInterface(TvrDirect3DDevice*)
{
    PENDING("TvrDirect3DDevice::GetInterface");
    return nullptr;
}

GLuint TvrDeviceGetDefaultFramebuffer(TvrDirect3DDevice*)
{
    PENDING("TvrDirect3DDevice::GetDefaultFramebuffer");
    return 0;
}

TvrDirect3DSurface* TvrDeviceGetRenderTarget(TvrDirect3DDevice*, unsigned)
{
    PENDING("TvrDirect3DDevice::GetRenderTarget");
    return nullptr;
}

bool TvrDeviceGetScissorEnabled(TvrDirect3DDevice*)
{
    PENDING("TvrDirect3DDevice::GetScissorEnabled");
    return false;
}

void TvrDeviceForgetContext(TvrDirect3DDevice*, COpenGLContext*)
{
    PENDING("TvrDirect3DDevice::ForgetContext");
}

void TvrDeviceForgetVertexDeclaration(TvrDirect3DDevice*, const void*)
{
    PENDING("TvrDirect3DDevice::ForgetVertexDeclaration");
}

} // namespace Tevra

#include "Tevra/Source/Direct3D/TvrDirect3D9.h"

namespace Tevra {

HRESULT TvrCreateDevice(TvrDirect3D9*, UINT, DWORD, HWND, DWORD, D3DPRESENT_PARAMETERS*, IDirect3DDevice9** device)
{
    PENDING("TvrDirect3DDevice9");
    *device = nullptr;
    return D3DERR_NOTAVAILABLE;
}

} // namespace Tevra
