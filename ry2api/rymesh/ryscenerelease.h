#pragma once

// Giving back what a loaded scene's mesh blocks hold. Every block goes back
// by the arena's free rule (RyMeshArenaFree: nothing for a linear arena or
// the never-freed arena, nor while freeing is disabled); pointers are cleared
// and reference counts dropped whatever the arena.

#include "ry2api/rymesh/rymeshread.h"

// Frees an array's storage through the given arena (its owner's, not the
// array's own) and empties it; an array without storage is left untouched.
template <typename T>
void RyArrayFreeInArena(RyDynArray<T>* array, RyMemArena* arena)
{
    if (!array->data)
        return;
    RyMeshArenaFree(arena, array->data);
    array->data = nullptr;
    array->count = 0;
    array->capacity = 0;
}

// Drops one holder's count of the console render buffer in the field. At 0
// the buffer's data words are cleared (its bytes were never kept), the
// record is freed and the field cleared; a buffer still held elsewhere stays
// in place and so does the field.
void RyRenderBufferRelease(RyRenderBufferWii** field, RyMemArena* arena);

// Releases the console meshes of a WMSH block: each mesh's buffers and
// buffer lists, its byte list, its group, byte and index tables, the mesh
// record and then the block's pointer storage, leaving the block empty. A
// mesh, table or array that several holders name is released once. The block
// record itself stays with its owner.
void RyWiiMeshBlockRelease(RyWiiMeshBlock* block, RyMemArena* arena);
