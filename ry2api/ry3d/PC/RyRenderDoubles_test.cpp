// Recording stand-ins of the uniform upload and the shadow filter passes.

#include "ry2api/ry3d/PC/RyRenderDoubles_test.h"

#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rypasstarget_pc.h"
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"

#include <algorithm>

namespace rytest {
// The function-local static is built on first use, so uploads and tests can call this in any
// order; all of them share one record until Reset.
RenderDoubles& Doubles()
{
    static RenderDoubles doubles;
    return doubles;
}
} // namespace rytest

uint8_t ryShaderConstantsManaged = 0;
uint32_t ryShaderStateWords[2] = {};

HRESULT RyShaderSetUniform(uintptr_t, uint32_t id, const void* value)
{
    rytest::UniformUpload u{id, 0, 0, {}};
    // Four floats are copied whatever the id, so a matrix upload keeps just its first row, and a
    // null value is recorded as zeros.
    if (value)
        std::memcpy(u.values, value, sizeof(float) * 4);
    rytest::Doubles().uniforms.push_back(u);
    return 0;
}

HRESULT RyShaderSetUniformArray(uint32_t id, uint32_t first, uint32_t count, const float* data)
{
    rytest::UniformUpload u{id, first, count, {}};
    // Clipped to the 16 floats the record holds: a count of 5 asks for 20 and keeps 16.
    if (data)
        std::memcpy(u.values, data, sizeof(float) * std::min<uint32_t>(16, 4 * count));
    rytest::Doubles().uniforms.push_back(u);
    return 0;
}

bool RyShaderHasUniform(uint32_t id)
{
    const auto& ids = rytest::Doubles().hasUniform;
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

uint32_t RyShaderOutputFlags(int32_t) { return rytest::Doubles().outputFlags; }

void RyShadowFilterPasses(const RyLightRenderRecord*) { ++rytest::Doubles().shadowFilterPasses; }
