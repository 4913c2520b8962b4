#pragma once

// Helpers around the shader builder's text buffer (StringBuffer, engine core)
// and the bump arenas that hold the parsed graph, symbols and declarations.

#include "ry2api/rycore/rymemorymanager.h"

#include <cstddef>
#include <cstdint>

// An owned, zero-filled block of capacity bytes from the engine heap.
void StringBufferCreate(StringBuffer* buffer, int32_t capacity);
// Frees the block when owned; the buffer is then empty.
void StringBufferDestroy(StringBuffer* buffer);
// Grows to exactly capacity bytes when smaller; a buffer that does not own
// its block cannot grow (fatal "memoryOwner").
void StringBufferReserve(StringBuffer* buffer, int32_t capacity);
void StringBufferAppendf(StringBuffer* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));
// Appends count bytes; a block that cannot grow is fatal instead of a short text.
void StringBufferAppendChecked(StringBuffer* buffer, const char* bytes, size_t count);
void StringBufferAppendChecked(StringBuffer* buffer, const char* text);

// A bump allocator over one block from the engine heap; it never frees single
// items. Running out is fatal and names the arena and its size.
struct RyBumpArena {
    uint8_t ownerFlag = 0;
    uint8_t* current = nullptr;
    uint8_t* end = nullptr;
    uint8_t* base = nullptr;
    const char* name = "";

    // Takes the block; a missing block is the fatal assertion "stackNative".
    void Create(uint32_t size, const char* name);
    void Destroy();
    void Reset() { current = base; }
    void* Alloc(size_t size, size_t alignment);
    // A zero-terminated copy aligned to the smaller of length + 1 and 16.
    char* CopyString(const char* text, size_t length);
    char* CopyString(const char* text);
    size_t Size() const { return static_cast<size_t>(end - base); }
};

// Case-insensitive comparison with Latin-1 folding (a-z and 224-255 equal the byte minus 32).
bool RyLatin1EqualNoCase(const char* a, const char* b);
