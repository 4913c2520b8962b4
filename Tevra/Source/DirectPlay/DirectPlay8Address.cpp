/*
 * Stores an address as an ordered list of named, typed blocks of bytes and hands them out by name
 * or by index. The COM-style class turns raw names into CString, checks some pointers and forwards
 * to the TvrDirectPlayAddress it holds, which owns the bytes. Both lookups end in CopyData, so
 * they share one way of reporting sizes. Duplicating replays the list through AddComponent into a
 * new object.
 */
#include "Tevra/Source/DirectPlay/DirectPlay8Address.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace Tevra {

namespace {

// A null name becomes a default-constructed CString, so it is stored and looked up like any other
// name.
CString NameOf(const WCHAR* name)
{
    return name ? CString(reinterpret_cast<const UniChar*>(name)) : CString();
}

} // namespace

HRESULT TvrDirectPlayAddress::Clear()
{
    fComponents.clear();
    fServiceProvider = kTvrGuidNull;
    return DPN_OK;
}

// Type and stored size are written even when the copy is refused, so a caller can learn the size
// and retry. For a 4-byte component, a given size of 2 yields DPNERR_BUFFERTOOSMALL and 16
// succeeds; both leave 4 in *size.
HRESULT TvrDirectPlayAddress::CopyData(const Component& c, void* buffer, DWORD* size, DWORD* type)
{
    if (type)
        *type = c.type;
    if (!size)
        return DP_E_INVALIDARG;
    const DWORD given = *size;
    *size = c.size;
    if (given < c.size || (c.size && !buffer))
        return DPNERR_BUFFERTOOSMALL;
    if (c.size)
        std::memcpy(buffer, c.data.get(), c.size);
    return DPN_OK;
}

HRESULT TvrDirectPlayAddress::GetComponentByName(const CString& name, void* buffer, DWORD* size, DWORD* type) const
{
    for (const Component& c : fComponents)
        if (c.name == name)
            return CopyData(c, buffer, size, type);
    return DPNERR_DOESNOTEXIST;
}

HRESULT TvrDirectPlayAddress::GetComponentByIndex(DWORD index, WCHAR* name, DWORD* nameLength, void* buffer,
                                                  DWORD* size, DWORD* type) const
{
    if (index >= fComponents.size())
        return DPNERR_DOESNOTEXIST;
    const Component& c = fComponents[index];
    // Counted in characters with the terminator: "port" needs 5.
    const DWORD needed = c.name.GetLength() + 1;
    if (!nameLength)
        return DP_E_INVALIDARG;
    const DWORD given = *nameLength;
    *nameLength = needed;
    // Leaving here for a length of 0 also keeps given - 1 below from wrapping around.
    if (!name || given == 0) {
        if (type)
            *type = c.type;
        if (size)
            *size = c.size;
        return DPNERR_BUFFERTOOSMALL;
    }
    // At most the given length, always terminated.
    const DWORD units = std::min(given - 1, needed - 1);
    for (DWORD i = 0; i < units; ++i)
        name[i] = c.name.GetCharAt(i);
    name[units] = 0;
    // A shortened name is not an error; the caller notices it because the returned length exceeds
    // the one it gave.
    return CopyData(c, buffer, size, type);
}

HRESULT TvrDirectPlayAddress::AddComponent(const CString& name, const void* data, DWORD size, DWORD type)
{
    if (size && !data)
        return DP_E_INVALIDARG;
    // The new component is complete before the old one is erased, so a failed allocation leaves
    // the list as it was.
    Component c;
    c.type = type;
    c.name = name;
    c.size = size;
    c.data.reset(new (std::nothrow) UInt8[size ? size : 1]);
    if (!c.data)
        return DP_E_OUTOFMEMORY;
    if (size)
        std::memcpy(c.data.get(), data, size);
    for (auto it = fComponents.begin(); it != fComponents.end(); ++it)
        if (it->name == name) {
            // Erasing invalidates the iterator, so the loop must end here; names are unique, so
            // there is no second match.
            fComponents.erase(it);
            break;
        }
    fComponents.push_back(std::move(c));
    return DPN_OK;
}

HRESULT TvrDirectPlayAddress::CopyComponentsTo(TvrDirectPlayAddress& target) const
{
    // This also resets the target's service provider, which is not copied afterwards. A failure
    // below leaves the components added so far.
    target.Clear();
    for (const Component& c : fComponents) {
        const HRESULT r = target.AddComponent(c.name, c.data.get(), c.size, c.type);
        if (r != DPN_OK)
            return r;
    }
    return DPN_OK;
}

HRESULT ImpDirectPlay8Address::QueryInterface(REFIID, void** out)
{
    if (out)
        *out = nullptr;
    return DP_E_NOTIMPL;
}

HRESULT ImpDirectPlay8Address::Duplicate(IDirectPlay8Address** out)
{
    if (!out)
        return DP_E_INVALIDARG;
    *out = nullptr;
    auto* copy = new (std::nothrow) ImpDirectPlay8Address;
    if (!copy)
        return DP_E_OUTOFMEMORY;
    const HRESULT r = fImp.CopyComponentsTo(copy->fImp);
    if (r != DPN_OK) {
        // No reference has been handed out yet, so the object is deleted directly.
        delete copy;
        return r;
    }
    copy->AddRef();
    *out = copy;
    return DPN_OK;
}

HRESULT ImpDirectPlay8Address::GetSP(GUID* out)
{
    if (!out)
        return DP_E_INVALIDARG;
    fImp.GetSP(out);
    return DPN_OK;
}

HRESULT ImpDirectPlay8Address::SetSP(const GUID* sp)
{
    if (!sp)
        return DP_E_INVALIDARG;
    fImp.SetSP(*sp);
    return DPN_OK;
}

HRESULT ImpDirectPlay8Address::GetNumComponents(DWORD* out)
{
    if (!out)
        return DP_E_INVALIDARG;
    *out = fImp.GetNumComponents();
    return DPN_OK;
}

HRESULT ImpDirectPlay8Address::GetComponentByName(const WCHAR* name, void* buffer, DWORD* size, DWORD* type)
{
    return fImp.GetComponentByName(NameOf(name), buffer, size, type);
}

HRESULT ImpDirectPlay8Address::GetComponentByIndex(DWORD index, WCHAR* name, DWORD* nameLength, void* buffer,
                                                   DWORD* size, DWORD* type)
{
    return fImp.GetComponentByIndex(index, name, nameLength, buffer, size, type);
}

HRESULT ImpDirectPlay8Address::AddComponent(const WCHAR* name, const void* data, DWORD size, DWORD type)
{
    return fImp.AddComponent(NameOf(name), data, size, type);
}

} // namespace Tevra
