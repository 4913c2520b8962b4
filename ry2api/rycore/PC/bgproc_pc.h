#pragma once

// The background-process thread "bgprocThread": jobs posted from a ring of 32
// messages run one at a time, in posting order, fed through an 8-entry queue.

#include "Pellum/WinTypes.h"
#include "ry2api/rycore/rythread_gen.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

// Payload bytes of a message; a larger post is refused.
constexpr uint32_t RY_BGPROC_PAYLOAD_BYTES = 524;
constexpr uint32_t RY_BGPROC_RING_SIZE = 32;

// Message flag bits.
constexpr uint32_t RY_BGPROC_STARTED = 1u << 0;
constexpr uint32_t RY_BGPROC_CANCELLED = 1u << 1;

// Argument types of RyBgProcPostArgs: 1, 3, 4 and 5 take a 32-bit value, 2 a
// string (copied into the message), 6 ends the list.
constexpr int RY_BGPROC_ARG_STRING = 2;
constexpr int RY_BGPROC_ARG_END = 6;

struct RyBgProcMessage;
typedef void (*RyBgProcFn)(RyBgProcMessage* message);

struct RyBgProcArg {
    uint32_t type;
    uintptr_t value; // the 32-bit value, or the address of the string's copy
};

struct RyBgProcMessage {
    RyBgProcFn job;        // may be null
    RyBgProcFn completion; // may be null
    uint32_t flags;
    uint32_t reserved;
    alignas(8) uint8_t payload[RY_BGPROC_PAYLOAD_BYTES];
    RyBgProcArg* argList;
    uint32_t argCount;
};

// A step the worker hands to the main thread; done once it has run there.
struct RyBgProcHandedStep {
    void (*step)(void*);
    void* arg;
    bool done;
};

// One background-process system: the global one behind the RyBgProc
// functions, or a private one.
struct RyBgProcSystem {
    RyBgProcMessage ring[RY_BGPROC_RING_SIZE];
    std::atomic<uint32_t> writeIndex{0};
    std::atomic<int32_t> pending{0};
    std::atomic<RyBgProcMessage*> current{nullptr};
    RyThreadQueue<8>* queue = nullptr;
    bool initialised = false;
    uint32_t threadId = 0;
    std::atomic<DWORD> workerNativeId{0};
    std::atomic<bool> workerStarted{false};
    std::atomic<bool> stop{false};
    std::atomic<bool> workerExited{false};
    std::mutex handLock;
    std::condition_variable handRan;
    std::vector<RyBgProcHandedStep*> handed;
};

// Builds the queue and starts the worker; false when the queue cannot be had
// or the system was already initialised.
bool RyBgProcSystemInit(RyBgProcSystem* system);
RyBgProcMessage* RyBgProcSystemPost(RyBgProcSystem* system, RyBgProcFn job, RyBgProcFn completion,
                                    const void* payload, uint32_t size);
RyBgProcMessage* RyBgProcSystemPostArgs(RyBgProcSystem* system, RyBgProcFn job, RyBgProcFn completion, int type, ...);
void RyBgProcSystemShutdown(RyBgProcSystem* system);
// Waits until every job posted so far has run, completions included; on the
// worker itself it returns at once. While it waits it runs the steps the
// worker hands over, since the running job may be waiting for one.
void RyBgProcSystemFlush(RyBgProcSystem* system);
// Runs step(arg) at once, except on the system's worker: there it hands the
// step over and returns once the waiting thread has run it.
void RyBgProcSystemRunOnMainThread(RyBgProcSystem* system, void (*step)(void*), void* arg);
// Off the worker: runs the steps handed over so far; true when one ran.
bool RyBgProcSystemRunHandedSteps(RyBgProcSystem* system);
bool RyBgProcSystemHandedStepsWaiting(RyBgProcSystem* system);

// The global system. RyBgProcInit runs once per process (a second call is a fatal assertion).
void RyBgProcInit();
// Null when the payload exceeds RY_BGPROC_PAYLOAD_BYTES or there is no queue.
RyBgProcMessage* RyBgProcPost(RyBgProcFn job, RyBgProcFn completion, const void* payload, uint32_t size);
// (job, completion, type, value, ..., 6); null when the arguments do not fit the payload.
RyBgProcMessage* RyBgProcPostArgs(RyBgProcFn job, RyBgProcFn completion, int type, ...);
// The running message, null while idle or before RyBgProcInit.
RyBgProcMessage* RyBgProcGetState();
// Waits until the global worker has finished the work queued so far.
void RyBgProcFlush();
int RyBgProcIsThread();
// The hand-over of the global system.
void RyBgProcRunOnMainThread(void (*step)(void*), void* arg);
bool RyBgProcRunHandedSteps();
bool RyBgProcHandedStepsWaiting();
// Cancels what is queued (completions only, with RY_BGPROC_CANCELLED), waits
// for the running job and lets the worker end.
void RyBgProcShutdown();
RyBgProcSystem* RyBgProcGlobal();

// The engine's frame counter and the stamp of the last frame noted outside
// the background thread. The per-frame update advances the counter.
extern std::atomic<uint32_t> RyFrameCounter;
extern std::atomic<uint32_t> RyLastFrameStamp;
// On any thread but the background one, copies the frame counter into RyLastFrameStamp.
void RyNoteFrameStamp();

// The worker's entry: the argument is the system, 0 for the global one.
void RyBgProcWorker(uintptr_t argument);
// The worker body of the global system, under its other name.
void RyBgProcThread();
