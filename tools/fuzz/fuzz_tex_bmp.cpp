// Bitmap files of the texture module, loaded from a memory file.
#include "ry2api/ry3d/rytexlevel.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    std::vector<uint8_t> bytes(data, data + size);
    uint8_t none = 0;
    const uint32_t file = RyFileMemOpen(bytes.empty() ? &none : bytes.data(), uint32_t(bytes.size()), 0);
    if (!file) return 0;
    RyImage image{};
    if (RyTexLoadBMPFile(file, size ? data[0] & 7 : 0, &image)) {
        // Every byte the image claims is there to read.
        volatile uint8_t sum = 0;
        const uint64_t bytesOf = uint64_t(image.width) * image.height * RyImageFormatBits(image.format) / 8;
        for (uint64_t i = 0; i < bytesOf; ++i) sum = uint8_t(sum + image.pixels[i]);
        RyImageRelease(&image);
    }
    RyFileClose(file);
    return 0;
}
