/*
 * Builds a registry of named context records: it claims one bit of the process-wide mask
 * g_tlsBits, then chains records drawn from the registry's own block pool. RyThreadTlsCreate
 * starts the memory manager, allocates the registry and has it filled in before storing the
 * pointer in RyThreadContexts. The mask is changed without a lock, so registries must be built one
 * at a time.
 */
#include "ry2api/rycore/rythreadcontext.h"

#include "ry2api/rycore/ryassert.h"

#include <cstring>
#include <strings.h>

uint32_t g_tlsBits;
RyThreadContextRegistry* RyThreadContexts;

namespace {

const char* const kStatisticsNames[] = {"GPU - Total", "GPU - Pipe 0", "GPU - Pipe 1", "GPU - Pipe 2"};

// Tries the pool's free list before asking for a new block, and returns null if both fail. The
// name is kept as a pointer, so it must outlive the record.
RyThreadContextRecord* NewRecord(RyThreadContextRegistry* registry, const char* name)
{
    constexpr uint32_t size = sizeof(RyThreadContextRecord);
    auto* record = static_cast<RyThreadContextRecord*>(RyLockFreePop(RyBlockPoolFreeList(&registry->pool, size)));
    if (!record)
        record = static_cast<RyThreadContextRecord*>(RyBlockPoolAlloc(&registry->pool, size));
    if (!record)
        return nullptr;
    std::memset(static_cast<void*>(record), 0, sizeof(*record));
    record->name = name;
    // Whole names are compared, ignoring case, so "Render Stream" does not match and gets no
    // buffers.
    if (strcasecmp(name, "Main") == 0 || strcasecmp(name, "Render") == 0) {
        record->threadFlag = 1;
        for (uint8_t*& buffer : record->buffers)
            buffer = static_cast<uint8_t*>(RyMemAlloc(0, RY_THREAD_CONTEXT_BUFFER_BYTES, 4, "thread context"));
    }
    return record;
}

} // namespace

void RyThreadInitTls(RyThreadContextRegistry* registry)
{
    RyBlockPoolInit(&registry->pool, 0, 8);
    // __builtin_ctz is undefined for 0, which a full mask would give it.
    if (g_tlsBits == 0xFFFFFFFFu)
        RyAssertFail("rycore/rythread_gen", 33, "g_tlsBits != 0xFFFFFFFF");
    // The lowest clear bit: a mask of 0x5 gives 1.
    registry->tlsBit = static_cast<uint32_t>(__builtin_ctz(~g_tlsBits));
    g_tlsBits |= 1u << registry->tlsBit;
    registry->head = nullptr;
    registry->count = 0;
    registry->flag = 0;
    registry->minusOne = -1;
    std::memset(registry->zero, 0, sizeof(registry->zero));
    registry->limit = 1000;

    RyThreadContextRecord* last = nullptr;
    for (const char* name : kStatisticsNames) {
        RyThreadContextRecord* record = NewRecord(registry, name);
        // A failed record is left out, and the chain and count still agree.
        if (!record)
            continue;
        if (last)
            last->next = record;
        else
            registry->head = record;
        last = record;
        registry->count += 1;
    }
    if (RyThreadContextRecord* stream = NewRecord(registry, "Render Stream")) {
        stream->next = registry->head;
        registry->head = stream;
        registry->count += 1;
    }
}

RyThreadContextRegistry* RyThreadTlsCreate()
{
    RyMemInit();
    auto* registry = RyMemAllocFor<RyThreadContextRegistry>(0, "thread contexts");
    if (!registry)
        return nullptr;
    RyThreadInitTls(registry);
    RyThreadContexts = registry;
    return registry;
}
