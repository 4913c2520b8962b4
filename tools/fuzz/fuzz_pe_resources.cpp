// The resource directory of Windows PE images, then every resource's data.
#include "platform/foundation/system/CWinResource.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Parses the image's resource directory and, if that succeeds, reads the first and last byte of
// each resource.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image(data, data + size);
    CWinResourceFile file;
    if (file.ReadResources(image.data(), image.size()) != 0) return 0;
    volatile uint8_t sink = 0;
    for (const CWinResourceInfo& info : file.GetResources()) {
        const uint8_t* bytes = static_cast<const uint8_t*>(file.GetResourceData(info));
        // An empty resource has no last byte to index, so its size is checked first.
        if (bytes && info.GetSize()) sink = sink + bytes[0] + bytes[info.GetSize() - 1];
    }
    return 0;
}
