/*
 * Declares the address in two layers: a plain class that owns the component list, and a
 * reference-counted interface whose implementation wraps one instance of it. Calls enter through
 * the interface, pass any pointer checks in the wrapper and end in the plain class. URL, user
 * data, device and comparison calls stop in the wrapper with DP_E_NOTIMPL and leave their
 * arguments untouched. Code that needs the plain object can reach it through Implementation().
 */
#pragma once

// The DirectPlay 8 address: named components and a service-provider id.

#include "Tevra/Source/DirectPlay/DirectPlayTypes.h"
#include "platform/foundation/strings/CString.h"

#include <memory>
#include <vector>

namespace Tevra {

class TvrDirectPlayAddress {
public:
    // The owning pointer makes a component move-only, so copying an address has to allocate new
    // bytes for each entry.
    struct Component {
        DWORD type = 0;
        CString name;
        // Length of the value in bytes, for strings too. The allocation behind data is one byte
        // when this is 0.
        DWORD size = 0;
        std::unique_ptr<UInt8[]> data;
    };

    TvrDirectPlayAddress() = default;
    virtual ~TvrDirectPlayAddress() = default;

    HRESULT Clear();
    // Writes through the pointer without a null check; the wrapper's GetSP tests it first.
    void GetSP(GUID* out) const { *out = fServiceProvider; }
    void SetSP(const GUID& sp) { fServiceProvider = sp; }
    DWORD GetNumComponents() const { return DWORD(fComponents.size()); }
    // Takes the first exact match. On a miss nothing is written to the out parameters.
    HRESULT GetComponentByName(const CString& name, void* buffer, DWORD* size, DWORD* type) const;
    // The name length counts characters, the size counts bytes. An index is good until the next
    // AddComponent or Clear, since replacing a component shifts those behind it.
    HRESULT GetComponentByIndex(DWORD index, WCHAR* name, DWORD* nameLength, void* buffer, DWORD* size,
                                DWORD* type) const;
    // Copies the bytes, so the caller keeps its buffer. Replacing an existing name moves it to the
    // end of the list.
    HRESULT AddComponent(const CString& name, const void* data, DWORD size, DWORD type);
    // Every component into a cleared target, in order.
    HRESULT CopyComponentsTo(TvrDirectPlayAddress& target) const;

private:
    static HRESULT CopyData(const Component& c, void* buffer, DWORD* size, DWORD* type);

    GUID fServiceProvider = {};
    // Insertion order, with no two entries of the same name; AddComponent keeps both rules.
    std::vector<Component> fComponents;
};

class IDirectPlay8Address : public Pellum::IUnknown {
public:
    virtual HRESULT BuildFromURLW(WCHAR* url) = 0;
    virtual HRESULT BuildFromURLA(char* url) = 0;
    virtual HRESULT Duplicate(IDirectPlay8Address** out) = 0;
    virtual HRESULT SetEqual(IDirectPlay8Address* other) = 0;
    virtual HRESULT IsEqual(IDirectPlay8Address* other) = 0;
    virtual HRESULT Clear() = 0;
    virtual HRESULT GetURLW(WCHAR* url, DWORD* length) = 0;
    virtual HRESULT GetURLA(char* url, DWORD* length) = 0;
    virtual HRESULT GetSP(GUID* out) = 0;
    virtual HRESULT GetUserData(void* data, DWORD* size) = 0;
    virtual HRESULT SetSP(const GUID* sp) = 0;
    virtual HRESULT SetUserData(const void* data, DWORD size) = 0;
    virtual HRESULT GetNumComponents(DWORD* out) = 0;
    virtual HRESULT GetComponentByName(const WCHAR* name, void* buffer, DWORD* size, DWORD* type) = 0;
    virtual HRESULT GetComponentByIndex(DWORD index, WCHAR* name, DWORD* nameLength, void* buffer, DWORD* size,
                                        DWORD* type) = 0;
    virtual HRESULT AddComponent(const WCHAR* name, const void* data, DWORD size, DWORD type) = 0;
    virtual HRESULT GetDevice(GUID* out) = 0;
    virtual HRESULT SetDevice(const GUID* device) = 0;
    virtual HRESULT BuildFromDPADDRESS(void* address, DWORD size) = 0;
};

class ImpDirectPlay8Address : public IDirectPlay8Address {
public:
    ImpDirectPlay8Address() = default;
    ~ImpDirectPlay8Address() override = default;

    HRESULT QueryInterface(REFIID iid, void** out) override;
    HRESULT BuildFromURLW(WCHAR*) override { return DP_E_NOTIMPL; }
    HRESULT BuildFromURLA(char*) override { return DP_E_NOTIMPL; }
    HRESULT Duplicate(IDirectPlay8Address** out) override;
    HRESULT SetEqual(IDirectPlay8Address*) override { return DP_E_NOTIMPL; }
    HRESULT IsEqual(IDirectPlay8Address*) override { return DP_E_NOTIMPL; }
    HRESULT Clear() override { return fImp.Clear(); }
    HRESULT GetURLW(WCHAR*, DWORD*) override { return DP_E_NOTIMPL; }
    HRESULT GetURLA(char*, DWORD*) override { return DP_E_NOTIMPL; }
    HRESULT GetSP(GUID* out) override;
    HRESULT GetUserData(void*, DWORD*) override { return DP_E_NOTIMPL; }
    HRESULT SetSP(const GUID* sp) override;
    HRESULT SetUserData(const void*, DWORD) override { return DP_E_NOTIMPL; }
    HRESULT GetNumComponents(DWORD* out) override;
    HRESULT GetComponentByName(const WCHAR* name, void* buffer, DWORD* size, DWORD* type) override;
    HRESULT GetComponentByIndex(DWORD index, WCHAR* name, DWORD* nameLength, void* buffer, DWORD* size,
                                DWORD* type) override;
    HRESULT AddComponent(const WCHAR* name, const void* data, DWORD size, DWORD type) override;
    HRESULT GetDevice(GUID*) override { return DP_E_NOTIMPL; }
    HRESULT SetDevice(const GUID*) override { return DP_E_NOTIMPL; }
    HRESULT BuildFromDPADDRESS(void*, DWORD) override { return DP_E_NOTIMPL; }

    // The reference points into this object, so it must not be used after the last Release.
    TvrDirectPlayAddress& Implementation() { return fImp; }

private:
    TvrDirectPlayAddress fImp;
};

} // namespace Tevra
