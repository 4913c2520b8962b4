// Animation blocks and key-set containers as loaded from files: the fix-up,
// relocation and byte swap, then the queries on what was accepted.
#include "ry2api/rycore/ryanim.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> block(data, data + size);
    RyLoadedBlock b{block.data(), static_cast<uint32_t>(block.size())};
    RyAnimLoaded loaded;
    if (RyAnimLoad(b, 7, &loaded) && RyAnimIsBlock(b, loaded.root)) {
        RyAnimGetNodeCount(b, loaded.root);
        RyAnimGetDuration(b, loaded.root);
        for (int n = 0; n < 4; ++n) RyAnimGetPart(b, loaded.root, n);
    }
    return 0;
}
