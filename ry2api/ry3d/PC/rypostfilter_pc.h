#pragma once

// The post filters: full-screen passes that finish a view after its scene is
// drawn. Every filter is a singleton made once at engine start-up by
// RyPostFiltersCreate from the post-filter mask; RyPostFiltersRun runs the
// active ones each view in a fixed order, each reading the scene colour
// texture and drawing into the back buffer, whose result is copied back for
// the next one. Filters run on the render thread and take no locks.

#include <cstdint>

struct RyTexture;
struct RyRenderMesh;

// Post-filter mask bits (also the render core's activation tests).
enum : uint32_t {
    RY_POSTMASK_BLOOM = 0x4,
    RY_POSTMASK_DOF = 0x8,
    RY_POSTMASK_DEFERRED = 0x20,
    RY_POSTMASK_MOTION_ACCUM = 0x40,
    RY_POSTMASK_SPEED_BLUR = 0x80,
    RY_POSTMASK_EDGE_AA = 0x100,
    RY_POSTMASK_COLOUR = 0x200,
    RY_POSTMASK_SSAO = 0x400,
    RY_POSTMASK_EXPOSURE = 0x800,
    RY_POSTMASK_RING = 0x1000,
    RY_POSTMASK_POST_MOTION_BLUR = 0x2000,
    RY_POSTMASK_LENS = 0x4000,
    RY_POSTMASK_WATER = 0x8000,
    RY_POSTMASK_MAIN = 0x8A0C, // any component of the main filter
};

// The root of every filter. Operations in slot order; a filter overrides
// what it needs.
class RyPostFilterGen {
public:
    RyPostFilterGen() = default;
    virtual ~RyPostFilterGen();
    // Filters live in engine memory: deleting one gives the block back to the
    // global heap (nothing while the engine is quitting).
    static void operator delete(void* block);
    static void* operator new(std::size_t, void* block) noexcept { return block; }

    virtual void CreateShaders() {}
    virtual void ReleaseQueries() {}
    // arena: optional start-up memory for temporary buffers, null for the heap.
    virtual void Create(int32_t, int32_t, void*) {}
    virtual void Release() {}
    virtual void Resize(int32_t, int32_t) {}
    virtual void Render() {}
    virtual void EndFrame() { active = 0; }
    virtual void BeginView() {}
    virtual bool IsActive() { return active != 0; }

    uint8_t active = 0;
};

class RyPostFilter : public RyPostFilterGen {};

class RyMainFilter;

// The filters in creation order.
enum RyPostFilterKind : int {
    RY_POSTFILTER_MAIN,
    RY_POSTFILTER_MOTION_ACCUM,
    RY_POSTFILTER_SPEED_BLUR,
    RY_POSTFILTER_POST_MOTION_BLUR,
    RY_POSTFILTER_SSAO,
    RY_POSTFILTER_EDGE_AA,
    RY_POSTFILTER_DEFERRED,
    RY_POSTFILTER_RING,
    RY_POSTFILTER_LENS,
    RY_POSTFILTER_KINDS,
};

// How a filter's unit makes its filter: the object's size and alignment and a
// constructor placing it in a zero-filled block. A kind without a maker is
// not created. The ring-effect filter's maker also names its creation entry,
// called in place of Create.
struct RyPostFilterMaker {
    uint32_t size;
    uint32_t alignment;
    RyPostFilter* (*construct)(void* block);
    void (*createTargets)(RyPostFilter* filter, int32_t width, int32_t height);
};
extern RyPostFilterMaker ryPostFilterMakers[RY_POSTFILTER_KINDS];

// The created filters (null: not selected, no maker, or no memory).
extern RyPostFilter* ryPostFilters[RY_POSTFILTER_KINDS];
extern RyMainFilter* ryMainFilter;
// The mask given at creation.
extern uint32_t ryPostFilterMask;

// The shared post textures (render-target colour type 103) and their size.
struct RyPostTextures {
    RyTexture* smallTarget; // T1: min(side, 512), power-of-two sides where the device needs them
    RyTexture* smallWork;   // same size, full mip chain
    RyTexture* fullCopy;    // back-buffer size, clamped
    int32_t width;
    int32_t height;
};
extern RyPostTextures ryPostTextures;
// w(k) = 1.5^(4 - |k|) / 21.3125 for k = -4..4.
extern float ryPostBlurWeights[9];

// What the filters read of the render core that it keeps elsewhere.
struct RyPostRenderState {
    uint32_t featureWord;            // bit 0x10 set by RyPostFiltersCreate
    uint8_t advancedEffects;         // off: depth of field is never made
    uint8_t frameRepeat;             // the same frame is drawn again
    uint8_t capturePending;          // copy the target into the scene colour texture first
    uint8_t occlusionQueries;        // cleared when the device refuses a query
    uint8_t paused;                  // the engine's pause flag: the grain stops
    uint8_t alternateMeasure;        // exposure measures the whole output
    uint32_t measurePixelCount;      // pixel count of the alternate measure
    RyRenderMesh* measureMesh;       // what the alternate measure draws (null: the full-screen quad)
    float dofUnitScale;              // 1.0 unless set
    float nearClip;                  // the current view's clip distances
    float farClip;
    int32_t statisticsSwitch;        // the overlay stores luminance statistics
    float statistics[7];             // five groups, score, weighted sum
    float statisticsTargets[5];
    float statisticsWeights[5];
    int32_t exposureOverlayMode;     // 1 or 2 draw the exposure overlay
    uint8_t viewOverlay[3];          // per view: the overlay is wanted
};
extern RyPostRenderState ryPostRenderState;

// Creates the filters the mask selects and the shared post textures (engine
// start-up, after the device exists).
void RyPostFiltersCreate(uint32_t mask);

// The filter passes' device calls: one vector constant of either stage, and
// a program's shader pair (handle 0 or unknown: none).
void RyPostVertexConstant(uint32_t reg, float x, float y, float z, float w);
void RyPostPixelConstant(uint32_t reg, float x, float y, float z, float w);
void RyPostProgramBind(int32_t handle);
void RyPostTexturesCreate(int32_t width, int32_t height);
// Runs the active filters; with lastInChain the last one's output stays in
// the back buffer.
void RyPostFiltersRun(bool lastInChain);
// The output size changed (not passed to the motion-accumulation filter).
void RyPostFiltersResize();
// Calls BeginView on the deferred, main and motion-accumulation filters.
void RyPostFiltersBeginView();
// Destroys every filter and the shared textures (tests and shutdown).
void RyPostFiltersDestroy();
// The frames the post pass ran in.
extern uint32_t ryPostFilterFrameCount;
// The render core's own screen-target resize, called after the filters'.
extern void (*ryScreenTargetsResize)();
