/*
 * Runs queued commands on a job object and wakes a streamed player from a timer callback.
 * RyJobQueueSend packs a command and a reply pointer into one message; RyJobWorkerStep takes it,
 * drives the object's Reset, Run or Stop, and publishes progress through the state and the reply
 * word. State and variant are changed under the object's critical section when it has one, but the
 * object's methods run outside it.
 */
#include "ry2api/rysound3/ryjobworker.h"

#include "Pellum/CHEvent.h"
#include "Pellum/CHSyncObject.h"
#include "ry2api/rysound3/rystreamplayer.h"

// Object and queue belong together by index; QueueOf finds the queue by comparing addresses.
RyJobObject* ryJobObjects[2];
RyJobQueue ryJobQueues[2];

namespace {

RyJobQueue* QueueOf(const RyJobObject* object)
{
    if (!object) return nullptr;
    if (object == ryJobObjects[0]) return &ryJobQueues[0];
    if (object == ryJobObjects[1]) return &ryJobQueues[1];
    return nullptr;
}

void SetState(RyJobObject* object, int32_t state)
{
    const int slot = object->lockSlot;
    if (slot > 0) RyCriticalSectionEnter(slot, 1);
    object->state = state;
    if (slot > 0) RyCriticalSectionLeave(slot);
}

void SetVariant(RyJobObject* object, uint8_t variant)
{
    const int slot = object->lockSlot;
    if (slot > 0) RyCriticalSectionEnter(slot, 1);
    object->variant = variant;
    if (slot > 0) RyCriticalSectionLeave(slot);
}

void Reply(int32_t* reply, int32_t value)
{
    if (reply) *reply = value;
}

void RunJob(RyJobObject* object, int32_t* reply)
{
    const bool ok = object->Run() != 0;
    // The reply is written before the final state, so a requester that waits for that state finds
    // the reply filled in.
    Reply(reply, ok ? 1 : 0);
    SetState(object, ok ? RY_JOB_SUCCEEDED : RY_JOB_FAILED);
}

} // namespace

void RyJobQueueSend(RyJobQueue* queue, uint32_t command, int32_t* reply)
{
    RyQueuePairEntry entry{};
    entry.value = command;
    entry.value2 = reinterpret_cast<uintptr_t>(reply);
    entry.tag = RY_QUEUE_TAG_ITEM;
    queue->Post(entry);
}

int32_t RyJobQueueReceive(RyJobQueue* queue, uint32_t* command, int32_t** reply)
{
    uintptr_t words[2] = {};
    if (!queue || !RyMailboxTryReceivePair(queue, words)) return 0;
    *command = (uint32_t)words[0];
    *reply = reinterpret_cast<int32_t*>(words[1]);
    return 1;
}

int32_t RyJobWorkerStep(RyJobObject* object)
{
    uint32_t command = 0;
    int32_t* reply = nullptr;
    // An object without a queue yields a null queue, which receives nothing, so it ends in the
    // sleep as well.
    if (!RyJobQueueReceive(QueueOf(object), &command, &reply)) {
        Sleep(1);
        return 0;
    }
    switch (command) {
    case 0:
    case 1:
        SetState(object, RY_JOB_RUNNING);
        SetVariant(object, command == 1);
        RunJob(object, reply);
        break;
    case 2:
    case 3:
        SetState(object, RY_JOB_RESETTING_FOR_RUN);
        // Reset runs before the new variant is stored, so it still sees the previous one.
        object->Reset();
        SetVariant(object, command == 3);
        RunJob(object, reply);
        break;
    case 4:
        SetState(object, RY_JOB_RESETTING);
        object->Reset();
        Reply(reply, 1);
        SetState(object, RY_JOB_IDLE);
        break;
    case 5: {
        SetState(object, RY_JOB_STOPPING);
        object->Stop();
        const int slot = object->lockSlot;
        if (slot > 0) RyCriticalSectionEnter(slot, 1);
        // Stop may have moved the state itself. The test and the change share one lock hold, so
        // such a state is not overwritten.
        const bool stillStopping = object->state == RY_JOB_STOPPING;
        if (stillStopping) object->state = RY_JOB_STOPPED;
        if (slot > 0) RyCriticalSectionLeave(slot);
        if (stillStopping) Reply(reply, 0);
        Reply(reply, 1);
        break;
    }
    // An unknown command uses up its message without a reply or a state change, and the step still
    // returns 1.
    default:
        break;
    }
    return 1;
}

void RyJobWorkerMain(RyJobObject* object)
{
    for (;;) RyJobWorkerStep(object);
}

void RyTimerThreadTick(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR)
{
    auto* player = reinterpret_cast<RyStreamPlayer*>(user);
    if (!player) return;
    EnterCriticalSection(&player->wakeLock);
    // The event comes before the flag, but the lock is held across both, so a woken thread that
    // takes wakeLock finds the bit set.
    SetEvent(player->wakeEvent);
    player->wakeFlags |= RY_STREAM_WAKE_TICK;
    LeaveCriticalSection(&player->wakeLock);
}
