/*
 * Hides the concrete DirectPlay classes behind plain functions, so callers need only
 * Pellum::IUnknown. The caller must take the first reference itself, as MakeDirectPlay in the
 * lobby test does with AddRef.
 */
#include "Tevra/Source/DirectPlay/DirectPlayObjects.h"

#include "Tevra/Source/DirectPlay/DirectPlay4.h"
#include "Tevra/Source/DirectPlay/DirectPlay8.h"
#include "Tevra/Source/DirectPlay/DirectPlayLobby.h"

Pellum::IUnknown* TvrCreateDirectPlay(const GUID& id)
{
    return new Tevra::ImpDirectPlay(id);
}

Pellum::IUnknown* TvrCreateDirectPlayLobby(const GUID& id)
{
    return new Tevra::ImpDirectPlayLobby(id);
}

Pellum::IUnknown* TvrCreateDirectPlay8Client()
{
    return new Tevra::ImpDirectPlay8Client;
}

Pellum::IUnknown* TvrCreateDirectPlay8Address()
{
    return new Tevra::ImpDirectPlay8Address;
}

Pellum::IUnknown* TvrCreateDirectPlay8Server()
{
    return new Tevra::ImpDirectPlay8Server;
}
