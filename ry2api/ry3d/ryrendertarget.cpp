/*
 * Lets a surface show a picture that is drawn elsewhere in the frame. Drawing a target on a
 * surface marks its dynamic record used, and RyDynTargetsRender then runs the owner's callback for
 * such records and stores what it recorded as a scene index with the textures to draw into.
 * RyDynTargetPassesDraw plays the passes held in ryRenderFrame into their textures on the render
 * thread. Both walks save the current target binding and put it back, and releasing a target
 * removes its passes from both lists.
 */
#include "ry2api/ry3d/ryrendertarget.h"

#include "ry2api/ry3d/PC/RyRenderThread_PC.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rydyntarget.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryprim.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/ry3d/ryview.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderthread.h"
#include "ry2api/rycore/rymaths.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {
constexpr uint32_t kTargetFormat = 103; // 32-bit colour with alpha
constexpr uint32_t kDepthFormat = 105;
constexpr uint32_t kStripFormat = RYPRIM_FMT_XYZ | RYPRIM_FMT_COL | RYPRIM_FMT_UV;
constexpr uint32_t kTriangleStrip = 1;

// Adapts the record's draw signature to the owner's callback. Its address doubles as a tag:
// RyDynTargetsRender treats a record's user value as a RyRenderTarget only when draw points here.
void Trampoline(uintptr_t user, uint32_t)
{
    auto* t = reinterpret_cast<RyRenderTarget*>(user);
    if (t && t->callback)
        t->callback(t->owner);
}

// The target binding in force, put back after a picture was drawn elsewhere.
struct BoundTarget {
    int32_t mode;
    RyTexture* colour;
    RyTexture* depth;
    int32_t level;
    RyTargetOutput output;
};

BoundTarget CurrentTarget() { return {ryPassMode, ryPass5Colour, ryPass5Depth, ryPass5Level, ryTargetOutput}; }

void RestoreTarget(const BoundTarget& b)
{
    // Modes 1 to 4 can be set again by number alone, while mode 5 needs its textures. Mode 5 with
    // neither texture falls through to the back buffer with any other value.
    if (b.mode >= 1 && b.mode <= 4) {
        RyRenderTargetModeSet(b.mode);
    } else if (b.mode == 5 && (b.colour || b.depth)) {
        RyRenderTargetSet(b.colour, b.depth, b.level, 0);
    } else {
        RyBackBufferBind(&ryDeviceRecord);
        // Written after the bind so that the saved values are the ones left in force, whatever the
        // bind stores.
        ryPassMode = b.mode;
        ryPass5Colour = b.colour;
        ryPass5Depth = b.depth;
        ryPass5Level = b.level;
        ryTargetOutput = b.output;
    }
}

// Raises the wanted size from the surface's projected quad and marks the record used.
void Size(RyRenderTarget* t, const float* matrix, const float corners[4][3])
{
    float quad[4][4];
    for (int i = 0; i < 4; ++i) {
        std::memcpy(quad[i], corners[i], 3 * sizeof(float));
        quad[i][3] = 1.0f;
    }
    // Without a known back buffer size the target's own size stands in for the screen, each
    // dimension on its own.
    const int32_t w = ryDeviceRecord.backBufferWidth > 0 ? ryDeviceRecord.backBufferWidth : t->width;
    const int32_t h = ryDeviceRecord.backBufferHeight > 0 ? ryDeviceRecord.backBufferHeight : t->height;
    RyViewQuadTexelSize(t->record, &ryFrameState.currentCamera, matrix, quad, w, h, nullptr);
    // RyDynTargetsRender skips records that lack either mark, so it is this step that gets the
    // picture drawn.
    t->record->used = 1;
    t->record->active = 1;
}

void Strip(RyRenderTarget* t, const float* matrix, const float corners[4][3], float opacity, uint32_t blend,
           int32_t flip)
{
    if (!t->material)
        t->material = RyMtlCreateDefault(1); // made at the first draw: a target never drawn takes none
    // The callers run Size first, so a fully transparent draw still marks the record used although
    // no vertices are made.
    if (!t->material || opacity <= 0.0f)
        return;
    t->material->textureId = t->texture ? t->texture->id : 0;
    (void)blend;
    // Opacity goes into the top byte over white, leaving the texture's colours untinted: 0.5 gives
    // 127 and the colour 0x7FFFFFFF. Values above 1 are clamped first, as they would overflow the
    // byte.
    const auto a = static_cast<uint32_t>((opacity > 1.0f ? 1.0f : opacity) * 255.0f);
    const uint32_t colour = (a << 24) | 0xFFFFFFu;
    // Bottom left, bottom right, top left, top right.
    const int order[4] = {0, 1, 3, 2};
    // Indexed by strip position, not by corner number: position 2 is corner 3, top left, with
    // coordinates (0, 0). A flip replaces u by 1 - u and leaves v alone.
    const float uv[4][2] = {{0, 1}, {1, 1}, {0, 0}, {1, 0}};
    RyPrimBegin(kTriangleStrip, kStripFormat, t->material, matrix, 4, 0, 0, nullptr);
    RyPrimContext& c = g_PrimContext[0];
    for (int k = 0; k < 4; ++k) {
        // Without a format or write pointer there is nowhere to put a vertex; the loop stops, but
        // RyPrimEnd still closes the batch.
        if (!c.format || !c.write)
            break;
        const float u[2] = {flip ? 1.0f - uv[k][0] : uv[k][0], uv[k][1]};
        // Zeroes the whole vertex first, so components not filled below do not keep old buffer
        // contents.
        std::memset(c.write, 0, c.format->stride);
        std::memcpy(c.write + c.format->position, corners[order[k]], 3 * sizeof(float));
        // Offset 0 means the format has no such component, which works because position comes
        // first.
        if (c.format->colour)
            std::memcpy(c.write + c.format->colour, &colour, sizeof colour);
        if (c.format->texcoord)
            std::memcpy(c.write + c.format->texcoord, u, sizeof u);
        RyPrimVertexDone(0);
    }
    RyPrimEnd(0);
}

constexpr float kUnitQuad[4][3] = {{-0.5f, -0.5f, 0.0f}, {0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}, {-0.5f, 0.5f, 0.0f}};
} // namespace

RyRenderTarget* RyRenderTargetCreate(int32_t kind, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0)
        return nullptr;
    RyDynTarget* record = RyDynTargetAlloc(static_cast<uint32_t>(kind), width, height);
    if (!record)
        return nullptr;
    RyTexture* texture = RyTexCreateTarget(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1,
                                           RY_TEX_USAGE_TARGET, kTargetFormat, nullptr);
    // A missing texture also leaves t null, so both failures share one way out that gives back the
    // texture, if any, and the record.
    auto* t = texture ? new (std::nothrow) RyRenderTarget : nullptr;
    if (!t) {
        if (texture)
            RyTexDestroy(texture);
        RyPooledNodeFree(record);
        return nullptr;
    }
    t->record = record;
    t->texture = texture;
    // Its own depth buffer of its size: the screen's may be smaller than the picture.
    t->depth = RyTexCreateTarget(static_cast<uint32_t>(width), static_cast<uint32_t>(height), 1, RY_TEX_USAGE_TARGET,
                                 kDepthFormat, nullptr);
    t->width = width;
    t->height = height;
    // Hooked up last, once the target's fields are filled. The record keeps a bare pointer to the
    // target, so the target must stay at this address until it is released.
    record->draw = Trampoline;
    record->user = reinterpret_cast<uintptr_t>(t);
    return t;
}

void RyRenderTargetRelease(RyRenderTarget* t)
{
    if (!t)
        return;
    RyPooledNodeFree(t->record);
    // No recorded pass may reach the textures once they are gone.
    auto forget = [t](RyDynTargetPass* passes, int32_t& count) {
        // Compacts the list in place and keeps its order: passes A, T, B become A, B with a count
        // of 2. The bound keeps a count above the array size from reading past its end.
        int32_t kept = 0;
        for (int32_t i = 0; i < std::min(count, RY_DYN_TARGETS); ++i)
            if (passes[i].colour != t->texture)
                passes[kept++] = passes[i];
        count = kept;
    };
    // One list is filled by RyDynTargetsRender and the other is read by RyDynTargetPassesDraw; a
    // pass left in either would hold a dangling texture pointer.
    forget(ryDynTargetPasses.passes, ryDynTargetPasses.count);
    forget(ryRenderFrame.targetPasses, ryRenderFrame.targetPassCount);
    if (t->texture)
        RyTexDestroy(t->texture);
    if (t->depth)
        RyTexDestroy(t->depth);
    if (t->material)
        RyMtlRelease(t->material);
    delete t;
}

void RyRenderTargetSetCallback(RyRenderTarget* t, RyRenderTargetCallback callback, void* owner)
{
    if (!t)
        return;
    t->callback = callback;
    t->owner = owner;
}

void RyRenderTargetDrawCorners(RyRenderTarget* t, const float* matrix, const float corners[4][3], float opacity,
                               uint32_t blend)
{
    if (!t || !corners)
        return;
    Size(t, matrix, kUnitQuad);
    Strip(t, matrix, corners, opacity, blend, 0);
}

void RyRenderTargetDrawQuad(RyRenderTarget* t, const float* matrix, float opacity, uint32_t blend, int32_t flip)
{
    if (!t)
        return;
    Size(t, matrix, kUnitQuad);
    Strip(t, matrix, kUnitQuad, opacity, blend, flip);
}

void RyRenderTargetDrawMatrix(RyRenderTarget* t, const float* matrix, const float corners[4][3], float opacity,
                              uint32_t blend, int32_t flip)
{
    if (!t || !corners)
        return;
    Size(t, matrix, kUnitQuad);
    Strip(t, matrix, corners, opacity, blend, flip);
}

int32_t RyDynTargetsRender()
{
    RyDynTargetPool& p = ryDynTargets;
    // Copied by value, since a callback may set a camera of its own.
    const RYCAMERA viewCamera = ryFrameState.currentCamera;
    int32_t held = -1;
    bool setAside = false;
    // The record is written and its previous link read after its callback returns, so a callback
    // must not release its own target.
    for (RyDynTarget* r = p.last; r; r = r->previous) {
        if (!r->used || !r->active || !r->draw)
            continue;
        auto* t = r->draw == Trampoline ? reinterpret_cast<RyRenderTarget*>(r->user) : nullptr;
        const bool recorded = t && t->texture;
        // The stage's own draws so far must not land in the picture.
        if (recorded && !setAside) {
            // Done once, before the first recorded picture. With no scene open, held stays -1 and
            // there is nothing for the stage to take back.
            if (ryFrameScenes.alreadyInScene)
                held = RyDListBuildScene();
            setAside = true;
        }
        // The picture's window and viewport hold while its callback runs; the view's own come back after.
        const RyViewportState viewport = ryViewportState;
        // Mirrors the window within a unit-wide screen: x 0.1 with width 0.3 becomes 1 - 0.4 =
        // 0.6.
        const float x = r->mirror ? 1.0f - (r->window[0] + r->window[2]) : r->window[0];
        RyViewportSetRects(x, r->window[1], r->window[2], r->window[3], r->viewport[0], r->viewport[1],
                           r->viewport[2] > 0.0f ? r->viewport[2] : 1.0f, r->viewport[3] > 0.0f ? r->viewport[3] : 1.0f);
        // Draws made straight on the device land in the texture too, bound only on a device.
        const bool bind = recorded && ryDeviceRecord.device;
        const BoundTarget before = CurrentTarget();
        if (bind) {
            // The inner braces end the context section before the callback runs; the restore below
            // opens its own.
            RyGLContextSection section;
            RyRenderTargetSet(t->texture, t->depth, 0, 0);
        }
        const bool raise = (r->switchValue & 0xFF) != 0;
        if (raise)
            RyRenderSetOptionByte0(1);
        r->draw(r->user, 0);
        if (raise)
            RyRenderSetOptionByte0(0);
        if (bind) {
            RyGLContextSection section;
            RestoreTarget(before);
        }
        if (recorded) {
            // Closes what the callback recorded into a scene of its own, before the next record or
            // the view can add draws to it.
            const int32_t scene = RyDListBuildScene();
            RyDynTargetPassList& list = ryDynTargetPasses;
            // When the list is full the pass is dropped, and the texture gets no recorded draws
            // from this walk.
            if (scene >= 0 && list.count >= 0 && list.count < RY_DYN_TARGETS)
                list.passes[list.count++] = RyDynTargetPass{t->texture, t->depth, scene, r->switchValue};
        }
        ryViewportState = viewport;
        r->used = 1;
    }
    if (setAside) {
        // A picture's camera does not stay with the view's later draws.
        RYCAMERA camera = viewCamera;
        RyCameraSet(&ryFrameState, &camera, 1);
    }
    return held;
}

void RyDynTargetPassesDraw()
{
    RyRenderFrame& frame = ryRenderFrame;
    // Clamped at both ends, so neither a negative count nor one above the array size reaches the
    // loop.
    const int32_t count = std::min(std::max(frame.targetPassCount, 0), RY_DYN_TARGETS);
    Tevra::IDirect3DDevice9* device = ryDeviceRecord.device;
    if (count == 0 || !device)
        return;
    const BoundTarget before = CurrentTarget();
    RyRenderEventPush(1);
    for (int32_t i = 0; i < count; ++i) {
        const RyDynTargetPass& pass = frame.targetPasses[i];
        // A scene index is only valid within this frame's scene records; a pass outside that range
        // is skipped and its target is not cleared.
        if (!pass.colour || pass.scene < 0 || pass.scene >= frame.sceneRecordCount)
            continue;
        RyRenderTargetSet(pass.colour, pass.depth, 0, 0);
        // The depth flag is passed only with a depth buffer bound, because Direct3D 9 fails a
        // Clear that asks for a depth buffer that is not there. The picture starts as opaque
        // black.
        device->Clear(0, nullptr, pass.depth ? D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER : D3DCLEAR_TARGET, 0xFF000000u, 1.0f, 0);
        const RyLayerEntry entry{-1, uint8_t(pass.scene), -1};
        RyLayerEntryExecute(&entry);
    }
    RyRenderEventPop();
    RestoreTarget(before);
}
