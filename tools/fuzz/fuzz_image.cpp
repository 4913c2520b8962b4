// Image import from memory: TGA by the project's own reader, the other formats
// through the image library.
#include "platform/media/images/CImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (4u << 20)) return 0;
    {
        CImage image(0, 0, 32, 1);
        image.ImportTGA(data, size);
    }
    CImage image(0, 0, 32, 1);
    image.ImportFromMemory(data, size);
    return 0;
}
