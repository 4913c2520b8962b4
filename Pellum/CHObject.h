#pragma once

#include "Pellum/WinTypes.h"
#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/CMsgBroadcaster.h"
#include "platform/foundation/system/CRefCounted.h"

#include <atomic>
#include <mutex>

// Handle objects: every Win32 object held by handle. A handle is the object's
// address; the process-wide handle table knows every live object, and every
// handle is looked up there before it is dereferenced, so 0,
// INVALID_HANDLE_VALUE, stale and wrong-type handles are answered, never
// followed.

enum : UInt32 {
    kHandleBitmap = 0,
    kHandleBrush = 1,
    kHandleCursor = 2,
    kHandleDeviceContext = 3,
    kHandleEvent = 4,
    kHandleFile = 5,
    kHandleFont = 7,
    kHandleHook = 10,
    kHandleIcon = 11,
    kHandleModule = 13,
    kHandleMutex = 14,
    kHandlePalette = 16,
    kHandlePen = 17,
    kHandleRegion = 19,
    kHandleResource = 20,
    kHandleSemaphore = 21,
    kHandleThread = 22,
    kHandleWindow = 23,
    kHandleWindowClass = 24,
    kHandleAnyType = 0xFFFFFFFFu, // lookups: accept every type
};

#define ERROR_SUCCESS 0u
#define ERROR_INVALID_HANDLE 6u
#define ERROR_INVALID_PARAMETER 87u
#define ERROR_ALREADY_EXISTS 183u

class CHObject : public CRefCounted, public CMsgBroadcaster {
public:
    CHObject(UInt32 type, const CString& name);
    ~CHObject() override;

    UInt32 GetType() const { return fType; }
    const CString& GetName() const { return fName; }
    HANDLE GetHandle() { return static_cast<HANDLE>(this); }

    bool IsOwned() const { return fOwned; }
    void SetOwned(bool owned) { fOwned = owned; }

    // Gives back one reference. Hides the base's release: the last reference
    // leaves the table before the object is destroyed, so a lookup on another
    // thread can never revive an object whose destruction has begun. Every
    // reference to a handle object is released through here.
    SInt32 Release();

private:
    UInt32 fType;
    CString fName;
    bool fOwned = true;
};

// The live object behind a handle with one reference added for the caller,
// or null for 0, INVALID_HANDLE_VALUE, a value that names no live object and
// an object of another type.
CHObject* AcquireHandle(HANDLE handle, UInt32 type = kHandleAnyType);

// The live object behind a handle (as AcquireHandle finds it), kept from
// destruction for the guard's scope without a reference: a handle in steady
// use is found and held with no lock, others under the handle table's lock.
// For short calls that neither block nor touch the table or another lock.
class StHandleInUse {
public:
    StHandleInUse(HANDLE handle, UInt32 type);
    ~StHandleInUse();
    StHandleInUse(const StHandleInUse&) = delete;
    StHandleInUse& operator=(const StHandleInUse&) = delete;

    CHObject* Get() const { return fObject; }

private:
    CHObject* fObject = nullptr;
    std::atomic<uintptr_t>* fHazard = nullptr;
    bool fLocked = false;
};

// Holds the reference AcquireHandle gave, for one scope.
template <typename T>
class THandleRef {
public:
    THandleRef(HANDLE handle, UInt32 type) : fObject(static_cast<T*>(AcquireHandle(handle, type))) {}
    ~THandleRef()
    {
        if (fObject)
            fObject->Release();
    }
    THandleRef(const THandleRef&) = delete;
    THandleRef& operator=(const THandleRef&) = delete;

    T* operator->() const { return fObject; }
    T* Get() const { return fObject; }
    explicit operator bool() const { return fObject != nullptr; }

private:
    T* fObject;
};

UInt32 GetHandleType(const CHObject* object);
bool IsValidHandle(HANDLE handle);
void SetHandleOwned(CHObject* object, bool owned);
bool IsHandleOwned(const CHObject* object);
// The first live object, in ascending handle order, of that type whose name
// equals the given one (case-sensitive); null for an empty name. Adds no
// reference.
CHObject* FindNamedObject(UInt32 type, const CString& name);
// The named-object rule of the create functions: a live object of that type
// and name gets one more reference and the last error 183 and is returned;
// otherwise make() builds the object (it may return null). Two threads
// creating the same name get one object.
template <typename Make>
CHObject* OpenOrCreateNamed(UInt32 type, const CString& name, Make make);
// Number of live handle objects.
size_t LiveHandleCount();

BOOL CloseHandle(HANDLE handle);
// The source value names the same object once more; each copy is closed once.
BOOL DuplicateHandle(HANDLE sourceProcess, HANDLE source, HANDLE targetProcess, HANDLE* target, DWORD access,
                     BOOL inherit, DWORD options);

// The last error of the calling thread.
void SetLastError(DWORD code);
DWORD GetLastError();

// A name given as a C string in the default text encoding, or as UTF-16;
// null is the empty name.
CString HandleNameFromBytes(LPCSTR name);
CString HandleNameFromUTF16(LPCWSTR name);

// Serialises named creations (implementation of OpenOrCreateNamed).
std::mutex& NamedCreationLock();
CHObject* OpenExistingNamed(UInt32 type, const CString& name);

template <typename Make>
CHObject* OpenOrCreateNamed(UInt32 type, const CString& name, Make make)
{
    if (name.IsEmpty())
        return make();
    std::lock_guard<std::mutex> guard(NamedCreationLock());
    if (CHObject* existing = OpenExistingNamed(type, name))
        return existing;
    return make();
}
