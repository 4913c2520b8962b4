/*
 * Holds pointers in a single pool block, which Append swaps for a larger one when it is full; the
 * objects pointed to are never freed here.
 */
#pragma once

#include "physics/KineAlloc.h"

#include <cstdint>
#include <cstring>

// The growable pointer array of the controllers; blocks come from the pool.
template <class T>
struct KineArray {
    T** data = nullptr;
    uint16_t capacity = 0;
    uint16_t count = 0;
    uint8_t owned = 1;

    // Grows 4, 12, 28, 60, 124, ... entries.
    void Append(T* item)
    {
        if (count >= capacity) {
            // With 4 entries held, (32 + 23) & ~15 is 48, which gives 12. After 65532 entries the
            // next size exceeds 16 bits, so the item is not added.
            uint32_t grown = ((8u * count + 23u) & ~15u) / 4u;
            if (grown > 0xFFFFu)
                return;
            T** block = static_cast<T**>(KineAlloc((int32_t)(grown * sizeof(T*))));
            std::memset(block, 0, grown * sizeof(T*));
            if (data) {
                std::memcpy(block, data, count * sizeof(T*));
                // Must run before capacity changes, because KineFree picks the free list from the
                // byte count.
                KineFree(data, (int32_t)(capacity * sizeof(T*)));
            }
            data = block;
            capacity = (uint16_t)grown;
        }
        data[count++] = item;
    }
    T* At(int32_t i) const { return i >= 0 && i < count ? data[i] : nullptr; }
    void Release()
    {
        if (data)
            KineFree(data, (int32_t)(capacity * sizeof(T*)));
        data = nullptr;
        capacity = count = 0;
    }
};
