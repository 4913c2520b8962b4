// DDS files from memory: the header checks, the pixel format, and the level
// chain, every level of which must lie inside the file.
#include "Tevra/Source/Direct3D/TvrD3DX.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tevra::TvrDDSHeader header{};
    if (!Tevra::TvrParseDDSHeader(data, size, &header))
        return 0;
    Tevra::D3DXIMAGE_INFO info{};
    Tevra::D3DXGetImageInfoFromFileInMemory(data, UINT(size), &info);
    std::vector<Tevra::TvrDDSLevelSpan> spans;
    for (uint32_t levels : {1u, header.mipMapCount, 16u}) {
        if (!Tevra::TvrDDSLevelSpans(header, size, levels, spans))
            continue;
        for (const Tevra::TvrDDSLevelSpan& span : spans) {
            if (span.offset < 128 || span.bytes == 0 || span.offset > size || span.bytes > size - span.offset)
                std::abort();
            (void)static_cast<const volatile uint8_t*>(data)[span.offset + span.bytes - 1];
        }
    }
    return 0;
}
