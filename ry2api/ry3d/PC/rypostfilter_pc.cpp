/*
 * Owns the post filters from creation to destruction and runs them over a finished scene. Creation
 * builds each selected filter from its maker record, makes the shared textures, then lets the
 * filters make their targets and shaders. A run turns the activation bytes into active flags,
 * gathers the active filters in run order and draws them one after another, copying the back
 * buffer into the scene colour texture between them. The tables are indexed by creation kind,
 * while the activation bytes use run-order indices, so kRunOrder has to translate between the two.
 */
#include "ry2api/ry3d/PC/rypostfilter_pc.h"

#include "ry2api/ry3d/PC/RyEffectSurface.h"
#include "ry2api/ry3d/PC/RyRenderTargets_PC.h"
#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rymainfilter_pc.h"
#include "ry2api/ry3d/PC/rypostfxselect_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/PC/rytargetmodes_pc.h"
#include "ry2api/ry3d/PC/rytex_pc.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryshaderprogram.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/ryd3dstate.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rystartuparena.h"
#include "ry2api/rymesh/rymeshinit.h"
#include "ry2api/rymesh/ryscreenprograms.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"

#include <cmath>
#include <new>

RyPostFilter* ryPostFilters[RY_POSTFILTER_KINDS] = {};
RyMainFilter* ryMainFilter = nullptr;
uint32_t ryPostFilterMask = 0;
RyPostTextures ryPostTextures = {};
float ryPostBlurWeights[9] = {};
uint32_t ryPostFilterFrameCount = 0;
void (*ryScreenTargetsResize)() = nullptr;
// The initialiser is positional, so its order must follow the struct. Advanced effects and
// occlusion queries start on, and the clip distances start at 1 and 1000.
RyPostRenderState ryPostRenderState = {0, 1, 0, 0, 1, 0, 0, 0, nullptr, 1.0f, 1.0f, 1000.0f, 0, {}, {}, {}, 0, {}};

namespace {

// Filters carved from the start-up arena are destroyed in place, never freed.
bool gFromStartupArena[RY_POSTFILTER_KINDS] = {};

RyPostFilter* ConstructMain(void* block) { return new (block) RyMainFilter(); }

// Mask bits of each kind, in creation order.
constexpr uint32_t kKindMask[RY_POSTFILTER_KINDS] = {
    RY_POSTMASK_MAIN,   RY_POSTMASK_MOTION_ACCUM, RY_POSTMASK_SPEED_BLUR, RY_POSTMASK_POST_MOTION_BLUR,
    RY_POSTMASK_SSAO,   RY_POSTMASK_EDGE_AA,      RY_POSTMASK_DEFERRED,   RY_POSTMASK_RING,
    RY_POSTMASK_LENS,
};

// The run order as creation kinds; the render core's activation bytes use
// the run order's indices.
constexpr RyPostFilterKind kRunOrder[RY_FILTER_COUNT] = {
    RY_POSTFILTER_SPEED_BLUR, RY_POSTFILTER_SSAO,  RY_POSTFILTER_DEFERRED,     RY_POSTFILTER_MAIN,
    RY_POSTFILTER_RING,       RY_POSTFILTER_POST_MOTION_BLUR, RY_POSTFILTER_LENS, RY_POSTFILTER_MOTION_ACCUM,
    RY_POSTFILTER_EDGE_AA,
};

// A texture of the render-target colour type with the filters' sampler word.
RyTexture* PostTexture(int32_t width, int32_t height, int32_t levels, uint32_t usage, uint32_t word)
{
    // A side of zero or less yields null before any texture is requested, so callers must accept a
    // null result.
    if (width <= 0 || height <= 0)
        return nullptr;
    RyTexture* t = RyTexCreate(103, width, height, 0, levels, false, false, usage, nullptr, nullptr);
    if (t && t->hardwareRecord) {
        t->hardwareRecord->samplerPair[0] = word;
        t->hardwareRecord->samplerPair[1] = 0;
    }
    return t;
}

// Largest power of two not above v, or 0 for v of zero or less. Comparing with v / 2 keeps the
// doubling from overflowing. For 300, p climbs to 128, which is within 150, becomes 256 and stops.
int32_t FloorPow2(int32_t v)
{
    if (v <= 0)
        return 0;
    int32_t p = 1;
    while (p <= v / 2)
        p *= 2;
    return p;
}

// Each side falls back to the back buffer on its own when the current target reports no size for
// it.
void OutputSize(int32_t* width, int32_t* height)
{
    *width = ryTargetOutput.width > 0 ? ryTargetOutput.width : ryDeviceRecord.backBufferWidth;
    *height = ryTargetOutput.height > 0 ? ryTargetOutput.height : ryDeviceRecord.backBufferHeight;
}

} // namespace

// Only the main filter's entry is filled here. The other entries start zeroed, and
// RyPostFiltersCreate skips a kind whose constructor is null.
RyPostFilterMaker ryPostFilterMakers[RY_POSTFILTER_KINDS] = {
    {uint32_t(sizeof(RyMainFilter)), uint32_t(alignof(RyMainFilter)), &ConstructMain, nullptr},
};

RyPostFilterGen::~RyPostFilterGen() = default;

// Pairs with the RyMemAlloc(0, ...) call in RyPostFiltersCreate, so it must not receive a block
// carved from the start-up arena.
void RyPostFilterGen::operator delete(void* block)
{
    RyMemFree(0, block);
}

void RyPostTexturesCreate(int32_t width, int32_t height)
{
    int32_t w = width < 512 ? width : 512;
    int32_t h = height < 512 ? height : 512;
    // Either bit is enough to force power-of-two sides: 500 x 300 then becomes 256 x 256.
    if (RyD3D.caps.TextureCaps & 0x102u) {
        w = FloorPow2(w);
        h = FloorPow2(h);
    }
    ryPostTextures.width = w;
    ryPostTextures.height = h;
    ryPostTextures.smallTarget = PostTexture(w, h, 1, 17, RY_SAMPLER_DEFAULT);
    // The divisor is the sum of the nine powers, 5.0625 + 2 * (3.375 + 2.25 + 1.5 + 1) = 21.3125,
    // so the weights add up to 1 and a blur keeps its brightness. The centre weight is 5.0625 /
    // 21.3125, about 0.2375.
    for (int k = -4; k <= 4; ++k)
        ryPostBlurWeights[k + 4] = float(std::pow(1.5, 4 - std::abs(k)) / 21.3125);
    ryPostTextures.smallWork = PostTexture(w, h, 0, 1, RY_SAMPLER_DEFAULT);
    // This texture takes the back buffer's size, not the size passed in.
    ryPostTextures.fullCopy = PostTexture(ryDeviceRecord.backBufferWidth, ryDeviceRecord.backBufferHeight, 1, 1,
                                          RY_SAMPLER_DEFAULT_CLAMP);
    if (ryPostTextures.fullCopy && ryPostTextures.fullCopy->hardwareRecord)
        ryPostTextures.fullCopy->hardwareRecord->spare[0] = 1; // screen-copy mark
    // The mesh code resizes the two small targets with the output.
    ryReducedTargets[0] = ryPostTextures.smallTarget;
    // These are second pointers to the same textures, so RyPostFiltersDestroy must clear them too.
    ryReducedTargets[1] = ryPostTextures.smallWork;
    ryReducedTargetWidth = w;
    ryReducedTargetHeight = h;
}

// Works in separate passes: construct every filter, make the shared textures, create the filters'
// targets, then their shaders. The shared textures therefore exist before a filter's Create runs.
void RyPostFiltersCreate(uint32_t mask)
{
    // The render lock takes the OpenGL context with it.
    RyRenderLock();
    int32_t width, height;
    OutputSize(&width, &height);
    ryPostFilterMask = mask;
    ryPostFilterInputs.createdMask = mask;
    ryPostRenderState.featureWord |= 0x10u;

    for (int kind = 0; kind < RY_POSTFILTER_KINDS; ++kind) {
        ryPostFilters[kind] = nullptr;
        const RyPostFilterMaker& maker = ryPostFilterMakers[kind];
        // One common bit is enough. The main filter's mask is 0x8A0C, so water alone (0x8000)
        // selects the whole main filter.
        if (!(mask & kKindMask[kind]) || !maker.construct || maker.size == 0)
            continue;
        const uint32_t alignment = maker.alignment < 4 ? 4 : maker.alignment;
        // While the start-up arena is active a filter that does not fit it stays null.
        const bool fromArena = RyStartupArenaActive();
        void* block = fromArena ? RyStartupArenaAlloc(maker.size, alignment)
                                : RyMemAlloc(0, maker.size, alignment, nullptr);
        // Remembers where the block came from, because RyPostFiltersDestroy must not give arena
        // memory to the heap.
        gFromStartupArena[kind] = fromArena && block;
        if (block)
            ryPostFilters[kind] = maker.construct(block);
    }
    ryMainFilter = static_cast<RyMainFilter*>(ryPostFilters[RY_POSTFILTER_MAIN]);
    // The views' post effects can be drawn once a filter exists to draw them.
    ryFrameState.postEffectsAvailable = 0;
    for (const RyPostFilter* f : ryPostFilters)
        if (f)
            ryFrameState.postEffectsAvailable = 1;

    RyPostTexturesCreate(width, height);
    for (int kind = 0; kind < RY_POSTFILTER_KINDS; ++kind) {
        RyPostFilter* f = ryPostFilters[kind];
        if (!f)
            continue;
        if (kind == RY_POSTFILTER_RING && ryPostFilterMakers[kind].createTargets)
            ryPostFilterMakers[kind].createTargets(f, width, height);
        else
            f->Create(width, height, nullptr);
    }
    RyScreenProgramsCreate();
    for (RyPostFilter* f : ryPostFilters)
        if (f)
            f->CreateShaders();
    RyRenderUnlock();
}

void RyPostFiltersRun(bool lastInChain)
{
    RyPostFilterInputs& in = ryPostFilterInputs;
    // The render core's activation bytes make the filters active for the view.
    for (int i = 0; i < RY_FILTER_COUNT; ++i) {
        // run[i] follows the run order and ryPostFilters the creation order: i = 0 is speed blur,
        // which is kind 2.
        RyPostFilter* f = ryPostFilters[kRunOrder[i]];
        if (f && in.run[i])
            f->active = 1;
    }
    // Must come before the chain is gathered, so that the main filter's IsActive answers from this
    // view's inputs.
    if (ryMainFilter)
        ryMainFilter->TakeInputs();

    RyPostFilter* chain[RY_FILTER_COUNT];
    int count = 0;
    for (RyPostFilterKind kind : kRunOrder) {
        RyPostFilter* f = ryPostFilters[kind];
        // IsActive is virtual, so a filter can answer from its own state and not just from the
        // active flag.
        if (f && f->IsActive())
            chain[count++] = f;
    }
    RyShaderPairForget();
    RyRenderStatePreset(0);
    for (uint32_t stage = 0; stage < 8; ++stage) {
        // A stage below 5 is skipped when the cache is on and holds no texture for it. Stages 5 to
        // 7 are unbound on every run.
        if (stage < 5 && ryStateCacheEnabled && !(stage < RY_CACHED_TEXTURES && ryDeviceCache.textures[stage]))
            continue;
        if (ryDevice)
            ryLastResult = ryDevice->SetTexture(stage, nullptr);
        if (stage < RY_CACHED_TEXTURES)
            ryDeviceCache.textures[stage] = nullptr;
    }
    RyTexture* sceneColour = ryDeviceRecord.targetTextures[0];
    for (int i = 0; i < count; ++i) {
        RyRenderTargetModeSet(4);
        chain[i]->Render();
        // The base EndFrame clears the active flag, so such a filter runs again only when its
        // activation byte is set again.
        chain[i]->EndFrame();
        // Leaves the final picture in the back buffer, with mode 4 still set. Without lastInChain
        // the last filter's output is also copied to the scene colour texture and mode 3 is set.
        if (lastInChain && i == count - 1)
            break;
        if (sceneColour)
            RyCopyBackBuffer(&ryDeviceRecord, sceneColour, 1);
        RyRenderTargetModeSet(3);
    }
    // The activation bytes are spent.
    for (int i = 0; i < RY_FILTER_COUNT; ++i)
        in.run[i] = 0;
    RyRenderStatePreset(4);
    ++ryPostFilterFrameCount;
}

void RyPostFiltersResize()
{
    int32_t width, height;
    OutputSize(&width, &height);
    // Motion accumulation is left out on purpose of this list, which has its own order.
    static constexpr RyPostFilterKind kOrder[] = {
        RY_POSTFILTER_MAIN, RY_POSTFILTER_DEFERRED, RY_POSTFILTER_SPEED_BLUR, RY_POSTFILTER_POST_MOTION_BLUR,
        RY_POSTFILTER_SSAO, RY_POSTFILTER_EDGE_AA,  RY_POSTFILTER_RING,       RY_POSTFILTER_LENS,
    };
    for (RyPostFilterKind kind : kOrder)
        if (ryPostFilters[kind])
            ryPostFilters[kind]->Resize(width, height);
    if (ryScreenTargetsResize)
        ryScreenTargetsResize();
}

void RyPostFiltersBeginView()
{
    for (RyPostFilterKind kind : {RY_POSTFILTER_DEFERRED, RY_POSTFILTER_MAIN, RY_POSTFILTER_MOTION_ACCUM})
        if (ryPostFilters[kind])
            ryPostFilters[kind]->BeginView();
}

void RyPostFiltersDestroy()
{
    for (int kind = 0; kind < RY_POSTFILTER_KINDS; ++kind) {
        // A reference to the table slot, so that setting f to null below empties the slot itself.
        RyPostFilter*& f = ryPostFilters[kind];
        if (!f)
            continue;
        f->ReleaseQueries();
        f->Release();
        // An arena filter gets only its destructor call. A heap filter goes through delete, whose
        // virtual destructor leads to RyPostFilterGen::operator delete and so to RyMemFree.
        if (gFromStartupArena[kind])
            f->~RyPostFilter();
        else
            delete f;
        gFromStartupArena[kind] = false;
        f = nullptr;
    }
    ryMainFilter = nullptr;
    ryFrameState.postEffectsAvailable = 0;
    for (RyTexture** t : {&ryPostTextures.smallTarget, &ryPostTextures.smallWork, &ryPostTextures.fullCopy}) {
        if (*t)
            RyTexDestroy(*t);
        *t = nullptr;
    }
    ryReducedTargets[0] = ryReducedTargets[1] = nullptr;
    ryPostFilterMask = 0;
}

void RyPostVertexConstant(uint32_t reg, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    // With no device nothing is sent and ryLastResult keeps its earlier value.
    if (ryDevice)
        ryLastResult = ryDevice->SetVertexShaderConstantF(reg, v, 1);
}

void RyPostPixelConstant(uint32_t reg, float x, float y, float z, float w)
{
    const float v[4] = {x, y, z, w};
    if (ryDevice)
        ryLastResult = ryDevice->SetPixelShaderConstantF(reg, v, 1);
}

void RyPostProgramBind(int32_t handle)
{
    // An unknown handle still reaches RySetShaderPair, with both shaders null, so the previous
    // program does not stay selected.
    const RyShaderProgram* p = RyShaderProgramGet(handle);
    RyShaderPair pair{p ? p->vertexShader : nullptr, p ? p->pixelShader : nullptr};
    RySetShaderPair(&pair);
}
