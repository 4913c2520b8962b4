#pragma once

// The record of everything that can change a request's generated text, and
// its 32-bit hash: requests with equal hashes share one shader object, and
// the shader cache names its files after it.

#include "ry2api/shaderbuilder/ShaderMtlDescFilter.h"

#include <cstddef>
#include <cstdint>

namespace Tevra {
class ID3DXConstantTable;
}

struct ShaderObjectKey {
    static constexpr size_t kSize = 107;
    uint8_t bytes[kSize];

    // Fills the record for a filter (variant non-zero leaves out the build stamp).
    void Fill(const ShaderMtlDescFilter& filter, uint8_t variant);
    // Fills the record and writes its hash to key; a motion-blur request
    // (request bit 5) zeroes the record and gives key 0.
    void Compute(uint32_t* key, const ShaderMtlDescFilter& filter, uint8_t variant);
    // CRC-16/CCITT-FALSE over bytes 106 down to 0 (high half) and 0 up to 106 (low half).
    uint32_t Hash() const;
};

// CRC-16/CCITT-FALSE (polynomial 0x1021, initial 0xFFFF, no reflection, no
// final XOR) over size bytes, walking backwards from the last when reverse is set.
uint16_t RyCrc16Ccitt(const uint8_t* data, size_t size, bool reverse);

// The shader build stamp, the 16 bytes that head the shader cache's version
// file; the key takes its first eight. Derived from the builder's revision,
// the built-in shader sources and the compiler's version; filled during
// static initialisation, so read it only after start-up.
extern const uint8_t ryShaderBuildStamp[16];

// Object flags derived from a shader object's compiled constant tables: bit 7
// when an ambient colour constant exists, bit 8 when an incandescent glow one
// does (vertex names tried before pixel names).
void RyShaderObjectFlagsFromConstants(uint32_t* objectFlags, Tevra::ID3DXConstantTable* vertexTable,
                                      Tevra::ID3DXConstantTable* pixelTable);

// Sends one sampler state through the render core's sampler cache.
void RySetSamplerStateCached(uint32_t stage, uint32_t state, uint32_t value);
