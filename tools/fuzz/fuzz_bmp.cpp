// BMP files as LoadImage reads them.
#include "Pellum/GdiObjects.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (HANDLE bitmap = BitmapFromFileData(data, size)) DeleteObject(bitmap);
    return 0;
}
