#pragma once

// The once-per-frame system update: pacing, the frame end with its locked
// hand-over to the render thread, the frame time, pads, counters and the
// Target-Manager close notices; and the frame scratch memory whose halves
// the frame end flips.

#include "ry2api/rycore/ryframetimer.h"
#include <cstdint>

// The frame scratch memory: two equal halves, one used per frame; what was
// taken in a frame stays valid through the next one.
struct RyFrameScratch {
    uint8_t* base[2];
    uint32_t size;
    int32_t half;
    uint32_t usedLast;
    uint32_t mostUsed;
    uint8_t* current;
    uint8_t* end;
    uint32_t overruns; // flips that found more used than a half holds
};
extern RyFrameScratch RyFrameScratchMemory;

// Allocates both halves of size bytes each (16-byte aligned) from the global
// heap; false when they cannot be had. Replaces earlier halves.
bool RyFrameScratchCreate(RyFrameScratch* scratch, uint32_t size);
// Takes bytes from the current half; null when they do not fit in it.
void* RyFrameScratchAlloc(RyFrameScratch* scratch, uint32_t bytes, uint32_t alignment);
// Ends the half's frame: records the use and moves to the other half.
void RyFrameScratchFlip(RyFrameScratch* scratch);


// The per-frame scratch budgets of the character animation (bytes, words).
extern int32_t RyAnimScratchBytes;
extern int32_t RyAnimScratchWords;
// Nesting of the frame end's render section.
extern int32_t RyRenderDepth;

// Target-Manager close notices: handles queued by the Target-Manager device
// and sent together 30 frames after the last close.
struct RyTMCloseQueue {
    uint8_t handles[64];
    int32_t count;
    int32_t countdown;
    int socket; // -1 while closed
    int32_t state; // 1: connected
    uint8_t busy;
    int (*send)(int socket, const void* data, int size);
};
extern RyTMCloseQueue RyTMCloses;
// Queues a closed handle's id and restarts the countdown.
void RyTMCloseQueued(RyTMCloseQueue* queue, uint8_t handle);
// "CLOS" and the id for each handle, while they fit in capacity; the length.
int RyTMCloseMessage(const RyTMCloseQueue* queue, uint8_t* out, int capacity);
// The frame's step: counts down and, on the 31st frame, sends the message.
void RyTMCloseNotices(RyTMCloseQueue* queue);

float RyUpdateSystem();
int RyEndFrame();
int RyFrameLimit();
int RyPumpMessages();
