#pragma once

// The permanent buffer: one bump region {cursor, end} for data that lives for
// the whole run, never freed. It is the framework's game arena.

#include <cstddef>
#include <cstdint>
#include <new>

// Aligns the cursor up to 16 and takes size zero-filled bytes, when the block
// ends before the end; else 0. Null pointers give 0.
void* Game_BumpAlloc(uint8_t** cursor, uint8_t* const* end, size_t size);
// The same over the permanent buffer with a power-of-two alignment (16 at the
// least, so both callers share one rule).
void* Game_BumpAlloc(uint8_t** cursor, size_t size, size_t alignment);
// Rounds the cursor up to a power of two, never past the end.
void Game_AlignCursor(uint8_t** cursor, uint8_t* const* end, size_t alignment);

// The permanent cursor and end (the framework's game arena fields).
uint8_t** PermBuffer_Cursor();
uint8_t** PermBuffer_End();

// Places an object in the permanent buffer with its alignment; null when it
// does not fit.
template <typename T, typename... Args> T* PermBuffer_New(Args&&... args)
{
    void* block = Game_BumpAlloc(PermBuffer_Cursor(), sizeof(T), alignof(T));
    return block ? new (block) T(static_cast<Args&&>(args)...) : nullptr;
}

// Set while the permanent load may still write the buffer from the
// background thread; test builds check the main thread takes nothing then.
void PermBuffer_SetLoaderOwns(bool owns);
