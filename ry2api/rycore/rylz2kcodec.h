#pragma once

// "LZ2K" blocks: the tag, the unpacked size, the packed size, then an -lh5-
// bit stream (8 KiB window, 510-symbol literal/length alphabet, 14 position
// symbols, 19-symbol code-length alphabet, most significant bit first).

#include "ry2api/rycore/rylz2k.h"

#include <cstdint>

constexpr uint32_t RY_LZ2K_HEADER = 12;
constexpr int RY_LZ2K_NC = 510;
constexpr int RY_LZ2K_NP = 14;
constexpr int RY_LZ2K_NT = 19;

// One decode's tables; a caller may keep its own.
struct RyLz2kDecodeState {
    uint8_t cLen[RY_LZ2K_NC];
    uint8_t ptLen[RY_LZ2K_NT + 1];
    uint16_t cTable[4096];
    uint16_t ptTable[256];
    Lz2kDecodeTree tree;
};

// Decodes packedSize bytes of stream into unpackedSize bytes at destination;
// the bytes produced. Bad tables or a distance before the start of the output
// end the decode early; input that ends early reads as zero bits.
uint32_t RyLz2kDecode(const uint8_t* stream, uint8_t* destination, uint32_t packedSize, uint32_t unpackedSize,
                      RyLz2kDecodeState* state);
// Unpacks a whole block (blockSize bytes) into destination, which holds the
// block's unpacked size; the byte count, 0 without the tag or for size 0.
uint32_t RyLz2kUnpack(const uint8_t* block, uint32_t blockSize, uint8_t* destination);
// Sizes of the compressor's work areas carved from a caller's region, with
// their 16-byte alignment.
constexpr uint32_t RY_LZ2K_WORK_BYTES = 163840 + 32;
// Sets up the compressor's work areas once; 1. With a null low cursor they
// come from the global heap; otherwise from the caller's region, upwards from
// *low (advanced past them) when upwards is set, else downwards from *high
// (lowered to the lowest address used). A second call does nothing.
int RyLz2kInit(uint8_t** low, uint8_t** high, int upwards);
bool RyLz2kReady();
// Drops the work areas (heap areas are freed); the next init sets them up again.
void RyLz2kDrop();
// Compresses size bytes into destination (room for 12 + size bytes): the
// bytes written with the header, 12 when the data does not compress, 0 when
// the work areas are not set up.
uint32_t RyLz2kCompress(const uint8_t* source, uint8_t* destination, uint32_t size);
