#include "Tevra/Source/DirectPlay/DirectPlayObjects.h"

#include "platform/foundation/system/Pending.h"

Pellum::IUnknown* TvrCreateDirectPlay(const GUID&)
{
    PENDING("TvrCreateDirectPlay");
    return nullptr;
}

Pellum::IUnknown* TvrCreateDirectPlayLobby(const GUID&)
{
    PENDING("TvrCreateDirectPlayLobby");
    return nullptr;
}

Pellum::IUnknown* TvrCreateDirectPlay8Client()
{
    PENDING("TvrCreateDirectPlay8Client");
    return nullptr;
}

Pellum::IUnknown* TvrCreateDirectPlay8Address()
{
    PENDING("TvrCreateDirectPlay8Address");
    return nullptr;
}

Pellum::IUnknown* TvrCreateDirectPlay8Server()
{
    PENDING("TvrCreateDirectPlay8Server");
    return nullptr;
}
