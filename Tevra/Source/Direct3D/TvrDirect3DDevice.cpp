/*
 * Forwards requests from resources to the device and accepts a null device, for which it does
 * nothing or answers null, 0 or false. Calls that need the published TvrDirect3DDevice9 part find
 * it with a run-time cast and treat a failed cast like no device.
 */
#include "Tevra/Source/Direct3D/TvrDirect3DDevice.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"

namespace Tevra {

void TvrDeviceAddRef(TvrDirect3DDevice* device)
{
    if (device)
        device->AddRef();
}

void TvrDeviceRelease(TvrDirect3DDevice* device)
{
    if (device)
        device->Release();
}

IDirect3DDevice9* TvrDeviceGetInterface(TvrDirect3DDevice* device)
{
    return device ? dynamic_cast<TvrDirect3DDevice9*>(device) : nullptr;
}

GLuint TvrDeviceGetDefaultFramebuffer(TvrDirect3DDevice* device)
{
    return device ? device->GetDefaultFramebuffer() : 0;
}

TvrDirect3DSurface* TvrDeviceGetRenderTarget(TvrDirect3DDevice* device, unsigned index)
{
    auto* published = device ? dynamic_cast<TvrDirect3DDevice9*>(device) : nullptr;
    if (!published)
        return nullptr;
    // GetRenderTargetRef already adds the caller's reference for slot 0.
    if (index == 0)
        return published->GetRenderTargetRef();
    TvrDirect3DSurface9* target = published->GetColourTarget(index);
    // GetColourTarget lends its pointer, so the reference is added here and the caller releases
    // one in either case. The qualified call uses the base class's AddRef even if the derived
    // class overrides it.
    if (target)
        target->TvrDirect3DSurface::AddRef();
    return target;
}

bool TvrDeviceGetScissorEnabled(TvrDirect3DDevice* device)
{
    return device && device->GetScissorEnabled();
}

void TvrDeviceForgetContext(TvrDirect3DDevice* device, COpenGLContext* context)
{
    if (device)
        device->ForgetContext(context);
}

} // namespace Tevra

namespace Tevra {

void TvrDeviceForgetVertexDeclaration(TvrDirect3DDevice* device, const void* declaration)
{
    if (auto* published = device ? dynamic_cast<TvrDirect3DDevice9*>(device) : nullptr)
        published->ForgetVertexDeclaration(declaration);
}

} // namespace Tevra
