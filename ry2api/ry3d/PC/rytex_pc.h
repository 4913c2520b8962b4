#pragma once

// The PC side of textures: the hardware record behind every texture record,
// the Direct3D objects per engine format, the packed sampler word, texture
// memory accounting and the render-target helpers built on RyTexCreate.

#include "Tevra/Source/Direct3D/D3D9Types.h"

#include <cstdint>

namespace Tevra {
class IDirect3DBaseTexture9;
class IDirect3DSurface9;
} // namespace Tevra

struct RyTexture;

// The hardware record shared by texture records showing the same pixels.
struct RyTexHardware {
    RyTexHardware* poolNext;  // link of the record pool while the record is free
    uint32_t format;          // engine format
    uint16_t width;
    uint16_t height;
    uint16_t depth;
    uint8_t levels;
    uint8_t kindBits;         // bit 0 cube map, bit 1 volume; further state bits of the texture table
    uint16_t referenceCount;  // texture records sharing it; saturates at 65535
    void* volumeBits;         // pixels of the last volume lock
    uint32_t lastBoundFrame;  // frame stamps of the effect surfaces and clears
    uint32_t byteSize;        // accounted texture memory
    void* palette;
    uint32_t rowPitch;        // luminance formats only
    uint32_t serial;
    RyTexHardware* pendingNext;
    RyTexHardware* pendingPrevious;
    Tevra::IDirect3DBaseTexture9* deviceTexture; // 2-D, cube or volume texture
    Tevra::IDirect3DSurface9* readBackSurface;   // system memory, usage bit 11
    Tevra::IDirect3DSurface9* surface;           // level 0 of a render target, or the depth surface
    uint32_t samplerPair[2];  // packed sampler word, border colour
    uint32_t spare[2];        // cleared at creation
    uint32_t lastClearedFrame;
    uint32_t screenDivisor;   // 0 fixed size; n: back-buffer size / n, rebuilt after a reset
};
using RYTEXHW = RyTexHardware;

// The default sampler pair: wrap on all axes, linear filters, bias level 13.
constexpr uint32_t RY_SAMPLER_DEFAULT = 0x012449D0u;
// The default pair with U and V clamped.
constexpr uint32_t RY_SAMPLER_DEFAULT_CLAMP = (RY_SAMPLER_DEFAULT & ~0x3F00u) | (3u << 8) | (3u << 11);

// Texture record flag and usage bits.
constexpr uint32_t RY_TEX_FLAG_CUBE = 1u << 3;
constexpr uint32_t RY_TEX_FLAG_VOLUME = 1u << 7;
constexpr uint32_t RY_TEX_USAGE_TARGET = 1u << 0;
constexpr uint32_t RY_TEX_USAGE_READBACK = 1u << 11;

// The pool of hardware records, built at start-up; records are pushed back by
// the texture release. Guarded by its own lock.
void RyTexHwPoolPush(RyTexHardware* record);
RyTexHardware* RyTexHwPoolPop();
// Accounted bytes of all live hardware textures.
extern uint32_t ryTexMemoryBytes;
// The hardware serial counter.
extern uint32_t ryTexHwSerial;

// Direct3D format and bits per pixel of an engine format; false for an
// unsupported one (formats 112-114 need the device record's depth formats).
bool RyTexFormatLookup(uint32_t engineFormat, D3DFORMAT* format, uint32_t* bits);

// Takes a hardware record from the pool for a filled texture record and
// creates its Direct3D objects; null when the pool is empty or creation failed.
RyTexHardware* RyTexHwCreate(RyTexture* texture);
// Creates the Direct3D objects; also the recreation path.
bool RyTexHwCreateDevice(RyTexture* texture);
// Releases the device objects of a hardware record and takes its bytes off the counter.
void RyTexHwReleaseDevice(RyTexHardware* hw);

RyTexture* RyTexCreateTarget(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                             RyTexture* reuse);
int32_t RyTexCreateScreenTarget();
void RyTexResize(RyTexture* texture, int32_t width, int32_t height, int32_t levels);
void RyTexRecreateTargets();
// Releases the device objects of every render-target texture of the handle table.
void RyTexReleaseTargetObjects();
RyTexture* RyTexClone(RyTexture* texture);
// Sixteen texture ids and two flag words.
struct RyTexPairHolder {
    int32_t ids[16];
    uint32_t flags[2];
};
void RyTexReleasePair(RyTexPairHolder* holder, int index);
