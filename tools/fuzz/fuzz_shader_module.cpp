// Intermediate modules through the compiler's back end: the first byte picks
// the stage, the rest is the module's words. Only modules the validator
// accepts reach the back end, as in a compile.
#include "host/cg/ArbBackEnd.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const host::cg::Stage stage = (data[0] & 1) ? host::cg::Stage::Fragment : host::cg::Stage::Vertex;
    std::vector<uint32_t> words((size - 1) / 4);
    if (!words.empty())
        std::memcpy(words.data(), data + 1, words.size() * 4);
    std::string text, error;
    host::cg::TranslateModule(words, stage, host::cg::ArbLimits{}, &text, &error);
    return 0;
}
