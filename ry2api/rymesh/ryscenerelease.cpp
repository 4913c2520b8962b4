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

// A table header may be named by several meshes: it goes back once, with
// its storage when it read that (a shared array has no arena).
template <typename T, typename Each>
void ReleaseTable(RyDynArray<T>** field, RyMemArena* arena, std::unordered_set<const void*>& released, Each each)
{
    RyDynArray<T>* table = *field;
    *field = nullptr;
    if (!table || !released.insert(table).second)
        return;
    if (table->arena)
        for (uint32_t i = 0; table->data && i < table->count; ++i)
            each(table->data[i]);
    RyArrayFree(table);
    table->~RyDynArray<T>();
    RyMeshArenaFree(arena, table);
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
        // Shared lists and tables have no arena: the holder that read them
        // gives them back.
        RyArrayFree(&mesh->byteList);
        ReleaseTable(&mesh->groupTable, arena, released,
                     [](RyWiiGroup& group) { RyArrayFree(&group.items); });
        ReleaseTable(&mesh->byteTable, arena, released, [](uint8_t&) {});
        ReleaseTable(&mesh->indexTable, arena, released, [](uint16_t&) {});
        mesh->~RyRenderMeshWii();
        RyMeshArenaFree(arena, mesh);
    }
    RyMeshArenaFree(arena, block->data);
    block->data = nullptr;
    block->count = 0;
    block->capacity = 0;
}
