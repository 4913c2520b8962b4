// The texture-animation list "stuff\ats\ats.txt" over arbitrary text: every
// word a file name, at most 65 paths of 64 bytes.
#include "game/app/PermResources.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    std::vector<uint8_t> text(data, data + size);
    RyParser* p = RyParOpenMem("ats.txt", text.data(), static_cast<uint32_t>(text.size()));
    if (!p)
        return 0;
    static char paths[kTexAnimsMax][kTexAnimPathBytes];
    TexAnims_CollectPaths(p, "stuff\\ats", paths);
    RyParCloseFile(p);
    return 0;
}
