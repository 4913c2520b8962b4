// Compressed animation blocks through the character system's animation
// cache: up to three blocks of one method, each asked for twice across
// frames, in a small arena that forces evictions.
#include "gameapi/charsys/AnimCache.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
uint32_t gFrame = 1;
uint32_t Frame() { return gFrame; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3 || size > (1u << 20)) return 0;
    const int32_t method = data[0] % 3;
    const uint8_t compactAll = data[1] & 1;
    const uint32_t arena = 256u << (data[1] >> 5); // 256 bytes to 32 KiB
    const uint32_t declared = data[2] & 0x80 ? 0u : uint32_t(data[2]) * 16u;
    // The rest holds up to three blocks, each behind a 16-bit length.
    std::vector<std::vector<uint8_t>> blocks;
    size_t at = 3;
    while (blocks.size() < 3 && at + 2 <= size) {
        const size_t n = std::min<size_t>(size_t(data[at]) | size_t(data[at + 1]) << 8, size - at - 2);
        blocks.emplace_back(data + at + 2, data + at + 2 + n);
        at += 2 + n;
    }
    AnimCache_SetFrameSource(Frame);
    AnimCache* cache = AnimCache_Create(compactAll);
    if (cache && AnimCache_Setup(cache, arena)) {
        for (int pass = 0; pass < 2; ++pass, gFrame += 2)
            for (const auto& b : blocks) {
                const uint8_t* out = AnimCache_Get(cache, method, b.data(), int32_t(b.size()), declared);
                volatile uint8_t sink = out && method != 0 ? out[0] : 0;
                (void)sink;
            }
    }
    AnimCache_Destroy(cache);
    AnimCache_SetFrameSource(nullptr);
    return 0;
}
