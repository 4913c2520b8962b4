#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/TvrDeviceHelpers.h"

namespace Tevra {

using namespace device;

void TvrDirect3DDevice::ApplyBlendState() {}
void TvrDirect3DDevice::ApplyAlphaTestState() {}
void TvrDirect3DDevice::ApplyDepthState() {}
void TvrDirect3DDevice::ApplyLights() {}
void TvrDirect3DDevice::SetFogColour(const float*) {}
void TvrDirect3DDevice::SetFogCoordinates(uint32_t, const uint8_t*, void*, uint32_t) {}
void TvrDirect3DDevice::DisableFogCoordinates() {}

} // namespace Tevra
