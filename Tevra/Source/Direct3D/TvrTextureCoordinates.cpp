#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include "Tevra/Source/Direct3D/TvrDeviceHelpers.h"

namespace Tevra {

using namespace device;

void TvrDirect3DDevice::SetUpTextureCoordinates(uint32_t, DWORD, uint32_t, const uint8_t*, const uint8_t*, uint8_t*,
                                                uint32_t&, const uint8_t*)
{
}

} // namespace Tevra
