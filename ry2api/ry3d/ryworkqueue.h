#pragma once

// The engine's work queue: 128 messages {argument, command} served in posting
// order by one worker thread. Command RY_WORK_COMMAND carries work; any
// other command is a fence, counted and released on the completion semaphore
// when the worker takes it.

#include "ry2api/rycore/rythread_gen.h"

#include <atomic>
#include <cstdint>

constexpr uint32_t RY_WORK_COMMAND = 0x0FFFFFFFu;

struct RyWorkQueue {
    RyMailbox128 queue;
    RyThreadSemaphore completion{0x7FFFFFFF};
    std::atomic<int32_t> completionCount{0};
    // Runs the argument of a work message; null drops work messages.
    void (*work)(uintptr_t argument) = nullptr;
};

extern RyWorkQueue ryWorkQueue;

// Waits for a free entry, stores {argument, command} and wakes the worker.
BOOL RyQueuePost(RyWorkQueue* queue, uintptr_t argument, uint32_t command);
// Takes one message (waiting for one) and serves it; returns its command.
uint32_t RyWorkQueueServeOne(RyWorkQueue* queue);
// The worker thread's body (argument: the queue); serves messages for ever.
[[noreturn]] void RyWorkQueueWorkerMain(uintptr_t queue);
