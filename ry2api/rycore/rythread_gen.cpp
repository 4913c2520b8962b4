#include "ry2api/rycore/rythread_gen.h"

#include "Pellum/CriticalSection.h"
#include "Pellum/Win32Thread.h"
#include "ry2api/rycore/ryassert.h"

#include <algorithm>
#include <cstring>

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// Critical sections

RyCriticalSectionState RyCriticalSectionTable[RY_CRITICAL_SECTION_COUNT];

namespace {

uint64_t g_sectionBits; // bit n: slot n taken
// Times the full table handed out the first section to share: destroying id 1
// gives back one of those before it deletes the section its owner still uses.
int g_firstSectionSharers;
// Guards the slot bitmap: sections are created from any thread (heaps, pools).
std::mutex g_sectionTableLock;

bool ValidSection(int id) { return id >= 1 && id <= RY_CRITICAL_SECTION_COUNT; }

inline void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Rounds of watching a held word before sleeping: most sections are held for
// a few hundred cycles and are free again before a sleep would even start.
constexpr int kSpinRounds = 100;

} // namespace

void RyCriticalSectionWait(RyCriticalSectionState* state)
{
    std::atomic<uint32_t>& word = state->word;
    for (int i = 0; i < kSpinRounds; ++i) {
        CpuRelax();
        uint32_t seen = word.load(std::memory_order_relaxed);
        if (seen == 2)
            break; // others already sleep: join them
        uint32_t expected = 0;
        if (seen == 0 && word.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
    // Marking the word 2 makes the holder's leave wake one sleeper; whoever
    // takes it this way keeps the mark, since others may still be asleep.
    while (word.exchange(2, std::memory_order_acquire) != 0)
        syscall(SYS_futex, reinterpret_cast<uint32_t*>(&word), FUTEX_WAIT_PRIVATE, 2u, nullptr, nullptr, 0);
}

void RyCriticalSectionWake(RyCriticalSectionState* state)
{
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(&state->word), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

int RyCriticalSectionCreate()
{
    std::lock_guard<std::mutex> guard(g_sectionTableLock);
    for (int slot = 0; slot < RY_CRITICAL_SECTION_COUNT; ++slot) {
        if (!(g_sectionBits & (uint64_t{1} << slot))) {
            g_sectionBits |= uint64_t{1} << slot;
            RyCriticalSectionState& state = RyCriticalSectionTable[slot];
            InitializeCriticalSection(&state.section);
            state.word.store(0, std::memory_order_relaxed);
            state.owner.store(0, std::memory_order_relaxed);
            state.depth = 0;
            state.live.store(1, std::memory_order_release);
            return slot + 1;
        }
    }
    ++g_firstSectionSharers;
    return 1;
}

void RyCriticalSectionDestroy(int id)
{
    if (!ValidSection(id))
        return;
    std::lock_guard<std::mutex> guard(g_sectionTableLock);
    uint64_t bit = uint64_t{1} << (id - 1);
    if (!(g_sectionBits & bit))
        return;
    if (id == 1 && g_firstSectionSharers > 0) {
        --g_firstSectionSharers;
        return;
    }
    RyCriticalSectionState& state = RyCriticalSectionTable[id - 1];
    state.live.store(0, std::memory_order_release);
    DeleteCriticalSection(&state.section);
    g_sectionBits &= ~bit;
}

int RyCriticalSectionsInUse()
{
    std::lock_guard<std::mutex> guard(g_sectionTableLock);
    return __builtin_popcountll(g_sectionBits);
}

// ---------------------------------------------------------------------------
// Semaphores

RyThreadSemaphore::RyThreadSemaphore(LONG maximum)
    : handle(CreateSemaphoreA(nullptr, 0, maximum, nullptr)), count(0)
{
}

RyThreadSemaphore::~RyThreadSemaphore()
{
    if (handle)
        CloseHandle(handle);
}

BOOL RyThreadSemaphore::Signal()
{
    count.fetch_add(1);
    return ReleaseSemaphore(handle, 1, nullptr);
}

bool RyThreadSemaphore::Wait(DWORD milliseconds)
{
    DWORD result = WaitForSingleObject(handle, milliseconds);
    bool obtained = result == WAIT_OBJECT_0 || result == WAIT_ABANDONED;
    if (obtained && milliseconds != 0) {
        int32_t current = count.load();
        while (!count.compare_exchange_weak(current, std::max(current - 1, 0))) {
        }
    }
    return obtained;
}

// ---------------------------------------------------------------------------
// Lock-free stack

namespace {

// Swaps the whole {first, tag} pair at once (cmpxchg16b: the unit builds with -mcx16).
bool SwapHead(RyLockFreeHead* head, RyLockFreeHead expected, RyLockFreeHead desired)
{
    unsigned __int128 oldValue;
    unsigned __int128 newValue;
    std::memcpy(&oldValue, &expected, sizeof(oldValue));
    std::memcpy(&newValue, &desired, sizeof(newValue));
    return __sync_bool_compare_and_swap(reinterpret_cast<unsigned __int128*>(head), oldValue, newValue);
}

RyLockFreeHead ReadHead(const RyLockFreeHead* head)
{
    // The tag is read first: a pair whose halves come from two different
    // moments fails the exchange that follows.
    RyLockFreeHead snapshot;
    snapshot.tag = __atomic_load_n(&head->tag, __ATOMIC_ACQUIRE);
    snapshot.first = __atomic_load_n(&head->first, __ATOMIC_ACQUIRE);
    return snapshot;
}

} // namespace

// The pair exchange needs a 16-byte aligned head.
#define RY_ASSERT_HEAD_ALIGNED(head) \
    RY_ASSERT_AT("rycore/rythread_gen", (reinterpret_cast<uintptr_t>(head) & 15) == 0)

void RyLockFreePush(RyLockFreeHead* head, void* node)
{
    if (!head || !node)
        return;
    RY_ASSERT_HEAD_ALIGNED(head);
    for (;;) {
        RyLockFreeHead seen = ReadHead(head);
        __atomic_store_n(static_cast<void**>(node), seen.first, __ATOMIC_RELAXED);
        if (SwapHead(head, seen, RyLockFreeHead{node, seen.tag + 1}))
            return;
    }
}

void* RyLockFreePop(RyLockFreeHead* head)
{
    if (!head)
        return nullptr;
    RY_ASSERT_HEAD_ALIGNED(head);
    for (;;) {
        RyLockFreeHead seen = ReadHead(head);
        if (!seen.first)
            return nullptr;
        void* next = __atomic_load_n(static_cast<void**>(seen.first), __ATOMIC_RELAXED);
        if (SwapHead(head, seen, RyLockFreeHead{next, seen.tag + 1}))
            return seen.first;
    }
}

// ---------------------------------------------------------------------------
// Threads

int RyThreadTableLockId = 0;

namespace {

RyThreadRecord g_threads[RY_THREAD_RECORD_COUNT];
uint32_t g_threadBits; // bit n: record n taken
DWORD g_tlsIndex = TLS_OUT_OF_INDEXES;

// Until start-up stores the thread-table section, a private mutex stands in:
// finishing threads clear their bits from other threads at any time.
std::mutex g_threadTableFallback;

struct TableLock {
    int id;
    TableLock() : id(RyThreadTableLockId)
    {
        if (id >= 1)
            RyCriticalSectionEnter(id, 1);
        else
            g_threadTableFallback.lock();
    }
    ~TableLock()
    {
        if (id >= 1)
            RyCriticalSectionLeave(id);
        else
            g_threadTableFallback.unlock();
    }
};

int TakeRecord()
{
    for (int i = 0; i < RY_THREAD_RECORD_COUNT; ++i) {
        if (!(g_threadBits & (1u << i))) {
            g_threadBits |= 1u << i;
            return i;
        }
    }
    return -1;
}

void CopyName(char (&destination)[32], const char* name)
{
    std::memset(destination, 0, sizeof(destination));
    if (name)
        std::strncpy(destination, name, sizeof(destination) - 1);
}

} // namespace

void RyThreadInitMain()
{
    if (g_tlsIndex == TLS_OUT_OF_INDEXES)
        g_tlsIndex = TlsAlloc();
    if (g_tlsIndex == TLS_OUT_OF_INDEXES || TlsGetValue(g_tlsIndex))
        return; // no index, or the calling thread already has its record
    int index;
    {
        TableLock lock;
        index = TakeRecord();
    }
    if (index < 0)
        return;
    RyThreadRecord& record = g_threads[index];
    HANDLE oldThread = record.thread;
    std::memset(&record, 0, sizeof(record));
    if (oldThread)
        CloseHandle(oldThread);
    CopyName(record.name, "Main");
    TlsSetValue(g_tlsIndex, &record);
}

uint32_t RyThreadCreate(const RyThreadDesc* desc)
{
    if (g_tlsIndex == TLS_OUT_OF_INDEXES || !desc)
        return 0;
    TableLock lock;
    int index = TakeRecord();
    if (index < 0)
        return 0;
    RyThreadRecord& record = g_threads[index];
    std::memset(record.user, 0, sizeof(record.user));
    record.semaphore = CreateSemaphoreA(nullptr, 0, 8, nullptr);
    record.entry = desc->entry;
    record.argument = desc->argument;
    if (record.thread) {
        CloseHandle(record.thread);
        record.thread = nullptr;
    }
    // The name is in place before the thread can run: it starts suspended.
    CopyName(record.name, desc->name);
    record.thread = CreateThread(nullptr, desc->stackSize, RyThreadEntry, &record, CREATE_SUSPENDED, &record.nativeId);
    if (!record.thread) {
        CloseHandle(record.semaphore);
        record.semaphore = nullptr;
        g_threadBits &= ~(1u << index);
        return 0;
    }
    SetThreadPriority(record.thread, desc->priority);
    const ULONG_PTR info[4] = {0x1000, reinterpret_cast<ULONG_PTR>(record.name), record.nativeId, 0};
    RaiseException(MS_VC_EXCEPTION, 0, 4, info);
    if (!desc->startSuspended)
        ResumeThread(record.thread);
    return static_cast<uint32_t>(index) + RY_THREAD_ID_BASE;
}

DWORD RyThreadEntry(LPVOID parameter)
{
    RyThreadRecord* record = static_cast<RyThreadRecord*>(parameter);
    TlsSetValue(g_tlsIndex, record);
    if (record->entry)
        record->entry(record->argument);
    {
        TableLock lock;
        CloseHandle(record->semaphore);
        record->semaphore = nullptr;
        g_threadBits &= ~(1u << (record - g_threads));
    }
    ExitThread(0);
    return 0; // ExitThread returns only on a thread the Win32 layer did not make
}

uint32_t RyThreadGetCurrentId()
{
    if (g_tlsIndex == TLS_OUT_OF_INDEXES)
        return 0;
    auto* record = static_cast<RyThreadRecord*>(TlsGetValue(g_tlsIndex));
    if (!record || record < g_threads || record >= g_threads + RY_THREAD_RECORD_COUNT)
        return 0;
    return static_cast<uint32_t>(record - g_threads) + RY_THREAD_ID_BASE;
}

RyThreadRecord* RyThreadGetRecord(uint32_t id)
{
    if (id < RY_THREAD_ID_BASE || id >= RY_THREAD_ID_BASE + RY_THREAD_RECORD_COUNT)
        return nullptr;
    return &g_threads[id - RY_THREAD_ID_BASE];
}

int RyThreadRecordsInUse()
{
    TableLock lock;
    return __builtin_popcount(g_threadBits);
}
