/*
 * Recognises the two kinds of block by their leading tags, reads the unpacked size from the header
 * and hands the payload to the LZ2K or the DEFLATE decoder. A size above the caller's capacity is
 * refused before a decoder runs.
 */
#include "ry2api/rycore/rycompress.h"

#include "ry2api/rycore/deflate/inflate.h"
#include "ry2api/rycore/rylz2kcodec.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

// Little-endian and read byte by byte, so p needs no alignment: 10 27 00 00 gives 10000.
uint32_t Word(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

bool HasLz2kTag(const uint8_t* block, uint32_t size)
{
    // Twelve bytes cover the tag, the unpacked size at 4 and the packed size at 8, so both words
    // can be read once this holds.
    return block && size >= 12 && std::memcmp(block, "LZ2K", 4) == 0;
}

bool HasDeflateTag(const uint8_t* block, uint32_t size)
{
    static const char kTag[] = "Deflate_v1.0";
    if (!block || size < RY_DEFLATE_HEADER)
        return false;
    for (int i = 0; i < 12; ++i)
        if (std::tolower(block[i]) != std::tolower(uint8_t(kTag[i])))
            return false;
    return true;
}

} // namespace

uint32_t RyCompressedGetUnpackedSize(int kind, const uint8_t* block, uint32_t blockSize)
{
    if (kind == RY_COMPRESS_LZ2K && HasLz2kTag(block, blockSize))
        return Word(block + 4);
    if (kind == RY_COMPRESS_DEFLATE && HasDeflateTag(block, blockSize))
        return Word(block + 32);
    return 0;
}

int RyCompressedKind(const uint8_t* block, uint32_t blockSize)
{
    return HasLz2kTag(block, blockSize) ? RY_COMPRESS_LZ2K : RY_COMPRESS_DEFLATE;
}

bool RyDecompress(int kind, const uint8_t* source, uint32_t sourceSize, uint8_t* destination, uint32_t capacity,
                  int32_t* outSize)
{
    int32_t ignored;
    if (!outSize)
        outSize = &ignored;
    *outSize = 0;
    if (!source || !destination)
        return false;
    if (kind == RY_COMPRESS_DEFLATE) {
        const uint8_t* in = source;
        uint32_t inSize = sourceSize;
        // Stays 0 for raw data, which has no size to compare; then only pOutBufferEnd limits the
        // output.
        uint32_t unpacked = 0;
        if (HasDeflateTag(source, sourceSize)) {
            unpacked = Word(source + 32);
            in += RY_DEFLATE_HEADER;
            inSize -= RY_DEFLATE_HEADER;
        }
        if (unpacked > capacity)
            return false;
        RyDeflate state{};
        state.pIn = in;
        state.pInEnd = in + inSize;
        state.pOut = destination;
        state.pOutBufferStart = destination;
        state.pOutBufferEnd = destination + capacity;
        if (!RyInflate(&state)) {
            *outSize = -1;
            return false;
        }
        *outSize = int32_t(state.pOut - destination);
        return *outSize > 0;
    }
    if (kind != RY_COMPRESS_LZ2K)
        return false;
    // 0 stands for a missing tag as well as for an empty block, and both are refused.
    const uint32_t unpacked = RyCompressedGetUnpackedSize(RY_COMPRESS_LZ2K, source, sourceSize);
    if (unpacked == 0 || unpacked > capacity)
        return false;
    // The header's packed size is capped at the bytes that follow the header, so a block cut short
    // is not read past its end.
    const uint32_t packed = std::min(Word(source + 8), sourceSize - RY_LZ2K_HEADER);
    *outSize = int32_t(RyLz2kDecode(source + RY_LZ2K_HEADER, destination, packed, unpacked, nullptr));
    return *outSize > 0;
}
