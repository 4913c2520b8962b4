/*
 * Implements a plain reference count that ends in self-deletion, and a registry from interface ids
 * to creator functions. RegisterClassCreator fills the map and CoCreateInstance searches it, so an
 * id must be registered before it is requested. The map sorts and matches its keys through the
 * GUID operator< defined here.
 */
#include "Pellum/IUnknown.h"

#include <cstring>
#include <map>
#include <memory>

bool operator<(const GUID& a, const GUID& b)
{
    if (a.Data1 != b.Data1)
        return a.Data1 < b.Data1;
    if (a.Data2 != b.Data2)
        return a.Data2 < b.Data2;
    if (a.Data3 != b.Data3)
        return a.Data3 < b.Data3;
    return std::memcmp(a.Data4, b.Data4, sizeof a.Data4) < 0;
}

bool operator==(const GUID& a, const GUID& b)
{
    return a.Data1 == b.Data1 && a.Data2 == b.Data2 && a.Data3 == b.Data3 &&
           std::memcmp(a.Data4, b.Data4, sizeof a.Data4) == 0;
}

namespace Pellum {

IUnknown::IUnknown() = default;
IUnknown::~IUnknown() = default;

ULONG IUnknown::AddRef()
{
    return ULONG(++fRefCount);
}

ULONG IUnknown::Release()
{
    // Kept in a local because fRefCount no longer exists once delete this has run, yet the count
    // is still returned.
    const LONG count = --fRefCount;
    if (count == 0)
        delete this;
    return ULONG(count);
}

HRESULT IUnknown::QueryInterface(REFIID, void** out)
{
    if (out)
        *out = nullptr;
    return E_NOINTERFACE;
}

} // namespace Pellum

namespace {

// Filled during start-up on the main thread, read afterwards.
std::unique_ptr<std::map<GUID, ClassCreatorProc>> gCreators;

} // namespace

HRESULT CoInitializeEx(LPVOID, DWORD)
{
    return S_OK;
}

void CoUninitialize() {}

void RegisterClassCreator(ClassCreatorProc creator, REFIID iid)
{
    // Made on first use, so registering from another file's static initialiser does not depend on
    // initialisation order.
    if (!gCreators)
        gCreators = std::make_unique<std::map<GUID, ClassCreatorProc>>();
    gCreators->emplace(iid, creator);
}

HRESULT CoCreateInstance(REFCLSID, LPUNKNOWN, DWORD, REFIID iid, LPVOID* out)
{
    if (!out)
        return E_NOINTERFACE;
    *out = nullptr;
    if (!gCreators)
        return E_NOINTERFACE;
    const auto it = gCreators->find(iid);
    if (it == gCreators->end() || !it->second)
        return E_NOINTERFACE;
    *out = it->second(&iid);
    return *out ? S_OK : E_NOINTERFACE;
}
