#pragma once

// Small engine routines the file layer leans on: block-pool teardown, guarded
// frees, the display's target window and the screen-point ray of a camera.

#include "Pellum/WinTypes.h"
#include "ry2api/rycore/ryfile/ryfilerequest.h"

#include <cstdint>

struct RyBlockPool;
struct RyMemHeap;
struct RYCAMERA;

// Deletes the pool's section, then frees every chunk's data and header to its heap.
void RyBlockPoolDestroy(RyBlockPool* pool);
void RyBlockPoolFreeBlock(RyMemHeap* heap, void* block);

// A holder of memory: a non-zero first word means it does not own its block.
struct RyMemHolder {
    uint32_t borrowed;
};
// The engine's static default holder, whose block is never freed.
extern RyMemHolder RyMemStaticDefaultHolder;
// Frees the block to the global heap unless it is null, the holder borrows
// it, or the holder is the static default one.
void RyMemFreeUnlessStatic(const RyMemHolder* holder, void* block);

struct RyOwnedBuffer {
    uint32_t owner; // non-zero: the record owns the buffer
    uint32_t word1;
    uint32_t word2;
    void* buffer;
};
void RyOwnedBufferFree(RyOwnedBuffer* record);

// The window the display set-up uses instead of the engine's own when set.
extern HWND RyTargetWindow;
void RySetTargetWindow(HWND window);

// The world-space ray through a screen point (0..1 each, top left 0, 0):
// three floats each for the near and the far point.
void RyCameraScreenRay(const RYCAMERA* camera, float sx, float sy, float* nearPoint, float* farPoint);
