#pragma once

// Compressed blocks: "LZ2K" blocks (kind 1) and "Deflate_v1.0" blocks or raw
// DEFLATE data in the engine's form (kind 2).

#include <cstdint>

enum : int { RY_COMPRESS_LZ2K = 1, RY_COMPRESS_DEFLATE = 2 };
constexpr uint32_t RY_DEFLATE_HEADER = 36; // tag, then the unpacked size at 32

// The unpacked size a block's header gives; 0 when the header is absent.
uint32_t RyCompressedGetUnpackedSize(int kind, const uint8_t* block, uint32_t blockSize);
// The kind a block's tag names: 1 for "LZ2K", else 2.
int RyCompressedKind(const uint8_t* block, uint32_t blockSize);
// Unpacks a block into destination (capacity bytes, never written past).
// True when bytes were produced; *outSize is their count (-1 after a DEFLATE
// decode failure, 0 otherwise on failure).
bool RyDecompress(int kind, const uint8_t* source, uint32_t sourceSize, uint8_t* destination, uint32_t capacity,
                  int32_t* outSize);
