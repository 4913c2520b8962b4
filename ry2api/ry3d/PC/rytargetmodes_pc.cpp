/*
 * Binds Direct3D 9 colour and depth targets for the engine's pass modes, and keeps the viewport,
 * scissor, render and sampler states that go with them. Mode changes go through small helpers that
 * compare with the surfaces recorded in the device record and call the device only on a
 * difference, so those records must stay in step with the device. ryPassMode and the ryPass5
 * globals remember the current choice, which scissor rectangles are later scaled by. The viewport
 * set during a bind also picks which part of the screen mesh a full-screen draw uses, so targets
 * must be bound before such a draw.
 */
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"

#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rymesh/rymeshinit.h"
#include "ry2api/rymesh/ryrendermeshdraw.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cstring>

int32_t ryPassMode = 0;
RyTexture* ryPass5Colour = nullptr;
RyTexture* ryPass5Depth = nullptr;
// RyRenderTargetSet stores 0 to 15 here; a level outside that range is stored as 0.
int32_t ryPass5Level = 0;
RyTargetOutput ryTargetOutput = {};
uint8_t ryMrtLayout = 1;
float ryGlobalMipBias = 0.0f;
uint32_t ryTextureFilterCaps = 0;

namespace {

constexpr const char* kSource = "ry3d/PC/rytargetmodes_pc";
constexpr uint32_t kMinAnisotropic = 0x00000400u;
constexpr uint32_t kMagAnisotropic = 0x04000000u;

uint32_t FrameNumber() { return ryRenderFrame.frameNumber; }

// RyStaleTargetsClear compares this stamp with lastClearedFrame to decide whether a target needs
// clearing, so the paths here that bind a texture as colour target stamp it.
void StampBound(RyTexture* texture)
{
    if (texture && texture->hardwareRecord)
        texture->hardwareRecord->lastBoundFrame = FrameNumber();
}

// The highest colour slot the device lets the scene use.
int32_t HighestSlot(const RYDEVICE& d)
{
    // A count of zero is treated as one target. With four targets the highest slot is 3 at shader
    // level 3 and above, but 0 at level 2 and below, which leaves only the main colour slot.
    int32_t count = d.activeTargetCount ? int32_t(d.activeTargetCount) : 1;
    if (count > RY_DEVICE_TARGET_SLOTS)
        count = RY_DEVICE_TARGET_SLOTS;
    return ryShaderLevel > 2 ? count - 1 : 0;
}

// Does nothing when the slot is out of range or already holds the surface. Direct3D 9 refuses a
// null surface in slot 0, so callers pass null only for slots 1 and up.
void BindSlot(RYDEVICE& d, int32_t slot, Tevra::IDirect3DSurface9* surface)
{
    if (slot < 0 || slot >= RY_DEVICE_TARGET_SLOTS || d.boundSurfaces[slot] == surface)
        return;
    if (d.device)
        ryLastResult = d.device->SetRenderTarget(DWORD(slot), surface);
    // Recorded even without a device, so the record follows the requested binding and not the
    // result of the call.
    d.boundSurfaces[slot] = surface;
}

void BindDepth(RYDEVICE& d, Tevra::IDirect3DSurface9* surface)
{
    if (d.boundDepthSurface == surface)
        return;
    if (d.device)
        ryLastResult = d.device->SetDepthStencilSurface(surface);
    d.boundDepthSurface = surface;
}

// The render core's own depth-stencil surface: the depth texture's when there
// is one, the device's otherwise.
Tevra::IDirect3DSurface9* DefaultDepth(const RYDEVICE& d)
{
    return d.depthSurface ? d.depthSurface : d.depthStencilSurface;
}

// Call it after binding slot 0, because Direct3D 9 resets the viewport when that target changes.
// Negative sizes become 0 in the viewport but stay as given in ryTargetOutput. Halves round
// towards zero: a width of 1365 gives a halfWidth of 682.
void FullViewport(RYDEVICE& d, int32_t width, int32_t height)
{
    ryTargetOutput.width = width;
    ryTargetOutput.height = height;
    ryTargetOutput.halfWidth = width / 2;
    ryTargetOutput.halfHeight = height / 2;
    D3DVIEWPORT9 viewport{0, 0, DWORD(width > 0 ? width : 0), DWORD(height > 0 ? height : 0), 0.0f, 1.0f};
    if (d.device)
        ryLastResult = d.device->SetViewport(&viewport);
    // DrawGroup reads this copy to choose its vertex group, so it has to match what the device was
    // given.
    ryDeviceViewport = viewport;
    d.viewport = viewport;
}

bool IsDepthType(const RyTexture* t) { return t && (t->format == 105 || t->format == 114); }

bool SceneHasSeveralOutputs(const RYDEVICE& d) { return d.activeTargetCount >= 2; }

// Remembers the figures of the last mesh drawn. They are read again only when a different mesh
// pointer arrives.
struct QuadMeshInfo {
    RyRenderMesh* mesh = nullptr;
    uint32_t groupSize = 0;
    uint32_t stride = 0;
};

// Draws one thirteenth of the mesh by temporarily narrowing its first buffer's offset and its
// vertex count. With 39 vertices, a stride of 20 and a 512 by 512 viewport, the group size is 3
// and the group is 3, so the draw starts 180 bytes further on and covers 3 vertices.
void DrawGroup(QuadMeshInfo& info, RyRenderMesh* mesh)
{
    if (!mesh || mesh->bufferCount == 0 || !mesh->buffers || !mesh->buffers[0].buffer)
        return;
    if (info.mesh != mesh) {
        // Read once per mesh: the group size and the stride.
        info.mesh = mesh;
        // Thirteen groups: number 0 for viewports that are not square, and 1 to 12 for the square
        // size classes of RyScreenQuadGroup.
        info.groupSize = mesh->vertexCount / 13;
        info.stride = mesh->buffers[0].buffer->stride;
    }
    const int32_t group = RyScreenQuadGroup(ryDeviceViewport.Width, ryDeviceViewport.Height);
    if (group < 0 || info.groupSize == 0)
        return;
    const uint32_t savedOffset = mesh->buffers[0].offset;
    const uint32_t savedCount = mesh->vertexCount;
    mesh->buffers[0].offset = savedOffset + info.stride * info.groupSize * uint32_t(group);
    mesh->vertexCount = info.groupSize;
    RyRenderMeshDraw(mesh, 0);
    // RyRenderMeshDraw takes its range from the mesh itself, so both values must be put back, or
    // the next draw would start from the shifted offset.
    mesh->buffers[0].offset = savedOffset;
    mesh->vertexCount = savedCount;
}

// One record for each kind of mesh, so alternating between the screen mesh and a view mesh does
// not force a fresh read each time.
QuadMeshInfo gScreenMesh;
QuadMeshInfo gViewMesh;

} // namespace

void RyBackBufferBind(RYDEVICE* context)
{
    RYDEVICE& d = *context;
    BindSlot(d, 0, d.backBuffer);
    d.currentColourSurface = d.backBuffer;
    for (int32_t slot = 1; slot < RY_DEVICE_TARGET_SLOTS; ++slot)
        BindSlot(d, slot, nullptr);
    // Without scene textures the device's own depth-stencil surface is used, even if depthSurface
    // is set.
    BindDepth(d, d.targetTextures[0] ? DefaultDepth(d) : d.depthStencilSurface);
    FullViewport(d, d.backBufferWidth, d.backBufferHeight);
}

// colourOnly leaves out textures 1 and 2, while withExtra decides on texture 3 separately. Both
// matter only when the device has at least two active targets.
void RySceneTargetsBind(RYDEVICE* context, bool colourOnly, bool withExtra)
{
    RYDEVICE& d = *context;
    if (!d.targetTextures[0]) {
        // Plain mode: no scene targets.
        RyBackBufferBind(context);
        return;
    }
    const int32_t highest = HighestSlot(d);
    Tevra::IDirect3DSurface9* colour = d.targetSurfaces[0] ? d.targetSurfaces[0] : d.backBuffer;
    BindSlot(d, 0, colour);
    d.currentColourSurface = colour;
    StampBound(d.targetTextures[0]);

    const bool several = SceneHasSeveralOutputs(d);
    // ryMrtLayout swaps the places of textures 1 and 3: nonzero puts texture 1 in slot 1 and
    // texture 3 in slot 3, zero the other way round. Texture 2 stays in slot 2.
    const int32_t secondSlot = ryMrtLayout ? 1 : 3;
    const int32_t extraSlot = ryMrtLayout ? 3 : 1;
    auto slotTo = [&](int32_t slot, int32_t texture, bool on) {
        // Slots the device may not use are left alone. With two active targets the highest slot is
        // 1, so whichever texture the layout puts in slot 3 is not bound.
        if (slot > highest)
            return;
        if (on && d.targetSurfaces[texture]) {
            BindSlot(d, slot, d.targetSurfaces[texture]);
            StampBound(d.targetTextures[texture]);
        } else {
            // An unused slot is emptied, so that a surface from an earlier pass does not go on
            // receiving output.
            BindSlot(d, slot, nullptr);
        }
    };
    slotTo(secondSlot, 1, several && !colourOnly);
    slotTo(2, 2, several && !colourOnly);
    slotTo(extraSlot, 3, withExtra && d.targetTextures[3] && several);

    BindDepth(d, DefaultDepth(d));
    FullViewport(d, d.backBufferWidth, d.backBufferHeight);
}

void RyRenderTargetModeSet(int32_t mode)
{
    RYDEVICE* d = &ryDeviceRecord;
    switch (mode) {
    case 1: RySceneTargetsBind(d, false, true); break;
    case 2: RySceneTargetsBind(d, true, true); break;
    case 3: RySceneTargetsBind(d, true, false); break;
    case 4: RyBackBufferBind(d); break;
    // Binds the remembered textures again at face 0. It returns early because RyRenderTargetSet
    // records the mode and applies the viewport itself.
    case 5: RyRenderTargetSet(ryPass5Colour, ryPass5Depth, ryPass5Level, 0); return;
    default: break;
    }
    // A mode outside 1 to 5 binds nothing but is still recorded, and RyScissorRect then gives an
    // empty rectangle.
    ryPassMode = mode;
    RyViewportApply();
}

// A holder with a surface is bound to the slot; a null holder or one without a surface empties it.
// Only slot 0 touches the viewport, the current colour surface and the colour write mask.
void RyRenderTargetSlotSet(RYDEVICE* context, RYEFFECTSURFACE* holder, int32_t slot)
{
    RYDEVICE& d = *context;
    const int32_t highest = HighestSlot(d);
    if (holder && holder->surface) {
        StampBound(holder->texture);
        if (slot == 0 || slot <= highest)
            BindSlot(d, slot, holder->surface);
        if (slot == 0) {
            d.currentColourSurface = holder->surface;
            // Turns colour writes back on after a depth-only pass, which leaves them off; without
            // this the new target would receive no colour.
            RySetRenderState(D3DRS_COLORWRITEENABLE, 15);
            FullViewport(d, holder->width, holder->height);
        }
        return;
    }
    if (slot != 0) {
        if (slot <= highest)
            BindSlot(d, slot, nullptr);
        return;
    }
    // No colour target: a depth-only pass draws into the default colour surface
    // with colour writes off.
    Tevra::IDirect3DSurface9* fallback = d.targetSurfaces[0] ? d.targetSurfaces[0] : d.backBuffer;
    BindSlot(d, 0, fallback);
    d.currentColourSurface = fallback;
    RySetRenderState(D3DRS_COLORWRITEENABLE, 0);
    FullViewport(d, d.backBufferWidth, d.backBufferHeight);
}

void RyRenderTargetSet(RyTexture* colour, RyTexture* depth, int32_t level, int32_t face)
{
    RYDEVICE& d = ryDeviceRecord;
    RYEFFECTSURFACE& colourHolder = ryEngineEffectSurfaces[0];
    RYEFFECTSURFACE& depthHolder = ryEngineEffectSurfaces[1];
    // Levels 1 to 15 are kept and others fall back to the top level, so 16 becomes 0.
    const uint16_t lv = uint16_t(level > 0 && level < 16 ? level : 0);
    if (colour) {
        StampBound(colour);
        RyEffectSurfaceSet(&colourHolder, colour, 0, lv, uint32_t(face));
        RyRenderTargetSlotSet(&d, &colourHolder, 0);
    } else {
        RyRenderTargetSlotSet(&d, nullptr, 0);
    }
    // Three cases: a texture in a depth format is bound itself, another non-null texture selects
    // the default depth surface, and null leaves the pass without depth.
    if (IsDepthType(depth)) {
        RyEffectSurfaceSet(&depthHolder, depth, 0, lv, uint32_t(face));
        BindDepth(d, depthHolder.surface);
    } else if (depth) {
        BindDepth(d, DefaultDepth(d));
    } else {
        BindDepth(d, nullptr);
    }
    // Higher slots are emptied only on entering mode 5 from another mode. Slots filled through
    // RyRenderTargetSlotSet during mode 5 therefore survive a further call.
    if (ryPassMode != 5)
        for (int32_t slot = 1; slot < RY_DEVICE_TARGET_SLOTS; ++slot)
            BindSlot(d, slot, nullptr);
    ryPassMode = 5;
    ryPass5Colour = colour;
    ryPass5Depth = depth;
    ryPass5Level = lv;
    // Back to the whole target, so that fractions set for an earlier target do not carry over.
    ryViewportFractions[0] = 0.0f;
    ryViewportFractions[1] = 0.0f;
    ryViewportFractions[2] = 1.0f;
    ryViewportFractions[3] = 1.0f;
    // Without either texture there is no level to size the viewport by.
    if (colour || depth)
        RyViewportApply();
}

// Turns fractions of the current target into pixel edges: left, top, right, bottom. On a 1280 by
// 720 back buffer, x 0.25, y 0.5, width 0.5 and height 0.25 give 320, 360, 960, 540. Modes outside
// 1 to 5 give all zeros.
void RyScissorRect(float x, float y, float width, float height, int32_t out[4])
{
    float w = 0.0f, h = 0.0f;
    if (ryPassMode >= 1 && ryPassMode <= 4) {
        w = float(ryDeviceRecord.backBufferWidth);
        h = float(ryDeviceRecord.backBufferHeight);
    } else if (ryPassMode == 5) {
        const RyTexture* t = ryPass5Colour ? ryPass5Colour : ryPass5Depth;
        if (!t) {
            RyAssertFail(kSource, __LINE__, "false");
        } else {
            // Sizes halve per level, so a texture 1024 wide at level 2 counts as 256.
            const uint32_t level = ryPass5Level > 0 && ryPass5Level < 16 ? uint32_t(ryPass5Level) : 0;
            w = float(uint32_t(t->width) >> level);
            h = float(uint32_t(t->height) >> level);
        }
    }
    out[0] = int32_t(x * w);
    out[1] = int32_t(y * h);
    out[2] = int32_t((x + width) * w);
    out[3] = int32_t((y + height) * h);
}

void RyScissorSet(float x, float y, float width, float height)
{
    int32_t r[4];
    RyScissorRect(x, y, width, height, r);
    RECT rect{LONG(r[0]), LONG(r[1]), LONG(r[2]), LONG(r[3])};
    if (ryDevice) {
        ryLastResult = ryDevice->SetRenderState(D3DRS_SCISSORTESTENABLE, 1);
        ryLastResult = ryDevice->SetScissorRect(&rect);
    }
    ryTargetOutput.scissorActive = 1;
}

// States a preset does not list keep their earlier values, and a preset number without a case
// changes nothing.
void RyRenderStatePreset(int32_t preset)
{
    switch (preset) {
    case 0:
        RySetRenderState(D3DRS_CULLMODE, 1);
        RySetRenderState(D3DRS_ALPHATESTENABLE, 0);
        RySetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        RySetRenderState(D3DRS_ZENABLE, 0);
        RySetRenderState(D3DRS_STENCILENABLE, 0);
        break;
    case 1:
        RySetRenderState(D3DRS_CULLMODE, 1);
        RySetRenderState(D3DRS_ALPHATESTENABLE, 0);
        RySetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        RySetRenderState(D3DRS_ZENABLE, 1);
        RySetRenderState(D3DRS_ZWRITEENABLE, 1);
        // Comparison 8 is D3DCMP_ALWAYS: each pixel passes and its depth is written, whatever the
        // buffer held.
        RySetRenderState(D3DRS_ZFUNC, 8);
        break;
    case 2:
        RySetRenderState(D3DRS_CULLMODE, 1);
        RySetRenderState(D3DRS_ALPHATESTENABLE, 0);
        RySetRenderState(D3DRS_ALPHABLENDENABLE, 0);
        RySetRenderState(D3DRS_ZENABLE, 1);
        // Tests with D3DCMP_LESSEQUAL but leaves the depth buffer unchanged.
        RySetRenderState(D3DRS_ZWRITEENABLE, 0);
        RySetRenderState(D3DRS_ZFUNC, 4);
        break;
    case 4:
        RySetRenderState(D3DRS_CULLMODE, 1);
        RySetRenderState(D3DRS_ALPHATESTENABLE, 1);
        // Blend factors, the alpha reference and depth writing are not set here, so the caller's
        // values apply.
        RySetRenderState(D3DRS_ALPHABLENDENABLE, 1);
        RySetRenderState(D3DRS_ZENABLE, 1);
        RySetRenderState(D3DRS_ZFUNC, 4);
        break;
    default:
        break;
    }
}

// Returns 0 for unequal sides, -1 for an empty viewport, and otherwise 1 to 12. For 512 the loop
// steps past 2048 and 1024, so c is 2 and the group 3. A side between powers of two counts with
// the lower one: 1000 also gives 3.
int32_t RyScreenQuadGroup(uint32_t width, uint32_t height)
{
    if (width != height)
        return 0;
    if (width == 0)
        return -1;
    // Size class c: 0 for 2048 and above, one more per halving, 11 for 1.
    int32_t c = 0;
    for (uint32_t side = 2048; c < 11 && width < side; side >>= 1)
        ++c;
    return c + 1;
}

void RyScreenQuadDraw() { DrawGroup(gScreenMesh, ryScreenTriangles); }

// Uses the active view polygon's mesh when its slot is 0 to 5 and filled, and the plain screen
// mesh otherwise.
void RyViewScreenQuadDraw()
{
    RyRenderMesh* viewMesh = nullptr;
    if (ryViewPolygonActive && ryViewPolygonSlot >= 0 && ryViewPolygonSlot < 6)
        viewMesh = ryViewPolygonMeshes[ryViewPolygonSlot][0];
    if (viewMesh)
        DrawGroup(gViewMesh, viewMesh);
    else
        RyScreenQuadDraw();
}

void RyTexBindStage(uint32_t stage, RyTexture* texture)
{
    if (!texture || !texture->hardwareRecord) {
        RySetTexture(stage, nullptr);
        return;
    }
    RyTexHardware* hw = texture->hardwareRecord;
    // Sampler states are sent only when the packed pair differs from the one recorded for the
    // stage. The range test comes first, because stages past the array have no record and are
    // always sent.
    if (stage >= RY_PACKED_SAMPLER_STAGES || ryDeviceCache.packedSamplers[stage][0] != hw->samplerPair[0] ||
        ryDeviceCache.packedSamplers[stage][1] != hw->samplerPair[1])
        RyTexApplySamplerState(stage, hw->samplerPair);
    RySetTexture(stage, hw->deviceTexture);
}

HRESULT RyStaleTargetsClear()
{
    RYDEVICE& d = ryDeviceRecord;
    for (int32_t slot = 1; slot < RY_DEVICE_TARGET_SLOTS; ++slot) {
        // Calls the device directly, since BindSlot would skip the call when the record already
        // says null.
        if (d.device)
            ryLastResult = d.device->SetRenderTarget(DWORD(slot), nullptr);
        d.boundSurfaces[slot] = nullptr;
    }
    // Direct3D 9 wants a depth surface at least as large as the colour target, so none is left
    // bound while targets of various sizes are cleared.
    if (d.device)
        ryLastResult = d.device->SetDepthStencilSurface(nullptr);
    d.boundDepthSurface = nullptr;

    RYEFFECTSURFACE holder;
    RyEffectSurfaceInit(&holder);
    for (uint32_t i = 0; ryTexSystem.handles && i < ryTexSystem.capacity; ++i) {
        RyTexture* t = ryTexSystem.handles[i];
        if (!t || !t->hardwareRecord || !t->hardwareRecord->deviceTexture)
            continue;
        const RyTexHardware* hw = t->hardwareRecord;
        if (hw->lastClearedFrame > hw->lastBoundFrame || t->levels == 0)
            continue;
        if (!(t->usage & RY_TEX_USAGE_TARGET))
            continue;
        // Each mip level is a surface of its own, so it has to be bound and cleared separately.
        for (uint32_t level = 0; level < t->levels; ++level) {
            RyEffectSurfaceSet(&holder, t, 0, uint16_t(level), 0);
            if (!holder.surface)
                continue;
            RyRenderTargetSlotSet(&d, &holder, 0);
            if (d.device)
                ryLastResult = d.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0);
        }
        t->hardwareRecord->lastClearedFrame = FrameNumber();
    }
    RyEffectSurfaceDone(&holder);
    return ryLastResult;
}

// ---------------------------------------------------------------------------
// Sampler helpers.

void RyTexApplySamplerState(uint32_t stage, const uint32_t pair[2])
{
    RyPackedSamplerInvalidate(stage);
    const uint32_t w = pair[0];
    auto field = [w](uint32_t shift) { return (w >> shift) & 7u; };
    RySetSamplerState(stage, D3DSAMP_MAXMIPLEVEL, w & 0xFu);
    // When the two lowest nibbles match, a bias of -10 pulls sampling to the most detailed level
    // that MAXMIPLEVEL allows. A low byte of 0x33 gives level 3 with bias -10, and 0x50 gives
    // level 0 with no bias.
    const float bias = (w & 0xFu) == ((w >> 4) & 0xFu) ? -10.0f : 0.0f;
    DWORD biasWord;
    // Direct3D takes this state as the bit pattern of a float in a DWORD; a numeric conversion
    // would pass a different value.
    std::memcpy(&biasWord, &bias, sizeof biasWord);
    RySetSamplerState(stage, D3DSAMP_MIPMAPLODBIAS, biasWord);
    RySetSamplerState(stage, D3DSAMP_ADDRESSU, field(RY_SAMPLER_ADDRESSU_SHIFT));
    RySetSamplerState(stage, RY_SAMP_ADDRESSV, field(RY_SAMPLER_ADDRESSV_SHIFT));
    RySetSamplerState(stage, RY_SAMP_ADDRESSW, field(RY_SAMPLER_ADDRESSW_SHIFT));
    RySetSamplerState(stage, D3DSAMP_MAGFILTER, field(RY_SAMPLER_MAGFILTER_SHIFT));
    RySetSamplerState(stage, D3DSAMP_MINFILTER, field(RY_SAMPLER_MINFILTER_SHIFT));
    RySetSamplerState(stage, D3DSAMP_MIPFILTER, field(RY_SAMPLER_MIPFILTER_SHIFT));
    if (ryDevice)
        ryLastResult = ryDevice->SetSamplerState(stage, D3DSAMP_BORDERCOLOR, pair[1]);
    if (stage < RY_PACKED_SAMPLER_STAGES) {
        // Recorded last, so that RyTexBindStage can skip the work when the next texture on this
        // stage has the same pair.
        ryDeviceCache.packedSamplers[stage][0] = pair[0];
        ryDeviceCache.packedSamplers[stage][1] = pair[1];
    }
}

// Filter values are 1 for point, 2 for linear and 3 for anisotropic. Mode 0 is point throughout,
// mode 1 filters within a level but picks the nearest level, and mode 2 also blends between
// levels.
void RyMtlApplySamplerState(uint32_t stage, uint32_t filterMode, float materialBias)
{
    DWORD minFilter = 1, magFilter = 1, mipFilter = 1;
    switch (filterMode & 3u) {
    case 0: break;
    case 1: minFilter = magFilter = 2; break;
    case 2: minFilter = magFilter = mipFilter = 2; break;
    default:
        // Anisotropic filtering needs shader level 6 or more and the matching capability bit;
        // minification and magnification are checked separately, and each falls back to linear.
        minFilter = (ryShaderLevel > 5 && (ryTextureFilterCaps & kMinAnisotropic)) ? 3 : 2;
        magFilter = (ryShaderLevel > 5 && (ryTextureFilterCaps & kMagAnisotropic)) ? 3 : 2;
        mipFilter = 2;
        break;
    }
    RySetSamplerState(stage, D3DSAMP_MINFILTER, minFilter);
    RySetSamplerState(stage, D3DSAMP_MAGFILTER, magFilter);
    RySetSamplerState(stage, D3DSAMP_MIPFILTER, mipFilter);
    float bias = materialBias + ryGlobalMipBias;
    // Written as a negated test so that NaN also becomes 0. The sum is held between 0 and
    // 15.96875: -0.5 plus 0.25 gives 0, and 12 plus 6 gives 15.96875.
    if (!(bias >= 0.0f))
        bias = 0.0f;
    if (bias > 15.96875f)
        bias = 15.96875f;
    DWORD biasWord;
    std::memcpy(&biasWord, &bias, sizeof biasWord);
    RySetSamplerState(stage, D3DSAMP_MIPMAPLODBIAS, biasWord);
}
