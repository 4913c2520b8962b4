// Recording stand-ins of the uniform upload and the pass-target services.

#include "ry2api/ry3d/PC/RyRenderDoubles_test.h"

#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rypasstarget_pc.h"
#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"

#include <algorithm>

namespace rytest {
RenderDoubles& Doubles()
{
    static RenderDoubles doubles;
    return doubles;
}
} // namespace rytest

uint8_t ryShaderConstantsManaged = 0;
uint32_t ryShaderStateWords[2] = {};
int32_t ryPassMode = 0;
RyTexture* ryPass5Colour = nullptr;
RyTexture* ryPass5Depth = nullptr;
int32_t ryPass5Level = 0;

HRESULT RyShaderSetUniform(uintptr_t, uint32_t id, const void* value)
{
    rytest::UniformUpload u{id, 0, 0, {}};
    if (value)
        std::memcpy(u.values, value, sizeof(float) * 4);
    rytest::Doubles().uniforms.push_back(u);
    return 0;
}

HRESULT RyShaderSetUniformArray(uint32_t id, uint32_t first, uint32_t count, const float* data)
{
    rytest::UniformUpload u{id, first, count, {}};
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

void RySelectPassTarget(int32_t mode)
{
    ryPassMode = mode;
    rytest::Doubles().passTargets.push_back(mode);
    RyViewportApply();
}

void RyPass5TargetBind(RyTexture* colour, RyTexture* depth, int32_t level, int32_t)
{
    ryPass5Colour = colour;
    ryPass5Depth = depth;
    ryPass5Level = level;
}

HRESULT RyBindSlotTarget(int32_t, RyTexture*, uint32_t) { return 0; }
void RySamplerPairApply(uint32_t, const uint32_t*) {}
void RyPostFilterPhase(int32_t) { ++rytest::Doubles().postFilterPhases; }
void RyPostFiltersRun(bool) {}
void RyShadowFilterPasses(const RyLightRenderRecord*) { ++rytest::Doubles().shadowFilterPasses; }
HRESULT RyNvidiaFrameStep()
{
    ++rytest::Doubles().nvidiaSteps;
    return 0;
}
