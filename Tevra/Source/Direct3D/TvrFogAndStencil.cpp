#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/TvrDeviceHelpers.h"

namespace Tevra {

using namespace device;

void TvrDirect3DDevice::ApplyFog() {}
void TvrDirect3DDevice::ApplyStencil() {}
void TvrDirect3DDevice::ApplyDepthBias() {}

} // namespace Tevra
