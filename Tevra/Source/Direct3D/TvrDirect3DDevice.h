#pragma once

#include "Pellum/IUnknown.h"
#include "Tevra/Source/Direct3D/GLDispatch.h"

// What the resources ask of the Direct3D device. The device object itself
// is built with the device; until then these answer as for no device.
class COpenGLContext;

namespace Tevra {

class IDirect3DDevice9;
class TvrDirect3DDevice;
class TvrDirect3DSurface;

void TvrDeviceAddRef(TvrDirect3DDevice* device);
void TvrDeviceRelease(TvrDirect3DDevice* device);
// The device's IDirect3DDevice9 part.
IDirect3DDevice9* TvrDeviceGetInterface(TvrDirect3DDevice* device);
// The device's own framebuffer object (0: the window's).
GLuint TvrDeviceGetDefaultFramebuffer(TvrDirect3DDevice* device);
// Render target index with one reference the caller releases, or null.
TvrDirect3DSurface* TvrDeviceGetRenderTarget(TvrDirect3DDevice* device, unsigned index);
// Whether the device's scissor test is on.
bool TvrDeviceGetScissorEnabled(TvrDirect3DDevice* device);
// The device stops using a render context that is being destroyed.
void TvrDeviceForgetContext(TvrDirect3DDevice* device, COpenGLContext* context);
// The device clears its current vertex declaration when it is this one.
void TvrDeviceForgetVertexDeclaration(TvrDirect3DDevice* device, const void* declaration);

} // namespace Tevra
