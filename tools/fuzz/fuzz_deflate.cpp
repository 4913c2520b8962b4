// The engine's DEFLATE decoder on arbitrary streams, into an output buffer whose
// size the first two bytes choose.
#include "ry2api/rycore/deflate/inflate.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    std::vector<uint8_t> out(size_t(data[0] | (data[1] << 8)) << 2);
    std::vector<uint8_t> in(data + 2, data + size);
    RyDeflate d{};
    d.pIn = in.data();
    d.pInEnd = in.data() + in.size();
    d.pOut = d.pOutBufferStart = out.data();
    d.pOutBufferEnd = out.data() + out.size();
    RyInflate(&d);
    return 0;
}
