#pragma once

// Two thread bodies of the engine's worker family: the queued-job worker and
// the multimedia-timer tick that wakes a streamed sound player.

#include "Pellum/Win32Time.h"
#include "ry2api/rycore/rythread_gen.h"

#include <cstdint>

enum : int32_t {
    RY_JOB_IDLE = 0,
    RY_JOB_RUNNING = 2,
    RY_JOB_RESETTING_FOR_RUN = 4,
    RY_JOB_SUCCEEDED = 5,
    RY_JOB_RESETTING = 6,
    RY_JOB_STOPPED = 7,
    RY_JOB_STOPPING = 8,
    RY_JOB_FAILED = 9,
};

class RyJobObject {
public:
    virtual ~RyJobObject() = default;
    virtual uint8_t Run() = 0; // success byte
    virtual void Reset() = 0;
    virtual void Stop() = 0;

    int32_t state = RY_JOB_IDLE;
    uint8_t variant = 0;  // 1 when requested with command 1 or 3
    int32_t lockSlot = 0; // engine critical section; 0 or less: none
};

// Job messages: the value is the command 0..5, value2 the requester's reply
// word (int32_t*, may be null).
using RyJobQueue = RyMailbox32;

// The two job objects that own a queue, and their queues.
extern RyJobObject* ryJobObjects[2];
extern RyJobQueue ryJobQueues[2];

// Posts a command with its reply word.
void RyJobQueueSend(RyJobQueue* queue, uint32_t command, int32_t* reply);
// 1 when a message was taken, 0 when none waits; never blocks.
int32_t RyJobQueueReceive(RyJobQueue* queue, uint32_t* command, int32_t** reply);

// One poll of the worker: serves a waiting message, or sleeps 1 ms; returns 1
// when a message was served.
int32_t RyJobWorkerStep(RyJobObject* object);
// The worker thread's body; never returns.
[[noreturn]] void RyJobWorkerMain(RyJobObject* object);

// The streamed player's 500 ms tick (user: the player): sets its tick bit and
// wakes its thread.
void RyTimerThreadTick(UINT timerId, UINT message, DWORD_PTR user, DWORD_PTR reserved1, DWORD_PTR reserved2);
