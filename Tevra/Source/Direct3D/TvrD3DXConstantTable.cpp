#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"

#include "platform/foundation/system/Pending.h"

namespace Tevra {

HRESULT D3DXGetShaderConstantTable(const DWORD* function, ID3DXConstantTable** table)
{
    (void)function;
    PENDING("D3DXGetShaderConstantTable");
    if (table)
        *table = nullptr;
    return D3DERR_NOTAVAILABLE;
}

} // namespace Tevra
