#pragma once

// The file-request queue and file notifiers, as the file layer's support
// routines see them: the queue's two locks and its counted reference to the
// current streaming pak, and the notifier's outstanding-request count. The
// queue's work is the request module's.

#include "ry2api/rycore/rylist.h"

#include <cstddef>
#include <cstdint>

struct RyFileRequest;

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

struct RyFileRequestQueue {
    int32_t listLock;        // engine critical-section ids, 0 when not set
    int32_t serviceLock;
    RyRefCounted* currentPak; // counted reference
};

// At exit: deletes the queue's locks and drops its current-pak reference.
void RyFileRequestQueueTeardown(RyFileRequestQueue* queue);
