#pragma once

// Readers of the mesh records of scene archives: vertex and index buffers,
// render meshes with their blend shapes, the MESH block with its load-time
// stream merge, and the console WMSH block, read past. Each returns false on
// malformed input (reason in ryMeshReadError); what was read stays in the
// records so the caller can release it.

#include "ry2api/rymesh/ryarchivefields.h"
#include "ry2api/rymesh/ryrendermesh.h"

#include <cstdint>

// The device-format rule: tangents dropped unless "UseHires" is on, half
// types widened where the device lacks them, offsets repacked on any change.
void RyVertexDescForDevice(uint16_t* out, const uint16_t* file);
// Converts count vertices from the file layout (big-endian lanes, converted
// in place in src) to the stored layout at dst, element offsets taken as the
// running sums of the element sizes; never more vertices than srcBytes and
// dstBytes hold. Types 10 and above take 4 bytes and are left as they are.
void RyVertexConvert(uint32_t count, uint8_t* src, const uint16_t* fileDesc, uint8_t* dst, const uint16_t* desc,
                     uint64_t srcBytes, uint64_t dstBytes);

bool RyVertexBufferRead(RyVertexBuffer* vb, RyArchive* archive);
bool RyIndexBufferRead(RyIndexBuffer* ib, RyArchive* archive);
bool RyBlendShapeRead(RyBlendShape* shape, RyArchive* archive, uint32_t depth = 0);
bool RyRenderMeshRead(RyRenderMesh* mesh, RyArchive* archive);
inline bool RyMeshRead(RyRenderMesh* mesh, RyArchive* archive) { return RyRenderMeshRead(mesh, archive); }

using RyMeshSceneBlock = RyDynArray<RyRenderMesh>;
bool RyMeshSceneBlockRead(RyMeshSceneBlock* block, RyArchive* archive);
inline bool RySceneMeshRead(RyMeshSceneBlock* block, RyArchive* archive) { return RyMeshSceneBlockRead(block, archive); }
void RyMeshSceneBlockMergeStreams(RyMeshSceneBlock* block, RyMemArena* arena);
// A new buffer holding both buffers' vertices interleaved; null when both
// are null, their counts or flags differ or no storage can be had.
RyVertexBuffer* RyMeshSceneBlockJoinBuffers(RyMeshSceneBlock* block, RyMemArena* arena, RyVertexBuffer* vb1,
                                            RyVertexBuffer* vb2);

struct RyRenderBufferWii {
    uint32_t refCount = 0;
    void* data = nullptr;
    uint32_t m_dataSize = 0;
    uint32_t data2 = 0;
};
struct RyWiiGroupItem {
    uint16_t j;
    uint8_t k;
};
struct RyWiiGroup {
    uint16_t g;
    uint32_t h;
    RyDynArray<RyWiiGroupItem> items;
};
struct RyRenderMeshWii {
    uint32_t word0 = 0;
    uint8_t byteA = 0;
    uint8_t bytesBCD[3] = {};
    uint16_t halfE = 0;
    RyDynArray<RyRenderBufferWii*> bufferList1;
    RyRenderBufferWii* buffer0 = nullptr;
    RyDynArray<RyRenderBufferWii*> bufferList2;
    RyRenderBufferWii* buffer1 = nullptr;
    RyRenderBufferWii* buffer2 = nullptr;
    RyDynArray<RyWiiGroup>* groupTable = nullptr;
    RyDynArray<uint8_t>* byteTable = nullptr;
    RyDynArray<uint16_t>* indexTable = nullptr;
    uint16_t halfF = 0;
    RyDynArray<uint8_t> byteList;
    uint32_t vector[3] = {};
};
using RyWiiMeshBlock = RyDynArray<RyRenderMeshWii*>;
bool RyRenderBufferWiiRead(RyRenderBufferWii* buffer, RyArchive* archive);
bool RyRenderMeshWiiRead(RyRenderMeshWii* mesh, RyArchive* archive);
bool RyRenderMeshWiiBlockRead(RyWiiMeshBlock* block, RyArchive* archive);
inline bool RySceneWeightedMeshRead(RyWiiMeshBlock* block, RyArchive* archive)
{
    return RyRenderMeshWiiBlockRead(block, archive);
}
