#pragma once

// The process-wide pool of bone maps: one byte per part of an instance that
// follows another instance's animation, the index of the matching part of
// the followed instance (255 = none). Up to 8 maps lie packed from the start
// of a 64-byte buffer.

#include <cstdint>

struct BoneMapSlot {
    int16_t start = 0;   // byte offset into the buffer
    uint16_t length = 0; // 0 = free
};

struct BoneMapPool {
    static constexpr int kBytes = 64;
    static constexpr int kSlots = 8;
    uint8_t bytes[kBytes] = {};
    BoneMapSlot slots[kSlots];
    uint32_t used = 0; // bytes in use
};

extern BoneMapPool gBoneMapPool;

// Frees slot k and packs the maps stored after it down over its bytes.
// False (nothing changed) for a slot outside 0 to 7 or a free slot.
bool BoneMapPool_Release(BoneMapPool* pool, int32_t slot);
