/*
 * Implements the Win32 critical-section calls with a heap-allocated recursive mutex held in the
 * record's LockSemaphore. Initialise creates it and Delete frees it; with a null section or lock,
 * entering and leaving do nothing and trying fails.
 */
#include "Pellum/CriticalSection.h"

#include "platform/foundation/system/CMutex.h"

#include <cstring>
#include <new>

namespace {

// The section's lock: the foundation's recursive mutex, so the owner may enter
// again and must leave once per entry.
CMutex* LockOf(LPCRITICAL_SECTION section)
{
    return section ? static_cast<CMutex*>(section->LockSemaphore) : nullptr;
}

} // namespace

void InitializeCriticalSection(LPCRITICAL_SECTION section)
{
    if (!section)
        return;
    // The old contents are overwritten unread, since a fresh record may hold garbage.
    std::memset(section, 0, sizeof(*section));
    section->LockSemaphore = new (std::nothrow) CMutex(kMutexRecursive, true);
}

void EnterCriticalSection(LPCRITICAL_SECTION section)
{
    if (CMutex* lock = LockOf(section))
        lock->Lock();
}

BOOL TryEnterCriticalSection(LPCRITICAL_SECTION section)
{
    CMutex* lock = LockOf(section);
    return lock && lock->TryLock() ? TRUE : FALSE;
}

void LeaveCriticalSection(LPCRITICAL_SECTION section)
{
    if (CMutex* lock = LockOf(section))
        lock->Unlock();
}

void DeleteCriticalSection(LPCRITICAL_SECTION section)
{
    if (!section)
        return;
    delete LockOf(section);
    // Zeroing makes a repeated delete harmless.
    std::memset(section, 0, sizeof(*section));
}
