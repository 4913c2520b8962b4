/*
 * Turns the graphics settings into a target layout, creates and binds the back buffer, depth and
 * off-screen colour targets, and tears them down again. RyRenderTargetsCreate calls
 * RyRenderConfigure for the list of target kinds, then allocates a texture for each listed slot;
 * RyRenderTargetsBindDefault later picks the surfaces to bind from the same record. The record's
 * bound-surface fields mirror what was last set on the device and own no references. Teardown has
 * a fixed order: RyDeviceReleaseResources returns at once when the record has no device, so it has
 * to run before RyDeviceRelease clears that pointer.
 */
#include "ry2api/ry3d/PC/rydevice_pc.h"

#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rysettings.h"

#include "Tevra/Source/Direct3D/TvrDirect3D9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DBuffers.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"

#include <cstdlib>

RYDEVICE ryDeviceRecord;
int32_t ryScreenHalfWidth = 0;
int32_t ryScreenHalfHeight = 0;
int32_t ryDeviceStatusWord = 0;
uint8_t ryFeatureBytes[14] = {};
uint8_t ryVendorPresetActive = 0;
uint8_t ryVendorPresetObjectSet = 0;
uint8_t ryVendorPresetIndex = 0;
RyVendorPreset* ryVendorPresets[4] = {};
RyDeviceResourceRelease* ryDeviceResourceReleases = nullptr;

namespace {

// The port's NVIDIA status stub.
int32_t NvidiaStatusStub() { return -3; }

// Takes the pointer by reference so that the caller's own field ends up null. A second release of
// the same field then does nothing, which matters at shutdown, where RyRenderTargetsRelease runs
// once from RyDeviceReleaseResources and again from RyDeviceRelease.
template <typename T>
void ReleaseAndClear(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

bool Multisampling(const RYDEVICE* record) { return record->multisampleLevel != 0; }

// GetSurfaceLevel adds a reference, so the caller owns the returned surface and must release it
// separately from the texture. A texture without a device object gives null.
Tevra::IDirect3DSurface9* LevelZero(RyTexture* texture)
{
    if (!texture || !texture->hardwareRecord || !texture->hardwareRecord->deviceTexture)
        return nullptr;
    auto* t = static_cast<Tevra::IDirect3DTexture9*>(texture->hardwareRecord->deviceTexture);
    Tevra::IDirect3DSurface9* surface = nullptr;
    ryLastResult = t->GetSurfaceLevel(0, &surface);
    return surface;
}

// The target takes the back-buffer size the record holds at the time of the call, so a later size
// change needs the targets made again.
RyTexture* CreateTarget(RYDEVICE* record, uint32_t format)
{
    RyTexture* texture = RyTexCreate(format, uint32_t(record->backBufferWidth), uint32_t(record->backBufferHeight),
                                     1, 0, RY_TEX_USAGE_TARGET);
    if (texture && texture->hardwareRecord) {
        texture->hardwareRecord->samplerPair[0] = RY_SAMPLER_DEFAULT_CLAMP;
        texture->hardwareRecord->samplerPair[1] = 0;
        texture->hardwareRecord->screenDivisor = 1;
    }
    return texture;
}

} // namespace

// Starts from the wanted methods and lowers them in turn for hires, shader level and
// multisampling, then builds the two bit words from the result and the target list from
// featureBitsB. The desired settings stay untouched; the lowered values go to shadowMethod and
// dynamicLightQuality.
void RyRenderConfigure(RYDEVICE* record)
{
    RySettings& s = RyEngineSettings;
    uint8_t* f = ryFeatureBytes;

    // 1-4.
    int32_t shadowMethod = s.desiredShadowMethod;
    int32_t lightQuality = s.desiredDynamicLightQuality;
    f[9] = 1;
    f[0] = 0;
    if (s.useHires) {
        shadowMethod = 2;
        lightQuality = 2;
    } else {
        shadowMethod = 1;
        if (lightQuality == 2)
            lightQuality = 1;
        f[0] = f[1] = f[3] = f[6] = f[9] = f[13] = 0;
    }
    // This test runs before the multisampling one, and the order shows in the result. At level 6
    // with multisampling, shadow method 2 drops to 0; at level 3 it has already become 1 here, so
    // the multisampling test leaves it at 1.
    if (ryShaderLevel < 4) {
        if (shadowMethod >= 2)
            shadowMethod = 1;
        f[3] = f[6] = f[13] = 0;
        if (lightQuality > 1) {
            lightQuality = 1;
            f[1] = 0;
        }
    }
    if (Multisampling(record)) {
        if (shadowMethod >= 2)
            shadowMethod = 0;
        f[3] = 0;
        if (lightQuality > 1) {
            lightQuality = 1;
            f[1] = 0;
        }
    }
    s.shadowMethod = shadowMethod;
    s.dynamicLightQuality = lightQuality;

    // 5-6.
    uint32_t a = 1, b = 33;
    // For b, 33 is 32 + 1 and leads to kind 3 below; 51 is 32 + 16 + 2 + 1 and adds kind 1, and
    // kind 4 when there is no depth texture format.
    if (shadowMethod == 2 || lightQuality >= 2) {
        a = 33;
        b = 51;
    }
    if (f[4]) a |= 4;
    if (f[2]) a |= 0x800;
    if (f[5]) a |= 128;
    if (f[7]) a |= 0x200;
    if (f[6]) a |= 0x2000;
    if (ryFrameState.postEffectsAvailable && ryFrameState.postEffects.bloomEnabled)
        a |= 64;
    if (f[9]) a |= 0x100;
    if (f[10]) a |= 0x1000;
    if (f[11]) a |= 0x4000;
    if (f[8]) a |= 0x8000;
    if (f[0]) {
        a |= 0x400;
        b |= 1u << 16;
    }
    if (f[3]) {
        a |= 8;
        b |= 1u << 16;
    }
    record->featureBitsA = a;
    record->featureBitsB = b;

    // 7.
    uint16_t count = 0;
    // Clearing the slots first keeps kinds of an earlier, longer layout from surviving past the
    // new count. At most four entries are appended, which is the array's size.
    for (uint32_t& kind : record->targetKinds)
        kind = RY_TARGET_KIND_NONE;
    record->targetKinds[count++] = RY_TARGET_KIND_MAIN;
    if (b & 2)
        record->targetKinds[count++] = 1;
    if (b & 32)
        record->targetKinds[count++] = 3;
    // Kind 4 is added only without a depth texture format. With b = 51 the list is 0, 1, 3, 4 when
    // the format is 0, and 0, 1, 3 otherwise.
    if ((b & 16) && record->depthTextureFormats[0] == 0)
        record->targetKinds[count++] = 4;
    record->targetCount = count;

    // 8.
    RySaveSettings(&s);
}

void RyRenderTargetsCreate(RYDEVICE* record)
{
    Tevra::IDirect3DDevice9* device = record->device;
    // Both getters below add a reference, so the old surfaces are let go first; that makes the
    // function repeatable on a live device.
    ReleaseAndClear(record->backBuffer);
    ReleaseAndClear(record->depthStencilSurface);
    if (device) {
        ryLastResult = device->GetBackBuffer(0, 0, 0, &record->backBuffer);
        ryLastResult = device->GetDepthStencilSurface(&record->depthStencilSurface);
    }

    // Must come before the allocation loop, which reads the targetCount and targetKinds written
    // here.
    RyRenderConfigure(record);

    for (int i = 0; i < RY_DEVICE_TARGET_SLOTS; ++i) {
        ReleaseAndClear(record->targetSurfaces[i]);
        if (record->targetTextures[i])
            RyTexDestroy(record->targetTextures[i]);
        record->targetTextures[i] = nullptr;
        record->boundSurfaces[i] = nullptr;
    }
    record->boundDepthSurface = kRyDeviceSurfaceUnset;

    record->activeTargetCount = record->targetCount < RY_DEVICE_TARGET_SLOTS ? record->targetCount
                                                                             : RY_DEVICE_TARGET_SLOTS;
    uint32_t format = RyEngineSettings.qzAnimationMode ? 8 : 103;
    for (int i = 0; i < record->activeTargetCount; ++i) {
        uint32_t kind = record->targetKinds[i];
        if (kind == 0 || kind == 1 || kind == 3 || kind == 4)
            record->targetTextures[i] = CreateTarget(record, format);
    }
    for (int i = 0; i < RY_DEVICE_TARGET_SLOTS; ++i)
        if (record->targetTextures[i])
            record->targetSurfaces[i] = LevelZero(record->targetTextures[i]);

    ReleaseAndClear(record->depthSurface);
    if (record->depthTexture)
        RyTexDestroy(record->depthTexture);
    record->depthTexture = nullptr;
    // Without a depth texture format depthSurface stays null, and RyRenderTargetsBindDefault falls
    // back to the device's own depth-stencil surface.
    if (record->depthTextureFormats[0] != 0) {
        record->depthTexture = CreateTarget(record, 112);
        record->depthSurface = LevelZero(record->depthTexture);
    }
}

void RyRenderTargetsBindDefault(RYDEVICE* record)
{
    Tevra::IDirect3DDevice9* device = record->device;
    bool noMultisample = !Multisampling(record);
    // When this holds, colour slot 0 is left alone and its mirror is not updated; only
    // currentColourSurface names the back buffer.
    bool direct = noMultisample && ryShaderLevel > 2 && record->boundTargetCount == 0;
    if (device) {
        if (!direct && record->boundSurfaces[0] != record->backBuffer) {
            ryLastResult = device->SetRenderTarget(0, record->backBuffer);
            record->boundSurfaces[0] = record->backBuffer;
        }
        record->currentColourSurface = record->backBuffer;
        // Slot 0 is not part of this loop because Direct3D 9 does not accept a null render target
        // there. A boundTargetCount of 3 clears slots 1 and 2.
        if (noMultisample && ryShaderLevel > 2) {
            for (int i = 1; i < RY_DEVICE_TARGET_SLOTS && i < record->boundTargetCount; ++i) {
                if (record->boundSurfaces[i]) {
                    ryLastResult = device->SetRenderTarget(DWORD(i), nullptr);
                    record->boundSurfaces[i] = nullptr;
                }
            }
        }
        // A depth surface must match the colour target's multisample type, so the single-sampled
        // depth texture is passed over while multisampling is on.
        Tevra::IDirect3DSurface9* depth =
            (!record->depthSurface || !noMultisample) ? record->depthStencilSurface : record->depthSurface;
        ryLastResult = device->SetDepthStencilSurface(depth);
        record->boundDepthSurface = depth;
    }

    ryScreenWidth = record->backBufferWidth;
    ryScreenHeight = record->backBufferHeight;
    ryScreenHalfWidth = record->backBufferWidth / 2;
    ryScreenHalfHeight = record->backBufferHeight / 2;

    // Comes after SetRenderTarget, since that call resets the viewport to the size of the new
    // target. The record's copy is written even without a device.
    D3DVIEWPORT9 viewport{0, 0, DWORD(record->backBufferWidth), DWORD(record->backBufferHeight), 0.0f, 1.0f};
    if (device)
        ryLastResult = device->SetViewport(&viewport);
    record->viewport = viewport;
}

void RyRenderTargetsRelease(RYDEVICE* record)
{
    ReleaseAndClear(record->backBuffer);
    ReleaseAndClear(record->depthStencilSurface);
    for (int i = 0; i < RY_DEVICE_TARGET_SLOTS; ++i) {
        ReleaseAndClear(record->targetSurfaces[i]);
        if (record->targetTextures[i])
            RyTexDestroy(record->targetTextures[i]);
        record->targetTextures[i] = nullptr;
        record->boundSurfaces[i] = nullptr;
    }
    ReleaseAndClear(record->depthSurface);
    if (record->depthTexture)
        RyTexDestroy(record->depthTexture);
    record->depthTexture = nullptr;
    // A plain copy of backBuffer without its own reference, hence cleared and not released.
    record->currentColourSurface = nullptr;
    record->boundDepthSurface = kRyDeviceSurfaceUnset;
}

void RyDeviceRelease(RYDEVICE* record)
{
    if (record->gpuVendorId == RY_GPU_VENDOR_NVIDIA)
        ryDeviceStatusWord = NvidiaStatusStub();
    std::free(record->buffer);
    record->buffer = nullptr;
    RyRenderTargetsRelease(record);
    ReleaseAndClear(record->objects[0]);
    ReleaseAndClear(record->objects[1]);
    // Compared before the release below nulls record->device; a global that names another device
    // is left as it is.
    if (ryDevice == record->device)
        ryDevice = nullptr;
    ReleaseAndClear(record->device);
    ReleaseAndClear(record->direct3d);
}

// Direct3D 9 refuses a Reset while default-pool resources are alive, so this runs before each
// Reset as well as at shutdown. Stages and streams are unbound first because the device holds on
// to what is bound. The entry list itself is kept, so the same callbacks run again next time.
void RyDeviceReleaseResources()
{
    RYDEVICE* record = &ryDeviceRecord;
    if (!record->device)
        return;
    RyUnbindStagesAndStreams();
    RyEffectSurfaceReleaseEngineSurfaces();
    RyRenderTargetsRelease(record);
    RyEffectSurfaceReleaseRegistered();
    RyTexReleaseTargetObjects();
    ReleaseAndClear(ryBufferedPolys.vertexBuffer);
    for (RyDeviceResourceRelease* r = ryDeviceResourceReleases; r; r = r->next) {
        if (!r->release)
            continue;
        if (r->underRenderLock) {
            RyRenderLock();
            r->release();
            RyRenderUnlock();
        } else {
            r->release();
        }
    }
}

// Compares addresses, not contents. The check guards the list's shape: pushing the head entry a
// second time would set its next to itself, and the walk in RyDeviceReleaseResources would not
// end.
void RyDeviceResourceRegister(RyDeviceResourceRelease* entry)
{
    for (RyDeviceResourceRelease* r = ryDeviceResourceReleases; r; r = r->next)
        if (r == entry)
            return;
    entry->next = ryDeviceResourceReleases;
    ryDeviceResourceReleases = entry;
}

// Leaves device null, so the next RyDeviceCreateOrReset on this record takes its creation path
// instead of a reset.
void RyResetRenderer()
{
    if (!ryDeviceRecord.device)
        return;
    RyDeviceReleaseResources();
    RyDeviceRelease(&ryDeviceRecord);
}

// Can be called twice: the preset flag is cleared before the delete, the resource step returns
// without a device, and the remaining releases skip null pointers.
void RyHardwareShutdown()
{
    if (ryVendorPresetActive) {
        ryVendorPresetActive = 0;
        if (ryVendorPresetObjectSet && ryVendorPresetIndex < 4) {
            delete ryVendorPresets[ryVendorPresetIndex];
            ryVendorPresets[ryVendorPresetIndex] = nullptr;
        }
    }
    if (RyPadContext)
        RyInputRelease(RyPadContext);
    RyDeviceReleaseResources();
    RyDeviceRelease(&ryDeviceRecord);
}
