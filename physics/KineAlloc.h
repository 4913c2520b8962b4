#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

// The physics pool: 16 KiB pages carved into 16-byte size classes, one free
// list per class, guarded by one engine critical section. Blocks above 4096
// bytes go straight to the allocation callback.

typedef void* (*KineAllocCallback)(int32_t bytes);
typedef void (*KineFreeCallback)(void* block);

constexpr int32_t KINE_PAGE_BYTES = 16384;
constexpr int32_t KINE_MAX_CLASS_BYTES = 4096;
constexpr int32_t KINE_CLASS_COUNT = 256;

// Installs the callbacks and empties the pool. Without a call the pool uses
// zero-filled, 16-byte aligned blocks of the C library.
void KineAllocInit(KineAllocCallback allocate, KineFreeCallback release);
void* KineAlloc(int32_t bytes);
void KineFree(void* block, int32_t bytes);
void KineAlloc_Compact();
void KineAlloc_Trim();
void KineAlloc_Reserve(int32_t kilobytes);

// The class size a request of n bytes uses.
constexpr int32_t KineClassSize(int32_t bytes)
{
    return bytes <= 0 ? 16 : ((bytes + 15) / 16) * 16;
}

// Pool state, for tests and the benchmarks.
struct KineAllocInfo {
    int32_t pageCount;
    int32_t spareCount;
    int32_t pageLeft;
    int32_t freeBlocks;   // blocks on all free lists
    int64_t freeBytes;    // bytes on all free lists
};
KineAllocInfo KineAllocGetInfo();

// Objects of the library: allocate from the pool, construct in place; the
// deleting destructor returns the object with its own class's size.
#define KINE_POOL_OBJECT                                                         \
    static void* operator new(std::size_t n) { return KineAlloc((int32_t)n); }  \
    static void operator delete(void* p, std::size_t n) { KineFree(p, (int32_t)n); }

template <class T, class... Args>
inline T* KineNewRecord(Args&&... args)
{
    void* p = KineAlloc(KineClassSize((int32_t)sizeof(T)));
    return new (p) T(std::forward<Args>(args)...);
}

template <class T>
inline void KineDeleteRecord(T* p)
{
    if (!p)
        return;
    p->~T();
    KineFree(p, KineClassSize((int32_t)sizeof(T)));
}
