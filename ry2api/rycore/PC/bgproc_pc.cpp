/*
 * Runs posted jobs one at a time on a worker thread. A post fills a ring slot, Send counts it as
 * pending and queues its address, and RyBgProcWorker marks it current, runs job then completion,
 * and clears current. Flush watches pending and current together, while shutdown sets a stop flag
 * and empties the queue itself. Steps that must run off the worker go the other way through the
 * handed list, guarded by handLock, and the worker sleeps until they have run. RyBgProcSystemInit
 * comes first, since posts are refused while there is no queue.
 */
#include "ry2api/rycore/PC/bgproc_pc.h"

#include "Pellum/Win32Thread.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/ryfmv/ryfmv.h"

#include <cstdarg>
#include <cstring>
#include <new>

namespace {

RyBgProcSystem g_bgproc;

bool QueueEmpty(const RyThreadQueue<8>* queue)
{
    return queue->readIndex.load() == queue->writeIndex.load();
}

// Only looks at the slot; the index moves on in Send, so two posts to one system must not overlap.
// A message pointer is good until the ring comes round to its slot again, 32 posts later.
RyBgProcMessage* NextSlot(RyBgProcSystem* system)
{
    return &system->ring[system->writeIndex.load() % RY_BGPROC_RING_SIZE];
}

RyBgProcMessage* Send(RyBgProcSystem* system, RyBgProcMessage* message)
{
    system->writeIndex.fetch_add(1);
    // Counted before it is queued: the worker may take the message at once and lower the count,
    // and a flush must not read zero while it is on its way.
    system->pending.fetch_add(1);
    system->queue->Post(reinterpret_cast<uintptr_t>(message), RY_QUEUE_TAG_ITEM);
    return message;
}

void Prepare(RyBgProcMessage* message, RyBgProcFn job, RyBgProcFn completion)
{
    message->job = job;
    message->completion = completion;
    // The slot may still carry the marks of its previous message.
    message->flags &= ~(RY_BGPROC_STARTED | RY_BGPROC_CANCELLED);
}

// Stores {type, value} pairs from the start of the payload and string copies
// downward from its end; false when they would meet or a type is unknown.
bool StoreArgs(RyBgProcMessage* message, int type, va_list args)
{
    message->argList = reinterpret_cast<RyBgProcArg*>(message->payload);
    message->argCount = 0;
    uint8_t* strings = message->payload + RY_BGPROC_PAYLOAD_BYTES;
    for (; type != RY_BGPROC_ARG_END; type = va_arg(args, int)) {
        // The pair's room is checked before its value is read. With 16-byte pairs, a first
        // argument "abc" has its pair at bytes 0 to 15 and its copy, terminator included, at 520
        // to 523.
        uint8_t* pairEnd = message->payload + (message->argCount + 1) * sizeof(RyBgProcArg);
        if (pairEnd > strings)
            return false;
        RyBgProcArg arg{static_cast<uint32_t>(type), 0};
        if (type == RY_BGPROC_ARG_STRING) {
            const char* text = va_arg(args, const char*);
            // A null string is stored as an empty one, so the job gets a valid address.
            size_t length = text ? std::strlen(text) : 0;
            if (static_cast<size_t>(strings - pairEnd) < length + 1)
                return false;
            strings -= length + 1;
            if (length)
                std::memcpy(strings, text, length);
            strings[length] = 0;
            arg.value = reinterpret_cast<uintptr_t>(strings);
        } else if (type == 1 || type == 3 || type == 4 || type == 5) {
            arg.value = va_arg(args, unsigned int);
        } else {
            // The size of an unknown argument cannot be told, so the list cannot be walked any
            // further.
            return false;
        }
        message->argList[message->argCount++] = arg;
    }
    return true;
}

RyBgProcMessage* PostArgsV(RyBgProcSystem* system, RyBgProcFn job, RyBgProcFn completion, int type, va_list args)
{
    if (!system->queue)
        return nullptr;
    RyBgProcMessage* message = NextSlot(system);
    Prepare(message, job, completion);
    // On failure nothing was sent and the write index has not moved, so the next post takes the
    // same slot.
    if (!StoreArgs(message, type, args))
        return nullptr;
    return Send(system, message);
}

} // namespace

bool RyBgProcSystemInit(RyBgProcSystem* system)
{
    if (system->initialised)
        return false;
    system->writeIndex = 0;
    void* block = RyMemAlloc(0, sizeof(RyThreadQueue<8>), alignof(RyThreadQueue<8>), "bgproc queue");
    if (!block)
        return false;
    // The queue must exist before the thread is created, as the worker reads it straight away.
    system->queue = new (block) RyThreadQueue<8>;
    RyThreadDesc desc{RyBgProcWorker, system == &g_bgproc ? 0 : reinterpret_cast<uintptr_t>(system), -1,
                      "bgprocThread", 64 * 1024, 0, 1};
    system->threadId = RyThreadCreate(&desc);
    system->initialised = true;
    return true;
}

RyBgProcMessage* RyBgProcSystemPost(RyBgProcSystem* system, RyBgProcFn job, RyBgProcFn completion,
                                    const void* payload, uint32_t size)
{
    if (!system->queue || (payload && size > RY_BGPROC_PAYLOAD_BYTES))
        return nullptr;
    RyBgProcMessage* message = NextSlot(system);
    Prepare(message, job, completion);
    // Without a payload the slot keeps the bytes of its earlier use.
    if (payload && size)
        std::memcpy(message->payload, payload, size);
    return Send(system, message);
}

RyBgProcMessage* RyBgProcSystemPostArgs(RyBgProcSystem* system, RyBgProcFn job, RyBgProcFn completion, int type, ...)
{
    va_list args;
    va_start(args, type);
    RyBgProcMessage* message = PostArgsV(system, job, completion, type, args);
    va_end(args);
    return message;
}

void RyBgProcSystemShutdown(RyBgProcSystem* system)
{
    // The exchange lets only the first call do the work.
    if (system->stop.exchange(true) || !system->queue)
        return;
    RyThreadQueue<8>* queue = system->queue;
    for (int round = 0; round < 1002; ++round) {
        if (!system->current.load() && QueueEmpty(queue))
            break;
        RyQueueEntry entry{};
        while (queue->TryGet(&entry)) {
            auto* message = reinterpret_cast<RyBgProcMessage*>(entry.value);
            if (entry.tag != RY_QUEUE_TAG_ITEM || !message)
                continue;
            system->pending.fetch_sub(1);
            message->flags |= RY_BGPROC_CANCELLED;
            // A cancelled message's completion runs here on the calling thread, without its job,
            // and can tell by the flag.
            if (message->completion)
                message->completion(message);
        }
        if (system->current.load())
            Sleep(10);
    }
    // Wakes a worker waiting for its next message, so that it sees the stop flag and ends.
    if (system->workerStarted.load() && !system->workerExited.load())
        queue->Post(0, RY_QUEUE_TAG_ITEM);
}

void RyBgProcSystemFlush(RyBgProcSystem* system)
{
    // A worker that is made but not yet running still owes the queued work.
    if (!system->queue || !system->threadId)
        return;
    // The worker would be waiting for its own current message to end.
    if (system->workerStarted.load() && system->workerNativeId.load() == GetCurrentThreadId())
        return;
    // A message leaves the pending count only once it is current, and stops
    // being current after its completion.
    while (!system->workerExited.load() && (system->pending.load() > 0 || system->current.load())) {
        if (!RyBgProcSystemRunHandedSteps(system))
            Sleep(1);
    }
}

namespace {
bool OnWorker(RyBgProcSystem* system)
{
    return system->workerStarted.load() && system->workerNativeId.load() == GetCurrentThreadId();
}
} // namespace

void RyBgProcSystemRunOnMainThread(RyBgProcSystem* system, void (*step)(void*), void* arg)
{
    if (!OnWorker(system)) {
        step(arg);
        return;
    }
    // Lives on this stack frame, which the wait below keeps alive until done is set. The predicate
    // also covers wake-ups meant for another step.
    RyBgProcHandedStep handed{step, arg, false};
    std::unique_lock<std::mutex> hold(system->handLock);
    system->handed.push_back(&handed);
    system->handRan.wait(hold, [&] { return handed.done; });
}

bool RyBgProcSystemRunHandedSteps(RyBgProcSystem* system)
{
    if (OnWorker(system))
        return false;
    std::vector<RyBgProcHandedStep*> steps;
    {
        std::lock_guard<std::mutex> hold(system->handLock);
        // Takes the whole list at once; a step handed over while these run waits for the next
        // call.
        steps.swap(system->handed);
    }
    if (steps.empty())
        return false;
    // Run without the lock: a step may take locks of its own.
    for (RyBgProcHandedStep* handed : steps)
        handed->step(handed->arg);
    std::lock_guard<std::mutex> hold(system->handLock);
    // Set under the lock because the waiters test it there. Once the lock is released a waiter may
    // return and its record is gone, so no record is touched after this.
    for (RyBgProcHandedStep* handed : steps)
        handed->done = true;
    system->handRan.notify_all();
    return true;
}

bool RyBgProcSystemHandedStepsWaiting(RyBgProcSystem* system)
{
    std::lock_guard<std::mutex> hold(system->handLock);
    return !system->handed.empty();
}

void RyBgProcWorker(uintptr_t argument)
{
    RyBgProcSystem* system = argument ? reinterpret_cast<RyBgProcSystem*>(argument) : &g_bgproc;
    // Stored before workerStarted, so whoever sees the worker as started also reads a valid id.
    system->workerNativeId = GetCurrentThreadId();
    system->workerStarted = true;
    while (!system->stop.load()) {
        auto* message = reinterpret_cast<RyBgProcMessage*>(system->queue->Get());
        // A null message is the wake-up from shutdown; the loop then tests the stop flag again.
        if (message) {
            // Current is set before pending falls, so a flush sees the message in at least one of
            // the two throughout.
            system->current = message;
            RyFmvLock(0, 1);
            message->flags |= RY_BGPROC_STARTED;
            system->pending.fetch_sub(1);
            if (message->job)
                message->job(message);
            if (message->completion)
                message->completion(message);
            RyFmvLock(0, 0);
            system->current = nullptr;
        }
    }
    system->workerExited = true;
}

void RyBgProcThread()
{
    RyBgProcWorker(0);
}

void RyBgProcInit()
{
    if (g_bgproc.initialised)
        RyAssertFail("rycore/PC/bgproc_pc", 54, "bgproc_initialised == false");
    RyBgProcSystemInit(&g_bgproc);
}

RyBgProcMessage* RyBgProcPost(RyBgProcFn job, RyBgProcFn completion, const void* payload, uint32_t size)
{
    return RyBgProcSystemPost(&g_bgproc, job, completion, payload, size);
}

RyBgProcMessage* RyBgProcPostArgs(RyBgProcFn job, RyBgProcFn completion, int type, ...)
{
    va_list args;
    va_start(args, type);
    // A variable argument list cannot be passed on to another variadic function, so both entry
    // points share the va_list form.
    RyBgProcMessage* message = PostArgsV(&g_bgproc, job, completion, type, args);
    va_end(args);
    return message;
}

RyBgProcMessage* RyBgProcGetState()
{
    return g_bgproc.current.load();
}

void RyBgProcFlush()
{
    RyBgProcSystemFlush(&g_bgproc);
}

int RyBgProcIsThread()
{
    return OnWorker(&g_bgproc) ? 1 : 0;
}

void RyBgProcRunOnMainThread(void (*step)(void*), void* arg)
{
    RyBgProcSystemRunOnMainThread(&g_bgproc, step, arg);
}

bool RyBgProcRunHandedSteps()
{
    return RyBgProcSystemRunHandedSteps(&g_bgproc);
}

bool RyBgProcHandedStepsWaiting()
{
    return RyBgProcSystemHandedStepsWaiting(&g_bgproc);
}

void RyBgProcShutdown()
{
    RyBgProcSystemShutdown(&g_bgproc);
}

std::atomic<uint32_t> RyFrameCounter{0};
std::atomic<uint32_t> RyLastFrameStamp{0};

void RyNoteFrameStamp()
{
    // The worker runs alongside the frames, so its calls leave the stamp as it is.
    if (!RyBgProcIsThread())
        RyLastFrameStamp = RyFrameCounter.load();
}

RyBgProcSystem* RyBgProcGlobal()
{
    return &g_bgproc;
}
