// Compressed blocks: "LZ2K" and "Deflate_v1.0" blocks and raw DEFLATE data
// unpacked into a destination of exactly the capacity given.
#include "ry2api/rycore/rycompress.h"
#include "ry2api/rycore/rylz2kcodec.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20)) return 0;
    const uint32_t capacity = 1u + (uint32_t(data[0]) << 9);
    std::vector<uint8_t> in(data + 1, data + size);
    std::vector<uint8_t> out(capacity);
    int32_t produced = 0;
    for (int kind : {RY_COMPRESS_LZ2K, RY_COMPRESS_DEFLATE})
        RyDecompress(kind, in.data(), uint32_t(in.size()), out.data(), capacity, &produced);
    // The bare stream decoder, with the destination sized as its callers size it.
    RyLz2kDecode(in.data(), out.data(), uint32_t(in.size()), capacity, nullptr);
    const uint32_t unpacked = RyCompressedGetUnpackedSize(RY_COMPRESS_LZ2K, in.data(), uint32_t(in.size()));
    if (unpacked && unpacked <= (1u << 22)) {
        std::vector<uint8_t> whole(unpacked);
        RyLz2kUnpack(in.data(), uint32_t(in.size()), whole.data());
    }
    return 0;
}
