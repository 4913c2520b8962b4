/*
 * Fills a shader object either from the shader cache or by compiling its generated source. After a
 * compile it creates the device shaders, reads the constant tables to record where each uniform
 * lives, and then saves the result to the cache. The uniforms found are also linked into a list
 * ordered by register. Device calls run under the render lock, while compiling runs outside it. A
 * failed compile leaves the object with its id and hash but no shaders.
 */
#include "ry2api/shaderbuilder/d3d/ryshaderobject_pc.h"

#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/shaderbuilder/ShaderObjectKey.h"
#include "ry2api/shaderbuilder/d3d/ryshadercache_pc.h"
#include "ry2api/shaderbuilder/d3d/ryshadercg_pc.h"
#include "ry2api/shaderbuilder/d3d/ryuniformtable.h"

#include "Tevra/Source/Direct3D/TvrD3DXConstantTable.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DShader.h"
#include "Tevra/Source/Direct3D/TvrDirect3DXBuffer.h"

#include <cstring>
#include <thread>
#include <vector>

namespace {

constexpr const char* kObjectSource = "ryshaderobjecthlsl";

// A null code pointer skips that stage and leaves its shader pointer as it was. Without a device
// nothing is created. When both stages are created, ryLastResult ends up holding the pixel stage's
// result.
void CreateShaders(RyShaderObjectPC* object, const void* vertexCode, const void* pixelCode)
{
    if (!ryDevice)
        return;
    RyRenderLock();
    if (vertexCode)
        ryLastResult = ryDevice->CreateVertexShader(static_cast<const DWORD*>(vertexCode), &object->vertexShader);
    if (pixelCode)
        ryLastResult = ryDevice->CreatePixelShader(static_cast<const DWORD*>(pixelCode), &object->pixelShader);
    RyRenderUnlock();
}

// Takes the pointer by reference so that it is null afterwards, which makes a second release
// harmless.
template <typename T> void Release(T*& p)
{
    if (p)
        p->Release();
    p = nullptr;
}

// Maps a constant's type and class to a slot kind. Types with no kind of their own, such as int or
// bool, keep the kind the slot already had.
uint32_t KindOf(const Tevra::D3DXCONSTANT_DESC& d, uint32_t previous)
{
    using namespace Tevra;
    switch (d.Type) {
    case D3DXPT_SAMPLER:
    case D3DXPT_SAMPLER1D:
    case D3DXPT_SAMPLER2D:
    case D3DXPT_SAMPLER3D:
    case D3DXPT_SAMPLERCUBE:
        return RY_UNIFORM_KIND_SAMPLER;
    case D3DXPT_FLOAT:
        if (d.Class == D3DXPC_SCALAR)
            return RY_UNIFORM_KIND_SCALAR;
        if (d.Class == D3DXPC_VECTOR)
            return RY_UNIFORM_KIND_VECTOR;
        if (d.Class == D3DXPC_MATRIX_ROWS || d.Class == D3DXPC_MATRIX_COLUMNS)
            return RY_UNIFORM_KIND_MATRIX;
        return previous;
    default:
        return previous;
    }
}

} // namespace

// Overwrites the shader pointers without releasing them, so an object that still holds shaders
// must go through RyShaderObjectReleaseShaders first.
void RyShaderObjectReset(RyShaderObjectPC* object)
{
    object->id = -1;
    object->refCount = 0;
    object->keyHash = 0;
    object->objectLevel = 6;
    object->reserved = 0;
    object->vertexShader = nullptr;
    object->pixelShader = nullptr;
    RyShaderObjectResetSlots(object);
}

void RyShaderObjectReleaseShaders(RyShaderObjectPC* object)
{
    // Avoids taking the render lock when there is nothing to release.
    if (!object->vertexShader && !object->pixelShader)
        return;
    RyRenderLock();
    Release(object->vertexShader);
    Release(object->pixelShader);
    RyRenderUnlock();
}

// Looks up each known uniform by name and records its register, size, kind and stage in the slot
// with the same index. Either table may be null.
void RyShaderObjectPC::BindConstants(RyShaderObjectPC* object, Tevra::ID3DXConstantTable* vertexTable,
                                     Tevra::ID3DXConstantTable* pixelTable)
{
    RyShaderObjectResetSlots(object);
    for (uint32_t u = 0; u < uint32_t(RY_UNIFORM_COUNT); ++u) {
        const RyUniformRecord& rec = ryUniformTable[u];
        Tevra::ID3DXConstantTable* table = nullptr;
        Tevra::D3DXHANDLE handle = nullptr;
        uint32_t stage = 0;
        // The vertex table is asked first and the pixel table only if that finds nothing, so a
        // slot records one stage.
        if (rec.vertexName[0] && vertexTable && (handle = vertexTable->GetConstantByName(nullptr, rec.vertexName))) {
            table = vertexTable;
            stage = RY_UNIFORM_STAGE_VERTEX;
        } else if (rec.pixelName[0] && pixelTable &&
                   (handle = pixelTable->GetConstantByName(nullptr, rec.pixelName))) {
            table = pixelTable;
            stage = RY_UNIFORM_STAGE_PIXEL;
        }
        if (!table)
            continue;
        // A fixed uniform gets no slot and no place in the list; it is only checked that its
        // declared scope covers the stage where it was found.
        if (rec.fixed) {
            RY_ASSERT_AT(kObjectSource, uint32_t(rec.scope) & stage);
            continue;
        }
        Tevra::D3DXCONSTANT_DESC desc{};
        // On input this is the room for descriptions, on output the number returned, so the
        // assertion below expects a single description.
        UINT count = 1;
        table->GetConstantDesc(handle, &desc, &count);
        RY_ASSERT_AT(kObjectSource, count == 1);
        RyShaderUniformSlot& s = object->slots[u];
        const uint32_t kind = KindOf(desc, RySlotKind(s));
        int32_t reg = int32_t(desc.RegisterIndex);
        // Vertex samplers are numbered from a base of their own, which keeps them apart from pixel
        // samplers in the same register field.
        if (kind == RY_UNIFORM_KIND_SAMPLER && (rec.scope & RY_UNIFORM_SCOPE_VERTEX))
            reg += RY_VERTEX_SAMPLER_BASE;
        s.reg = int16_t(reg);
        s.packed = RySlotPack(desc.RegisterCount, desc.Elements, u, kind, stage);
        s.next = nullptr;
        // Sorted by register: a slot at or below the head becomes the head,
        // else it goes after the last slot at or below its own register.
        if (!object->usedUniforms || s.reg <= object->usedUniforms->reg) {
            s.next = object->usedUniforms;
            object->usedUniforms = &s;
        } else {
            RyShaderUniformSlot* at = object->usedUniforms;
            // The head is known to be below s.reg here, so the walk can start from it. Adding
            // register 3 to 1, 3, 5 gives 1, 3, 3, 5 with the new slot after the old 3.
            while (at->next && at->next->reg <= s.reg)
                at = at->next;
            s.next = at->next;
            at->next = &s;
        }
    }
    RyShaderObjectFlagsFromConstants(&object->flags, vertexTable, pixelTable);
}

// The object's previous shader pointers are overwritten, not released, so the caller must have
// released them. On return, a null vertexShader means that no usable program was made.
void RyShaderObjectPC::Create(RyShaderObjectPC* object, const uint32_t* hash, int32_t id, const char* vertexText,
                              int32_t vertexLength, const char* pixelText, int32_t pixelLength, int32_t level)
{
    RY_ASSERT_AT("ryshaderobjectbase", id >= 0);
    if (id < 0 || !object)
        return;
    object->keyHash = hash ? *hash : 0;
    object->id = id;
    object->reserved = 0;
    object->objectLevel = 6;
    object->vertexShader = nullptr;
    object->pixelShader = nullptr;
    RyShaderObjectResetSlots(object);

    std::vector<uint8_t> vertexCode, pixelCode;
    // A cache hit needs no source text and yields no constant tables, so BindConstants is not
    // called on this path; the load receives the object itself.
    if (RyShaderCacheLoad(object, &vertexCode, &pixelCode, level)) {
        CreateShaders(object, vertexCode.empty() ? nullptr : vertexCode.data(),
                      pixelCode.empty() ? nullptr : pixelCode.data());
        return;
    }
    if (!vertexText)
        return;

    Tevra::ID3DXBuffer* vcode = nullptr;
    Tevra::ID3DXBuffer* pcode = nullptr;
    Tevra::ID3DXConstantTable* vtable = nullptr;
    Tevra::ID3DXConstantTable* ptable = nullptr;
    const uint32_t flags = RyShaderCompileFlags(level);
    // The two programs compile side by side: each front end runs in its own
    // helper process.
    int32_t pixelResult = 0;
    std::thread pixel;
    // A missing pixel text is allowed and gives a program with a vertex shader only.
    if (pixelText)
        pixel = std::thread([&] {
            pixelResult = RyCompileShaderCg(pixelText, uint32_t(pixelLength), nullptr, nullptr, "fragmentProgram",
                                            RyShaderPixelProfile(level), flags, &pcode, nullptr, &ptable);
        });
    const int32_t vertexResult = RyCompileShaderCg(vertexText, uint32_t(vertexLength), nullptr, nullptr,
                                                   "vertexProgram", RyShaderVertexProfile(level), flags, &vcode,
                                                   nullptr, &vtable);
    // The thread writes pixelResult, pcode and ptable by reference, so it must be joined before
    // any of them is read or this function returns.
    if (pixel.joinable())
        pixel.join();
    // Both programs must succeed. If one fails, the other's output is dropped too, and nothing is
    // created or cached.
    if (vertexResult != 0 || !vcode || (pixelText && (pixelResult != 0 || !pcode))) {
        Release(vcode);
        Release(pcode);
        Release(vtable);
        Release(ptable);
        return;
    }
    CreateShaders(object, vcode->GetBufferPointer(), pcode ? pcode->GetBufferPointer() : nullptr);
    BindConstants(object, vtable, ptable);
    // Saved after BindConstants, so the object passed in already has its slots and flags filled.
    RyShaderCacheSave(object, static_cast<const uint8_t*>(vcode->GetBufferPointer()), vcode->GetBufferSize(),
                      pcode ? static_cast<const uint8_t*>(pcode->GetBufferPointer()) : nullptr,
                      pcode ? pcode->GetBufferSize() : 0, level);
    Release(vcode);
    Release(pcode);
    Release(vtable);
    Release(ptable);
}
