#pragma once

// Render objects freed only once the render thread can no longer draw them:
// materials held by objects, records queued for release two frames later,
// and the texture-resize requests drained at the end of each frame.

#include <cstdint>

struct RYMTL;
struct RyTexture;

constexpr int RY_DEFERRED_RELEASES = 256;
constexpr int32_t RY_DEFERRED_WAITING = 2;
constexpr int32_t RY_DEFERRED_AT_ONCE = -1;

struct RyDeferredRelease {
    int32_t state;      // 2: waiting for release
    int32_t stamp;      // frame queued; -1: release at the next frame end
    RYMTL* object;
    uint32_t words[10];
};

struct RyDeferredReleaseTable {
    int32_t count;
    uint8_t queued[RY_DEFERRED_RELEASES / 8]; // one bit per record
    RyDeferredRelease records[RY_DEFERRED_RELEASES];
};
extern RyDeferredReleaseTable ryDeferredReleases;

// Queues a material for release at frame stamp (-1: at the next frame end);
// false when the table is full.
bool RyDeferredReleaseQueue(RYMTL* object, int32_t stamp);
// The frame end's step; returns 1.
int RyDeferredReleaseUpdate();

// Releases an object's material: clears its in-use bit, hands it to the
// render core's release list and, unless the object keeps it, destroys its
// texture.
void RyMtlReleaseHeld(RYMTL* material, uint8_t keepTexture);

// A texture-resize request, linked through next.
struct RyTexResizeRequest {
    RyTexResizeRequest* next;
    RyTexResizeRequest* prev;
    uint32_t width;
    uint32_t height;
};

struct RyTexResizeList {
    RyTexResizeRequest* first;
    RyTexResizeRequest* last;
    int32_t count;
    int32_t flushes; // frame ends seen, held at 1000
};
extern RyTexResizeList ryTexResizeRequests;

void RyTexResizeRequestAdd(RyTexResizeRequest* request);
// The frame end's step: drains the requests when the texture list is free.
void RyTexResizeRequestsFlush();
// Resizing a texture does nothing on this platform.
void RyTexResizeApply(RyTexture* texture, int32_t levels);
// The texture-list critical section (the quit check takes it and keeps it).
void RyTexListLock();
void RyTexListUnlock();
