// Both expression evaluators on arbitrary text, with names resolved to values.
#include "ry2api/rycore/ryexpr.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace {

int32_t Resolve(const char* name, float* f, int32_t* i)
{
    if (f) *f = name[0] ? 2.5f : 0.0f;
    if (i) *i = name[0];
    return 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string text(reinterpret_cast<const char*>(data), size); // the evaluators read up to a NUL
    RyExprEval(text.c_str(), Resolve);
    RyExprEval(text.c_str(), nullptr);
    RyExprIntEval(text.c_str(), Resolve);
    return 0;
}
