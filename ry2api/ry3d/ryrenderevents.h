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

// The default table's material and object-transform commands are the shader
// builder's handlers: 128 the material draw, 131 and 178 the world matrix
// (178's operand holds the identity), 140 the world pair, 171 the mirror
// state (shaderbuilder/d3d/rymaterialdraw_pc.h, ryobjectconstants_pc.h).

// The fixed-function form of a material drawn without shaders: no shader
// pair, the material's layer-0 texture (or its auxiliary texture) on stage 0,
// and stage 0 combining texture, vertex colour or the texture factor.
enum RyFixedSetup : uint32_t {
    RY_FIXED_MODULATE = 0,      // texture x vertex colour (the colour alone without a texture)
    RY_FIXED_TEXTURE = 1,       // texture alone (the vertex colour without a texture)
    RY_FIXED_VERTEX_COLOUR = 2, // vertex colour alone
    RY_FIXED_FACTOR = 3,        // the texture factor, an ARGB colour
};
void RyFixedMaterialPath(const RYMTL* material, RyFixedSetup setup, uint32_t factor);

// The world of the object drawn next, as the world commands set it (they
// also send it to the shaders at once): register rows, last element 1.
struct RyObjectTransforms {
    float world[16];
    float previous[16];
    uint8_t changed;    // set by a world command, cleared by the upload
};
extern RyObjectTransforms ryObjectTransforms;
// Sets the device's world transform for the fixed-function path when the
// world changed. Does nothing in pass kind 5, which keeps its own.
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

