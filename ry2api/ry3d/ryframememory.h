#pragma once

// The frame command memory: the frame code publishes the current half of its
// scratch memory as a cursor and an end; recorders align the cursor and take
// from it. What is taken lives until the frame has been drawn.

#include <cstddef>
#include <cstdint>

struct RyFrameMemory {
    uint8_t** cursor = nullptr; // address of the frame code's current pointer
    uint8_t* end = nullptr;
    // Set when an allocation did not fit: the frame's recording is dropped.
    uint8_t exhausted = 0;
};

inline RyFrameMemory ryFrameMemory;

// Publishes the allocation pair for the next frame and clears the exhausted
// byte. A null cursor leaves recorders without memory.
void RyFrameMemorySet(uint8_t** cursor, uint8_t* end);
// Aligns the cursor (a power of two) and takes bytes; null, with one log line
// per frame, when the rest of the memory is too small.
void* RyFrameMemAlloc(size_t bytes, size_t align);
// Aligns the cursor without taking anything; false when that passes the end.
bool RyFrameMemAlign(size_t align);
