// Owner: V1
#include "ry2api/rymesh/ryrendermesh.h"

#include "platform/foundation/system/Pending.h"

RyDynamicVertexBuffer ryDynamicVertexBuffer;
RyDynamicVertexBuffer ryDynamicIndexBuffer;
RyMemArena* ryFrameMeshArena = nullptr;
RyRenderMesh* ryFramePrimMeshes[2] = {};
int32_t ryFramePrimMeshIndex = 0;

void RyRenderMeshConstruct(RyRenderMesh*, RyMemArena*, uint32_t, int32_t, int32_t)
{
    PENDING("RyRenderMeshConstruct");
}

void RyVertexBufferInitData(RyVertexBufferData*, uint32_t, uint32_t, uint32_t)
{
    PENDING("RyVertexBufferInitData");
}

void RyRenderMeshUpdate(RyRenderMesh*) { PENDING("RyRenderMeshUpdate"); }
