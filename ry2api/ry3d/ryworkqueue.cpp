#include "ry2api/ry3d/ryworkqueue.h"

RyWorkQueue ryWorkQueue;

BOOL RyQueuePost(RyWorkQueue* queue, uintptr_t argument, uint32_t command)
{
    return queue->queue.Post(argument, command);
}

uint32_t RyWorkQueueServeOne(RyWorkQueue* queue)
{
    // Block until a message is there, then hand the count back so that the
    // queue's own take (which tests it without waiting) finds it.
    queue->queue.filled.Wait(INFINITE);
    queue->queue.filled.Signal();
    RyQueueEntry entry{};
    if (!queue->queue.TryGet(&entry)) return 0;
    if (entry.tag == RY_WORK_COMMAND) {
        if (queue->work) queue->work(entry.value);
    } else {
        queue->completionCount.fetch_add(1);
        queue->completion.Signal();
    }
    return entry.tag;
}

void RyWorkQueueWorkerMain(uintptr_t queue)
{
    for (;;) RyWorkQueueServeOne(reinterpret_cast<RyWorkQueue*>(queue));
}
