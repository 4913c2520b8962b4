#pragma once

// The engine's device pointer and its device-state cache: a shadow copy of
// the device state set most often, so that a setter skips the device call when
// the state already holds the requested value. The draw calls map the
// engine's primitive types onto Direct3D ones.

#include "Pellum/IUnknown.h"
#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"
#include "Tevra/Source/Direct3D/D3D9Types.h"

#include <cstdint>

namespace Tevra {
class IDirect3DDevice9;
class IDirect3DBaseTexture9;
class IDirect3DIndexBuffer9;
class IDirect3DVertexBuffer9;
class IDirect3DVertexDeclaration9;
class IDirect3DVertexShader9;
class IDirect3DPixelShader9;
} // namespace Tevra

// The device every render-core call goes to, and the result of the last call.
extern Tevra::IDirect3DDevice9* ryDevice;
extern HRESULT ryLastResult;

// 1: setters skip calls whose value the cache already holds; 0: every setter
// calls the device and touches no shadow value.
extern uint8_t ryStateCacheEnabled;

// The id of the last blend preset applied; -1 = none. Every render-state
// change invalidates it so that the next preset request is applied in full.
extern int32_t ryBlendPresetId;

constexpr int RY_CACHED_RENDER_STATES = 23;
constexpr int RY_CACHED_STREAMS = 4;
constexpr int RY_CACHED_TEXTURES = 6;
constexpr int RY_CACHED_SAMPLER_STAGES = 8;
constexpr int RY_CACHED_SAMPLER_STATES = 14;
constexpr int RY_PACKED_SAMPLER_STAGES = 16;

struct RyStreamCache {
    Tevra::IDirect3DVertexBuffer9* buffer;
    uint32_t stride;
    uint32_t offset;
};

// The shadow values; a cleared cache holds 0.
struct RyDeviceStateCache {
    uint32_t renderStates[RY_CACHED_RENDER_STATES];
    Tevra::IDirect3DVertexDeclaration9* vertexDeclaration;
    Tevra::IDirect3DIndexBuffer9* indexBuffer;
    RyStreamCache streams[RY_CACHED_STREAMS];
    Tevra::IDirect3DBaseTexture9* textures[RY_CACHED_TEXTURES];
    uint32_t samplerStates[RY_CACHED_SAMPLER_STAGES][RY_CACHED_SAMPLER_STATES];
    Tevra::IDirect3DVertexShader9* vertexShader;
    Tevra::IDirect3DPixelShader9* pixelShader;
    // The packed sampler pair last applied to each stage; -1 = invalidated.
    uint32_t packedSamplers[RY_PACKED_SAMPLER_STAGES][2];
};

extern RyDeviceStateCache ryDeviceCache;

// The current shaders as the shader manager reads them, and the shader
// manager's flag word that the pair binder resets before it binds shaders.
extern Tevra::IDirect3DVertexShader9* ryCurrentVertexShader;
extern Tevra::IDirect3DPixelShader9* ryCurrentPixelShader;
extern uint32_t ryShaderPairFlag;

// The shared index buffer of 16-bit indices used by indexed draws without a
// buffer of their own.
extern Tevra::IDirect3DIndexBuffer9* rySharedIndexBuffer;

// The cache slot of a render state, or -1 for a state that is not cached.
int RyRenderStateSlot(DWORD state);
// Clears every shadow value (a reset cache holds 0).
void RyStateCacheReset();
// Unbinds textures at stages 0-3 and streams 0-3; with the cache on only
// those whose cached value is set (their cache entries are cleared).
void RyUnbindStagesAndStreams();
// Marks a stage's packed sampler pair as unknown.
void RyPackedSamplerInvalidate(uint32_t stage);

// Engine primitive types: 0 triangle list, 1 strip, 2 line list, 3 line strip.
enum : uint32_t {
    RY_PRIM_TRIANGLELIST = 0,
    RY_PRIM_TRIANGLESTRIP = 1,
    RY_PRIM_LINELIST = 2,
    RY_PRIM_LINESTRIP = 3,
};

struct RyIndexSource {
    uint32_t byteOffset; // into the shared index buffer
    uint32_t unused;
    Tevra::IDirect3DIndexBuffer9* buffer; // may be null
};

struct RyShaderPair {
    Tevra::IDirect3DVertexShader9* vertexShader;
    Tevra::IDirect3DPixelShader9* pixelShader;
};

void RySetRenderState(DWORD state, DWORD value);
void RyDrawPrimitive(uint32_t type, uint32_t vertexCount);
void RyDrawIndexed(const RyIndexSource* source, uint32_t type, uint32_t startIndex, int32_t baseVertex,
                   uint32_t indexCount, uint32_t vertexCount);
void RySetShaderPair(const RyShaderPair* pair);
// Forgets the cached shader pair, so that the next pair is bound in full.
void RyShaderPairForget();

// Cached setters for textures (stages 0-5 cached), sampler states (stages
// 0-7, states 1-14 cached), stream sources (0-3) and the vertex declaration.
void RySetTexture(uint32_t stage, Tevra::IDirect3DBaseTexture9* texture);
void RySetSamplerState(uint32_t stage, DWORD type, DWORD value);
void RySetStreamSource(uint32_t stream, Tevra::IDirect3DVertexBuffer9* buffer, uint32_t offset, uint32_t stride);
void RySetVertexDeclaration(Tevra::IDirect3DVertexDeclaration9* declaration);
// Forgets the cached vertex declaration (a draw by vertex code made the
// device let go of it), so that the next declaration is sent.
void RyVertexDeclarationForget();

// The frame's buffered polygons: list vertices (12-byte positions) and fans
// (72-byte vertices) in one vertex buffer.
constexpr int RY_BUFFERED_FANS_MAX = 256;
struct RyBufferedPolys {
    Tevra::IDirect3DVertexBuffer9* vertexBuffer;
    Tevra::IDirect3DVertexDeclaration9* declaration;
    uint32_t listVertexCount;
    uint32_t fanCount;
    uint32_t fanStart[RY_BUFFERED_FANS_MAX]; // in 12-byte units
    uint32_t fanSize[RY_BUFFERED_FANS_MAX];  // in vertices
};
extern RyBufferedPolys ryBufferedPolys;
void RyDrawBufferedPolys();
