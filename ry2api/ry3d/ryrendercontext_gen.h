#pragma once

// The frame's drawing: the render event stack every piece of drawing code
// reads to learn which pass it draws for, the three render contexts walked
// each frame, the layer entries the scene code records for them, and
// RyDrawFrame, which turns one frame's display lists into device calls.

#include "ry2api/ry3d/ryshadowvolume.h"
#include "ry2api/rycore/ryassert.h"

#include <cstdint>

constexpr int RY_RENDER_CONTEXTS = 3;
constexpr int RY_PASS_SLOTS = 9;
constexpr int RY_LAYER_ENTRIES_MAX = 32;
constexpr int RY_CONTEXT_LIGHTS_MAX = 32;

// The render event stack: the pass codes drawing code reads to learn which
// pass it draws for. Entry 0 is the base; a free entry holds -1. The storage
// lives with the display-list dispatch.
constexpr int RY_RENDER_EVENT_SLOTS = 10;
extern int32_t g_renderContext_events[RY_RENDER_EVENT_SLOTS];
extern int32_t g_renderContext_currentEventIndex;

inline void RyRenderEventPush(int32_t code)
{
    ++g_renderContext_currentEventIndex;
    RY_ASSERT_AT("ry2api/ry3d/ryrendercontext_gen", g_renderContext_currentEventIndex < 10);
    g_renderContext_events[g_renderContext_currentEventIndex] = code;
}

inline void RyRenderEventPop()
{
    RY_ASSERT_AT("ry2api/ry3d/ryrendercontext_gen", g_renderContext_currentEventIndex > 0);
    g_renderContext_events[g_renderContext_currentEventIndex] = -1;
    --g_renderContext_currentEventIndex;
}

inline int32_t RyRenderEventCurrent() { return g_renderContext_events[g_renderContext_currentEventIndex]; }

// The dispatch's frame begin (pushes event 0, resets the frame's caches,
// begins the scene) and layer execution (the descriptor's second byte is the
// layer number, 255 = none).
void RyRenderContextBeginFrame();
void RyRenderContextDrawLayer(const uint8_t* layerDescriptor);
// Makes the frame's scene records the layers their scene index names.
struct RyDListSceneRecord;
void RyLayerBucketsFill(RyDListSceneRecord* const* scenes, int32_t count);

// One layer entry: {context, layer (255 = none), pass slot (negative = the
// frame's final overlay layer)}.
struct RyLayerEntry {
    int8_t context;
    uint8_t layer;
    int8_t slot;
};

struct RyDynamicLight;

// One render context (a player view of a split screen, or one more), filled
// by the scene submission during the game frame.
struct RyRenderContext {
    uint8_t active = 0;
    uint8_t noShadow = 0;
    int32_t viewNumber = 0;
    float viewport[4] = {0, 0, 1, 1}; // x, y, width, height in units of the target
    uint32_t clearFlags = 0;
    uint32_t clearColour = 0;
    uint8_t postPassStencilShadows = 0; // the post-pass record's stencil-shadows byte
    uint8_t lightingFlags[2] = {};
    float lightingValue = 0.0f;
    uint8_t slot5Force = 0;
    uint32_t fogScissor = 0;
    void* camera = nullptr;
    RyDynamicLight* lights[RY_CONTEXT_LIGHTS_MAX] = {};
    int32_t lightCount = 0;
    uint8_t maskFlags[2] = {};
    void* filterLists[2] = {};
    uint32_t captureTextures[4] = {}; // after slot 3, 7, 8 and the whole view; 1-based, 0 = none
    float viewProjection[16] = {};
    int32_t casterCount = 0; // shadow caster records of this context
    // The view masks part of the screen (a split view): after the first such
    // view of the frame, the colour the earlier one drew there is kept.
    uint8_t masked = 0;
};

extern RyRenderContext ryRenderContexts[RY_RENDER_CONTEXTS];

// Built by RyDrawFrame each frame from its copy of the frame's scene list
// (the layer entries the scene submission records).
extern RyLayerEntry ryLayerEntries[RY_LAYER_ENTRIES_MAX];
extern int32_t ryLayerEntryCount;
extern const RyLayerEntry* ryPassSlots[RY_RENDER_CONTEXTS][RY_PASS_SLOTS];
extern const RyLayerEntry* ryFinalOverlayEntry;

// The rendered-frame counter (two counts per drawn frame) and the render clock.
extern uint32_t ryRenderedFrames;
extern float ryRenderClock;
// The frame-hold word: while above 0 the rendered-frame counter stands.
extern int32_t ryFrameHold;
// Installed callbacks.
extern void (*ryFrameEndCallback)();
extern void (*ryPostFrameCallback)();

struct RyViewSnapshot;
// A view's render context for the frame handed over: drawn when the view is
// enabled, over the view's screen rectangle, cleared as the view asks.
void RyRenderContextFromView(RyRenderContext* context, const RyViewSnapshot& view);
// Set by the view loop; the hand-over then fills every context from its view
// and clears it. A frame recorded without the view loop keeps the contexts
// its recorder set.
extern uint8_t ryViewsRecorded;

// Renders one frame. Called by the render loop and the inline kick with the
// render lock and an OpenGL-context section held.
void RyDrawFrame();
inline void RyRenderFrameDraw() { RyDrawFrame(); }

// Screen captures into textures.
struct RyTexture;
struct RYDEVICE;
// How captures copy the screen: 1 to 3 a StretchRect into the texture, 4 the
// back-buffer copy, anything else nothing.
extern int32_t ryScreenCopyMethod;
// The capture rectangle in units of the screen; (0, 0, 1, 1) is the whole surface.
extern float ryCaptureRect[4];
// The engine texture of a 1-based handle; null for 0, a handle past the
// table or an empty slot.
RyTexture* RyCaptureTexture(uint32_t handle);
// Point filtering (1) for a texture of exactly the screen's size, else linear (2).
uint32_t RyCaptureFilter(const RyTexture* texture, int32_t screenWidth, int32_t screenHeight);
// Copies the current colour buffer into the texture's top level.
void RyTextureCaptureScreen(RYDEVICE* record, RyTexture* texture);
// The copy method switch: copies whose source is one of the device's own
// off-screen targets are drawn as a textured full-screen quad into the
// destination instead of a StretchRect (never during display-list execution).
extern uint8_t ryScreenCopyDrawn;
// Copies the current colour surface (the back buffer with multisampling or
// without a current one) into the guard's surface with the filter: the
// capture rectangle's pixels, or the whole surface for (0, 0, 1, 1).
struct RYEFFECTSURFACE;
void RyScreenCopy(RYDEVICE* record, RYEFFECTSURFACE* guard, uint32_t filter);

// Split capture: while on, the after-slot-8 capture of the split-capture
// context is taken once per rectangle (x, y, width, height in units of the
// context's viewport; rectangles without width or height are skipped), with
// the viewport and the capture rectangle set to the rectangle.
constexpr int RY_SPLIT_CAPTURE_RECTS = 4;
extern uint8_t rySplitCaptureOn;
extern int32_t rySplitCaptureContext;
extern float rySplitCaptureRects[RY_SPLIT_CAPTURE_RECTS][4];
// A rectangle in units of the context mapped into units of the target.
void RySplitCaptureRect(const float context[4], const float rect[4], float out[4]);

// Stencil shadow volumes: 12-byte vertices (three floats) built per context,
// drawn as a triangle list, then the caps.
constexpr uint32_t RY_SHADOW_VOLUME_VERTICES_MAX = 240000 / 12;
struct RyShadowVolumes {
    float vertices[RY_SHADOW_VOLUME_VERTICES_MAX * 3];
    uint32_t vertexCount;
    uint32_t capCount;
    uint32_t statistics;
};
extern RyShadowVolumes ryShadowVolumes;

// The shadow casters handed over with the frame: one contiguous run per
// render context, the runs in context order. Each holds its shapes by value
// (the models that recorded them may go before the frame is drawn), at the
// caster's world matrix, and the light it is extruded from.
constexpr int32_t RY_HANDED_SHADOW_CASTERS = 400;
constexpr int32_t RY_CASTER_ELLIPSOIDS_MAX = 1;
constexpr int32_t RY_CASTER_CAPSULES_MAX = 2;
// A light x of this or more marks a directional light.
constexpr float RY_SHADOW_DIRECTIONAL_MARK = 65536.0f;
struct RyHandedShadowCaster {
    float matrix[16];
    RyShadowEllipsoid ellipsoids[RY_CASTER_ELLIPSOIDS_MAX];
    uint8_t ellipsoidCount;
    RyShadowCapsule capsules[RY_CASTER_CAPSULES_MAX];
    uint8_t capsuleCount;
    float light[3]; // point light position, or the directional mark in x
    uint8_t lightIndex;
};
struct RyHandedShadowCasters {
    RyHandedShadowCaster records[RY_HANDED_SHADOW_CASTERS];
    int32_t first[RY_RENDER_CONTEXTS]; // each context's run starts here
    // Per context: where its directional shadow light's light travels (unit;
    // straight down without one), the light basis the extrusion turns
    // (0, -1, 0) by.
    float lightDirection[RY_RENDER_CONTEXTS][3];
};
extern RyHandedShadowCasters ryHandedShadowCasters;
// At the frame hand-over, on the main thread while the render thread waits:
// moves the caster records the frame's model draws made for each view into
// the handed-over casters, lights them from the view's first shadow-casting
// directional or point light, sets each context's caster count and its
// post-pass record's stencil-shadows byte (shadows on, stencil shadows in
// use, the frame's shadows not switched off, casters in the view), and
// empties the records for the next frame. Without toContexts (a frame
// recorded without the view loop) the contexts keep what their recorder set.
void RyShadowCastersHandOver(bool toContexts);

// The caster extrusion that fills the volumes of a context; by default the
// handed-over casters' shapes extruded from their light (RyShadowCastersExtrude);
// null builds nothing.
extern void (*ryShadowVolumeBuilder)(int32_t contextNumber, RyShadowVolumes* volumes);
void RyShadowCastersExtrude(int32_t contextNumber, RyShadowVolumes* volumes);
void RyShadowVolumesBuild(int32_t contextNumber);
// Darkens by 40 % what lies inside the context's shadow volumes, leaving
// pixels whose stencil bit 7 is set alone; the whole stencil ends at 0.
// Runs only with shadows on, shadow method 1 and casters in the context.
void RyStencilShadowPass(RyRenderContext* context);

// Writes the stencil mask into the current target: red where stencil bit 7
// is set, green where bit 6 is (first mask flag, with shadows on), alpha the
// 6-bit number / 63 (second mask flag, dynamic-light quality 2). Nothing
// without a mask flag.
void RyStencilMaskPass(RyRenderContext* context);

// Samples a dynamic light is drawn with: 1 at quality 0; 5 for a spot light
// (type 2); otherwise (outer - inner) / 0.05 truncated, within 1..7.
int32_t RyDynamicLightSampleCount(int32_t quality, int32_t type, float innerRadius, float outerRadius);

// The dynamic-light pass: the engine's ambient level (1.0 = no dimming), the
// two textures the light buffer is composited through (1-based handles, 0 =
// none) and the light-volume meshes (point lights; every other type), which
// the post filters' start-up makes. A missing mesh draws nothing.
struct RyRenderMesh;
extern float ryAmbientLevel;
extern uint32_t ryLightSceneCopyTexture;
extern uint32_t ryLightBufferTexture;
extern RyRenderMesh* ryLightVolumeMeshes[2];
// Accumulates the context's dynamic lights through stencil-marked light
// volumes (at quality 1 into a light buffer multiplied onto the scene, at
// quality 0 straight onto the scene) and dims the scene by the ambient level
// when there are no lights; nothing at quality 2.
void RyDynamicLightPass(RyRenderContext* context);
// Draws one light (numbered from 0 within its context): for each sample, its
// volume marked in stencil bit 7, then the marked pixels lit.
void RyDynamicLightDraw(const RyDynamicLight* light, int32_t number);
// The volume transform of sample s of n (row vectors, 16 floats).
void RyDynamicLightVolumeTransform(const RyDynamicLight* light, int32_t sample, int32_t samples, float out[16]);

// The per-context dispatcher of the shadow and post passes: with pass kind 1
// (and shadows allowed for the context) the stencil-shadow pass; otherwise,
// with work, the post filters. 1 when it drew something.
int32_t RyViewPostPasses(RyRenderContext* context, int32_t work, int32_t passKind, int32_t backBufferTarget);

// Clamps a normalised rectangle to 0..1 (edges clamped, sizes recomputed).
void RyViewportClamp(const float in[4], float out[4]);

// Executes one layer entry's display lists (the entry's second byte is its
// layer) through the display-list dispatch.
void RyLayerEntryExecute(const RyLayerEntry* entry);
