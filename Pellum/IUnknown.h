#pragma once

#include "Pellum/WinTypes.h"

// The interface base of the emulated DirectX objects and the small COM
// runtime behind CoCreateInstance.

typedef LONG HRESULT;

#define S_OK ((HRESULT)0)
#define S_FALSE ((HRESULT)1)
#define E_NOINTERFACE ((HRESULT)0x80000004)
#define E_FAIL ((HRESULT)0x80004005)
#define COINIT_APARTMENTTHREADED 0x2
#define COINIT_MULTITHREADED 0x0

struct GUID {
    DWORD Data1;
    WORD Data2;
    WORD Data3;
    BYTE Data4[8];
};
typedef GUID IID;
typedef GUID CLSID;
typedef const GUID& REFGUID;
typedef const IID& REFIID;
typedef const CLSID& REFCLSID;

// Data1, then Data2 and Data3, then the bytes of Data4, all unsigned.
bool operator<(const GUID& a, const GUID& b);
bool operator==(const GUID& a, const GUID& b);

namespace Pellum {

// Reference-counted base. The count starts at 0: the creator adds the first
// reference before handing the object out. The count is a plain integer, not
// atomic: an interface object is used from one thread at a time.
class IUnknown {
public:
    IUnknown();
    virtual ~IUnknown();

    virtual ULONG AddRef();
    // Destroys the object when the count reaches 0.
    virtual ULONG Release();
    // The base serves no interface: null and E_NOINTERFACE.
    virtual HRESULT QueryInterface(REFIID iid, void** out);

    LONG GetRefCount() const { return fRefCount; }

private:
    LONG fRefCount = 0;
};

} // namespace Pellum

typedef Pellum::IUnknown* LPUNKNOWN;
// Makes an object for the interface id it is given.
typedef void* (*ClassCreatorProc)(const GUID* iid);

HRESULT CoInitializeEx(LPVOID reserved, DWORD flags);
void CoUninitialize();
// Enters the creator for the interface id; an id already present keeps its
// first creator.
void RegisterClassCreator(ClassCreatorProc creator, REFIID iid);
// Looks up the interface id (the class id, outer object and context are not
// used): the creator's object and S_OK, or null and E_NOINTERFACE.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* out);
