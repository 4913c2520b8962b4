#pragma once

// The engine-wide device record: the Direct3D objects, the back buffer and
// depth surfaces, the off-screen colour targets of the deferred renderer and
// the bindings last set on the device.

#include "Tevra/Source/Direct3D/D3D9DeviceTypes.h"
#include "Tevra/Source/Direct3D/D3D9Types.h"

#include <cstdint>

namespace Pellum {
class IUnknown;
}
namespace Tevra {
class IDirect3D9;
class IDirect3DDevice9;
class IDirect3DSurface9;
} // namespace Tevra

struct RyTexture;

// A bound-surface value that matches no surface: the binding is not known yet.
inline Tevra::IDirect3DSurface9* const kRyDeviceSurfaceUnset =
    reinterpret_cast<Tevra::IDirect3DSurface9*>(static_cast<intptr_t>(-1));

constexpr uint32_t RY_GPU_VENDOR_NVIDIA = 4318;
constexpr uint32_t RY_GPU_VENDOR_ATI = 4098;

constexpr int RY_DEVICE_TARGET_SLOTS = 4;
constexpr int RY_MULTISAMPLE_LEVELS = 5; // {0, 2, 4, 8, 16} samples

// Target kinds of the colour slots.
enum : uint32_t {
    RY_TARGET_KIND_MAIN = 0,
    RY_TARGET_KIND_NONE = 2, // no texture
};

struct RYDEVICE {
    Tevra::IDirect3D9* direct3d = nullptr;
    Tevra::IDirect3DDevice9* device = nullptr;
    int32_t boundTargetCount = 0;  // colour targets bound by the last pass target set-up
    int32_t backBufferWidth = 0;
    int32_t backBufferHeight = 0;
    D3DVIEWPORT9 viewport = {};    // the full back buffer, z 0.0 to 1.0
    uint32_t gpuVendorId = 0;
    void* buffer = nullptr;        // freed at release
    uint32_t multisampleLevel = 0; // 0 = off; index into {0, 2, 4, 8, 16} samples
    uint32_t multisampleQualities[RY_MULTISAMPLE_LEVELS] = {};
    uint32_t featureBitsA = 0;
    uint32_t featureBitsB = 0;
    uint16_t targetCount = 0;      // colour targets wanted (1 to 4)
    Pellum::IUnknown* objects[2] = {}; // released at release
    Tevra::IDirect3DSurface9* backBuffer = nullptr;
    RyTexture* targetTextures[RY_DEVICE_TARGET_SLOTS] = {};
    Tevra::IDirect3DSurface9* targetSurfaces[RY_DEVICE_TARGET_SLOTS] = {};
    uint32_t targetKinds[RY_DEVICE_TARGET_SLOTS] = {};
    uint16_t activeTargetCount = 0; // min(target count, 4)
    Tevra::IDirect3DSurface9* currentColourSurface = nullptr;
    Tevra::IDirect3DSurface9* depthStencilSurface = nullptr; // the device's own
    RyTexture* depthTexture = nullptr;                       // engine format 112
    Tevra::IDirect3DSurface9* depthSurface = nullptr;        // level 0 of the depth texture
    Tevra::IDirect3DSurface9* boundSurfaces[RY_DEVICE_TARGET_SLOTS] = {};
    Tevra::IDirect3DSurface9* boundDepthSurface = kRyDeviceSurfaceUnset;
    D3DFORMAT depthTextureFormats[3] = {}; // engine formats 112, 113, 114; 0 = unsupported
    uint32_t shadowFilterMode = 0;
    uint32_t depthSamplingMode = 0; // 2 = depth textures

    // Kept by the device set-up.
    uint32_t samplerCount = 0;  // the adapter's sampler count
    uint32_t fetch4Active = 0;  // the Fetch4-active word
    uint32_t aspectClass = 0;   // 0 = 4:3, 1 = 16:9, 2 = 16:10
};

// The one device record of the engine.
extern RYDEVICE ryDeviceRecord;

// Screen-size globals: the back-buffer size (ryScreenWidth and ryScreenHeight
// of the views) and half of it.
extern int32_t ryScreenHalfWidth;
extern int32_t ryScreenHalfHeight;

// Engine status word set at release on NVIDIA adapters.
extern int32_t ryDeviceStatusWord;

// Derives the target layout from the graphics settings and writes the settings file.
void RyRenderConfigure(RYDEVICE* record);
// Fetches the back buffer and depth-stencil surface and (re)creates the off-screen targets.
void RyRenderTargetsCreate(RYDEVICE* record);
// Binds the back buffer and depth and sets the full-screen viewport.
void RyRenderTargetsBindDefault(RYDEVICE* record);
// Releases every target surface and texture.
void RyRenderTargetsRelease(RYDEVICE* record);
// Releases the targets and the Direct3D objects.
void RyDeviceRelease(RYDEVICE* record);
// Releases every default-pool resource of the render core (before a reset, at shutdown).
void RyDeviceReleaseResources();

// A default-pool object of another module that RyDeviceReleaseResources
// releases: its owner registers one entry (static storage) that releases
// the object and clears its pointer. Entries marked underRenderLock run
// inside RyRenderLock (the shared vertex and index buffers).
struct RyDeviceResourceRelease {
    void (*release)();
    uint8_t underRenderLock;
    RyDeviceResourceRelease* next;
};
extern RyDeviceResourceRelease* ryDeviceResourceReleases;
// Adds an entry once; a registered entry is not added again.
void RyDeviceResourceRegister(RyDeviceResourceRelease* entry);
// The fourteen feature bytes derived from the settings by RyRenderConfigure;
// the shader builder and the post filters read them.
extern uint8_t ryFeatureBytes[14];
// The vendor-preset bytes and the preset object table read at shutdown.
extern uint8_t ryVendorPresetActive;
extern uint8_t ryVendorPresetObjectSet;
extern uint8_t ryVendorPresetIndex;
struct RyVendorPreset {
    virtual ~RyVendorPreset() = default;
};
extern RyVendorPreset* ryVendorPresets[4];

// Releases the device and its resources when one is active, so that the
// display can be given back; the caller holds the render lock.
void RyResetRenderer();

// The port's shutdown step of the hardware: the input devices, the default-pool
// resources and the device record.
void RyHardwareShutdown();

// The same services under the names the frame drawing uses.
inline void RyBackBufferSelect(RYDEVICE* record) { RyRenderTargetsBindDefault(record); }
inline void RyDefaultTargetsCreate(RYDEVICE* record) { RyRenderTargetsCreate(record); }
