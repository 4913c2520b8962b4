#pragma once

// Immediate-mode primitive batches: a batch is opened on a primitive context,
// its vertices are written straight into the frame's shared dynamic vertex
// buffer through the format offsets, and closing it turns it into a render
// mesh and a draw command in a display list (the material's own list for 3-D
// batches, the one 2-D list for 2-D batches).

#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/rymaterial.h"

#include <cstdint>

struct RyRenderMesh;

// Primitive types: the engine's four draw types (0 triangle list, 1 strip,
// 2 line list, 3 line strip, with the draw calls) and the batches' own two.
enum : uint32_t {
    RY_PRIM_QUADS = 4, // two opposite corners per quad
    RY_PRIM_TYPE5 = 5,
};

// Vertex format bits; a format index is their OR (0 to 127).
enum : uint32_t {
    RYPRIM_FMT_XYZ = 1,
    RYPRIM_FMT_XYZW = 2,
    RYPRIM_FMT_COL = 4, // implies RYPRIM_FMT_NRM
    RYPRIM_FMT_NRM = 8,
    RYPRIM_FMT_TAN = 16,
    RYPRIM_FMT_UV = 32,
    RYPRIM_FMT_UV2 = 64,
};
constexpr int RYPRIM_FORMATS = 128;

// Position and colour vertices.
constexpr uint32_t RY_VERTEX_FORMAT_PC = 5;

// Byte offsets of a format's components (0 = absent) and its stride.
struct PrimVertexFormat {
    uint16_t stride;
    uint16_t position;
    uint16_t normal;
    uint16_t colour;
    uint16_t tangent;
    uint16_t texcoord;
    uint16_t texcoord2;
};

// Sixteen declaration words: element type x 256 + byte offset; 0 = absent.
struct PrimVertexDecl {
    uint16_t elements[16];
};

extern PrimVertexFormat g_PrimVertexFormats[RYPRIM_FORMATS];
extern PrimVertexDecl g_PrimVertexDecls[RYPRIM_FORMATS];
// Builds both tables (once at engine start; repeated calls rebuild the same).
void RyPrimInitFormats();

// One primitive context.
struct RyPrimContext {
    const PrimVertexFormat* format = nullptr;
    uint8_t* write = nullptr;
    uint32_t vertexCount = 0;
    uint32_t reservedCount = 0; // 0: open-ended batch
    uint32_t type = 0;
    RyRenderMesh* CurrentMesh = nullptr;
    RYDLIST* displayList = nullptr;
    RYMTL* material = nullptr;
    uint8_t shadow = 0;
    const uint32_t* lightMask = nullptr;
    float* matrixRecord = nullptr;
    uint32_t halveColours = 0;
    float scaleX = 1.0f, scaleY = 1.0f;
    float offsetX = 0.0f, offsetY = 0.0f;
};
constexpr int RY_PRIM_CONTEXT_COUNT = 2;
extern RyPrimContext g_PrimContext[RY_PRIM_CONTEXT_COUNT];

// 2-D batches go into the display list's immediate list (closed into the
// scene being recorded); the last material recorded there. An emptied
// immediate list records its material again.
extern RYMTL* ryPrim2DListMaterial;
// The render core's current 2-D transform: elements 0 and 5 scale, 12 and 13 offset.
extern float ryPrim2DTransform[16];
// The default materials for null materials (made by engine start-up).
extern RYMTL* ryPrimDefaultMaterial3D;
extern RYMTL* ryPrimDefaultMaterial2D;
// What a batch whose reservation failed writes into; never drawn.
constexpr int RY_PRIM_SCRATCH_BYTES = 992;
extern uint8_t ryPrimScratch[RY_PRIM_SCRATCH_BYTES];

void RyPrimBegin(uint32_t type, uint32_t vrtxFmt, RYMTL* material, const float* matrix, uint32_t count,
                 uint8_t shadow, uint32_t cid, const uint32_t* lightMask);
void RyPrimBegin2D(uint32_t type, uint32_t vrtxFmt, RYMTL* material, uint32_t count, uint32_t cid);
// Extends an open-ended batch by n vertices; 1 (and the batch drops its
// vertices) when the shared buffer has no room.
int32_t RyPrimReserve(uint32_t n, uint32_t cid);
// Completes a quad of a type-4 batch after each corner.
void RyPrimQuadEnd(uint32_t cid);
RyRenderMesh* RyPrimEnd(uint32_t cid);
void RyPrimEnd2D(uint32_t cid);
void RyPrimBeginMesh(uint32_t type, uint32_t vrtxFmt, RYMTL* material, RyRenderMesh* mesh, uint32_t count,
                     uint32_t cid);
RyRenderMesh* RyPrimEndMesh(uint32_t cid);

// The vertex colour of a caller colour (0xAABBGGRR in, 0xAARRGGBB out), with
// red, green and blue halved when asked.
uint32_t RyPrimColour(uint32_t callerColour, uint32_t halve);
// After a vertex's components are written: the protocol's advance (or
// reservation) and, for quads, the quad end.
void RyPrimVertexDone(uint32_t cid);
// Writes one vertex's position and (where the format has them) colour and
// normal byte, then advances.
void RyPrimVertex(uint32_t cid, const float* position, uint32_t callerColour);
// Writes one 2-D vertex on context 0: the position mapped through the
// context's 2-D scale and offset (z 0), the texture coordinates (when given
// and the format has them), a stored colour and the normal's top byte; then
// advances.
void RyPrimVertex2D(float x, float y, const float* uv, uint32_t storedColour, uint8_t normalByte);
// 1 when n more vertices would not fit in the shared buffer.
int32_t RyPrimFull(uint32_t n, uint32_t cid);

// ---------------------------------------------------------------------------
// 2-D drawing on primitive context 0. Integer and float coordinates are in
// sixteenths of a unit of the current 2-D coordinate mode (RyDrawRectOutline
// takes mode units); colours are caller colours (0xAABBGGRR).

void RyDrawRect(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour, RYMTL* material);
void RyDrawRectUV(int32_t x, int32_t y, int32_t w, int32_t h, float ua, float va, float ub, float vb,
                  uint32_t colour, RYMTL* material);
void RyDrawRectGradient(int32_t x, int32_t y, int32_t w, int32_t h, const uint32_t* colours, RYMTL* material);
void RyDrawRectGradientUV(int32_t x, int32_t y, int32_t w, int32_t h, float ua, float va, float ub, float vb,
                          const uint32_t* colours, RYMTL* material);
// points: n (x, y) pairs; uvs: n (u, v) pairs or null.
void RyDrawPoly2D(const int32_t* points, const float* uvs, uint32_t n, uint32_t colour, RYMTL* material);
void RyDrawRectOutline(float x, float y, float w, float h, uint32_t colour);
// points: n records of seven floats, x and y first. Returns 1.
int32_t RyDrawLines2D(const float* points, RYMTL* material, uint32_t n);

// ---------------------------------------------------------------------------
// Shader constants

// A caller-form colour (0xAABBGGRR) as four floats: red, green, blue, alpha.
void RyColourToFloat4(float out[4], const uint32_t* colour);

namespace Tevra {
class IDirect3DDevice9;
}
// Where an array uniform lives on the device.
struct RyUniformArrayTarget {
    uint32_t registerCount;
    uint32_t registersPerElement; // 4 for a 4 x 4 matrix
    uint32_t stageMask;           // 1 vertex, 2 pixel, 3 both
    uint32_t vertexRegister;
    uint32_t pixelRegister;
};
// The direct upload of elements first .. first + count - 1 of an array
// uniform, from data already in register layout: the range starts at the
// register + first x registers per element and never passes the uniform's
// register count. The last device result; 0 when nothing was sent.
int32_t RyUniformArraySend(Tevra::IDirect3DDevice9* device, const RyUniformArrayTarget& uniform, uint32_t first,
                           uint32_t count, const float* data);
