#pragma once

// File requests and the engine's one request queue. A request names a file
// (or an entry of a pak file) and the notifier that hears of its completion;
// the queue serves its requests in an order that reads the DAT archives and
// pak files forwards, and tells each notifier synchronously.

#include "ry2api/rycore/rylist.h"

#include <cstddef>
#include <cstdint>

class RyFileRequest;

class RyFileNotifier {
public:
    virtual ~RyFileNotifier() = default;
    virtual void OnRequestDone(RyFileRequest* /*request*/) {}
    virtual void OnAllDone() {}

    // Constructs a notifier in place: its operations and a cleared count.
    static RyFileNotifier* Init(void* object);
    // The deleting destructor's counterpart for objects made by Init.
    static void* operator new(std::size_t size) noexcept;
    static void* operator new(std::size_t, void* place) noexcept { return place; }
    static void operator delete(void* object);

    int32_t m_outstanding = 0;
};

constexpr uint32_t RY_REQUEST_PATH = 260;
constexpr uint32_t RY_REQUEST_NO_ENTRY = 0x7FFFFFFF;
constexpr uint64_t RY_REQUEST_NOT_ON_DAT = ~uint64_t(0);

enum RyFileRequestState : uint32_t {
    RY_REQUEST_WAITING = 0,
    RY_REQUEST_SERVING = 1,
    RY_REQUEST_TAKEN = 2,
    RY_REQUEST_DONE = 3,
    RY_REQUEST_FAILED = 4,
    RY_REQUEST_REFUSED = 5,
};

class RyFileRequest {
public:
    // A plain request, and a request for an entry of a pak file. A path or
    // entry name of 260 characters or more makes a request that fails.
    RyFileRequest(const char* path, RyFileNotifier* target);
    RyFileRequest(const char* pakPath, const char* entryName, RyFileNotifier* target);
    RyFileRequest(const RyFileRequest&) = delete;
    RyFileRequest& operator=(const RyFileRequest&) = delete;
    virtual ~RyFileRequest() = default;

    virtual uint32_t GetBytesUsed() { return 0; }
    virtual bool IsSamePak(const RyFileRequest* other) const;
    virtual bool Load() = 0;
    virtual bool LoadFromMemory(const void* data, uint32_t size);
    // A zero-filled block from the global heap, null on failure.
    virtual void* AllocBuffer(uint32_t size);
    virtual void FreeBuffer(void* buffer);
    virtual bool Finish() { return true; }

    // Requests live on the global heap; nothing is freed while the engine quits.
    static void* operator new(std::size_t size) noexcept;
    static void operator delete(void* object);

    RyFileRequest* next = nullptr; // the queue's links
    RyFileRequest* prev = nullptr;
    uint32_t state = RY_REQUEST_WAITING;
    char path[RY_REQUEST_PATH] = {};
    char entryName[RY_REQUEST_PATH] = {};
    RyFileNotifier* target = nullptr;
    uint8_t inPak = 0;
    uint64_t datPosition = 0;
    uint32_t entryIndex = RY_REQUEST_NO_ENTRY;
    bool tooLong = false; // a name did not fit: the request fails when served
};

struct RyFileRequestQueue {
    uint8_t initialised = 0;
    RyFileRequest* head = nullptr;
    RyFileRequest* tail = nullptr;
    uint32_t count = 0;
    int32_t listLock = 0;    // engine critical-section ids, 0 when not set
    int32_t serviceLock = 0;
    RyRefCounted* currentPak = nullptr; // a counted RYSTREAMINGPAKFILE
    uint64_t pakDatPosition = 0;
    char pakPath[RY_REQUEST_PATH] = {};
    uint32_t currentEntry = RY_REQUEST_NO_ENTRY;
};

// The engine's queue.
extern RyFileRequestQueue RyRequestQueue;

// Creates the queue's two locks once and marks it initialised (file-system set-up).
void RyFileRequestQueueInit(RyFileRequestQueue* queue);
void RyFileRequestSubmit(RyFileRequestQueue* queue, RyFileRequest* request);
void RyFileRequestQueueInsert(RyFileRequestQueue* queue, RyFileRequest* request);
// Serves every queued request, then closes the current pak.
void RyPakStreamReset(RyFileRequestQueue* queue);
RyFileRequest* RyFileRequestQueueNext(RyFileRequestQueue* queue);
RyFileRequest* RyFileRequestQueueChoose(RyFileRequestQueue* queue, RyFileRequest* candidate);
void RyFileRequestQueueOpenPak(RyFileRequestQueue* queue, RyFileRequest* request);
void RyFileRequestProcess(RyFileRequestQueue* queue, RyFileRequest* request);
// Takes a request that is still waiting out of the queue (a user giving up
// before the service reached it); false when it was not queued.
bool RyFileRequestQueueRemove(RyFileRequestQueue* queue, RyFileRequest* request);
// The queue's folded comparison of two paths (<0, 0, >0).
int RyFileRequestCompareFolded(const char* a, const char* b);

// At exit: deletes the queue's locks and drops its current-pak reference.
void RyFileRequestQueueTeardown(RyFileRequestQueue* queue);
