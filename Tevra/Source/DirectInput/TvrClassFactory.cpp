#include "Tevra/Source/DirectInput/TvrClassFactory.h"

#include "platform/foundation/system/Pending.h"

void* TvrClassFactory(const GUID*)
{
    PENDING("TvrClassFactory");
    return nullptr;
}
