/*
 * Holds the out-of-line helpers that copy a float's bits and build a def instruction from them.
 */
#include "Tevra/Source/Direct3D/TvrShaderTestSupport.h"

#include <cstring>

namespace shadertest {

uint32_t Float(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

Program& Program::Def(uint32_t n, float x, float y, float z, float w)
{
    return Op(kDef, {Dst(kConst, n), Float(x), Float(y), Float(z), Float(w)});
}

} // namespace shadertest
