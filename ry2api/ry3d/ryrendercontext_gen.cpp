#include "ry2api/ry3d/ryrendercontext_gen.h"

#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryrenderthread.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"

#include <algorithm>

RyRenderContextRecord ryRenderContexts[RY_RENDER_CONTEXTS];
RyLayerEntry ryLayerEntries[RY_LAYER_ENTRIES_MAX];
int32_t ryLayerEntryCount = 0;
const RyLayerEntry* ryPassSlots[RY_RENDER_CONTEXTS][RY_PASS_SLOTS];
const RyLayerEntry* ryFinalOverlayEntry = nullptr;
uint32_t ryRenderedFrames = 0;
float ryRenderClock = 0.0f;
int32_t ryFrameHold = 0;
void (*ryFrameEndCallback)() = nullptr;
void (*ryPostFrameCallback)() = nullptr;

int32_t ryScreenCopyMethod = 1;
float ryCaptureRect[4] = {0, 0, 1, 1};

namespace {

void Capture(uint32_t handle)
{
    RyTexture* texture = RyCaptureTexture(handle);
    if (!texture)
        return;
    if (ryScreenCopyMethod >= 1 && ryScreenCopyMethod <= 3)
        RyTextureCaptureScreen(&ryDeviceRecord, texture);
}

// Engine clear flags to device clear flags.
DWORD DeviceClearFlags(uint32_t flags)
{
    DWORD out = 0;
    if (flags & 0x100)
        out |= 1; // target
    if (flags & 0x200)
        out |= 2 | 4; // depth and stencil
    if (flags & 0x800)
        out |= 4;
    return out;
}

// Sets the device viewport to a normalised rectangle of the back buffer.
void ApplyViewport(const float rect[4])
{
    Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
    if (!device)
        return;
    const float w = float(ryScreenWidth), h = float(ryScreenHeight);
    D3DVIEWPORT9 v{};
    v.X = DWORD(rect[0] * w);
    v.Y = DWORD(rect[1] * h);
    v.Width = DWORD(rect[2] * w);
    v.Height = DWORD(rect[3] * h);
    v.MinZ = 0.0f;
    v.MaxZ = 1.0f;
    device->SetViewport(&v);
}

void ClearViewport(uint32_t flags, uint32_t colour, float depth)
{
    if (Tevra::IDirect3DDevice9* device = ryDeviceRecord.device)
        device->Clear(0, nullptr, DeviceClearFlags(flags), colour, depth, 0);
}

void DrawSlot(int context, int slot)
{
    if (const RyLayerEntry* entry = ryPassSlots[context][slot])
        RyLayerEntryExecute(entry);
}

void DrawContext(int number)
{
    RyRenderContextRecord& c = ryRenderContexts[number];
    RyRenderEventPush(1);
    float rect[4];
    RyViewportClamp(c.viewport, rect);
    if (!ryPassSlots[number][0]) {
        ApplyViewport(rect);
        ClearViewport(0x100, 0xFF000000u, 1.0f);
    } else {
        RyRenderEventPush(8);
        RyRenderEventPop();
        ApplyViewport(rect);
        ClearViewport(c.clearFlags | 0x100, c.clearColour, 1.0f);
        DrawSlot(number, 0);
        ApplyViewport(rect);
    }
    if (ryPassSlots[number][2]) {
        DrawSlot(number, 2);
        ApplyViewport(rect);
    }
    if (ryPassSlots[number][5] || c.slot5Force) {
        RyRenderEventPush(14);
        RyRenderEventPop();
        RyRenderEventPush(15);
        DrawSlot(number, 5);
        RyRenderEventPop();
    }
    if (ryPassSlots[number][3]) {
        RyRenderEventPush(6);
        DrawSlot(number, 3);
        RyRenderEventPop();
    }
    Capture(c.captureTextures[0]);
    RyRenderEventPush(7);
    RyRenderEventPop();
    DrawSlot(number, 7);
    Capture(c.captureTextures[1]);
    c.fogScissor = 0;
    c.camera = nullptr;
    if (ryPassSlots[number][8]) {
        if (c.clearFlags)
            ClearViewport(0xA00, 0, 1.0f);
        DrawSlot(number, 8);
        ApplyViewport(rect);
    }
    Capture(c.captureTextures[2]);
    Capture(c.captureTextures[3]);
    RyRenderEventPop();
}

void CountRenderedFrame()
{
    if (ryFrameHold <= 0)
        ++ryRenderedFrames;
}

} // namespace

void RyLayerEntryExecute(const RyLayerEntry* entry)
{
    RyRenderContextDrawLayer(reinterpret_cast<const uint8_t*>(entry));
}

RyTexture* RyCaptureTexture(uint32_t handle)
{
    if (handle == 0 || !ryTexSystem.handles || handle >= ryTexSystem.capacity)
        return nullptr;
    return ryTexSystem.handles[handle];
}

uint32_t RyCaptureFilter(const RyTexture* texture, int32_t screenWidth, int32_t screenHeight)
{
    return texture && int32_t(texture->width) == screenWidth && int32_t(texture->height) == screenHeight ? 1u : 2u;
}

void RyScreenCopy(RYDEVICE* record, void* destinationSurface, uint32_t filter)
{
    Tevra::IDirect3DDevice9* device = record ? record->device : nullptr;
    auto* destination = static_cast<Tevra::IDirect3DSurface9*>(destinationSurface);
    if (!device || !destination)
        return;
    Tevra::IDirect3DSurface9* source = record->currentColourSurface;
    Tevra::IDirect3DSurface9* back = nullptr;
    if (record->multisampleLevel || !source) {
        device->GetBackBuffer(0, 0, 0, &back);
        source = back;
    }
    const float* r = ryCaptureRect;
    RECT rect{};
    const bool whole = r[0] == 0.0f && r[1] == 0.0f && r[2] == 1.0f && r[3] == 1.0f;
    if (!whole) {
        rect.left = LONG(r[0] * float(ryScreenWidth));
        rect.top = LONG(r[1] * float(ryScreenHeight));
        rect.right = LONG((r[0] + r[2]) * float(ryScreenWidth));
        rect.bottom = LONG((r[1] + r[3]) * float(ryScreenHeight));
    }
    if (source)
        device->StretchRect(source, whole ? nullptr : &rect, destination, nullptr, filter);
    if (back)
        back->Release();
}

void RyTextureCaptureScreen(RYDEVICE* record, RyTexture* texture)
{
    if (!texture || !texture->surface)
        return;
    auto* deviceTexture = static_cast<Tevra::IDirect3DTexture9*>(texture->surface);
    Tevra::IDirect3DSurface9* level = nullptr;
    if (deviceTexture->GetSurfaceLevel(0, &level) < 0 || !level)
        return;
    RyScreenCopy(record, level, RyCaptureFilter(texture, ryScreenWidth, ryScreenHeight));
    level->Release(); // released on every path
}

void RyViewportClamp(const float in[4], float out[4])
{
    auto clamp = [](float v) { return std::min(1.0f, std::max(0.0f, v)); };
    const float x0 = clamp(in[0]), y0 = clamp(in[1]);
    const float x1 = clamp(in[0] + in[2]), y1 = clamp(in[1] + in[3]);
    out[0] = x0;
    out[1] = y0;
    out[2] = x1 - x0;
    out[3] = y1 - y0;
}

void RyDrawFrame()
{
    ryRenderClock += ryRenderFrame.frameTimeStep;
    ryFinalOverlayEntry = nullptr;

    for (auto& row : ryPassSlots)
        for (auto& slot : row)
            slot = nullptr;
    // The main thread records the next frame's entries while this one draws:
    // the frame works from its own copy.
    const int32_t count = std::min(std::max(ryFrameScenes.count, 0), RY_LAYER_ENTRIES_MAX);
    for (int32_t i = 0; i < count; ++i) {
        const RyFrameSceneEntry& e = ryFrameScenes.entries[i];
        ryLayerEntries[i] = RyLayerEntry{int8_t(e.view), e.scene, int8_t(e.pass)};
    }
    ryLayerEntryCount = count;
    for (int32_t i = count - 1; i >= 0; --i) {
        const RyLayerEntry& e = ryLayerEntries[i];
        if (e.slot < 0) {
            if (!ryFinalOverlayEntry)
                ryFinalOverlayEntry = &e;
        } else if (e.context >= 0 && e.context < RY_RENDER_CONTEXTS && e.slot < RY_PASS_SLOTS) {
            ryPassSlots[e.context][e.slot] = &e;
        }
    }

    const int32_t base = g_renderContext_currentEventIndex;
    RyRenderContextBeginFrame();

    for (int number = 0; number < RY_RENDER_CONTEXTS; ++number)
        if (ryRenderContexts[number].active)
            DrawContext(number);

    if (ryFinalOverlayEntry) {
        const float whole[4] = {0, 0, 1, 1};
        ApplyViewport(whole);
        RyLayerEntryExecute(ryFinalOverlayEntry);
    }

    CountRenderedFrame();
    if (ryFrameEndCallback)
        ryFrameEndCallback();

    // The frame begin pushed event 0.
    if (g_renderContext_currentEventIndex > base)
        RyRenderEventPop();
    if (ryDeviceRecord.device)
        ryDeviceRecord.device->EndScene();
    CountRenderedFrame();
    if (ryPostFrameCallback)
        ryPostFrameCallback();
}
