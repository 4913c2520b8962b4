// A save item file: the header check and the reads a load and a slot scan
// make (slot value, check word, payload hash, payload), and the payload hash.
#include "ry2api/rycore/PC/rysavecore_pc.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    uint8_t word[4];
    for (uint32_t offset : {0u, 4u, 8u})
        RySaveItemRead(data, size, offset, word, 4);
    uint64_t start = 0;
    if (size >= RySaveSystem::RY_SAVE_HEADER_BYTES && RySaveItemDataStart(data, size, &start) && start + 12 <= size) {
        std::vector<uint8_t> payload(size - start - 12);
        if (RySaveItemRead(data, size, 12, payload.data(), uint32_t(payload.size())))
            RySavePayloadHash(payload.data(), uint32_t(payload.size()));
    }
    RySaveItemRead(data, size, 0xFFFFFFF0u, word, 4);
    return 0;
}
