#include "Pellum/CHObject.h"

#include <atomic>
#include <map>
#include <mutex>
#include <thread>

namespace {

// Handle value to live object, ascending, so named lookups find the lowest
// handle first. Entries leave the table with their object.
struct HandleTable {
    std::mutex lock;
    std::map<uintptr_t, CHObject*> objects;
    CHObject* lastNamed = nullptr; // the last named lookup's result
    // Objects looked up or made lately, by a hash of the handle (which is
    // the object's address), written under the lock and read without it by
    // StHandleInUse. An entry leaves with its object.
    std::atomic<uintptr_t> recent[64];
};

std::atomic<uintptr_t>& RecentSlot(HandleTable& table, uintptr_t key)
{
    return table.recent[(key >> 4) % 64];
}

// Hazard slots: a thread using an object without the lock or a reference
// names it here first, and an object leaving the table is not destroyed
// while any slot names it. One slot a line, so that threads do not share.
constexpr int kHazardSlots = 64;
struct alignas(64) HazardSlot {
    std::atomic<uintptr_t> object{0};
};
HazardSlot g_hazards[kHazardSlots];
std::atomic<uint64_t> g_hazardsTaken{0};

struct ThreadHazard {
    int index = -1; // -1 not claimed yet, -2 none to be had or the thread is ending
    ~ThreadHazard()
    {
        if (index >= 0)
            g_hazardsTaken.fetch_and(~(uint64_t{1} << index), std::memory_order_release);
        index = -2;
    }
};
thread_local ThreadHazard t_hazard;

HazardSlot* ThreadHazardSlot()
{
    if (t_hazard.index >= 0)
        return &g_hazards[t_hazard.index];
    if (t_hazard.index == -2)
        return nullptr;
    uint64_t taken = g_hazardsTaken.load(std::memory_order_relaxed);
    while (~taken) {
        int free = __builtin_ctzll(~taken);
        if (g_hazardsTaken.compare_exchange_weak(taken, taken | (uint64_t{1} << free), std::memory_order_acquire,
                                                 std::memory_order_relaxed)) {
            t_hazard.index = free;
            return &g_hazards[free];
        }
    }
    t_hazard.index = -2;
    return nullptr;
}

// Waits until no thread names the object, which has left the table (so no
// new user can find it).
void WaitUntilUnused(const CHObject* object)
{
    const uintptr_t key = reinterpret_cast<uintptr_t>(object);
    for (uint64_t taken = g_hazardsTaken.load(std::memory_order_seq_cst); taken; taken &= taken - 1) {
        const HazardSlot& slot = g_hazards[__builtin_ctzll(taken)];
        while (slot.object.load(std::memory_order_seq_cst) == key)
            std::this_thread::yield();
    }
}

// Caller holds the table lock; the entry leaves the table.
void EraseLocked(HandleTable& table, std::map<uintptr_t, CHObject*>::iterator found)
{
    std::atomic<uintptr_t>& recent = RecentSlot(table, found->first);
    if (recent.load(std::memory_order_relaxed) == found->first)
        recent.store(0, std::memory_order_seq_cst);
    table.objects.erase(found);
}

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
    const uintptr_t key = Key(handle);
    std::atomic<uintptr_t>& recent = RecentSlot(table, key);
    if (recent.load(std::memory_order_relaxed) == key)
        return reinterpret_cast<CHObject*>(key);
    auto found = table.objects.find(key);
    if (found == table.objects.end())
        return nullptr;
    recent.store(key, std::memory_order_release);
    return found->second;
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
        EraseLocked(table, found);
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
    RecentSlot(table, Key(this)).store(Key(this), std::memory_order_release);
}

CHObject::~CHObject()
{
    HandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (table.lastNamed == this)
        table.lastNamed = nullptr;
    auto found = table.objects.find(Key(this));
    if (found != table.objects.end() && found->second == this)
        EraseLocked(table, found);
}

SInt32 CHObject::Release()
{
    HandleTable& table = Table();
    {
        std::lock_guard<std::mutex> guard(table.lock);
        if (!DropLocked(table, this))
            return GetRefCount();
    }
    WaitUntilUnused(this);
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

StHandleInUse::StHandleInUse(HANDLE handle, UInt32 type)
{
    HandleTable& table = Table();
    if (!IsNeverAnObject(handle)) {
        // Named in this thread's hazard slot, then found still in the table:
        // whoever takes it out now waits for the slot to let go.
        const uintptr_t key = Key(handle);
        if (HazardSlot* slot = ThreadHazardSlot(); slot && RecentSlot(table, key).load(std::memory_order_relaxed) == key) {
            slot->object.store(key, std::memory_order_seq_cst);
            if (RecentSlot(table, key).load(std::memory_order_seq_cst) == key) {
                fObject = reinterpret_cast<CHObject*>(key);
                fHazard = &slot->object;
                if (type != kHandleAnyType && fObject->GetType() != type)
                    fObject = nullptr;
                return;
            }
            slot->object.store(0, std::memory_order_release);
        }
    }
    table.lock.lock();
    fLocked = true;
    fObject = FindLocked(table, handle);
    if (fObject && type != kHandleAnyType && fObject->GetType() != type)
        fObject = nullptr;
}

StHandleInUse::~StHandleInUse()
{
    if (fHazard)
        fHazard->store(0, std::memory_order_release);
    if (fLocked)
        Table().lock.unlock();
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
    if (last) {
        WaitUntilUnused(last);
        last->CRefCounted::Release();
    }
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
