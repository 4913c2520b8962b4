/*
 * Pairs vertex and pixel shaders into a fixed table of records and hands out handles to them.
 * Creation first gets both shaders through a cache for each shader kind, then takes a free record;
 * lookups turn a handle back into its record. The in-use bits decide which records count, and they
 * are cleared only by the reset, which also empties both caches.
 */
#include "ry2api/ry3d/ryshaderprogram.h"

#include "ry2api/ry3d/PC/rystatecache_pc.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <bitset>
#include <vector>

namespace {

template <typename Shader> struct CacheEntry {
    Shader* shader;
    const uint32_t* code;
};

RyShaderProgram g_programs[RY_SHADER_PROGRAMS];
std::bitset<RY_SHADER_PROGRAMS> g_inUse;
int32_t g_cursor = 0;
std::vector<CacheEntry<Tevra::IDirect3DVertexShader9>> g_vertexCache;
std::vector<CacheEntry<Tevra::IDirect3DPixelShader9>> g_pixelCache;

template <typename Shader, typename Create>
Shader* Lookup(std::vector<CacheEntry<Shader>>& cache, const uint32_t* code, Create create)
{
    // Entries match by address, not by content, so a code block must stay in place and unchanged
    // while it is cached.
    for (const CacheEntry<Shader>& e : cache)
        if (e.code == code) {
            if (e.shader)
                return e.shader;
            break;
        }
    Shader* shader = nullptr;
    if (ryDevice && code)
        ryLastResult = create(reinterpret_cast<const DWORD*>(code), &shader);
    // A failed creation is kept too, so a later call tries again.
    cache.push_back({shader, code});
    return shader;
}

} // namespace

int32_t RyShaderProgramCreate(const uint32_t* vertexCode, const uint32_t* pixelCode)
{
    Tevra::IDirect3DVertexShader9* vs = Lookup(g_vertexCache, vertexCode, [](const DWORD* c, auto** out) {
        return ryDevice->CreateVertexShader(c, out);
    });
    Tevra::IDirect3DPixelShader9* ps = Lookup(g_pixelCache, pixelCode, [](const DWORD* c, auto** out) {
        return ryDevice->CreatePixelShader(c, out);
    });
    if (!vs || !ps)
        return 0;
    int32_t found = -1;
    for (int32_t i = g_cursor; i < RY_SHADER_PROGRAMS && found < 0; ++i)
        if (!g_inUse[size_t(i)])
            found = i;
    for (int32_t i = 0; i < g_cursor && found < 0; ++i)
        if (!g_inUse[size_t(i)])
            found = i;
    if (found < 0)
        return 0;
    g_inUse[size_t(found)] = true;
    // The next search starts after this record and wraps: taking index 199 gives handle 200 and
    // sets the cursor to 0.
    g_cursor = (found + 1) % RY_SHADER_PROGRAMS;
    g_programs[found] = {vs, ps};
    return found + 1;
}

RyShaderProgram* RyShaderProgramGet(int32_t handle)
{
    // The range test comes first because the bitset index is not checked.
    if (handle < 1 || handle > RY_SHADER_PROGRAMS || !g_inUse[size_t(handle - 1)])
        return nullptr;
    return &g_programs[handle - 1];
}

void RyShaderProgramsReset()
{
    g_inUse.reset();
    g_cursor = 0;
    for (RyShaderProgram& p : g_programs)
        p = {};
    g_vertexCache.clear();
    g_vertexCache.shrink_to_fit();
    g_pixelCache.clear();
    g_pixelCache.shrink_to_fit();
}
