#pragma once

// Effect surfaces bind one level (and cube face) of a texture as a surface;
// with them the back-buffer copy, the clear with its bookkeeping, the
// stencil presets and the default render-state reset.

#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"

#include <cstdint>

namespace Tevra {
class IDirect3DSurface9;
}
struct RyTexture;
struct RYDEVICE;

struct RYEFFECTSURFACE {
    RyTexture* texture;
    uint8_t owned;        // releasing the record destroys the texture
    Tevra::IDirect3DSurface9* surface;
    uint16_t level;
    uint32_t face;        // cube face, 0 for other textures
    uint16_t width;
    uint16_t height;
    int32_t slot;         // index in the registry, -1 = unregistered
};

constexpr int RY_EFFECT_SURFACES_MAX = 256;
extern RYEFFECTSURFACE* ryEffectSurfaceRegistry[RY_EFFECT_SURFACES_MAX];
// The two engine-wide effect surfaces.
extern RYEFFECTSURFACE ryEngineEffectSurfaces[2];

void RyEffectSurfaceInit(RYEFFECTSURFACE* record);
void RyEffectSurfaceSet(RYEFFECTSURFACE* record, RyTexture* texture, uint8_t owned, uint16_t level, uint32_t face);
void RyEffectSurfaceDone(RYEFFECTSURFACE* record);
// Device release: the engine-wide surfaces, then every registered one.
// Holders of a texture that is going away let go of it: a later texture at
// the same address is looked up afresh, never bound through the old surface.
void RyEffectSurfaceForgetTexture(const RyTexture* texture);
void RyEffectSurfaceReleaseEngineSurfaces();
void RyEffectSurfaceReleaseRegistered();

void RyCopyBackBuffer(RYDEVICE* record, RyTexture* texture, uint8_t clamp);
void RyClear(uint32_t flags, uint32_t colour, float z, const void* rectangleSource, uint32_t rectangleMode);
void RyStencilPreset(int32_t preset);
void RyRenderStateDefaults();

// A clear band of rows.
using RyClearRect = D3DRECT;
// The rectangle filter applied to the bands of a rectangle-mode clear; it may
// remove bands and returns the new count. Null keeps every band.
extern int32_t (*ryClearRectFilter)(const void* rectangleSource, uint32_t rectangleMode, RyClearRect* rects,
                                    int32_t count, int32_t flag, uint32_t width, uint32_t height);
// Bands of a viewport: 32 rows each, at most 15, the last ending at the bottom.
int32_t RyClearBands(uint32_t y, uint32_t height, uint32_t x, uint32_t width, RyClearRect out[15]);

inline void RyTextureCopyBackBuffer(RYDEVICE* record, RyTexture* texture, uint8_t clamp)
{
    RyCopyBackBuffer(record, texture, clamp);
}
