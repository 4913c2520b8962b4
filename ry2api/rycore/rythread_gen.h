#pragma once

// The engine's threading primitives: numbered critical sections, counting
// semaphores, bounded single-consumer queues, the lock-free stack and the
// engine thread table.

#include "Pellum/CriticalSection.h"
#include "Pellum/Win32Sync.h"
#include "Pellum/WinTypes.h"

#include <atomic>
#include <cstdint>
#include <mutex>

// ---------------------------------------------------------------------------
// Critical sections, known by id 1-48; ids below 1 mean "no lock".

constexpr int RY_CRITICAL_SECTION_COUNT = 48;

// Id of a newly initialised section; 1 (the first section, shared) when all 48 are taken.
int RyCriticalSectionCreate();
// The state of a section, beside its Win32 record (which Create initialises
// and Destroy deletes). Entering and leaving work on the lock word alone, inline:
// the heap, the pools and the queues enter and leave a section around every
// call. Use these records only through the functions here.
struct alignas(64) RyCriticalSectionState {
    // 0 free, 1 held, 2 held with threads asleep on the word.
    std::atomic<uint32_t> word{0};
    // Recursion depth; touched only by the holder.
    uint32_t depth = 0;
    // The holder's token, 0 when free: only the holder can find its own token here.
    std::atomic<uintptr_t> owner{0};
    // Non-zero between Create and Destroy; a section not created does nothing.
    std::atomic<uint32_t> live{0};
    CRITICAL_SECTION section{};
};
extern RyCriticalSectionState RyCriticalSectionTable[RY_CRITICAL_SECTION_COUNT];

// A token unique to the calling thread while it runs.
inline uintptr_t RyCriticalSectionSelf()
{
    thread_local char token;
    return reinterpret_cast<uintptr_t>(&token);
}

// The waits of a busy section: pauses, then sleeping on the word.
void RyCriticalSectionWait(RyCriticalSectionState* state);
void RyCriticalSectionWake(RyCriticalSectionState* state);

// With wait non-zero blocks and returns 1; with wait 0 tries once. Ids below 1 (or
// above 48) return 0 and do nothing. The same thread may enter again and leaves
// once per entry. A section that was not created (or was destroyed) is never
// held: entering it with wait returns 1, trying it returns 0.
inline int RyCriticalSectionEnter(int id, int wait)
{
    if (static_cast<unsigned>(id - 1) >= static_cast<unsigned>(RY_CRITICAL_SECTION_COUNT))
        return 0;
    RyCriticalSectionState& state = RyCriticalSectionTable[id - 1];
    if (!state.live.load(std::memory_order_relaxed))
        return wait ? 1 : 0;
    uintptr_t self = RyCriticalSectionSelf();
    if (state.owner.load(std::memory_order_relaxed) == self) {
        ++state.depth;
        return 1;
    }
    uint32_t expected = 0;
    if (!state.word.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed)) {
        if (!wait)
            return 0;
        RyCriticalSectionWait(&state);
    }
    state.owner.store(self, std::memory_order_relaxed);
    state.depth = 1;
    return 1;
}

// A hint for waiters that poll: whether the section is held at this moment.
// Reading it leaves the lock word's line shared with the holder, where a
// failed try would take it away.
inline bool RyCriticalSectionHeld(int id)
{
    if (static_cast<unsigned>(id - 1) >= static_cast<unsigned>(RY_CRITICAL_SECTION_COUNT))
        return false;
    return RyCriticalSectionTable[id - 1].word.load(std::memory_order_relaxed) != 0;
}

// Leaves one level; a thread that does not hold the section changes nothing.
inline void RyCriticalSectionLeave(int id)
{
    if (static_cast<unsigned>(id - 1) >= static_cast<unsigned>(RY_CRITICAL_SECTION_COUNT))
        return;
    RyCriticalSectionState& state = RyCriticalSectionTable[id - 1];
    if (state.owner.load(std::memory_order_relaxed) != RyCriticalSectionSelf())
        return;
    if (--state.depth != 0)
        return;
    state.owner.store(0, std::memory_order_relaxed);
    if (state.word.exchange(0, std::memory_order_release) == 2)
        RyCriticalSectionWake(&state);
}

// Deletes the section and frees its slot for a later creation. Id 1 handed out
// as the shared section of a full table is only given back: its first owner
// still holds it.
void RyCriticalSectionDestroy(int id);
// Number of slots currently taken.
int RyCriticalSectionsInUse();

// ---------------------------------------------------------------------------
// Counting semaphore over a Win32 semaphore. count mirrors the semaphore for
// inspection only.

class RyThreadSemaphore {
public:
    explicit RyThreadSemaphore(LONG maximum);
    virtual ~RyThreadSemaphore();
    RyThreadSemaphore(const RyThreadSemaphore&) = delete;
    RyThreadSemaphore& operator=(const RyThreadSemaphore&) = delete;

    // count + 1, then one release; returns the release's result.
    BOOL Signal();
    // True when the semaphore was obtained (WAIT_OBJECT_0 or WAIT_ABANDONED).
    // Waits other than zero time-out probes lower count, never below 0.
    bool Wait(DWORD milliseconds);

    HANDLE handle;
    std::atomic<int32_t> count;
};

// ---------------------------------------------------------------------------
// Bounded queue of N entries (N a power of two) with one consumer. Tag
// RY_QUEUE_TAG_ITEM marks an ordinary entry, any other tag a marker entry.

constexpr uint32_t RY_QUEUE_TAG_ITEM = 0x0FFFFFFFu;
constexpr uint32_t RY_QUEUE_TAG_FLUSH = 0xDEADBEEFu;

struct RyQueueEntry {
    uintptr_t value;
    uint32_t tag;
};

struct RyQueuePairEntry {
    uintptr_t value;
    uintptr_t value2;
    uint32_t tag;
};

template <uint32_t N, typename Entry = RyQueueEntry>
class RyThreadQueue {
    static_assert(N != 0 && (N & (N - 1)) == 0, "queue size must be a power of two");

public:
    RyThreadQueue()
        : free(0x7FFFFFFF), filled(0x7FFFFFFF), markerPassed(1), drained(1), notEmpty(1)
    {
        for (uint32_t i = 0; i < N; ++i)
            free.Signal();
    }

    // True when all five semaphores exist.
    bool IsValid() const
    {
        return free.handle && filled.handle && markerPassed.handle && drained.handle && notEmpty.handle;
    }

    // Blocks while the queue is full. Returns the result of the final release of filled.
    BOOL Post(const Entry& entry)
    {
        // Producers on several threads are serialised here, so no two of them
        // write the same slot.
        std::lock_guard<std::mutex> guard(producerLock);
        free.Wait(INFINITE);
        uint32_t write = writeIndex.load(std::memory_order_relaxed);
        entries[write & (N - 1)] = entry;
        if (readIndex.load(std::memory_order_acquire) == write) {
            drained.Wait(0);
            notEmpty.Wait(0);
            notEmpty.Signal();
        }
        writeIndex.store(write + 1, std::memory_order_release);
        return filled.Signal();
    }

    BOOL Post(uintptr_t value, uint32_t tag)
    {
        Entry entry{};
        entry.value = value;
        entry.tag = tag;
        return Post(entry);
    }

    // Blocking: consumes marker entries silently and returns the first ordinary entry.
    void Get(Entry* out)
    {
        for (;;) {
            filled.Wait(INFINITE);
            Entry entry = Take(false);
            if (entry.tag == RY_QUEUE_TAG_ITEM) {
                if (out)
                    *out = entry;
                return;
            }
        }
    }

    uintptr_t Get()
    {
        Entry entry{};
        Get(&entry);
        return entry.value;
    }

    // 0 at once when the queue is empty; otherwise takes the next entry, of any tag, and returns 1.
    int TryGet(Entry* out)
    {
        if (!filled.Wait(0))
            return 0;
        Entry entry = Take(true);
        if (out)
            *out = entry;
        return 1;
    }

    // Returns once the consumer has taken every entry posted before the call.
    void Flush()
    {
        wantedTag.store(RY_QUEUE_TAG_FLUSH);
        Post(0, RY_QUEUE_TAG_FLUSH);
        markerPassed.Wait(INFINITE);
        wantedTag.store(RY_QUEUE_TAG_ITEM);
    }

    RyThreadSemaphore free;
    RyThreadSemaphore filled;
    RyThreadSemaphore markerPassed;
    RyThreadSemaphore drained;
    RyThreadSemaphore notEmpty;
    std::atomic<uint32_t> writeIndex{0};
    std::atomic<uint32_t> readIndex{0};
    Entry entries[N]{};
    std::atomic<uint32_t> wantedTag{RY_QUEUE_TAG_ITEM};
    std::mutex producerLock;

private:
    // The consumer's step after a successful wait on filled.
    Entry Take(bool onlyWantedMarker)
    {
        uint32_t read = readIndex.load(std::memory_order_relaxed);
        Entry entry = entries[read & (N - 1)];
        if (entry.tag != RY_QUEUE_TAG_ITEM && (!onlyWantedMarker || entry.tag == wantedTag.load()))
            markerPassed.Signal();
        ++read;
        readIndex.store(read, std::memory_order_release);
        if (read == writeIndex.load(std::memory_order_acquire)) {
            notEmpty.Wait(0);
            drained.Wait(0);
            drained.Signal();
        }
        free.Signal();
        return entry;
    }
};

// The same queue under the names other modules use.
template <uint32_t N, typename Entry = RyQueueEntry>
using RyMsgQueue = RyThreadQueue<N, Entry>;
using RyMailbox8 = RyThreadQueue<8>;
using RyMailbox32 = RyThreadQueue<32, RyQueuePairEntry>;
using RyMailbox128 = RyThreadQueue<128>;

// Posts {*value, tag}; the value is read at the time of posting. Returns the
// result of the final release of filled.
template <uint32_t N>
BOOL RyMsgQueuePost(RyThreadQueue<N>* queue, const uintptr_t* value, uint32_t tag)
{
    return queue->Post(*value, tag);
}
template <uint32_t N>
BOOL RyMailboxSend(RyThreadQueue<N>* queue, const uintptr_t* value, uint32_t tag)
{
    return queue->Post(*value, tag);
}
// Blocking take of the first ordinary entry.
template <uint32_t N>
void RyMsgQueueTake(RyThreadQueue<N>* queue, uintptr_t* out)
{
    uintptr_t value = queue->Get();
    if (out)
        *out = value;
}
template <uint32_t N>
void RyMailboxReceive(RyThreadQueue<N>* queue, uintptr_t* out)
{
    RyMsgQueueTake(queue, out);
}
template <uint32_t N>
int RyMailboxTryReceive(RyThreadQueue<N>* queue, uintptr_t* out)
{
    RyQueueEntry entry{};
    int got = queue->TryGet(&entry);
    if (got && out)
        *out = entry.value;
    return got;
}
// The 32-entry variant returns both value words.
inline int RyMailboxTryReceivePair(RyMailbox32* queue, uintptr_t out[2])
{
    RyQueuePairEntry entry{};
    int got = queue->TryGet(&entry);
    if (got && out) {
        out[0] = entry.value;
        out[1] = entry.value2;
    }
    return got;
}

// ---------------------------------------------------------------------------
// Lock-free intrusive stack. Every node's first word is its next pointer. The
// head pairs the first node with a change count, swapped together, so a node
// popped and pushed back between another thread's read and its exchange is noticed.

struct alignas(16) RyLockFreeHead {
    void* first;
    uintptr_t tag;
};

void RyLockFreePush(RyLockFreeHead* head, void* node);
// Null when the stack is empty.
void* RyLockFreePop(RyLockFreeHead* head);

// ---------------------------------------------------------------------------
// Engine threads: 24 records, engine thread id = record index + 100.

constexpr int RY_THREAD_RECORD_COUNT = 24;
constexpr uint32_t RY_THREAD_ID_BASE = 100;

typedef void (*RyThreadEntryFn)(uintptr_t argument);

struct RyThreadDesc {
    RyThreadEntryFn entry;
    uintptr_t argument;
    int32_t priority;
    const char* name;
    uint32_t stackSize;     // 0: the Win32 layer's default
    uint8_t startSuspended; // non-zero leaves the thread suspended
    uint32_t hint;          // not read
};

struct RyThreadRecord {
    RyThreadEntryFn entry;
    uintptr_t argument;
    char name[32];
    uint8_t user[128];
    HANDLE thread;
    HANDLE semaphore;
    DWORD nativeId;
};

// Id of the thread-table critical section; the table is used without a lock while below 1.
extern int RyThreadTableLockId;

void RyThreadInitMain();
// Engine thread id 100-123, or 0 when RyThreadInitMain has not run or every record is taken.
uint32_t RyThreadCreate(const RyThreadDesc* desc);
// The start routine of every engine thread.
DWORD RyThreadEntry(LPVOID record);
// Engine thread id of the calling thread, 0 when it has none.
uint32_t RyThreadGetCurrentId();
// The record of an engine thread id, or null.
RyThreadRecord* RyThreadGetRecord(uint32_t id);
// Number of records taken.
int RyThreadRecordsInUse();
