/*
 * Builds the texture system's tables and pools and runs the thread that drains the decode queue.
 * RyTexInit can be called again: it rebuilds the tables for the new capacity but keeps the thread
 * and the lock. Loaded textures go through RyTextureDecodePost to the queue, where the thread
 * takes them and updates the statistics. When no thread exists, posting and flushing do the
 * counting themselves instead of waiting.
 */
#include "ry2api/ry3d/rytexinit.h"

#include "ry2api/ry3d/PC/rytex_pc.h"

#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rytimer.h"

#include <cstring>

RyTexSystem ryTexSystem;
RyThreadQueue<128>& ryTextureDecodeQueue = *new RyThreadQueue<128>;
RyTexDecodeStats ryTexDecodeStats;

namespace {

int64_t TicksValue(const RyTicks& t)
{
    // The low half is unsigned, so it fills the lower 32 bits without sign extension disturbing
    // the high half.
    return (static_cast<int64_t>(t.high) << 32) | t.low;
}

void FreeTables()
{
    RyTexSystem& s = ryTexSystem;
    if (s.handles)
        RyMemFree(0, s.handles);
    if (s.records)
        RyMemFree(0, s.records);
    if (s.jobs)
        RyMemFree(0, s.jobs);
    if (s.hardware) {
        // Take this block's records off the pool and keep any others on it.
        RyTexHardware* others = nullptr;
        // The pool links run through the records themselves, so this block's records must leave
        // the pool before its memory is freed. Foreign records are chained through poolNext
        // meanwhile and pushed back afterwards.
        while (RyTexHardware* hw = RyTexHwPoolPop())
            if (hw < s.hardware || hw >= s.hardware + s.capacity) {
                hw->poolNext = others;
                others = hw;
            }
        while (others) {
            RyTexHardware* next = others->poolNext;
            RyTexHwPoolPush(others);
            others = next;
        }
        RyMemFree(0, s.hardware);
    }
    s.handles = nullptr;
    s.records = nullptr;
    s.freeRecords = nullptr;
    s.jobs = nullptr;
    s.hardware = nullptr;
    // The pooled jobs lay in the block just freed, so the stack must be emptied before new jobs
    // are pushed.
    s.jobPool.first = nullptr;
}

} // namespace

void RyTexInit(uint32_t capacity)
{
    RyTexSystem& s = ryTexSystem;
    FreeTables();
    s.capacity = capacity;

    // A capacity too large for one request leaves the tables null.
    const uint64_t handleBytes = uint64_t(capacity) * sizeof(RyTexture*);
    const uint64_t recordBytes = uint64_t(capacity) * sizeof(RyTexture);
    const uint64_t jobBytes = uint64_t(capacity) * sizeof(RyTexDecodeJob);

    if (capacity && handleBytes <= RY_MEM_MAX_REQUEST)
        s.handles = static_cast<RyTexture**>(RyMemAlloc(0, uint32_t(handleBytes), alignof(RyTexture*), "TexHandles"));

    if (capacity && recordBytes <= RY_MEM_MAX_REQUEST) {
        s.records = static_cast<RyTexture*>(RyMemAlloc(0, uint32_t(recordBytes), 16, "TexRecords"));
        if (s.records) {
            // Links the records in index order; with capacity 3 the list runs 0, 1, 2, null.
            for (uint32_t i = 0; i + 1 < capacity; ++i)
                s.records[i].next = &s.records[i + 1];
            s.records[capacity - 1].next = nullptr;
            s.freeRecords = s.records;
        }
    }

    if (capacity && jobBytes <= RY_MEM_MAX_REQUEST) {
        s.jobs = static_cast<RyTexDecodeJob*>(RyMemAlloc(0, uint32_t(jobBytes), 16, "TexJobs"));
        // Pushing from the last job down leaves job 0 on top of the stack.
        if (s.jobs)
            for (uint32_t i = capacity; i-- > 0;)
                RyLockFreePush(&s.jobPool, &s.jobs[i]);
    }

    const uint64_t hardwareBytes = uint64_t(capacity) * sizeof(RyTexHardware);
    if (capacity && hardwareBytes <= RY_MEM_MAX_REQUEST) {
        s.hardware = static_cast<RyTexHardware*>(RyMemAlloc(0, uint32_t(hardwareBytes), 16, "TexHardware"));
        if (s.hardware)
            for (uint32_t i = capacity; i-- > 0;)
                RyTexHwPoolPush(&s.hardware[i]);
    }

    // One consumer for the queue, whatever the number of calls.
    if (!s.decodeThread) {
        RyThreadDesc desc{};
        desc.entry = RyTextureDecodeThread;
        desc.argument = 0;
        desc.priority = 0;
        desc.name = "TextureDecode";
        desc.stackSize = 0;
        desc.startSuspended = 0;
        desc.hint = 4;
        s.decodeThread = RyThreadCreate(&desc);
    }

    // Ids below 1 mean that no lock exists yet. A later call keeps the existing one.
    if (s.lock < 1)
        s.lock = RyCriticalSectionCreate();
}

void RyTextureDecodeThread(uintptr_t)
{
    for (;;) {
        // Waits here until the queue has an entry, so the thread is idle between textures.
        ryTextureDecodeQueue.Get();
        ryTexDecodeStats.taken.fetch_add(1);
        RyTicks start{};
        RyGetTicks(&start);
        ryTexDecodeStats.jobStart = TicksValue(start);
        RyTicks now{};
        RyGetTicks(&now);
        const int64_t total = ryTexDecodeStats.total.load() + (TicksValue(now) - TicksValue(start));
        ryTexDecodeStats.total.store(total);
        // Splits the 64-bit total back into the two halves that the seconds conversion takes.
        RyTicks sum{static_cast<uint32_t>(total), static_cast<int32_t>(total >> 32)};
        ryTexDecodeStats.seconds.store(RyTicksToSeconds(&sum));
    }
}

void RyTextureDecodePost(RyTexture* texture)
{
    // Without the decode thread nothing would take the entry, and a full
    // queue would block the poster for good.
    if (!ryTexSystem.decodeThread) {
        // Counting the texture as taken keeps the total in step with the number posted.
        ryTexDecodeStats.taken.fetch_add(1);
        return;
    }
    ryTextureDecodeQueue.Post(reinterpret_cast<uintptr_t>(texture), RY_QUEUE_TAG_ITEM);
}

void RyTextureDecodeFlush()
{
    if (!ryTexSystem.decodeThread) {
        // Nothing would ever take the marker: empty the queue here instead.
        RyQueueEntry entry{};
        // Only entries tagged as items add to the count; other tags are removed without being
        // counted.
        while (ryTextureDecodeQueue.TryGet(&entry))
            if (entry.tag == RY_QUEUE_TAG_ITEM)
                ryTexDecodeStats.taken.fetch_add(1);
        return;
    }
    ryTextureDecodeQueue.Flush();
}

void RyTexLock()
{
    // Does nothing before the lock is created; the unlock makes the same test, so the pair stays
    // balanced as long as RyTexInit does not run between them.
    if (ryTexSystem.lock >= 1)
        RyCriticalSectionEnter(ryTexSystem.lock, 1);
}

void RyTexUnlock()
{
    if (ryTexSystem.lock >= 1)
        RyCriticalSectionLeave(ryTexSystem.lock);
}
