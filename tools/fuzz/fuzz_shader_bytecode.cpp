// Direct3D shader byte code as it reaches the emulation from program data
// and shader-cache files: measured, translated to ARB text and listed.
#include "Tevra/Source/Direct3D/TvrDirect3DShaderUtils.h"
#include "Tevra/Source/Direct3D/TvrShaderReader.h"
#include "Tevra/Source/Direct3D/TvrShaderTranslator.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The tokens in a block of exactly the input's size (whole tokens).
    const size_t words = size / 4;
    std::unique_ptr<uint32_t[]> code(new uint32_t[words ? words : 1]);
    if (words)
        std::memcpy(code.get(), data, words * 4);
    const size_t bytes = words * 4;
    Tevra::TvrShaderByteSize(code.get(), bytes);
    for (uint32_t flags : {0u, 0x3FFFFu}) {
        Tevra::TvrSamplerKinds kinds{0xFFFFFFFFu, 0xFFFFu};
        Tevra::TvrARBShaderInfo info{};
        delete[] Tevra::TranslateShaderToARB(code.get(), flags, &kinds, &info, "a", "b", bytes);
    }
    Tevra::TvrShaderReader reader;
    reader.Load(code.get(), bytes);
    Tevra::FormatShaderListing(reader, true);
    return 0;
}
