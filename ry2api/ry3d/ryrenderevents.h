#pragma once

// The render-context event stack (the pass being drawn, read by all drawing
// code), the display-list dispatch of one layer and the frame-begin reset of
// the device and engine state caches.

#include "Pellum/IUnknown.h"

#include <cstdint>

struct RYDEVICE;
struct RYMTL;
struct RyDListCmd;
struct RyDListSceneRecord;
struct RySortEntry;

// Event codes the dispatch and the camera uploads react to.
enum : int32_t {
    RY_RENDER_EVENT_NONE = -1,
    RY_RENDER_EVENT_FRAME_BEGIN = 0,
    RY_RENDER_EVENT_PASS = 2,
    RY_RENDER_EVENT_LAYER = 3,
    RY_RENDER_EVENT_MOTION_VECTORS = 5,
};

// Ten slots; slot 0 is the base (-1) and is never popped.
constexpr int RY_RENDER_EVENT_SLOTS = 10;
extern int32_t g_renderContext_events[RY_RENDER_EVENT_SLOTS];
extern int32_t g_renderContext_currentEventIndex;

// A tenth push fails "g_renderContext_currentEventIndex < 10", a pop at the
// base "g_renderContext_currentEventIndex > 0"; a failed push or pop changes
// nothing.
void RyRenderEventPush(int32_t code);
void RyRenderEventPop();
// The event on top of the stack.
int32_t RyRenderEventTop();
// Empties the stack (slot 0 holds -1, the index is 0).
void RyRenderEventReset();

// A command handler of a render context; it receives the command's operand.
using RyRenderOpHandler = void (*)(uint64_t operand);
constexpr int RY_RENDER_OP_FIRST = 128;
constexpr int RY_RENDER_OP_COUNT = 55; // opcodes 128 to 182
// The handlers in force, indexed by opcode - 128; null ignores the command.
struct RyRenderOpTable {
    RyRenderOpHandler handlers[RY_RENDER_OP_COUNT];
};
extern RyRenderOpTable ryDefaultRenderOps;
extern RyRenderOpTable* ryCurrentRenderOps;

// Runs one display list from its first command under the event on top of the stack.
void RyRenderDispatchList(const RyDListCmd* first);

// A layer bucket: display lists and one extra list. A layer is a recorded
// scene: its groups (each group's head is its first command) and its
// immediate list.
struct RyLayerBucket {
    int32_t count;
    const RySortEntry* const* lists;
    const RyDListCmd* extra;
};
extern RyLayerBucket ryLayerBuckets[256]; // indexed by the signed layer byte + 128
extern uint8_t ryLayerInProgress;
// Empties every bucket, then makes scene record k the bucket of layer k
// (the scene index of the frame's scene-list entries). Null records stay empty.
void RyLayerBucketsFill(RyDListSceneRecord* const* scenes, int32_t count);

// The set-material command (opcode 128): makes the material current, applies
// its colour-write, stencil and cull states and binds its diffuse texture to
// stage 0. Null forgets the current material.
void RyRenderOpMaterial(const RYMTL* material);

// The transforms of the object drawn next. Commands 140 and 178 carry a
// matrix pair: the world matrix transposed (register rows), whose last
// element holds the draw opacity, then the previous world matrix transposed.
struct RyObjectTransforms {
    float world[16];    // register rows, the last element put back to 1
    float previous[16];
    uint8_t changed;    // set by a new pair, cleared by the upload
};
extern RyObjectTransforms ryObjectTransforms;
// Takes a pair as the current transforms and its opacity as the draw alpha.
void RyRenderOpMatrices(const float* pair);
// Uploads the current transforms when they changed: SEMANTIC_MTXWORLD for
// the shaders and the device's world transform for the fixed-function path.
// Does nothing in pass kind 5, where the shadow pass keeps its own.
void RyRenderUploadTransforms();
// Draws that carry screen or clip-space vertices (the 2-D meshes) take the
// identity as the fixed-function world transform; the next object draw sends
// its own again.
void RyRenderUseIdentityWorld();

// Draws one layer's display lists; the descriptor's second byte is the layer
// number (255 = none).
void RyRenderContextDrawLayer(const uint8_t* layerDescriptor);
// The start of every drawn frame, under the render lock.
void RyRenderContextBeginFrame();
inline void RyDListExecuteLayer(const uint8_t* layerDescriptor) { RyRenderContextDrawLayer(layerDescriptor); }

HRESULT RyRenderStateReset(RYDEVICE* record);
// The skin palette command: a word with the matrix count n (low 16 bits) and
// a second count k (high 16 bits), then n matrices of four registers.
struct RySkinPalette {
    uint32_t counts;
    const float* matrices;
};
void RyRenderOpSkinMatrices(const RySkinPalette* palette);

// Frame-begin state.
extern uint32_t ryFrameRingIndex;
extern uint32_t ryFrameCounters[17][3][4];
extern uint8_t ryFrameEdgeAA;
extern uint8_t ryPostFilterState;
extern uint8_t ryEdgeAAAllowed;
extern int32_t ryFramePassWord;
extern int32_t ryFrameEngineWord;
extern uint32_t ryFixedPaletteRegister;
// The frame's time vector uploaded at frame begin.
extern float ryFrameTimeVector[4];
// The settings record's graphics-processor count (set by the device reset, at least 1).
extern int32_t ryGraphicsProcessorCount;

enum : uint32_t {
    SEMANTIC_MTXWORLD = 18,
    SEMANTIC_TIME = 28,
    SEMANTIC_OFFSET_TABLE = 77,
    SEMANTIC_SKINPALETTE = 80,
    SEMANTIC_PREVSKINMATRIXOFFSET = 141,
};

