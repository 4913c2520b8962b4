#include "ry2api/rymesh/ryscenerelease.h"

#include <unordered_set>

void RyRenderBufferRelease(RyRenderBufferWii** field, RyMemArena* arena)
{
    RyRenderBufferWii* buffer = field ? *field : nullptr;
    if (!buffer)
        return;
    if (buffer->refCount > 0)
        --buffer->refCount;
    if (buffer->refCount != 0)
        return;
    if (buffer->data2 != 0) {
        buffer->data = nullptr;
        buffer->m_dataSize = 0;
        buffer->data2 = 0;
    }
    RyMeshArenaFree(arena, buffer);
    *field = nullptr;
}

namespace {

// Drops every buffer of a list, then frees the list's storage. Once a
// buffer's last holder lets go its slot is cleared, so a later slot naming
// the same freed buffer is not dropped again.
void ReleaseList(RyDynArray<RyRenderBufferWii*>* list, RyMemArena* arena)
{
    for (uint32_t i = 0; list->data && i < list->count; ++i) {
        RyRenderBufferWii* buffer = list->data[i];
        RyRenderBufferRelease(&list->data[i], arena);
        if (!list->data[i])
            for (uint32_t k = i + 1; k < list->count; ++k)
                if (list->data[k] == buffer)
                    list->data[k] = nullptr;
    }
    RyArrayFreeInArena(list, arena);
}

} // namespace

void RyWiiMeshBlockRelease(RyWiiMeshBlock* block, RyMemArena* arena)
{
    if (!block)
        return;
    std::unordered_set<const void*> released;
    for (uint32_t i = 0; block->data && i < block->count; ++i) {
        RyRenderMeshWii* mesh = block->data[i];
        block->data[i] = nullptr;
        if (!mesh || !released.insert(mesh).second)
            continue;
        // Buffers the mesh holds in its own fields; a buffer freed through one
        // field is not dropped again through another.
        RyRenderBufferWii** fields[3] = {&mesh->buffer0, &mesh->buffer1, &mesh->buffer2};
        for (int f = 0; f < 3; ++f) {
            RyRenderBufferWii* buffer = *fields[f];
            RyRenderBufferRelease(fields[f], arena);
            if (!*fields[f])
                for (int g = f + 1; g < 3; ++g)
                    if (*fields[g] == buffer)
                        *fields[g] = nullptr;
        }
        ReleaseList(&mesh->bufferList1, arena);
        ReleaseList(&mesh->bufferList2, arena);
        // The byte list goes back through its own arena, once even when two
        // meshes share its storage.
        if (mesh->byteList.data && !released.insert(mesh->byteList.data).second)
            mesh->byteList.data = nullptr;
        RyArrayFree(&mesh->byteList);
        mesh->~RyRenderMeshWii();
        RyMeshArenaFree(arena, mesh);
    }
    RyMeshArenaFree(arena, block->data);
    block->data = nullptr;
    block->count = 0;
    block->capacity = 0;
}
