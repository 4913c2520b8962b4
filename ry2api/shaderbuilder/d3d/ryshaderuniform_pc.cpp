// Uniform upload by uniform id, declared for the render core in
// ry3d/PC/ryshaderuniform_pc.h.

#include "ry2api/ry3d/PC/ryshaderuniform_pc.h"

#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshadermanager_pc.h"
#include "ry2api/shaderbuilder/d3d/ryuniformtable.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

uint8_t ryShaderConstantsManaged = 0;
uint32_t ryShaderStateWords[2] = {};

namespace {

// Sends whole four-float registers to each stage in the record's scope that has a register. A
// record with no stage gives -1, while a missing device or zero registers counts as success. With
// both stages the pixel result is the one returned.
HRESULT Send(const RyUniformRecord& u, int32_t offset, const float* data, uint32_t registers)
{
    const int32_t scope = u.scope & (RY_UNIFORM_SCOPE_VERTEX | RY_UNIFORM_SCOPE_PIXEL);
    if (!scope)
        return -1;
    if (!ryDevice || registers == 0)
        return D3D_OK;
    HRESULT hr = D3D_OK;
    if ((scope & RY_UNIFORM_SCOPE_VERTEX) && u.vertexRegister >= 0)
        hr = ryLastResult = ryDevice->SetVertexShaderConstantF(UINT(u.vertexRegister + offset), data, registers);
    if ((scope & RY_UNIFORM_SCOPE_PIXEL) && u.pixelRegister >= 0)
        hr = ryLastResult = ryDevice->SetPixelShaderConstantF(UINT(u.pixelRegister + offset), data, registers);
    return hr;
}

} // namespace

HRESULT RyShaderSetUniform(uintptr_t, uint32_t uniformId, const void* value)
{
    const RyUniformRecord* u = RyUniformGet(uniformId);
    if (!u || !value)
        return -1;
    const float* data = static_cast<const float*>(value);
    float transposed[16];
    // Four registers per element marks a matrix, whose rows and columns are swapped: data[12]
    // lands in transposed[3].
    if (u->registersPerElement == 4) {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                transposed[r * 4 + c] = data[c * 4 + r];
        data = transposed;
        // A 4x4 uniform sends its four registers; an array of them is set
        // element by element through the array call.
        return Send(*u, 0, data, 4);
    }
    // The value must hold four floats for each register in the record's count.
    return Send(*u, 0, data, u->registerCount > 0 ? uint32_t(u->registerCount) : 0);
}

// Data goes out as given, so matrices must already be transposed. With four registers per element,
// first = 2 starts eight registers in.
HRESULT RyShaderSetUniformArray(uint32_t uniformId, uint32_t first, uint32_t count, const float* data)
{
    const RyUniformRecord* u = RyUniformGet(uniformId);
    if (!u || !data)
        return -1;
    const int32_t per = u->registersPerElement > 0 ? u->registersPerElement : 1;
    return Send(*u, int32_t(first) * per, data, count * uint32_t(per));
}

bool RyShaderHasUniform(uint32_t uniformId)
{
    const RyUniformRecord* u = RyUniformGet(uniformId);
    if (!u)
        return false;
    if (u->fixed)
        return (u->scope & 3) != 0 && (u->vertexRegister >= 0 || u->pixelRegister >= 0);
    // Other uniforms depend on the bound shader; before the manager exists or a shader is bound,
    // the answer is false.
    const RyShaderObjectPC* current = ryShaderManager ? ryShaderManager->current : nullptr;
    return current && current->slots[uniformId].reg >= 0;
}

uint32_t RyShaderOutputFlags(int32_t shaderId)
{
    // Ids outside 1..RY_SHADER_MAX_ID never index the table.
    if (shaderId < 1 || shaderId > RY_SHADER_MAX_ID)
        return 0;
    return ryShaderTable.entries[shaderId].flags;
}
