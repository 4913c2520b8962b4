/*
 * Sends draws and state changes to the one Direct3D 9 device, and drops a state call when the
 * shadow copy in ryDeviceCache already holds the value. The copy stays true only while these
 * states are changed through the setters here, or a reset or forget call follows a change made
 * elsewhere. Draws first translate the engine's primitive type and element count, and the buffered
 * polygons go through the same cached setters. Each device call leaves its result in ryLastResult,
 * where the next one replaces it.
 */
#include "ry2api/ry3d/PC/rystatecache_pc.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cstring>

Tevra::IDirect3DDevice9* ryDevice = nullptr;
HRESULT ryLastResult = D3D_OK;
uint8_t ryStateCacheEnabled = 1;
int32_t ryBlendPresetId = -1;
RyDeviceStateCache ryDeviceCache = {};
Tevra::IDirect3DVertexShader9* ryCurrentVertexShader = nullptr;
Tevra::IDirect3DPixelShader9* ryCurrentPixelShader = nullptr;
uint32_t ryShaderPairFlag = 0;
Tevra::IDirect3DIndexBuffer9* rySharedIndexBuffer = nullptr;
RyBufferedPolys ryBufferedPolys = {};

namespace {

// Direct3D primitive types.
constexpr DWORD D3DPT_LINELIST = 2;
constexpr DWORD D3DPT_LINESTRIP = 3;
constexpr DWORD D3DPT_TRIANGLELIST = 4;
constexpr DWORD D3DPT_TRIANGLESTRIP = 5;
constexpr DWORD D3DPT_TRIANGLEFAN = 6;

// The index in this list is the slot in renderStates, so the order fixes where each state is kept.
// The list must fill all RY_CACHED_RENDER_STATES places: a missing entry would become 0.
constexpr DWORD kCachedStates[RY_CACHED_RENDER_STATES] = {
    D3DRS_COLORWRITEENABLE, D3DRS_COLORWRITEENABLE1, D3DRS_COLORWRITEENABLE2, D3DRS_COLORWRITEENABLE3,
    D3DRS_ZENABLE,          D3DRS_ZWRITEENABLE,      D3DRS_ZFUNC,             D3DRS_CULLMODE,
    D3DRS_ALPHATESTENABLE,  D3DRS_ALPHABLENDENABLE,  D3DRS_SRCBLEND,          D3DRS_DESTBLEND,
    D3DRS_BLENDOP,          D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_STENCILENABLE, D3DRS_TWOSIDEDSTENCILMODE,
    D3DRS_STENCILFUNC,      D3DRS_STENCILPASS,       D3DRS_STENCILFAIL,       D3DRS_STENCILZFAIL,
    D3DRS_STENCILREF,       D3DRS_STENCILMASK,       D3DRS_STENCILWRITEMASK,
};

// Direct3D primitive type and primitive count of an engine type; false for
// a type that draws nothing.
bool MapPrimitive(uint32_t type, uint32_t elements, DWORD* d3dType, uint32_t* count)
{
    // The divisions drop a trailing incomplete primitive, and the strips test the size first
    // because the counts are unsigned and would wrap below 0. Ten elements make 3 list triangles
    // or 8 strip triangles. An unknown type leaves both outputs unwritten, so callers must test
    // the result before they read them.
    switch (type) {
    case RY_PRIM_TRIANGLELIST:
        *d3dType = D3DPT_TRIANGLELIST;
        *count = elements / 3;
        return true;
    case RY_PRIM_TRIANGLESTRIP:
        *d3dType = D3DPT_TRIANGLESTRIP;
        *count = elements >= 2 ? elements - 2 : 0;
        return true;
    case RY_PRIM_LINELIST:
        *d3dType = D3DPT_LINELIST;
        *count = elements / 2;
        return true;
    case RY_PRIM_LINESTRIP:
        *d3dType = D3DPT_LINESTRIP;
        *count = elements >= 1 ? elements - 1 : 0;
        return true;
    default:
        return false;
    }
}

} // namespace

int RyRenderStateSlot(DWORD state)
{
    for (int i = 0; i < RY_CACHED_RENDER_STATES; ++i)
        if (kCachedStates[i] == state)
            return i;
    return -1;
}

// A zeroed entry counts as the value 0, so with the cache on a first request for a state of 0 or a
// null texture after this sends nothing to the device.
void RyStateCacheReset()
{
    std::memset(&ryDeviceCache, 0, sizeof(ryDeviceCache));
}

void RyPackedSamplerInvalidate(uint32_t stage)
{
    if (stage < RY_PACKED_SAMPLER_STAGES) {
        ryDeviceCache.packedSamplers[stage][0] = 0xFFFFFFFFu;
        ryDeviceCache.packedSamplers[stage][1] = 0xFFFFFFFFu;
    }
}

// An unchanged cached state returns before the preset id is touched; every other call drops the
// preset, including states without a slot and all calls made with the cache off.
void RySetRenderState(DWORD state, DWORD value)
{
    if (ryStateCacheEnabled) {
        int slot = RyRenderStateSlot(state);
        if (slot >= 0) {
            if (ryDeviceCache.renderStates[slot] == value)
                return;
            ryDeviceCache.renderStates[slot] = value;
        }
    }
    ryBlendPresetId = -1;
    if (ryDevice)
        ryLastResult = ryDevice->SetRenderState(state, value);
}

void RyDrawPrimitive(uint32_t type, uint32_t vertexCount)
{
    DWORD d3dType;
    uint32_t count;
    if (!MapPrimitive(type, vertexCount, &d3dType, &count) || !ryDevice)
        return;
    ryLastResult = ryDevice->DrawPrimitive(d3dType, 0, count);
}

// With no buffer in the source, the shared one is used and the byte offset becomes an index count
// at 2 bytes each: offset 64 and start 6 begin at index 38. A source with its own buffer keeps
// startIndex as given.
void RyDrawIndexed(const RyIndexSource* source, uint32_t type, uint32_t startIndex, int32_t baseVertex,
                   uint32_t indexCount, uint32_t vertexCount)
{
    DWORD d3dType;
    uint32_t count;
    if (!MapPrimitive(type, indexCount, &d3dType, &count) || !ryDevice)
        return;
    Tevra::IDirect3DIndexBuffer9* buffer = source ? source->buffer : nullptr;
    if (!buffer) {
        buffer = rySharedIndexBuffer;
        if (source)
            startIndex += source->byteOffset / 2;
    }
    if (!ryStateCacheEnabled || ryDeviceCache.indexBuffer != buffer) {
        if (ryStateCacheEnabled)
            ryDeviceCache.indexBuffer = buffer;
        ryLastResult = ryDevice->SetIndices(buffer);
    }
    ryLastResult = ryDevice->DrawIndexedPrimitive(d3dType, baseVertex, 0, vertexCount, startIndex, count);
}

// Binds each half by itself, so pairs that share a vertex shader send only the pixel shader. A
// null pair is sent without looking at the cache and leaves both cached halves null.
void RySetShaderPair(const RyShaderPair* pair)
{
    if (ryShaderPairFlag)
        ryShaderPairFlag = 0;
    if (!ryDevice)
        return;
    if (!pair) {
        ryCurrentVertexShader = nullptr;
        ryCurrentPixelShader = nullptr;
        ryLastResult = ryDevice->SetVertexShader(nullptr);
        ryLastResult = ryDevice->SetPixelShader(nullptr);
        ryDeviceCache.vertexShader = nullptr;
        ryDeviceCache.pixelShader = nullptr;
        return;
    }
    if (!ryStateCacheEnabled || pair->vertexShader != ryDeviceCache.vertexShader) {
        ryCurrentVertexShader = pair->vertexShader;
        ryLastResult = ryDevice->SetVertexShader(pair->vertexShader);
        if (ryStateCacheEnabled)
            ryDeviceCache.vertexShader = pair->vertexShader;
    }
    if (!ryStateCacheEnabled || pair->pixelShader != ryDeviceCache.pixelShader) {
        ryCurrentPixelShader = pair->pixelShader;
        ryLastResult = ryDevice->SetPixelShader(pair->pixelShader);
        if (ryStateCacheEnabled)
            ryDeviceCache.pixelShader = pair->pixelShader;
    }
}

void RyShaderPairForget()
{
    // Values no shader has: the next pair differs in both halves.
    ryDeviceCache.vertexShader = reinterpret_cast<Tevra::IDirect3DVertexShader9*>(static_cast<intptr_t>(-1));
    ryDeviceCache.pixelShader = reinterpret_cast<Tevra::IDirect3DPixelShader9*>(static_cast<intptr_t>(-1));
}

void RySetTexture(uint32_t stage, Tevra::IDirect3DBaseTexture9* texture)
{
    if (!ryDevice)
        return;
    // Stages from 6 up have no slot and go to the device on every call.
    if (ryStateCacheEnabled && stage < RY_CACHED_TEXTURES) {
        if (ryDeviceCache.textures[stage] == texture)
            return;
        ryDeviceCache.textures[stage] = texture;
    }
    ryLastResult = ryDevice->SetTexture(stage, texture);
}

void RySetSamplerState(uint32_t stage, DWORD type, DWORD value)
{
    if (!ryDevice)
        return;
    if (ryStateCacheEnabled && stage < RY_CACHED_SAMPLER_STAGES && type >= 1 && type <= RY_CACHED_SAMPLER_STATES) {
        // Sampler state types start at 1, so type 1 is kept at index 0 and type 14 at index 13.
        uint32_t& cached = ryDeviceCache.samplerStates[stage][type - 1];
        if (cached == value)
            return;
        cached = value;
    }
    ryLastResult = ryDevice->SetSamplerState(stage, type, value);
}

void RySetStreamSource(uint32_t stream, Tevra::IDirect3DVertexBuffer9* buffer, uint32_t offset, uint32_t stride)
{
    if (!ryDevice)
        return;
    if (ryStateCacheEnabled && stream < RY_CACHED_STREAMS) {
        RyStreamCache& cached = ryDeviceCache.streams[stream];
        // All three must match, since the same buffer can be bound again with another stride, as
        // the buffered polygons do with 12 and 72.
        if (cached.buffer == buffer && cached.stride == stride && cached.offset == offset)
            return;
        cached.buffer = buffer;
        cached.stride = stride;
        cached.offset = offset;
    }
    ryLastResult = ryDevice->SetStreamSource(stream, buffer, offset, stride);
}

void RySetVertexDeclaration(Tevra::IDirect3DVertexDeclaration9* declaration)
{
    if (!ryDevice)
        return;
    if (ryStateCacheEnabled) {
        if (ryDeviceCache.vertexDeclaration == declaration)
            return;
        ryDeviceCache.vertexDeclaration = declaration;
    }
    ryLastResult = ryDevice->SetVertexDeclaration(declaration);
}

void RyVertexDeclarationForget()
{
    // A value no declaration has, as the frame begin leaves it.
    std::memset(&ryDeviceCache.vertexDeclaration, 0xFF, sizeof ryDeviceCache.vertexDeclaration);
}

void RyDrawBufferedPolys()
{
    RyBufferedPolys& polys = ryBufferedPolys;
    if (!polys.vertexBuffer || !ryDevice)
        return;
    RySetVertexDeclaration(polys.declaration);
    RySetStreamSource(0, polys.vertexBuffer, 0, 12);
    if (polys.listVertexCount / 3)
        ryLastResult = ryDevice->DrawPrimitive(D3DPT_TRIANGLELIST, 0, polys.listVertexCount / 3);
    // The stride changes from 12 to 72 on the same buffer, so start vertices now count in 72-byte
    // steps. fanStart is in 12-byte units and is divided by 6: a start of 36 becomes vertex 6. A
    // fan of 5 vertices has 3 triangles.
    RySetStreamSource(0, polys.vertexBuffer, 0, 72);
    uint32_t fans = polys.fanCount < RY_BUFFERED_FANS_MAX ? polys.fanCount : RY_BUFFERED_FANS_MAX;
    for (uint32_t i = 0; i < fans; ++i) {
        if (polys.fanSize[i] < 3)
            continue;
        ryLastResult = ryDevice->DrawPrimitive(D3DPT_TRIANGLEFAN, polys.fanStart[i] / 6, polys.fanSize[i] - 2);
    }
}

void RyUnbindStagesAndStreams()
{
    if (!ryDevice)
        return;
    for (uint32_t stage = 0; stage < 4; ++stage) {
        if (ryStateCacheEnabled) {
            if (!ryDeviceCache.textures[stage])
                continue;
            // The cached entry is cleared along with the unbinding; otherwise the next request for
            // the same texture would be taken as already done and skipped.
            ryDeviceCache.textures[stage] = nullptr;
        }
        ryLastResult = ryDevice->SetTexture(stage, nullptr);
    }
    for (uint32_t stream = 0; stream < 4; ++stream) {
        if (ryStateCacheEnabled) {
            RyStreamCache& c = ryDeviceCache.streams[stream];
            if (!c.buffer && !c.offset && !c.stride)
                continue;
            c = {};
        }
        ryLastResult = ryDevice->SetStreamSource(stream, nullptr, 0, 0);
    }
}
