// Owner: unassigned (Direct3D enumeration and result-code names)
#include "Tevra/Source/Direct3D/TvrResultCodeName.h"

#include "platform/foundation/system/Pending.h"

namespace Tevra {

CString TvrResultCodeName(int32_t)
{
    PENDING("TvrResultCodeName");
    return CString();
}

} // namespace Tevra
