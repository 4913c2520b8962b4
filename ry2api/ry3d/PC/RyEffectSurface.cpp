/*
 * Binds single levels or cube faces of textures as Direct3D surfaces, and uses the same device
 * state to copy the back buffer, clear the targets of the current pass and load groups of render
 * states. A record goes through init, set and done, and a registry of record pointers lets a dying
 * texture or a device release reach the records still registered. A surface is either borrowed
 * from a texture that has its own, or obtained from the device texture and released by the record.
 * Binding and clearing both stamp the frame number on the texture's hardware record. Results of
 * direct device calls are kept in ryLastResult.
 */
#include "ry2api/ry3d/PC/RyEffectSurface.h"

#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rypasstarget_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/ryassert.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"

#include <cstring>
#include <iterator>

// Holds plain pointers and owns no record, so a record has to be taken out with
// RyEffectSurfaceDone before its memory goes away.
RYEFFECTSURFACE* ryEffectSurfaceRegistry[RY_EFFECT_SURFACES_MAX] = {};
// The slot starts at -1 because 0 is a valid registry index. These two records need no
// registration: the texture-forget and release functions visit them by name.
RYEFFECTSURFACE ryEngineEffectSurfaces[2] = {{nullptr, 0, nullptr, 0, 0, 0, 0, -1}, {nullptr, 0, nullptr, 0, 0, 0, 0, -1}};
int32_t (*ryClearRectFilter)(const void*, uint32_t, RyClearRect*, int32_t, int32_t, uint32_t, uint32_t) = nullptr;

namespace {

constexpr const char* kSource = "ry3d/PC/RyEffectSurface";

bool IsCube(const RyTexture* t) { return (t->flags & RY_TEX_FLAG_CUBE) != 0; }
bool IsVolume(const RyTexture* t) { return (t->flags & RY_TEX_FLAG_VOLUME) != 0; }

// A render-target texture's hardware record has a surface of its own, which
// effect surfaces borrow and never release.
bool OwnsSurface(const RyTexture* t) { return t && t->hardwareRecord && t->hardwareRecord->surface; }

uint32_t FrameNumber() { return ryRenderFrame.frameNumber; }

void Stamp(RyTexture* texture, bool cleared)
{
    // Textures without a hardware record have nowhere to keep a stamp, so callers may pass them,
    // or null, without a test of their own.
    if (!texture || !texture->hardwareRecord)
        return;
    if (cleared)
        texture->hardwareRecord->lastClearedFrame = FrameNumber();
    else
        texture->hardwareRecord->lastBoundFrame = FrameNumber();
}

void Unregister(RYEFFECTSURFACE* record)
{
    // The entry is cleared only if it still points at this record, so an out-of-date slot number
    // cannot evict another record.
    if (record->slot >= 0 && record->slot < RY_EFFECT_SURFACES_MAX && ryEffectSurfaceRegistry[record->slot] == record)
        ryEffectSurfaceRegistry[record->slot] = nullptr;
    record->slot = -1;
}

// Drops the surface (unless borrowed) and, when owned, the texture.
void DropContents(RYEFFECTSURFACE* record)
{
    // Whether the surface is borrowed is read from the texture, so this has to run before the
    // texture is destroyed below. A surface obtained from GetSurfaceLevel or GetCubeMapSurface
    // carries a reference that is given back here.
    if (record->surface && !OwnsSurface(record->texture))
        record->surface->Release();
    record->surface = nullptr;
    // The texture pointer stays in the record afterwards; each caller overwrites or wipes it.
    if (record->owned && record->texture)
        RyTexDestroy(record->texture);
}

} // namespace

// Takes the first free registry slot. The old contents are wiped without being released, so pass
// only a new record or one that has been through RyEffectSurfaceDone. With all 256 slots taken the
// slot stays -1: the record can still be set, but walks over the registry do not see it.
void RyEffectSurfaceInit(RYEFFECTSURFACE* record)
{
    std::memset(record, 0, sizeof(*record));
    record->slot = -1;
    for (int i = 0; i < RY_EFFECT_SURFACES_MAX; ++i) {
        if (!ryEffectSurfaceRegistry[i]) {
            ryEffectSurfaceRegistry[i] = record;
            record->slot = i;
            return;
        }
    }
}

// Points the record at a level and face of a texture, letting go of what it held before. A null
// texture just empties it. The size fields describe the chosen level, so level 2 of a 256 x 256
// texture gives 64 x 64.
void RyEffectSurfaceSet(RYEFFECTSURFACE* record, RyTexture* texture, uint8_t owned, uint16_t level, uint32_t face)
{
    // The face counts only for cubes. Forcing it to 0 elsewhere lets calls that differ only in a
    // meaningless face match the test below.
    uint32_t facePrime = texture && IsCube(texture) ? face : 0;
    // An unchanged binding keeps its surface; the owned argument is then ignored and the texture
    // gets no new bound stamp.
    if (record->texture == texture && record->level == level && record->face == facePrime)
        return;

    DropContents(record);
    record->texture = texture;
    record->owned = owned;
    record->level = level;
    record->face = facePrime;
    record->surface = nullptr;
    record->width = 0;
    record->height = 0;
    if (!texture)
        return;

    RyTexHardware* hw = texture->hardwareRecord;
    // A texture with its own surface lends it without an added reference, and DropContents makes
    // the same test to know not to release it. Only 2D textures are accepted on this path;
    // otherwise the record keeps the texture but has no surface and size 0.
    if (OwnsSurface(texture)) {
        if (IsCube(texture) || IsVolume(texture)) {
            RyAssertFail(kSource, __LINE__, "pTexture->GetType() == RY_TEXTURE_TYPE_2D");
            return;
        }
        record->surface = hw->surface;
        record->width = texture->width;
        record->height = texture->height;
    } else if (hw && hw->deviceTexture && !IsVolume(texture)) {
        // Zeroed first, so the size stays 0 if the description is not filled in.
        D3DSURFACE_DESC desc{};
        if (IsCube(texture)) {
            auto* cube = static_cast<Tevra::IDirect3DCubeTexture9*>(hw->deviceTexture);
            ryLastResult = cube->GetCubeMapSurface(facePrime, level, &record->surface);
            ryLastResult = cube->GetLevelDesc(level, &desc);
        } else {
            auto* t2d = static_cast<Tevra::IDirect3DTexture9*>(hw->deviceTexture);
            ryLastResult = t2d->GetSurfaceLevel(level, &record->surface);
            ryLastResult = t2d->GetLevelDesc(level, &desc);
        }
        record->width = uint16_t(desc.Width);
        record->height = uint16_t(desc.Height);
    }
    Stamp(texture, false);
}

// The contents go first, then the registry entry, because the wipe would lose the slot number. A
// second call on the same record finds nothing to release.
void RyEffectSurfaceDone(RYEFFECTSURFACE* record)
{
    DropContents(record);
    Unregister(record);
    std::memset(record, 0, sizeof(*record));
    record->slot = -1;
}

// Call this while the texture and its hardware record are still readable, since DropContents looks
// at them to tell a borrowed surface from a referenced one. Matching records stay registered and
// can be set again. An engine record that is also registered is met twice, but its texture is null
// by then and the second visit does nothing.
void RyEffectSurfaceForgetTexture(const RyTexture* texture)
{
    if (!texture)
        return;
    auto forget = [texture](RYEFFECTSURFACE* record) {
        if (!record || record->texture != texture)
            return;
        // Clearing this before DropContents keeps it from calling RyTexDestroy on the same texture
        // again.
        record->owned = 0; // it is being destroyed already
        DropContents(record);
        record->texture = nullptr;
        record->surface = nullptr;
        record->width = record->height = 0;
    };
    for (RYEFFECTSURFACE& record : ryEngineEffectSurfaces)
        forget(&record);
    for (RYEFFECTSURFACE* record : ryEffectSurfaceRegistry)
        forget(record);
}

void RyEffectSurfaceReleaseEngineSurfaces()
{
    for (RYEFFECTSURFACE& record : ryEngineEffectSurfaces) {
        // The slot survives the wipe so that the record and its registry entry, if it has one,
        // still agree.
        int32_t slot = record.slot;
        DropContents(&record);
        std::memset(&record, 0, sizeof(record));
        record.slot = slot;
    }
}

// Gives back the surface references and empties the records, which keep their registry slots for
// later use.
void RyEffectSurfaceReleaseRegistered()
{
    for (RYEFFECTSURFACE* record : ryEffectSurfaceRegistry) {
        if (!record)
            continue;
        if (record->surface && !OwnsSurface(record->texture))
            record->surface->Release();
        int32_t slot = record->slot;
        std::memset(record, 0, sizeof(*record));
        record->slot = slot;
    }
}

// Copies the viewport's part of the back buffer into level 0 of the texture through a temporary
// record. With clamp the copy goes to the same coordinates in the texture, limited to its size;
// without it the picture is stretched over the whole surface.
void RyCopyBackBuffer(RYDEVICE* record, RyTexture* texture, uint8_t clamp)
{
    if (!record || !record->device || !texture)
        return;
    RYEFFECTSURFACE local;
    // From here the registry points at a stack variable, so each path has to reach
    // RyEffectSurfaceDone. The early returns come before this line for that reason.
    RyEffectSurfaceInit(&local);
    RyEffectSurfaceSet(&local, texture, 0, 0, 0);

    // Filter 1 is point and 2 is linear: equal sizes copy pixel for pixel, others are smoothed.
    // The clamped copy uses point in either case.
    DWORD filter = (int32_t(texture->width) == record->backBufferWidth &&
                    int32_t(texture->height) == record->backBufferHeight)
                       ? 1
                       : 2;
    RECT source{LONG(ryDeviceViewport.X), LONG(ryDeviceViewport.Y), LONG(ryDeviceViewport.X + ryDeviceViewport.Width),
                LONG(ryDeviceViewport.Y + ryDeviceViewport.Height)};
    // Fractions 0, 0, 1, 1 mean the viewport covers the full target, and a null source rectangle
    // then stands for the entire back buffer.
    bool whole = ryViewportFractions[0] == 0.0f && ryViewportFractions[1] == 0.0f && ryViewportFractions[2] == 1.0f &&
                 ryViewportFractions[3] == 1.0f;
    const RECT* sourceRect = whole ? nullptr : &source;
    if (local.surface) {
        if (clamp) {
            RECT destination = source;
            if (whole)
                destination = {0, 0, LONG(record->backBufferWidth), LONG(record->backBufferHeight)};
            // StretchRect does not accept a destination that reaches outside the surface.
            if (destination.right > LONG(local.width))
                destination.right = LONG(local.width);
            if (destination.bottom > LONG(local.height))
                destination.bottom = LONG(local.height);
            ryLastResult = record->device->StretchRect(record->backBuffer, sourceRect, local.surface, &destination, 1);
        } else {
            ryLastResult = record->device->StretchRect(record->backBuffer, sourceRect, local.surface, nullptr, filter);
        }
        // A texture with a system-memory copy has it refreshed from the new picture at once.
        if (texture->hardwareRecord && texture->hardwareRecord->readBackSurface)
            ryLastResult = record->device->GetRenderTargetData(local.surface, texture->hardwareRecord->readBackSurface);
    }
    RyEffectSurfaceDone(&local);
}

// Splits the rows into bands and returns their count, 0 for a height of 0. A height of 100 from
// row 0 gives 0-32, 32-64, 64-96 and 96-100.
int32_t RyClearBands(uint32_t y, uint32_t height, uint32_t x, uint32_t width, RyClearRect out[15])
{
    int32_t count = 0;
    uint32_t bottom = y + height;
    for (uint32_t row = y; row < bottom && count < 15; row += 32) {
        uint32_t end = row + 32 < bottom ? row + 32 : bottom;
        // The fifteenth band takes all the rows left. For 720 rows, fourteen bands cover 0-448 and
        // the last covers 448-720, so the array bound holds without leaving rows out.
        if (count == 14)
            end = bottom;
        out[count++] = RyClearRect{LONG(x), LONG(row), LONG(x + width), LONG(end)};
    }
    return count;
}

// Clears the current pass's targets, whole or in bands, then in some modes clears the slot 3
// texture separately, and last stamps the cleared textures.
void RyClear(uint32_t flags, uint32_t colour, float z, const void* rectangleSource, uint32_t rectangleMode)
{
    RYDEVICE& record = ryDeviceRecord;
    Tevra::IDirect3DDevice9* device = record.device;
    if (!device)
        return;
    bool mode5 = ryPassMode == 5;
    DWORD d3dFlags = 0;
    // In mode 5 a request counts only if the matching pass texture exists. Flag 0x200 clears depth
    // and stencil together, while 0x800 adds stencil alone.
    if ((flags & 0x100) && (!mode5 || ryPass5Colour))
        d3dFlags |= D3DCLEAR_TARGET;
    if ((flags & 0x200) && (!mode5 || ryPass5Depth))
        d3dFlags |= D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL;
    if ((flags & 0x800) && (!mode5 || ryPass5Depth))
        d3dFlags |= D3DCLEAR_STENCIL;
    // Swaps the red and blue bytes and keeps alpha and green: 0x11223344 becomes 0x11443322.
    DWORD d3dColour = (colour & 0xFF00FF00u) | ((colour & 0xFFu) << 16) | ((colour >> 16) & 0xFFu);

    RyClearRect bands[15];
    int32_t bandCount = 0;
    if (rectangleMode) {
        bandCount = RyClearBands(ryDeviceViewport.Y, ryDeviceViewport.Height, ryDeviceViewport.X,
                                 ryDeviceViewport.Width, bands);
        if (ryClearRectFilter)
            bandCount = ryClearRectFilter(rectangleSource, rectangleMode, bands, bandCount, 1, ryDeviceViewport.Width,
                                          ryDeviceViewport.Height);
    }
    auto clear = [&](DWORD what, DWORD value) {
        if (rectangleMode)
            ryLastResult = device->Clear(DWORD(bandCount), bands, what, value, z, 0);
        else
            ryLastResult = device->Clear(0, nullptr, what, value, z, 0);
    };
    // Direct3D 9 takes no zero count together with a rectangle array, so when the filter has
    // removed each band the call is skipped.
    if (!rectangleMode || bandCount > 0)
        clear(d3dFlags, d3dColour);

    // Without a depth texture, modes 1 and 2 clear the texture of slot 3 on its own, to all ones
    // instead of the clear colour.
    bool twoPasses = (ryPassMode == 1 || ryPassMode == 2) && !record.depthTexture && record.targetTextures[3] &&
                     (flags & 0x200);
    if (twoPasses) {
        // The other slots are unbound first so the white clear reaches only the texture bound at
        // slot 0 next. boundSurfaces is updated with each device call to keep the record in step
        // with the device.
        for (DWORD slot = 1; slot < 4; ++slot) {
            ryLastResult = device->SetRenderTarget(slot, nullptr);
            record.boundSurfaces[slot] = nullptr;
        }
        RyBindSlotTarget(0, record.targetTextures[3], 0);
        if (record.boundDepthSurface && record.boundDepthSurface != kRyDeviceSurfaceUnset) {
            ryLastResult = device->SetDepthStencilSurface(nullptr);
            record.boundDepthSurface = nullptr;
        }
        if (!rectangleMode || bandCount > 0)
            clear(D3DCLEAR_TARGET, 0xFFFFFFFFu);
        // Selects the mode's targets again after the temporary binding. It has to come before the
        // stamps, which read boundSurfaces.
        RySelectPassTarget(ryPassMode);
    }

    // Frame stamps of the cleared targets, while a surface is bound at the slot.
    auto stamp = [&](int slot) {
        if (record.boundSurfaces[slot])
            Stamp(record.targetTextures[slot], true);
    };
    switch (ryPassMode) {
    case 2:
        stamp(0);
        stamp(3);
        break;
    case 1:
        stamp(0);
        stamp(1);
        stamp(2);
        stamp(3);
        break;
    case 3:
        stamp(0);
        break;
    case 5:
        Stamp(ryPass5Colour, true);
        break;
    default:
        break;
    }
}

// Applies one numbered group of states; numbers outside 0 to 7 do nothing. States a group doesn't
// list keep their current value: presets 2, 6 and 7 turn ZENABLE off and no preset turns it on
// again, so callers have to restore it.
void RyStencilPreset(int32_t preset)
{
    struct State {
        DWORD state, value;
    };
    static const State p0[] = {{D3DRS_STENCILENABLE, 0}};
    // Two-sided counting on depth failure: the stencil test always passes, clockwise faces
    // decrement with wrap (8) and counter-clockwise faces increment with wrap (7) where the depth
    // test fails.
    static const State p1[] = {{D3DRS_STENCILENABLE, 1}, {D3DRS_TWOSIDEDSTENCILMODE, 1}, {D3DRS_STENCILFUNC, 8},
                               {D3DRS_CCW_STENCILFUNC, 8}, {D3DRS_STENCILZFAIL, 8},       {D3DRS_CCW_STENCILZFAIL, 7},
                               {D3DRS_STENCILPASS, 1},     {D3DRS_CCW_STENCILPASS, 1},    {D3DRS_STENCILREF, 255},
                               {D3DRS_STENCILMASK, 255},   {D3DRS_STENCILWRITEMASK, 255}};
    // Draws only where the stencil is exactly 1 and changes no stencil value, as each operation is
    // keep (1).
    static const State p2[] = {{D3DRS_CULLMODE, 2},    {D3DRS_STENCILENABLE, 1},   {D3DRS_TWOSIDEDSTENCILMODE, 0},
                               {D3DRS_ZENABLE, 0},     {D3DRS_STENCILFUNC, 3},     {D3DRS_STENCILREF, 1},
                               {D3DRS_STENCILPASS, 1}, {D3DRS_STENCILZFAIL, 1},    {D3DRS_STENCILFAIL, 1},
                               {D3DRS_STENCILMASK, 255}, {D3DRS_STENCILWRITEMASK, 255}};
    static const State p3[] = {{D3DRS_STENCILENABLE, 1}, {D3DRS_TWOSIDEDSTENCILMODE, 1}, {D3DRS_STENCILFUNC, 6},
                               {D3DRS_CCW_STENCILFUNC, 6}, {D3DRS_STENCILZFAIL, 6},       {D3DRS_CCW_STENCILZFAIL, 6},
                               {D3DRS_STENCILPASS, 1},     {D3DRS_CCW_STENCILPASS, 1},    {D3DRS_STENCILFAIL, 1},
                               {D3DRS_CCW_STENCILFAIL, 1}, {D3DRS_STENCILREF, 0},         {D3DRS_STENCILMASK, 0},
                               {D3DRS_STENCILWRITEMASK, 0}};
    static const State p4[] = {{D3DRS_CULLMODE, 2},    {D3DRS_STENCILENABLE, 1}, {D3DRS_TWOSIDEDSTENCILMODE, 0},
                               {D3DRS_STENCILFUNC, 6}, {D3DRS_STENCILZFAIL, 6},  {D3DRS_STENCILPASS, 1},
                               {D3DRS_STENCILFAIL, 1}, {D3DRS_STENCILREF, 0},    {D3DRS_STENCILMASK, 0},
                               {D3DRS_STENCILWRITEMASK, 0}};
    // Differs from p4 only in the cull mode: 3 culls counter-clockwise faces, 2 clockwise ones.
    static const State p5[] = {{D3DRS_CULLMODE, 3},    {D3DRS_STENCILENABLE, 1}, {D3DRS_TWOSIDEDSTENCILMODE, 0},
                               {D3DRS_STENCILFUNC, 6}, {D3DRS_STENCILZFAIL, 6},  {D3DRS_STENCILPASS, 1},
                               {D3DRS_STENCILFAIL, 1}, {D3DRS_STENCILREF, 0},    {D3DRS_STENCILMASK, 0},
                               {D3DRS_STENCILWRITEMASK, 0}};
    static const State p6[] = {{D3DRS_CULLMODE, 2},    {D3DRS_TWOSIDEDSTENCILMODE, 0}, {D3DRS_ZENABLE, 0},
                               {D3DRS_STENCILFUNC, 6}, {D3DRS_STENCILZFAIL, 1},        {D3DRS_STENCILPASS, 3},
                               {D3DRS_STENCILFAIL, 1}, {D3DRS_STENCILREF, 0},          {D3DRS_STENCILMASK, 0},
                               {D3DRS_STENCILWRITEMASK, 0}};
    // Draws where the stencil is 0 and zeroes it elsewhere, as both pass and fail use operation 2.
    // A pixel holding 3 is not drawn this time but would be the next.
    static const State p7[] = {{D3DRS_STENCILENABLE, 1}, {D3DRS_TWOSIDEDSTENCILMODE, 0}, {D3DRS_ZENABLE, 0},
                               {D3DRS_STENCILFUNC, 3},   {D3DRS_STENCILZFAIL, 1},        {D3DRS_STENCILPASS, 2},
                               {D3DRS_STENCILFAIL, 2},   {D3DRS_STENCILREF, 0},          {D3DRS_STENCILMASK, 255},
                               {D3DRS_STENCILWRITEMASK, 255}};
    struct Preset {
        const State* states;
        size_t count;
    };
    // The position in this table is the preset number, so the order and the range test below have
    // to change together with it.
    static const Preset presets[] = {{p0, std::size(p0)}, {p1, std::size(p1)}, {p2, std::size(p2)},
                                     {p3, std::size(p3)}, {p4, std::size(p4)}, {p5, std::size(p5)},
                                     {p6, std::size(p6)}, {p7, std::size(p7)}};
    if (preset < 0 || preset > 7)
        return;
    for (size_t i = 0; i < presets[preset].count; ++i)
        RySetRenderState(presets[preset].states[i].state, presets[preset].states[i].value);
}

// Sets a known baseline: depth test and writes on, blending, alpha test and stencil off, no
// culling (1). The blend factors are one and zero, so turning blending on by itself still replaces
// the target's colour.
void RyRenderStateDefaults()
{
    RySetRenderState(D3DRS_LIGHTING, 0);
    RySetRenderState(D3DRS_ZENABLE, 1);
    RySetRenderState(D3DRS_ZWRITEENABLE, 1);
    RySetRenderState(D3DRS_ALPHATESTENABLE, 0);
    RySetRenderState(D3DRS_SRCBLEND, 2);
    RySetRenderState(D3DRS_DESTBLEND, 1);
    RySetRenderState(D3DRS_ALPHAREF, 0);
    RySetRenderState(D3DRS_ALPHAFUNC, 8);
    RySetRenderState(D3DRS_ALPHABLENDENABLE, 0);
    RySetRenderState(D3DRS_STENCILENABLE, 0);
    for (uint32_t stage = 0; stage < 8; ++stage) {
        // Filter value 2 is linear, for magnifying, minifying and between mip levels.
        RySetSamplerState(stage, D3DSAMP_MAGFILTER, 2);
        RySetSamplerState(stage, D3DSAMP_MINFILTER, 2);
        RySetSamplerState(stage, D3DSAMP_MIPFILTER, 2);
        RyPackedSamplerInvalidate(stage);
    }
    RySetTexture(0, nullptr);
    RySetTexture(1, nullptr);
    RySetRenderState(D3DRS_CULLMODE, 1);
    // Operation 1 disables texture stage 1, which ends the fixed-function chain after stage 0.
    // These calls go straight to the device, so they need it to exist.
    if (ryDevice) {
        ryLastResult = ryDevice->SetTextureStageState(1, D3DTSS_COLOROP, 1);
        ryLastResult = ryDevice->SetTextureStageState(1, D3DTSS_ALPHAOP, 1);
    }
}
