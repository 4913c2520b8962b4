/*
 * Recognises shader programs by their first token, measures them with a bounded walk and copies
 * them into a reader. TvrShaderTokenCount does the walk, and both TvrShaderByteSize and Load rely
 * on its result, where 0 means no usable program. The depth bias switch and the two labels are
 * process-wide state without locking.
 */
#include "Tevra/Source/Direct3D/TvrShaderReader.h"

#include <cstring>

namespace Tevra {

namespace {

uint8_t g_applyBinaryDepthBias = 1;
char g_pendingLabel1[512];
char g_pendingLabel2[512];

} // namespace

bool TvrIsVertexShaderVersion(uint32_t token) { return (token >> 16) == 0xFFFE; }
bool TvrIsPixelShaderVersion(uint32_t token) { return (token >> 16) == 0xFFFF; }
// The two version prefixes differ only in bit 16, so shifting it away accepts both.
bool TvrIsShaderVersion(uint32_t token) { return (token >> 17) == 0x7FFF; }
bool TvrIsPreshaderVersion(uint32_t token) { return (token >> 16) == 0x4658; }

size_t TvrShaderTokenCount(const uint32_t* code, size_t maxBytes)
{
    if (!code || maxBytes < 4)
        return 0;
    size_t limit = maxBytes / 4;
    if (limit > kTvrShaderMaxTokens)
        limit = kTvrShaderMaxTokens;
    const uint32_t version = code[0];
    if (!TvrIsShaderVersion(version) && !TvrIsPreshaderVersion(version))
        return 0;
    size_t pos = 1;
    while (pos < limit) {
        const uint32_t token = code[pos++];
        const uint32_t opcode = token & 0xFFFF;
        size_t skip = 0;
        if (token == kTvrShaderEndToken)
            return pos;
        if (opcode == kTvrShaderCommentOpcode) {
            skip = (token >> 16) & 0x7FFF;
        } else if (opcode == 81 || opcode == 48) {
            // The values of a definition are raw data that may look like an end token, so they are
            // skipped by count.
            skip = 5;
        } else if (opcode == 31 || opcode == 47) {
            skip = 2;
        } else if ((token >> 24) & 0xF) {
            skip = (token >> 24) & 0xF;
        } else {
            // No length is given here, so the operands are the run of tokens with bit 31 set.
            while (pos < limit && (code[pos] & 0x80000000u))
                ++pos;
            continue;
        }
        // Compared before moving, so pos stays within limit.
        if (skip > limit - pos)
            return 0;
        pos += skip;
    }
    return 0;
}

uint32_t TvrShaderByteSize(const uint32_t* code, size_t maxBytes)
{
    if (!code)
        return 0;
    const char* text = reinterpret_cast<const char*>(code);
    if (maxBytes >= 5 && std::memcmp(text, "!!ARB", 5) == 0) {
        const size_t length = strnlen(text, maxBytes == kTvrShaderNoLength ? kTvrShaderMaxTokens * 4 : maxBytes);
        // No terminator was found within the bound.
        if (maxBytes != kTvrShaderNoLength && length >= maxBytes)
            return 0;
        return uint32_t(length + 1);
    }
    return uint32_t(TvrShaderTokenCount(code, maxBytes) * 4);
}

void TvrShaderReader::Load(const uint32_t* code, size_t maxBytes)
{
    // Empty tokens are the sign of failure; the version fields keep their old values then.
    tokens.clear();
    if (!code || maxBytes < 4 || !(TvrIsVertexShaderVersion(code[0]) || TvrIsPixelShaderVersion(code[0])))
        return;
    const size_t count = TvrShaderTokenCount(code, maxBytes);
    if (count == 0)
        return;
    versionToken = code[0];
    minor = versionToken & 0xFF;
    major = (versionToken >> 8) & 0xFF;
    isPixel = uint8_t((versionToken >> 16) & 1);
    tokens.assign(code, code + count);
}

uint16_t TvrFilterSamplerMask(uint16_t mask, uint64_t kinds)
{
    for (unsigned i = 0; i < 16; ++i)
        if (((kinds >> (3 * i)) & 7) == 0)
            mask = uint16_t(mask & ~(1u << i));
    return mask;
}

uint32_t TvrTestSamplerBit(uint32_t index, uint32_t mask)
{
    // Shifting by 32 or more would be undefined, so high indices are cut off first.
    return index <= 15 ? (mask >> index) & 1 : 0;
}

void TvrSetApplyBinaryDepthBias(uint8_t on) { g_applyBinaryDepthBias = on; }
uint8_t TvrGetApplyBinaryDepthBias() { return g_applyBinaryDepthBias; }

const char* TvrGetPendingShaderLabel1() { return g_pendingLabel1[0] ? g_pendingLabel1 : nullptr; }
const char* TvrGetPendingShaderLabel2() { return g_pendingLabel2[0] ? g_pendingLabel2 : nullptr; }

} // namespace Tevra
