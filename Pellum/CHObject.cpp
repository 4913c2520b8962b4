#include "Pellum/CHObject.h"

#include <map>
#include <mutex>

namespace {

// Handle value to live object, ascending, so named lookups find the lowest
// handle first. Entries leave the table with their object.
struct HandleTable {
    std::mutex lock;
    std::map<uintptr_t, CHObject*> objects;
    CHObject* lastNamed = nullptr; // the last named lookup's result
};

HandleTable& Table()
{
    // Never destroyed: handle objects may outlive static destruction.
    static HandleTable* table = new HandleTable;
    return *table;
}

uintptr_t Key(const void* handle)
{
    return reinterpret_cast<uintptr_t>(handle);
}

bool IsNeverAnObject(HANDLE handle)
{
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

// Caller holds the table lock.
CHObject* FindLocked(HandleTable& table, HANDLE handle)
{
    if (IsNeverAnObject(handle))
        return nullptr;
    auto found = table.objects.find(Key(handle));
    return found == table.objects.end() ? nullptr : found->second;
}

// Caller holds the table lock.
CHObject* FindNamedLocked(HandleTable& table, UInt32 type, const CString& name)
{
    if (name.IsEmpty())
        return nullptr;
    CHObject* cached = table.lastNamed;
    if (cached && cached->GetType() == type && cached->GetName() == name)
        return cached;
    table.lastNamed = nullptr;
    for (const auto& [key, object] : table.objects) {
        if (object->GetType() == type && object->GetName() == name) {
            table.lastNamed = object;
            return object;
        }
    }
    return nullptr;
}

// Drops one reference with the table locked; true when it is the last one,
// in which case the entry is gone and the caller must do the final release
// unlocked (the destructor takes the lock again).
bool DropLocked(HandleTable& table, CHObject* object)
{
    if (object->GetRefCount() > 1) {
        object->CRefCounted::Release();
        return false;
    }
    auto found = table.objects.find(Key(object));
    if (found != table.objects.end() && found->second == object)
        table.objects.erase(found);
    if (table.lastNamed == object)
        table.lastNamed = nullptr;
    return true;
}

thread_local DWORD t_lastError = 0;

} // namespace

CHObject::CHObject(UInt32 type, const CString& name) : fType(type), fName(name)
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.objects[Key(this)] = this;
}

CHObject::~CHObject()
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (table.lastNamed == this)
        table.lastNamed = nullptr;
    auto found = table.objects.find(Key(this));
    if (found != table.objects.end() && found->second == this)
        table.objects.erase(found);
}

SInt32 CHObject::Release()
{
    HandleTable& table = Table();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        if (!DropLocked(table, this))
            return GetRefCount();
    }
    return CRefCounted::Release();
}

CHObject* AcquireHandle(HANDLE handle, UInt32 type)
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    CHObject* object = FindLocked(table, handle);
    if (!object || (type != kHandleAnyType && object->GetType() != type))
        return nullptr;
    object->AddRef();
    return object;
}

UInt32 GetHandleType(const CHObject* object)
{
    return object->GetType();
}

bool IsValidHandle(HANDLE handle)
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    return FindLocked(table, handle) != nullptr;
}

void SetHandleOwned(CHObject* object, bool owned)
{
    object->SetOwned(owned);
}

bool IsHandleOwned(const CHObject* object)
{
    return object->IsOwned();
}

CHObject* FindNamedObject(UInt32 type, const CString& name)
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    return FindNamedLocked(table, type, name);
}

CHObject* OpenExistingNamed(UInt32 type, const CString& name)
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    CHObject* object = FindNamedLocked(table, type, name);
    if (!object)
        return nullptr;
    // Taken under the lock, so the object cannot go between finding and keeping it.
    object->AddRef();
    t_lastError = ERROR_ALREADY_EXISTS;
    return object;
}

std::mutex& NamedCreationLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

size_t LiveHandleCount()
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    return table.objects.size();
}

BOOL CloseHandle(HANDLE handle)
{
    if (IsNeverAnObject(handle))
        return FALSE;
    HandleTable& table = Table();
    CHObject* last = nullptr;
    {
        std::lock_guard<std::mutex> guard(table.lock);
        CHObject* object = FindLocked(table, handle);
        if (!object)
            return FALSE;
        if (!object->IsOwned())
            return TRUE;
        if (DropLocked(table, object))
            last = object;
    }
    if (last)
        last->CRefCounted::Release();
    return TRUE;
}

BOOL DuplicateHandle(HANDLE, HANDLE source, HANDLE, HANDLE* target, DWORD, BOOL, DWORD)
{
    if (!target)
        return FALSE;
    CHObject* object = AcquireHandle(source);
    if (!object)
        return FALSE;
    *target = source;
    return TRUE;
}

void SetLastError(DWORD code)
{
    t_lastError = code;
}

DWORD GetLastError()
{
    return t_lastError;
}

CString HandleNameFromBytes(LPCSTR name)
{
    return name ? CString(name, -1, GetDefaultStringEncoding()) : CString();
}

CString HandleNameFromUTF16(LPCWSTR name)
{
    return name ? CString(reinterpret_cast<const UniChar*>(name), -1) : CString();
}
